// The desktop around a plug-in window, for tests and the check tool: a host's top-level
// windows, what a user sees of the screen's windows and their pictures, and the user's
// mouse and keys through the XTest extension. Each object belongs to one thread (a host's
// UI thread, or a test's user thread) and has connections of its own: Xlib for the host's
// windows and the input, XCB for what it asks about windows. Another client's window may go
// at any moment, a popup between the listing and the questions about it; XCB's checked
// replies tell it as gone, where Xlib would hand the error to the process's handler, whose
// default ends the process. Only that error is taken: any other fails the question and is
// told in Error() and on stderr.
#pragma once

#include "framework/lice.h"
#include "framework/pixel_rect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;
struct xcb_connection_t;

// True when an X display can be reached (DISPLAY set and answering).
bool XDesktop_DisplayAvailable();

// A host's own Xlib error handler, installed in the process as a host installs one; then
// whether it is still the process's handler, and the errors it was handed.
void XDesktop_InstallHostErrorHandler();
bool XDesktop_HostErrorHandlerInPlace();
int32_t XDesktop_HostErrors();

class XDesktop
{
  public:
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool Ok() const { return mDisplay && mConn; }
    // The last X error a question met other than a window gone; empty when none.
    const std::string& Error() const { return mError; }
    _XDisplay* Display() const { return mDisplay; }
    int Fd() const;
    // Drains this connection's events (a host must read its own).
    void Pump();
    void Sync();

    // --- A host's windows.
    // A mapped top-level window at (x, y); 0 on failure.
    unsigned long CreateTopLevel(int32_t x, int32_t y, int32_t w, int32_t h, const char* title);
    // A mapped child of a window of the host's, as a host embeds its plug-in's window into a
    // part of its own; 0 on failure.
    unsigned long CreateChild(unsigned long parent, int32_t x, int32_t y, int32_t w, int32_t h);
    void Destroy(unsigned long window);
    void Resize(unsigned long window, int32_t w, int32_t h);
    // The window hidden or shown again, as a host hides its plug-in's window and keeps it.
    void SetMapped(unsigned long window, bool mapped);

    // --- What is on the screen. A window that has gone is left out of a listing, and has no
    // rectangle or picture.
    struct Window
    {
        unsigned long id;
        PixelRect onRoot;
        bool mapped;
        bool overrideRedirect;
    };
    std::vector<Window> Children(unsigned long parent);
    std::vector<Window> TopLevels();
    unsigned long RootId() const;
    bool RootRect(unsigned long window, PixelRect* out);
    // The first window that pred picks, waited for up to timeoutMs; id 0 when none came.
    Window WaitForTopLevel(const std::function<bool(const Window&)>& pred, int32_t timeoutMs);
    bool WaitUntilGone(unsigned long window, int32_t timeoutMs);
    // The picture of the window (its children included) as opaque pixels.
    bool Capture(unsigned long window, LICE_SysBitmap* out);
    unsigned long FocusedWindow();
    // The bytes of an 8-bit property of the window ("_NET_WM_NAME") and its type's name
    // ("UTF8_STRING"); empty when it has none.
    std::string TextProperty(unsigned long window, const char* name, std::string* type);
    // The focus to wherever the pointer is, as a user clicking elsewhere would move it.
    void FocusPointerRoot();
    // The names of the atoms a 32-bit ATOM property holds ("_NET_WM_STATE"); empty when none.
    std::vector<std::string> AtomNames(unsigned long window, const char* name);
    // The window a dialog is transient for (WM_TRANSIENT_FOR); 0 when none.
    unsigned long TransientFor(unsigned long window);
    // The keyboard focus to the window, as a click into it would move it.
    void Focus(unsigned long window);
    // The window asked to close, as a window manager's close button asks (WM_DELETE_WINDOW).
    void AskToClose(unsigned long window);

    // --- The user, at root coordinates.
    void MoveTo(int32_t x, int32_t y);
    void Press(int32_t button);
    void Release(int32_t button);
    void ClickAt(int32_t x, int32_t y, int32_t button = 1);
    void DoubleClickAt(int32_t x, int32_t y);
    // Press and release sent at once, so that a receiver reads both together.
    void QuickClickAt(int32_t x, int32_t y);
    // notches > 0 turn the wheel up (away from the user).
    void Wheel(int32_t x, int32_t y, int32_t notches);
    // A key by its X name ("Return", "Escape", "Down", "a").
    void Key(const char* keysymName);
    void Type(const std::string& text);
    // A key held down (a modifier) or let go.
    void Hold(const char* keysymName, bool down);

  private:
    void keyOf(unsigned long keysym);
    void close();

    _XDisplay* mDisplay = nullptr;
    xcb_connection_t* mConn = nullptr;
    std::string mError;
};
