// Laying out a built editor at the current GUI size. UI thread.
#pragma once

#include "editor/creation/editor_controls.h"

// Gives each of the 121 items both rectangles by its layout rule, in layout order, and
// lets it place its children (Rescale). Keeps nothing: laying out twice changes nothing.
// Nothing before the editor is built.
void GUI_LayoutControls(EditorControls& c);
