// Reactions to a parameter change. Runs on the thread that changed the parameter: the
// audio thread for host changes (inside the lock), the UI thread for editor edits.
#pragma once

#include <cstdint>

struct ArpEngine;

void ArpEngine_OnParamChange(ArpEngine* engine, int32_t index, uint8_t showInfo);
