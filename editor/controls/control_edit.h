// The edit sequence as the controls run it, under the editor's thread rule: the value is
// stored for the current program and the engine reacts while the plug-in's lock is held;
// the host hears of the change, and the settings file is written, once it is released. The
// settings (950 and up) live outside the engine, and their reactions load skins and resize
// the window, so they take no lock. UI thread.
#pragma once

#include <cstdint>

class EditorPlug;

// Inside a press, which began the host's edit gesture for the control's parameter.
void Control_ApplyEdit(EditorPlug* plug, int32_t index, int32_t value, int32_t indexToBit);

// Outside one (a wheel step, an arrow, a list choice): the change is reported to the host
// inside a begin-edit / end-edit pair of its own.
void Control_ApplyGestureEdit(EditorPlug* plug, int32_t index, int32_t value, int32_t indexToBit);
