/*
 * Drives a real X server for tests: it creates host windows, lists and captures what is on the
 * screen, and plays pointer and keyboard input through XTest. Two connections share the work: Xlib
 * makes windows, reads properties and sends input, while xcb asks the questions whose errors must
 * be caught per request. The server keeps no order between the two, so the Xlib calls that change
 * something end in XSync before xcb looks at the result. Input calls also pause briefly, to let
 * the receiving program read its events.
 */
#include "framework/platform/x11/testing/x_desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// xcb hands out replies allocated with malloc, so they are released with free and not with delete.
template <class R> using Reply = std::unique_ptr<R, decltype(&std::free)>;

// A window's place on the root: its size, and its origin in root coordinates.
struct PlaceQuestion
{
    // Only the cookies of two requests already sent; Asker::Place must collect both replies, once
    // each.
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
};

// Questions about windows and their checked replies. A window destroyed since it was listed
// is the one error taken: the answer is then null. Any other error is written to error
// (and stderr), and the answer is null as well.
struct Asker
{
    xcb_connection_t* c;
    // Belongs to the caller and keeps the last unexpected error; a later success does not clear
    // it.
    std::string* error;

    // Waits for the reply to one cookie; request and window only serve the error text. With
    // unmappedIsGone, a Match error also counts as a vanished window, provided that the window is
    // no longer viewable when asked again.
    template <class R, class Cookie>
    Reply<R> Answer(R* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie,
                    const char* request, unsigned long window, bool unmappedIsGone = false)
    {
        xcb_generic_error_t* e = nullptr;
        Reply<R> r(reply(c, cookie, &e), &std::free);
        // The reply may be null here as well, when the connection itself has broken, so callers
        // test the result and not only the error.
        if (!e) return r;
        // The same vanished window shows up under two codes: requests that take a window report
        // Window, those that take any drawable, such as GetGeometry, report Drawable.
        const bool gone = e->error_code == XCB_WINDOW || e->error_code == XCB_DRAWABLE ||
                          (unmappedIsGone && e->error_code == XCB_MATCH && !Shown(window));
        if (!gone)
        {
            char text[128];
            std::snprintf(text, sizeof text, "X error %d in %s of window 0x%lx", int(e->error_code), request,
                          window);
            *error = text;
            std::fprintf(stderr, "XDesktop: %s\n", text);
        }
        std::free(e);
        return Reply<R>(nullptr, &std::free);
    }

    // Asking is kept apart from reading the answer, so that a caller can send many requests before
    // it waits for the first reply.
    xcb_get_window_attributes_cookie_t AskAttributes(unsigned long window)
    {
        return xcb_get_window_attributes(c, xcb_window_t(window));
    }
    Reply<xcb_get_window_attributes_reply_t> Attributes(xcb_get_window_attributes_cookie_t q,
                                                        unsigned long window)
    {
        return Answer(xcb_get_window_attributes_reply, q, "GetWindowAttributes", window);
    }
    // Viewable is more than mapped: every ancestor must be mapped too. A window that has gone
    // counts as not shown.
    bool Shown(unsigned long window)
    {
        const auto a = Attributes(AskAttributes(window), window);
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    PlaceQuestion AskPlace(unsigned long window, xcb_window_t root)
    {
        return {xcb_get_geometry(c, xcb_window_t(window)),
                xcb_translate_coordinates(c, xcb_window_t(window), root, 0, 0)};
    }
    // Turns the two replies into a rectangle whose last two values are origin plus size: a 300 x
    // 200 window at (100, 50) gives 100, 50, 400, 250. On failure *out is left untouched.
    bool Place(const PlaceQuestion& q, unsigned long window, PixelRect* out)
    {
        // Both replies are fetched before either is tested, so none stays queued in the connection
        // when the other one fails.
        const auto geometry = Answer(xcb_get_geometry_reply, q.geometry, "GetGeometry", window);
        const auto origin = Answer(xcb_translate_coordinates_reply, q.origin, "TranslateCoordinates", window);
        if (!geometry || !origin) return false;
        *out = PixelRect{origin->dst_x, origin->dst_y, origin->dst_x + geometry->width,
                         origin->dst_y + geometry->height};
        return true;
    }
};

// The opaque pixels of a Z-format image of w x h; the reason when it cannot be read.
const char* pixelsOf(const xcb_setup_t* setup, const xcb_get_image_reply_t* image, int w, int h,
                     LICE_SysBitmap* out)
{
    // A depth that the server does not list leaves bits at 0, which the check below turns down.
    int bits = 0, pad = 32;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == image->depth)
        {
            bits = f.data->bits_per_pixel;
            pad = f.data->scanline_pad;
        }
    if (bits != 32) return "pictures of other than 32 bits a pixel are not read";
    // Rows are padded up to a multiple of pad bits: 5 pixels make 160 bits, which is 20 bytes with
    // a pad of 32 but 24 with a pad of 64.
    const size_t stride = size_t((w * bits + pad - 1) / pad * pad / 8);
    // Checked before any pixel is read, so that the loops below stay inside the reply.
    if (size_t(xcb_get_image_data_length(image)) < stride * size_t(h)) return "the picture came short";
    const uint8_t* data = xcb_get_image_data(image);
    // The server chooses the byte order of its images, not this machine. With the least
    // significant byte first, the bytes 10 20 30 00 (hex) become 0xFF302010.
    const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    out->resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint8_t* p = data + size_t(y) * stride + size_t(x) * 4;
            const uint32_t v = msbFirst ? uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                                        : uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            out->getBits()[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | v;
        }
    return nullptr;
}

// Milliseconds of the monotonic clock, so that setting the system's time neither cuts a timeout
// short nor stretches it.
int64_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Synthetic input reaches the server at once; a little time lets the receivers read it.
void settle()
{
    // 15 ms. XSync only proves that the server has handled the input, not that another client has
    // read it.
    usleep(15000);
}

} // namespace

namespace
{

// Counts the errors that reached the handler since it was last installed.
int32_t g_HostErrors = 0;
// Returning lets the process go on, where Xlib's default handler would end it. The handler is one
// for the whole process, not one per display.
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
    // Between the two calls the test's own handler is in place, whatever was there before.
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
    // Leaves at once when no display is named, instead of going through the constructor's retries.
    if (!name || !*name) return false;
    const XDesktop probe;
    return probe.Ok();
}

XDesktop::XDesktop()
{
    // Has to come before any other Xlib call for the library's locking to work.
    XInitThreads();
    // A server busy with other test processes can refuse a connection for a moment.
    for (int attempt = 0; attempt < 50 && !Ok(); ++attempt)
    {
        // Each half is tried again only while it is missing, so a connection that succeeded is
        // kept through later attempts. 50 attempts with pauses of 20 ms give the server about a
        // second.
        if (!mDisplay) mDisplay = XOpenDisplay(nullptr);
        if (!mConn)
        {
            mConn = xcb_connect(nullptr, nullptr);
            // xcb_connect does not return null on failure but a connection in an error state,
            // which still has to be disconnected to free it.
            if (xcb_connection_has_error(mConn))
            {
                xcb_disconnect(mConn);
                mConn = nullptr;
            }
        }
        if (!Ok()) usleep(20000);
    }
    // A half-open pair is dropped as a whole, so that the null checks in the other methods hold.
    if (!Ok()) close();
}

XDesktop::~XDesktop()
{
    close();
}

// Clears both pointers, so the destructor can run it again after a constructor that gave up.
void XDesktop::close()
{
    if (mConn) xcb_disconnect(mConn);
    if (mDisplay) XCloseDisplay(mDisplay);
    mConn = nullptr;
    mDisplay = nullptr;
}

// The descriptor of the Xlib connection, the one Pump empties; the xcb connection has its own. -1
// without a display.
int XDesktop::Fd() const
{
    return mDisplay ? ConnectionNumber(mDisplay) : -1;
}

// Throws away what has arrived, since events selected on the host windows would otherwise pile up
// in Xlib's queue. XPending is asked first because XNextEvent blocks on an empty queue.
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
    // Selected before the window is mapped, or the MapNotify awaited below could be missed.
    XSelectInput(mDisplay, win, StructureNotifyMask);
    XMapWindow(mDisplay, win);
    // Viewable before anyone embeds into it.
    const int64_t end = nowMs() + 2000;
    // The check does not block, so the loop sleeps 2 ms between looks. After 2 seconds the window
    // is returned even if no MapNotify came.
    for (XEvent e; nowMs() < end;)
    {
        if (XCheckTypedWindowEvent(mDisplay, win, MapNotify, &e)) break;
        usleep(2000);
    }
    XSync(mDisplay, False);
    return win;
}

unsigned long XDesktop::CreateChild(unsigned long parent, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!mDisplay || !parent) return 0;
    const int screen = DefaultScreen(mDisplay);
    ::Window win = XCreateSimpleWindow(mDisplay, parent, x, y, unsigned(w), unsigned(h), 0,
                                       BlackPixel(mDisplay, screen), WhitePixel(mDisplay, screen));
    XMapWindow(mDisplay, win);
    // The window must exist on the server before its id is used over another connection, the xcb
    // one here or that of the code under test.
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

void XDesktop::SetMapped(unsigned long window, bool mapped)
{
    if (!mDisplay || !window) return;
    if (mapped)
        XMapWindow(mDisplay, window);
    else
        XUnmapWindow(mDisplay, window);
    XSync(mDisplay, False);
}

// Lists the direct children in the server's stacking order, bottom first. Each entry has the id,
// the place on the root, whether it is viewable and whether it bypasses the window manager.
std::vector<XDesktop::Window> XDesktop::Children(unsigned long parent)
{
    std::vector<Window> out;
    if (!Ok()) return out;
    Asker q{mConn, &mError};
    const auto tree =
        q.Answer(xcb_query_tree_reply, xcb_query_tree(mConn, xcb_window_t(parent)), "QueryTree", parent);
    if (!tree) return out;
    // Points into the memory of tree, which must therefore outlive both loops.
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    const size_t n = size_t(xcb_query_tree_children_length(tree.get()));
    // All asked at once, one round trip; a child that has gone since the listing is left out.
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, PlaceQuestion>> asked;
    for (size_t k = 0; k < n; ++k)
        asked.push_back({q.AskAttributes(kids[k]), q.AskPlace(kids[k], tree->root)});
    for (size_t k = 0; k < n; ++k)
    {
        // Attributes and place are both read even when the first is null, so that no reply of a
        // vanished child is left behind.
        const auto a = q.Attributes(asked[k].first, kids[k]);
        PixelRect onRoot;
        if (q.Place(asked[k].second, kids[k], &onRoot) && a)
            out.push_back(
                {kids[k], onRoot, a->map_state == XCB_MAP_STATE_VIEWABLE, a->override_redirect != 0});
    }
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

// False when the window has gone or its place cannot be read; *out then keeps its old value.
bool XDesktop::RootRect(unsigned long window, PixelRect* out)
{
    if (!Ok()) return false;
    Asker q{mConn, &mError};
    return q.Place(q.AskPlace(window, xcb_window_t(RootId())), window, out);
}

// Reads a property stored as bytes. The value is empty when the property is missing or has another
// format, but *type still names the actual type, which tells the two cases apart.
std::string XDesktop::TextProperty(unsigned long window, const char* name, std::string* type)
{
    if (type) type->clear();
    if (!mDisplay) return {};
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts units of 4 bytes, so at most 4096 bytes are returned; what lies beyond
    // them is not fetched.
    if (XGetWindowProperty(mDisplay, window, XInternAtom(mDisplay, name, False), 0, 1024, False,
                           AnyPropertyType, &actual, &format, &count, &after, &data) != Success)
        return {};
    std::string value;
    if (data && format == 8) value.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    if (type && actual != None)
    {
        char* typeName = XGetAtomName(mDisplay, actual);
        *type = typeName ? typeName : "";
        if (typeName) XFree(typeName);
    }
    return value;
}

XDesktop::Window XDesktop::WaitForTopLevel(const std::function<bool(const Window&)>& pred, int32_t timeoutMs)
{
    const int64_t end = nowMs() + timeoutMs;
    // The test comes after the body, so the windows are looked at once even with a timeout of 0.
    do
    {
        for (const Window& w : TopLevels())
            if (pred(w)) return w;
        usleep(5000);
    } while (nowMs() < end);
    // Id 0 names no window and is how a caller recognises the timeout.
    return Window{0, {}, false, false};
}

bool XDesktop::WaitUntilGone(unsigned long window, int32_t timeoutMs)
{
    const int64_t end = nowMs() + timeoutMs;
    do
    {
        bool present = false;
        // A window that still exists but is no longer viewable counts as gone.
        for (const Window& w : TopLevels())
            present = present || (w.id == window && w.mapped);
        if (!present) return true;
        usleep(5000);
    } while (nowMs() < end);
    return false;
}

// Reads the window's pixels from the server into out. It returns false for a window that is gone
// or not viewable, and for a picture format that pixelsOf does not read; only the last of these
// puts a text of its own into mError.
bool XDesktop::Capture(unsigned long window, LICE_SysBitmap* out)
{
    if (!Ok()) return false;
    Asker q{mConn, &mError};
    const auto geometry = q.Answer(xcb_get_geometry_reply, xcb_get_geometry(mConn, xcb_window_t(window)),
                                   "GetGeometry", window);
    // The server answers GetImage on a window that is not viewable with a Match error, so this is
    // asked first.
    if (!geometry || !q.Shown(window)) return false;
    const int w = geometry->width, h = geometry->height;
    // A window unmapped since it was asked about can no longer be read: gone from the screen.
    const auto image = q.Answer(xcb_get_image_reply,
                                xcb_get_image(mConn, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), 0, 0,
                                              uint16_t(w), uint16_t(h), ~0u),
                                "GetImage", window, true);
    if (!image) return false;
    const char* unread = pixelsOf(xcb_get_setup(mConn), image.get(), w, h, out);
    if (unread)
    {
        mError = unread;
        std::fprintf(stderr, "XDesktop: %s\n", unread);
    }
    return !unread;
}

// The result may be 0 (no focus) or the special value PointerRoot, neither of which is a real
// window.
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
    // Screen -1 stands for the screen the pointer is on; x and y are root coordinates.
    XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime);
    XSync(mDisplay, False);
    settle();
}

// The button stays down on the server until Release is called, so moves made in between are drags.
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

// Each step syncs and settles by itself, so the receiver gets time to act on the press before the
// release arrives.
void XDesktop::ClickAt(int32_t x, int32_t y, int32_t button)
{
    MoveTo(x, y);
    Press(button);
    Release(button);
}

void XDesktop::DoubleClickAt(int32_t x, int32_t y)
{
    MoveTo(x, y);
    // All four events go out without a pause between them, which keeps the two clicks well within
    // a double-click interval.
    for (int k = 0; k < 2; ++k)
    {
        XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
        XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
    }
    XSync(mDisplay, False);
    settle();
}

// Unlike ClickAt, there is no pause between press and release, so the receiver may find both
// already waiting when it first reads.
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
    // X reports the wheel as buttons, 4 for up and 5 for down: notches of -3 give three clicks of
    // button 5, and 0 only moves the pointer.
    const unsigned button = notches > 0 ? 4 : 5;
    for (int32_t k = 0; k < std::abs(notches); ++k)
    {
        XTestFakeButtonEvent(mDisplay, button, True, CurrentTime);
        XTestFakeButtonEvent(mDisplay, button, False, CurrentTime);
    }
    XSync(mDisplay, False);
    settle();
}

// Presses and releases the key that carries a symbol. It neither checks the display nor syncs; Key
// and Type do both around it.
void XDesktop::keyOf(unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(mDisplay, KeySym(keysym));
    // A symbol that is on no key of the current layout is skipped without a sign.
    if (!code) return;
    // A symbol on the key's shifted level needs Shift held.
    const bool shift = XkbKeycodeToKeysym(mDisplay, code, 0, 0) != KeySym(keysym);
    const KeyCode shiftCode = XKeysymToKeycode(mDisplay, XK_Shift_L);
    // Shift goes down before the key and up after it. For "A" on a common layout the unshifted
    // symbol is "a", which differs, so Shift is held; for "a" it is not.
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
    // Latin-1 characters have keysyms equal to their codes, "A" being 0x41, so each byte can be
    // passed on as a symbol. The text is thus taken as Latin-1, not as UTF-8.
    for (char ch : text)
        keyOf(uint8_t(ch) == ' ' ? XK_space : uint8_t(ch));
    XSync(mDisplay, False);
    settle();
}

// Changes one key's state and leaves it so: a call with down set needs a second one without it, or
// the key stays pressed for whatever follows. Meant for names such as "Shift_L"; no Shift is added
// here as in keyOf.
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
    // With PointerRoot, keys go to the window under the pointer, as on a desktop where no window
    // holds the focus.
    XSetInputFocus(mDisplay, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(mDisplay, False);
}

std::vector<std::string> XDesktop::AtomNames(unsigned long window, const char* name)
{
    std::vector<std::string> out;
    if (!mDisplay) return out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(mDisplay, window, XInternAtom(mDisplay, name, False), 0, 1024, False, XA_ATOM,
                           &actual, &format, &count, &after, &data) != Success)
        return out;
    // Xlib returns items of format 32 as an array of long, 8 bytes each on 64-bit systems, so they
    // are read as Atom and not as 32-bit integers. The type is tested because a property of
    // another type comes back without items.
    if (data && actual == XA_ATOM && format == 32)
        for (unsigned long k = 0; k < count; ++k)
            if (char* atomName = XGetAtomName(mDisplay, reinterpret_cast<const Atom*>(data)[k]))
            {
                out.emplace_back(atomName);
                XFree(atomName);
            }
    if (data) XFree(data);
    return out;
}

// The owner that a dialog has declared for itself, or 0 when it has declared none.
unsigned long XDesktop::TransientFor(unsigned long window)
{
    ::Window owner = 0;
    if (!mDisplay || !XGetTransientForHint(mDisplay, window, &owner)) return 0;
    return owner;
}

void XDesktop::Focus(unsigned long window)
{
    if (!mDisplay) return;
    // The server refuses the focus to a window that is not viewable, with an error that goes to
    // the Xlib handler in place.
    XSetInputFocus(mDisplay, window, RevertToPointerRoot, CurrentTime);
    XSync(mDisplay, False);
}

// Sends the message a window manager sends when the user clicks the close button. The window is
// only asked: whether and when it goes is up to its program, so a test follows up with
// WaitUntilGone.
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
    // With an empty event mask the event goes to the client that created the window, whatever
    // events that client has selected.
    XSendEvent(mDisplay, window, False, NoEventMask, &e);
    XSync(mDisplay, False);
}
