// The tick's replay of what other threads left in the inbox, and the editor settings that
// a notification changes for the whole process. UI thread.
#pragma once

#include "editor/creation/editor_controls.h"
#include "editor/notify/notify_inbox.h"

#include <cstdint>

struct ArpEngine;
class IGraphics;

constexpr uint32_t kTimedMessageMs = 2000;

// The expiry of a timed message shown now; never 0, which means none.
int32_t Message_Expiry(uint32_t nowMs);

// Skin k (0 the built-in one) for every editor of the process, each redrawn. Reads the skin
// file: never under the plug-in's lock.
void Editor_SetSkin(int32_t skin);
// GUI size 0..2: the metrics measured again, every live editor resized (the host asked to
// follow), laid out and redrawn. Never under the plug-in's lock.
void Editor_SetSize(int32_t size);

// The settings of a batch (skin, size), in their order. Outside the plug-in's lock.
void NotifyBatch_ApplySettings(const NotifyBatch& batch);
// The rest of it, in stamp order, then the dirty marks and the newest message. Under the
// plug-in's lock: the controls read the engine.
void NotifyBatch_Apply(const NotifyBatch& batch, EditorControls& c, const ArpEngine* engine,
                       IGraphics* graphics, uint32_t nowMs);
