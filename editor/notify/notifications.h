// What the engine's notifications do to the editor once they reach the UI thread: each one
// knows which controls show the changed thing, updates their fields and marks them dirty;
// the window's next paint draws them. A text set on a label changes it (and dirties it)
// only when it differs. Names copied into controls are bounded and terminated.
//
// UI thread only, on a built editor, with the plug-in's lock held by the caller wherever
// the engine may be in use by the audio thread (the tick takes it for what it replays).
#pragma once

#include "editor/creation/editor_controls.h"

#include <cstdint>

struct ArpEngine;
class IGraphics;

void Notify_SetStepLed(EditorControls& c, int32_t led);
void Notify_SetPageLed(EditorControls& c, int32_t led);
// Page p in the edited-page LEDs, the lane cells and the matrix; the step LED of the
// playing step when it lies on p.
void Notify_ShowPage(EditorControls& c, const ArpEngine* engine, int32_t page);
// The program-sequence cell of the playing slot is marked; the engine's part is the caller's.
void Notify_SetSequencePos(EditorControls& c, int32_t pos);
// Lane 0..5 in the matrix and its title lit; any other value lights no title.
void Notify_SelectLane(EditorControls& c, int32_t lane);
// The matrix's message overlay: until replaced or clicked, or until expiry (ms, 0 none).
void Notify_ShowMessage(EditorControls& c, const char* text, int32_t expiry);
void Notify_UpdateParam(EditorControls& c, const ArpEngine* engine, int32_t index);
// The editor's part of a program change or edit: every program parameter and lane step,
// the names, the gate lane's title, the matrix.
void Notify_UpdateProgram(EditorControls& c, const ArpEngine* engine);
void Notify_UpdateGlobals(EditorControls& c, const ArpEngine* engine);
void Notify_UpdateChains(EditorControls& c, const ArpEngine* engine);
// "01 / 128" and the current program's name (48 characters at most).
void Notify_UpdateProgramName(EditorControls& c, const ArpEngine* engine);
// The current chain's name, or "- no chain -".
void Notify_UpdateChainName(EditorControls& c, const ArpEngine* engine);
void Notify_RedrawMatrix(EditorControls& c);
void Notify_RedrawLane(EditorControls& c, int32_t lane);
// Lane 5 reads "CHANNEL" or "GATE TIME" by the GATE lane mode; other lanes: nothing.
void Notify_UpdateLaneTitle(EditorControls& c, const ArpEngine* engine, int32_t lane);
void Notify_UpdatePageButtons(EditorControls& c, int32_t page);
// The monitor line "P041:Gate = 90 / 91" of a parameter that has a control.
void Notify_ShowParamInfo(EditorControls& c, const ArpEngine* engine, int32_t index);
void Notify_RedrawAll(IGraphics* graphics);

// The monitor's values, read from the engine in one go (under the lock) and shown after.
struct MonitorTexts
{
    bool playing;
    int32_t extPos, intPos, step;
    bool keyTexts; // the engine had new key texts
    char keysPre[32], keysPost[32], chord[32], notesOut[32];
};

// Renews the engine's key texts when they are due and copies what the monitor shows.
// Clears the engine's key-texts flag. Under the plug-in's lock.
void Monitor_Read(ArpEngine* engine, MonitorTexts* out);
// The position texts, made only when a position moved, the key texts when new; unchanged
// texts dirty nothing.
void Monitor_Show(EditorControls& c, const MonitorTexts& texts);

// The tick's last steps: the step LEDs blink; an expired message overlay ends.
void Editor_TickControls(EditorControls& c, uint32_t nowMs);
