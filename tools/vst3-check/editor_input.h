// The user's side of an editor check: a short script of mouse and key actions at points of
// the editor window, played through the XTest extension on a connection of its own (Linux)
// or posted to the editor's window as the system's mouse and key messages (Windows).
//
//   move X Y                 the pointer to (X, Y) of the editor
//   click X Y [right|middle] a click (left unless said)
//   press X Y / release X Y  the left button alone, for drags
//   double X Y               a left double click
//   wheel X Y N              N notches, up for N > 0
//   type TEXT                the rest of the line, typed
//   key NAME                 one key by its X name (Return, Escape, Down, BackSpace, or a
//                            letter or digit)
//   menu-row K               a click on row K of the last popup menu opened (rows as laid
//                            out without separators)
//   wait MS                  a pause
//
// Actions are separated by ';' or new lines. The user's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct InputAction
{
    std::string verb;
    std::vector<int32_t> numbers;
    std::string text; // type's text, key's name, click's button
};

// False with a message naming the bad action.
bool EditorInput_Parse(const std::string& script, std::vector<InputAction>* out, std::string* error);

// The action as a script writes it ("press 170 299", "click 135 299 right").
std::string InputAction_Text(const InputAction& a);
// What it does to the left button: 'd' a press that holds it, 'u' its release, 'i' neither
// held nor released by it (a click presses and releases at once).
char InputAction_Kind(const InputAction& a);

// Plays the actions on the editor window (an X window id, or an HWND), each told to noted
// just before it goes; false when a popup menu that an action needed never came.
bool EditorInput_Play(const std::vector<InputAction>& actions, uintptr_t editorWindow,
                      const std::function<void(const InputAction&)>& noted, std::string* error);

// The top-level windows on the screen now, for EditorInput_CloseLeftOpen to tell what the
// input opened.
std::vector<uintptr_t> EditorInput_TopLevels();

// What the input left open (not among before) is closed as Escape closes it: every level of
// a popup menu, a message box (its cancel: no, or OK), the file chooser (cancelled). The
// kinds closed, in order: "menu", "message box", "file chooser". The user's thread, while
// the host's loop runs.
std::vector<std::string> EditorInput_CloseLeftOpen(const std::vector<uintptr_t>& before);
