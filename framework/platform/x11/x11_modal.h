// The open editor windows of the process, and the modal loop that popup menus, message
// boxes and the file chooser run on them. UI thread only.
#pragma once

#include "framework/platform/x11/x11_window.h"

#include <functional>

void X11Modal_Register(X11Window* window);
void X11Modal_Unregister(X11Window* window);
// True while a modal loop runs: the editor windows then take no input.
bool X11Modal_Active();

// Runs until done() answers true or owner's window closes or loses its connection. Every
// open editor window keeps handling its exposure and ticking every 33 ms; the events of
// owner's connection go to handle first. With extraFd >= 0, onExtra runs whenever that
// descriptor is readable (or closed).
void X11Modal_Run(X11Window* owner, const X11ModalHandler& handle, const std::function<bool()>& done,
                  int extraFd = -1, const std::function<void()>& onExtra = {});
