// Building the editor of one plug-in object: the process-wide records on first use, then
// every control of the item table in its order. UI thread (the host's attach call).
#pragma once

#include "editor/creation/editor_controls.h"

class EditorPlug;
class IGraphics;

// The geometry and skin records of the process, created on first use, and the gui_size
// setting applied once per process. Every editor creation runs it first.
void Editor_PrepareProcess();

// The first build of the process also registers the fonts, scans the skins, chooses the
// skin of skin_index (an index outside the skins resets it to 0 and saves the settings),
// measures the text styles and gives parameter 951 its maximum. Then every build creates
// the 121 items in table order into c: attached at once unless they are containers, whose
// constructors attach their children (476 controls in all). Nothing without graphics.
void GUI_BuildControls(EditorPlug* plug, IGraphics* graphics, EditorControls* c);

// The first build of the process has run (fonts, skins and text metrics are in place).
bool Editor_ProcessPrepared();
