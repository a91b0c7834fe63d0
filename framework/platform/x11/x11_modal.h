// A modal part of an editor window on X11 (a popup menu, a message box, the file chooser)
// as a session that the window owns and feeds from the host's run loop: the events of the
// window's connection and its 33 ms tick. A session never loops or waits; it hands its
// answer over once, then the window lets it go. UI thread only.
#pragma once

#include "framework/platform/window_backend.h"

#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <vector>

class X11Window;

class X11ModalSession
{
  public:
    virtual ~X11ModalSession() = default;
    // An event of the window's connection, before the editor sees it; true when it was the
    // session's.
    virtual bool OnEvent(const xcb_generic_event_t* e) = 0;
    // The window's tick.
    virtual void OnTick() {}
    // Ends it as Escape would (the window closing, the editor going): the answer is given now.
    virtual void Cancel() = 0;
    bool Done() const { return mDone; }

  protected:
    bool mDone = false;
};

// The menu at (rootX, rootY) of the screen; the answer gets the record chosen (nullptr when
// dismissed) and the part of the screen its levels covered.
using X11MenuAnswer = std::function<void(PopupMenuDef* chosen, const PixelRect& coveredOnRoot)>;
std::unique_ptr<X11ModalSession> X11PopupMenu_Start(X11Window* owner, PopupMenuDef* root, int32_t rootX,
                                                    int32_t rootY, X11MenuAnswer answer);
// type 0: OK; type 1: Yes and No.
std::unique_ptr<X11ModalSession> X11MessageBox_Start(X11Window* owner, const char* text, const char* caption,
                                                     int32_t type, WindowBackend::MessageAnswer answer);
// The chooser program at path with its arguments; one that cannot be started answers none.
std::unique_ptr<X11ModalSession> X11FileChooser_Start(const std::string& path,
                                                      const std::vector<std::string>& args,
                                                      WindowBackend::FileAnswer answer);
