// The edit sequence as the controls run it, under the editor's thread rule: the value is
// stored for the current program and the engine reacts while the plug-in's lock is held;
// the host hears of the change, and the settings file is written, once it is released. The
// settings (950 and up) live outside the engine, and their reactions load skins and resize
// the window, so they take no lock.
//
// The host hears each edit inside a gesture of its id: a press's edits (a click, a drag
// step, an arrow) inside the press's gesture, which lasts from the press to the release
// (IGraphics::HoldHostEdit), so that a host's touch automation writes while the button is
// held; a wheel notch and a menu's choice in a gesture of their own. UI thread.
#pragma once

#include "editor/infra/edit_sequence.h"

#include <cstdint>

class EditorPlug;
class IControl;

// A press's edit; with no press under way (a control driven by code) a gesture of its own.
void Control_ApplyEdit(IControl* control, int32_t index, int32_t value, int32_t indexToBit);

// A wheel notch's or a menu choice's edit: a gesture of its own, unless the press under way
// holds the index already (a wheel turned while the box itself is held).
void Control_ApplyGestureEdit(IControl* control, int32_t index, int32_t value, int32_t indexToBit);
// The same from outside any control (a menu's answer): always a gesture of its own; with a
// target, stored only while what the menu was opened for is still current.
void Control_ApplyGestureEdit(EditorPlug* plug, int32_t index, int32_t value, int32_t indexToBit,
                              const EditTarget* target = nullptr);

// For an edit a control makes itself, under a hold of the lock it may already have taken:
// the host's gesture of id (a parameter index or "Preset") begins. Press: inside the press
// under way. Own: a gesture of its own unless the press holds id already. True when the
// gesture is the edit's own: the caller ends it (EditorPlug::EndHostParamEdit) once its hold
// is released.
bool Control_BeginPressEdit(IControl* control, int32_t id);
bool Control_BeginOwnEdit(IControl* control, int32_t id);

// What a menu's choice is offered for (see EditTarget), read under the plug-in's lock (not
// held by the caller) when the menu opens. UI thread.
EditTarget Control_EditTarget(EditorPlug* plug);

// A parameter's value for the current program, read under the plug-in's lock: the audio
// thread may be changing it. For the reads a press or a wheel step makes before its edit;
// never from a draw, which already runs under the lock. UI thread.
int32_t Control_ReadParam(EditorPlug* plug, int32_t index, int32_t bitMode);
