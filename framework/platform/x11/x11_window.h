// The editor's window on X11: a child of the host's window, serviced only from the host's
// run loop (its connection's descriptor and the 33 ms tick; no thread of its own). The
// bitmap is shown through X11Presenter, mouse and keys go to the graphics context's event
// operations. Each window has an X connection of its own, so its errors (a host window
// destroyed under it) come back to it alone as events, and the X library's process-wide
// state that a host relies on, its error handlers among it, is never touched.
//
// Popup menus, message boxes and the file chooser are sessions the window owns
// (x11_modal.h), fed from the same two calls of the host's loop: they never loop or wait,
// so the host's loop and every other editor keep turning. While one is open this window
// takes no input; the answer is handed to the graphics context, which carries it out at
// its next tick. Closing the window, or the host hiding the window it gave, answers an open
// one as a cancel and ends the chooser program. A press whose button the window loses (the
// host hides it, a grab takes the pointer) ends at once. UI thread only.
#pragma once

#include "framework/platform/run_loop.h"
#include "framework/platform/window_backend.h"
#include "framework/platform/x11/child_process.h"
#include "framework/platform/x11/x11_display.h"
#include "framework/platform/x11/x11_modal.h"
#include "framework/platform/x11/x11_presenter.h"

#include <memory>
#include <vector>

class X11Window : public WindowBackend, public RunLoopClient
{
  public:
    X11Window() = default;
    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // parent is the host's X window id. Fails without a run loop, a display, or a parent.
    bool Open(void* parent, int32_t width, int32_t height) override;
    void Close() override;
    bool IsOpen() const override { return mConn != nullptr; }
    void Resize(int32_t width, int32_t height) override;
    void Present(const LICE_SysBitmap& bitmap, const DirtyRegion& areas) override;
    bool PointerInWindow(int32_t* x, int32_t* y) const override;
    void PopupMenu(PopupMenuDef* root, int32_t x, int32_t y, MenuAnswer answer) override;
    PixelRect MenuCoveredArea() const override { return mMenuCovered; }
    // What was presented is sent and carried out (a round trip); no event is handled.
    void Flush() override;
    void MessageDialog(const char* text, const char* caption, int32_t type, MessageAnswer answer) override;
    void FileDialog(int32_t mode, const char* folder, const char* proposedName, const char* extension,
                    FileAnswer answer) override;
    // The opener (xdg-open) is watched from the ticks; one that has not answered within a
    // few seconds runs the program in the foreground and counts as opened. The answer comes
    // at once only when it could not be started; the open is under way meanwhile, and a few
    // may run at once.
    void OpenPath(const char* path, OpenAnswer answer) override;
    bool HasInternetConnection() override;
    const char* GuiApiName() const override;
    void TextEntryFocus(bool open) override;
    void SetRunLoop(PlatformRunLoop* loop) override;

    void OnReadable(int fd) override;
    void OnTick() override;

    // --- Tests and benchmarks.
    // Before Open: false shows every picture with plain image uploads.
    bool mAllowShm = true;
    xcb_window_t WindowId() const { return mWindow; }
    bool UsesShm() const { return mPresenter.UsesShm(); }
    // Returns when the server has carried out everything asked so far, the uploads of the
    // pictures shown included.
    void Sync();
    // X errors that came back on the connection (requests on a window that was gone).
    int32_t mErrors = 0;
    // Pictures of the whole bitmap shown since Open, and the pixels shown in all.
    int32_t mWholePictures = 0;
    int64_t mPixelsShown = 0;

    // --- What the sessions use.
    xcb_connection_t* Connection() const { return mConn; }
    // The host's top-level window, for dialogs that stay above it.
    xcb_window_t HostTopLevel() const;
    xcb_screen_t* Screen() const { return mScreen; }
    const X11Visual& Visual() const { return mVisual; }
    const X11Keyboard& Keyboard() const { return mKeyboard; }

  private:
    // Handles what has arrived; an open session sees every event first. queuedOnly takes
    // only what the connection has already read (the socket, when readable, calls again).
    void serviceEvents(bool queuedOnly);
    // The 33 ms tick: the sessions' and the graphics context's (idle call and paint).
    void tick();
    // A part can be shown: the window and its connection stand and none is open.
    bool canShowModal() const;
    void startModal(std::unique_ptr<X11ModalSession> session);
    void endModal(bool cancel);
    void watchOpeners();
    void dispatch(const xcb_generic_event_t* event, bool input);
    void onButton(const xcb_button_press_event_t* e, bool press);
    void onMotion(const xcb_motion_notify_event_t* e);
    void onLeave(const xcb_leave_notify_event_t* e);
    // The editor's window and every window that holds it are mapped (a round trip).
    bool viewable() const;
    void onKey(const xcb_key_press_event_t* e);
    void onFocusOut(const xcb_focus_out_event_t* e);
    void onExpose(const xcb_expose_event_t* e);
    void giveFocusBack();
    void stopWatching();

    PlatformRunLoop* mLoop = nullptr;
    bool mWatching = false;
    bool mTicking = false;
    int32_t mTicksUnread = 0; // ticks since the socket was last read

    xcb_connection_t* mConn = nullptr;
    xcb_screen_t* mScreen = nullptr;
    xcb_window_t mWindow = 0;
    xcb_window_t mParent = 0;
    bool mWindowGone = false; // destroyed with the host's window
    X11Visual mVisual;
    X11Keyboard mKeyboard;
    X11Presenter mPresenter;
    DirtyRegion mExposed;

    // Double clicks: the last press that did not complete one.
    uint8_t mLastButton = 0;
    uint32_t mLastTime = 0;
    int32_t mLastX = 0, mLastY = 0;

    std::unique_ptr<X11ModalSession> mModal;
    // The openers started for OpenPath and their answers, each until it has ended or runs
    // what it opened in the foreground.
    struct Opening
    {
        ChildProcess child;
        OpenAnswer answer;
        int64_t started = 0;
    };
    std::vector<Opening> mOpeners;

    bool mFocusTaken = false;
    xcb_window_t mPreviousFocus = 0;
    PixelRect mMenuCovered; // window coordinates
};
