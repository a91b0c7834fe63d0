// A modal part of an editor window on X11 (a popup menu, a message box, the file chooser)
// as a session that the window owns and feeds from the host's run loop: the events of the
// window's connection and its 33 ms tick. A session never loops or waits; it hands its
// answer over once, then the window lets it go. UI thread only.
#pragma once

#include <xcb/xcb.h>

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
