#include "framework/platform/x11/testing/x_desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace
{

int64_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Synthetic input reaches the server at once; a little time lets the receivers read it.
void settle()
{
    usleep(15000);
}

} // namespace

namespace
{

int32_t g_HostErrors = 0;
int hostErrorHandler(::Display*, XErrorEvent*)
{
    ++g_HostErrors;
    return 0;
}

} // namespace

void XDesktop_InstallHostErrorHandler()
{
    g_HostErrors = 0;
    XSetErrorHandler(hostErrorHandler);
}

bool XDesktop_HostErrorHandlerInPlace()
{
    // Asking means setting: the answer is the handler that was in place, which goes back.
    XErrorHandler now = XSetErrorHandler(hostErrorHandler);
    XSetErrorHandler(now);
    return now == hostErrorHandler;
}

int32_t XDesktop_HostErrors()
{
    return g_HostErrors;
}

bool XDesktop_DisplayAvailable()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    const XDesktop probe;
    return probe.Ok();
}

XDesktop::XDesktop()
{
    XInitThreads();
    // A server busy with other test processes can refuse a connection for a moment.
    for (int attempt = 0; attempt < 50 && !mDisplay; ++attempt)
    {
        mDisplay = XOpenDisplay(nullptr);
        if (!mDisplay) usleep(20000);
    }
}

XDesktop::~XDesktop()
{
    if (mDisplay) XCloseDisplay(mDisplay);
}

int XDesktop::Fd() const
{
    return mDisplay ? ConnectionNumber(mDisplay) : -1;
}

void XDesktop::Pump()
{
    if (!mDisplay) return;
    while (XPending(mDisplay))
    {
        XEvent e;
        XNextEvent(mDisplay, &e);
    }
}

void XDesktop::Sync()
{
    if (mDisplay) XSync(mDisplay, False);
}

unsigned long XDesktop::CreateTopLevel(int32_t x, int32_t y, int32_t w, int32_t h, const char* title)
{
    if (!mDisplay) return 0;
    const int screen = DefaultScreen(mDisplay);
    ::Window win = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), x, y, unsigned(w), unsigned(h),
                                       0, BlackPixel(mDisplay, screen), WhitePixel(mDisplay, screen));
    XStoreName(mDisplay, win, title ? title : "host");
    XSelectInput(mDisplay, win, StructureNotifyMask);
    XMapWindow(mDisplay, win);
    // Viewable before anyone embeds into it.
    const int64_t end = nowMs() + 2000;
    for (XEvent e; nowMs() < end;)
    {
        if (XCheckTypedWindowEvent(mDisplay, win, MapNotify, &e)) break;
        usleep(2000);
    }
    XSync(mDisplay, False);
    return win;
}

void XDesktop::Destroy(unsigned long window)
{
    if (!mDisplay || !window) return;
    XDestroyWindow(mDisplay, window);
    XSync(mDisplay, False);
}

void XDesktop::Resize(unsigned long window, int32_t w, int32_t h)
{
    if (!mDisplay || !window) return;
    XResizeWindow(mDisplay, window, unsigned(w), unsigned(h));
    XSync(mDisplay, False);
}

std::vector<XDesktop::Window> XDesktop::Children(unsigned long parent)
{
    std::vector<Window> out;
    if (!mDisplay) return out;
    ::Window root = 0, up = 0;
    ::Window* kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(mDisplay, parent, &root, &up, &kids, &n)) return out;
    for (unsigned k = 0; k < n; ++k)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(mDisplay, kids[k], &a)) continue;
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(mDisplay, kids[k], root, 0, 0, &x, &y, &child);
        out.push_back({kids[k], PixelRect{x, y, x + a.width, y + a.height}, a.map_state == IsViewable,
                       a.override_redirect != 0});
    }
    if (kids) XFree(kids);
    return out;
}

std::vector<XDesktop::Window> XDesktop::TopLevels()
{
    return mDisplay ? Children(RootId()) : std::vector<Window>{};
}

unsigned long XDesktop::RootId() const
{
    return mDisplay ? DefaultRootWindow(mDisplay) : 0;
}

bool XDesktop::RootRect(unsigned long window, PixelRect* out)
{
    XWindowAttributes a;
    if (!mDisplay || !XGetWindowAttributes(mDisplay, window, &a)) return false;
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(mDisplay, window, a.root, 0, 0, &x, &y, &child);
    *out = PixelRect{x, y, x + a.width, y + a.height};
    return true;
}

XDesktop::Window XDesktop::WaitForTopLevel(const std::function<bool(const Window&)>& pred, int32_t timeoutMs)
{
    const int64_t end = nowMs() + timeoutMs;
    do
    {
        for (const Window& w : TopLevels())
            if (pred(w)) return w;
        usleep(5000);
    } while (nowMs() < end);
    return Window{0, {}, false, false};
}

bool XDesktop::WaitUntilGone(unsigned long window, int32_t timeoutMs)
{
    const int64_t end = nowMs() + timeoutMs;
    do
    {
        bool present = false;
        for (const Window& w : TopLevels())
            present = present || (w.id == window && w.mapped);
        if (!present) return true;
        usleep(5000);
    } while (nowMs() < end);
    return false;
}

bool XDesktop::Capture(unsigned long window, LICE_SysBitmap* out)
{
    XWindowAttributes a;
    if (!mDisplay || !XGetWindowAttributes(mDisplay, window, &a)) return false;
    XImage* image =
        XGetImage(mDisplay, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return false;
    out->resize(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out->getBits()[size_t(y) * size_t(a.width) + size_t(x)] =
                0xFF000000u | uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return true;
}

unsigned long XDesktop::FocusedWindow()
{
    ::Window focus = 0;
    int revert = 0;
    if (mDisplay) XGetInputFocus(mDisplay, &focus, &revert);
    return focus;
}

void XDesktop::MoveTo(int32_t x, int32_t y)
{
    if (!mDisplay) return;
    XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime);
    XSync(mDisplay, False);
    settle();
}

void XDesktop::Press(int32_t button)
{
    if (!mDisplay) return;
    XTestFakeButtonEvent(mDisplay, unsigned(button), True, CurrentTime);
    XSync(mDisplay, False);
    settle();
}

void XDesktop::Release(int32_t button)
{
    if (!mDisplay) return;
    XTestFakeButtonEvent(mDisplay, unsigned(button), False, CurrentTime);
    XSync(mDisplay, False);
    settle();
}

void XDesktop::ClickAt(int32_t x, int32_t y, int32_t button)
{
    MoveTo(x, y);
    Press(button);
    Release(button);
}

void XDesktop::DoubleClickAt(int32_t x, int32_t y)
{
    MoveTo(x, y);
    for (int k = 0; k < 2; ++k)
    {
        XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
        XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
    }
    XSync(mDisplay, False);
    settle();
}

void XDesktop::QuickClickAt(int32_t x, int32_t y)
{
    MoveTo(x, y);
    XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
    XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
    XSync(mDisplay, False);
    settle();
}

void XDesktop::Wheel(int32_t x, int32_t y, int32_t notches)
{
    MoveTo(x, y);
    const unsigned button = notches > 0 ? 4 : 5;
    for (int32_t k = 0; k < std::abs(notches); ++k)
    {
        XTestFakeButtonEvent(mDisplay, button, True, CurrentTime);
        XTestFakeButtonEvent(mDisplay, button, False, CurrentTime);
    }
    XSync(mDisplay, False);
    settle();
}

void XDesktop::keyOf(unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(mDisplay, KeySym(keysym));
    if (!code) return;
    // A symbol on the key's shifted level needs Shift held.
    const bool shift = XkbKeycodeToKeysym(mDisplay, code, 0, 0) != KeySym(keysym);
    const KeyCode shiftCode = XKeysymToKeycode(mDisplay, XK_Shift_L);
    if (shift) XTestFakeKeyEvent(mDisplay, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(mDisplay, shiftCode, False, CurrentTime);
}

void XDesktop::Key(const char* keysymName)
{
    if (!mDisplay) return;
    keyOf(XStringToKeysym(keysymName));
    XSync(mDisplay, False);
    settle();
}

void XDesktop::Type(const std::string& text)
{
    if (!mDisplay) return;
    for (char ch : text)
        keyOf(uint8_t(ch) == ' ' ? XK_space : uint8_t(ch));
    XSync(mDisplay, False);
    settle();
}

void XDesktop::Hold(const char* keysymName, bool down)
{
    if (!mDisplay) return;
    const KeyCode code = XKeysymToKeycode(mDisplay, XStringToKeysym(keysymName));
    if (code) XTestFakeKeyEvent(mDisplay, code, down ? True : False, CurrentTime);
    XSync(mDisplay, False);
    settle();
}

void XDesktop::FocusPointerRoot()
{
    if (!mDisplay) return;
    XSetInputFocus(mDisplay, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(mDisplay, False);
}

unsigned long XDesktop::TransientFor(unsigned long window)
{
    ::Window owner = 0;
    if (!mDisplay || !XGetTransientForHint(mDisplay, window, &owner)) return 0;
    return owner;
}

void XDesktop::Focus(unsigned long window)
{
    if (!mDisplay) return;
    XSetInputFocus(mDisplay, window, RevertToPointerRoot, CurrentTime);
    XSync(mDisplay, False);
}

void XDesktop::AskToClose(unsigned long window)
{
    if (!mDisplay) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(mDisplay, window, False, NoEventMask, &e);
    XSync(mDisplay, False);
}
