#include "framework/platform/x11/x11_window.h"

#include "framework/igraphics.h"
#include "framework/platform/platform.h"
#include "framework/platform/x11/opener.h"
#include "framework/platform/x11/x11_modal.h"

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace
{

constexpr uint32_t kEditorEvents =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr uint16_t kButtonMasks = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
// As a desktop's defaults: two presses within this time and distance are a double click.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int32_t kDoubleClickDistance = 4;
// About once a second.
constexpr int32_t kTicksPerSocketRead = 30;
// An opener that has not answered by then runs what it opened in the foreground.
constexpr int64_t kOpenerAnswerMs = 3000;
// The editor takes input while its openers run; quick clicks start no more than these.
constexpr size_t kMaxOpeners = 8;

uint16_t buttonMask(uint8_t button)
{
    return button == 1   ? XCB_BUTTON_MASK_1
           : button == 2 ? XCB_BUTTON_MASK_2
           : button == 3 ? XCB_BUTTON_MASK_3
                         : 0;
}

// The buttons down once the event has happened (X reports them as they were before), and
// the modifier keys.
MouseMods modsOf(uint16_t state, uint8_t button, bool press)
{
    uint16_t buttons = state & kButtonMasks;
    buttons = press ? (buttons | buttonMask(button)) : (buttons & ~buttonMask(button));
    MouseMods m;
    m.l = (buttons & XCB_BUTTON_MASK_1) ? 1 : 0;
    m.r = (buttons & XCB_BUTTON_MASK_3) ? 1 : 0;
    m.s = (state & XCB_MOD_MASK_SHIFT) ? 1 : 0;
    m.c = (state & XCB_MOD_MASK_CONTROL) ? 1 : 0;
    m.a = (state & XCB_MOD_MASK_1) ? 1 : 0;
    return m;
}

uint8_t typeOf(const xcb_generic_event_t* e)
{
    return e->response_type & 0x7F;
}

} // namespace

X11Window::~X11Window()
{
    Close();
}

void X11Window::SetRunLoop(PlatformRunLoop* loop)
{
    // The loop goes only once the window no longer needs it.
    if (!loop && mConn) Close();
    mLoop = loop;
}

bool X11Window::Open(void* parent, int32_t width, int32_t height)
{
    const xcb_window_t parentId = xcb_window_t(reinterpret_cast<uintptr_t>(parent));
    if (mConn || !mLoop || !parentId) return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    auto fail = [&]()
    {
        X11_FreeVisual(c, &mVisual);
        xcb_disconnect(c);
        mWindow = 0;
        return false;
    };
    if (xcb_connection_has_error(c)) return fail();
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geo(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, parentId), nullptr), &std::free);
    mScreen = geo ? X11_ScreenOfRoot(c, geo->root) : nullptr;
    if (!mScreen || !X11_FindVisual(c, mScreen, &mVisual)) return fail();
    mWindow = X11_CreateWindow(c, parentId, mVisual, 0, 0, width, height, kEditorEvents, false);
    if (!mWindow) return fail();
    // A host may hide the editor by unmapping the window it gave, keeping the editor (Ardour
    // does when its plug-in window is closed): this connection hears of it. The mask is this
    // connection's own; the host's on the same window is untouched.
    const uint32_t parentEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, parentId, XCB_CW_EVENT_MASK, &parentEvents);
    // For hosts that embed by the XEmbed protocol: version 0, mapped.
    const uint32_t xembed[2] = {0, 1};
    const xcb_atom_t xembedInfo = X11_Atom(c, "_XEMBED_INFO");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, xembedInfo, xembedInfo, 32, 2, xembed);
    mKeyboard.Load(c);
    mPresenter.Init(c, mWindow, mVisual, mAllowShm);
    // Mapped last: no later round trip of ours takes its exposure off the socket unseen.
    xcb_map_window(c, mWindow);
    mConn = c;
    mParent = parentId;
    mWindowGone = false;
    mErrors = 0;
    mWholePictures = 0;
    mPixelsShown = 0;
    mExposed = DirtyRegion{};
    mLastButton = 0;
    mWatching = mLoop->Watch(xcb_get_file_descriptor(c), this);
    mTicking = mWatching && mLoop->StartTimer(kTimerMs, this);
    if (!mTicking)
    {
        Close();
        return false;
    }
    xcb_flush(c);
    return true;
}

void X11Window::stopWatching()
{
    if (mWatching && mLoop) mLoop->Unwatch(this);
    mWatching = false;
}

void X11Window::Close()
{
    // What is open answers as a cancel, and a chooser program ends, while the connection
    // its windows live on is still there.
    endModal(true);
    // An opener still running is left to it, as opened.
    for (Opening& o : std::exchange(mOpeners, {}))
    {
        ChildProcess_Leave(&o.child);
        if (o.answer) o.answer(true, "");
    }
    if (!mConn) return;
    giveFocusBack();
    stopWatching();
    if (mTicking && mLoop) mLoop->StopTimer(this);
    mTicking = false;
    mPresenter.Free();
    // With the host's window gone ours went with it; asking again would only earn an error.
    if (!mWindowGone) xcb_destroy_window(mConn, mWindow);
    X11_FreeVisual(mConn, &mVisual);
    xcb_flush(mConn);
    xcb_disconnect(mConn);
    mConn = nullptr;
    mScreen = nullptr;
    mWindow = mParent = 0;
    // What ended by now needs no more ticks to be reaped: this may be the last editor.
    ChildProcess_ReapStopped();
}

void X11Window::Resize(int32_t width, int32_t height)
{
    if (!mConn || mWindowGone) return;
    const uint32_t size[2] = {uint32_t(std::max(width, 1)), uint32_t(std::max(height, 1))};
    xcb_configure_window(mConn, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(mConn);
}

void X11Window::Present(const LICE_SysBitmap& bitmap, const DirtyRegion& areas)
{
    if (!mConn || mWindowGone) return;
    for (const PixelRect& a : areas)
    {
        if (a.L <= 0 && a.T <= 0 && a.R >= bitmap.getWidth() && a.B >= bitmap.getHeight()) ++mWholePictures;
        mPixelsShown += int64_t(a.W()) * a.H();
    }
    mPresenter.Present(bitmap, areas);
}

bool X11Window::PointerInWindow(int32_t* x, int32_t* y) const
{
    if (!mConn || mWindowGone || !mScreen) return false;
    // Down the stack of windows under the pointer: ours must be the deepest, not one that a
    // window above it covers.
    xcb_window_t w = mScreen->root;
    for (int depth = 0; depth < 16; ++depth)
    {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> p(
            xcb_query_pointer_reply(mConn, xcb_query_pointer(mConn, w), nullptr), &std::free);
        if (!p || !p->same_screen || (p->mask & kButtonMasks)) return false;
        if (p->child == XCB_WINDOW_NONE)
        {
            if (w != mWindow) return false;
            *x = p->win_x;
            *y = p->win_y;
            return true;
        }
        w = p->child;
    }
    return false;
}

void X11Window::Sync()
{
    if (!mConn) return;
    // A round trip: everything before it has been carried out. Uploads still being read
    // from the shared segment finish with their completion events.
    for (int i = 0; i < 200 && mPresenter.Busy() && !xcb_connection_has_error(mConn); ++i)
    {
        free(xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr));
        serviceEvents(false);
    }
    free(xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr));
}

void X11Window::Flush()
{
    if (!mConn || mWindowGone) return;
    mPresenter.SendPending();
    free(xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr));
}

bool X11Window::HasInternetConnection()
{
    return Platform_HasInternetConnection();
}

const char* X11Window::GuiApiName() const
{
    return mPresenter.UsesShm() ? "X11 (XCB, MIT-SHM)" : "X11 (XCB)";
}

xcb_window_t X11Window::HostTopLevel() const
{
    return mConn && mParent ? X11_TopLevel(mConn, mParent) : 0;
}

void X11Window::OpenPath(const char* path, OpenAnswer answer)
{
    if (mOpeners.size() >= kMaxOpeners)
    {
        answer(false, "too many addresses are being opened at once");
        return;
    }
    Opening o;
    std::string why;
    if (!Opener_Start(&o.child, path, &why))
    {
        answer(false, why.c_str());
        return;
    }
    o.answer = std::move(answer);
    o.started = X11_Now();
    mOpeners.push_back(std::move(o));
}

void X11Window::watchOpeners()
{
    for (size_t i = 0; i < mOpeners.size();)
    {
        Opening& o = mOpeners[i];
        std::string why;
        bool opened = true;
        if (ChildProcess_Poll(&o.child))
        {
            opened = ChildProcess_Succeeded(o.child);
            if (!opened) why = Opener_Failure(o.child.status);
        }
        else if (X11_Now() - o.started >= kOpenerAnswerMs)
            ChildProcess_Leave(&o.child);
        else
        {
            ++i;
            continue;
        }
        const OpenAnswer answer = std::move(o.answer);
        mOpeners.erase(mOpeners.begin() + ptrdiff_t(i));
        if (answer) answer(opened, why.c_str());
    }
}

bool X11Window::canShowModal() const
{
    return mConn && !mWindowGone && !xcb_connection_has_error(mConn) && !mModal;
}

void X11Window::startModal(std::unique_ptr<X11ModalSession> session)
{
    mModal = std::move(session);
    // One that could not be shown has answered already.
    if (mModal && mModal->Done()) mModal.reset();
}

void X11Window::endModal(bool cancel)
{
    if (!mModal) return;
    if (cancel && !mModal->Done()) mModal->Cancel();
    if (mModal->Done()) mModal.reset();
}

void X11Window::OnReadable(int)
{
    serviceEvents(false);
}

void X11Window::OnTick()
{
    // Data on the socket reaches us through OnReadable: a tick takes only what round trips
    // left queued, and reads the socket itself only now and then, for a host whose loop
    // missed a wake-up.
    const bool read = !mWatching || ++mTicksUnread >= kTicksPerSocketRead;
    serviceEvents(!read);
    tick();
    // The paint's round trips may have taken events off the socket; what came since makes
    // the socket readable and arrives through OnReadable.
    serviceEvents(true);
}

void X11Window::tick()
{
    if (!mConn) return;
    if (mModal)
    {
        // A connection that broke shows nothing more: what is open ends as a cancel.
        if (xcb_connection_has_error(mConn)) endModal(true);
        if (mModal) mModal->OnTick();
        endModal(false);
    }
    watchOpeners();
    // A chooser ended under its dialog is no zombie until the next dialog.
    ChildProcess_ReapStopped();
    mPresenter.Expire();
    if (mGraphics) mGraphics->OnTimer();
    if (mConn) xcb_flush(mConn);
}

void X11Window::serviceEvents(bool queuedOnly)
{
    if (!mConn) return;
    std::vector<xcb_generic_event_t*> events;
    // The socket is read once; a handler's round trip can queue events that the socket no
    // longer announces, so the queue is read again until it stays empty.
    bool read = !queuedOnly;
    if (read) mTicksUnread = 0;
    for (int round = 0; round < 64 && mConn; ++round)
    {
        events.clear();
        if (read)
            if (xcb_generic_event_t* e = xcb_poll_for_event(mConn)) events.push_back(e);
        read = false;
        while (xcb_generic_event_t* e = xcb_poll_for_queued_event(mConn))
            events.push_back(e);
        if (events.empty()) break;
        for (size_t i = 0; i < events.size(); ++i)
        {
            const xcb_generic_event_t* e = events[i];
            // Of a run of pointer moves only the last matters.
            const bool superseded = typeOf(e) == XCB_MOTION_NOTIFY && i + 1 < events.size() &&
                                    typeOf(events[i + 1]) == XCB_MOTION_NOTIFY;
            // The window may close while an event is handled; what is left goes unread. An
            // open session sees every event first, and the editor takes no input meanwhile.
            if (mConn && !superseded)
            {
                const bool taken = mModal && mModal->OnEvent(e);
                endModal(false);
                if (!taken) dispatch(e, !mModal);
            }
            std::free(events[i]);
        }
    }
    // A connection that broke stays readable for ever; the host's loop must not spin on it.
    if (mConn && xcb_connection_has_error(mConn)) stopWatching();
}

void X11Window::dispatch(const xcb_generic_event_t* e, bool input)
{
    switch (typeOf(e))
    {
    case 0:
        ++mErrors;
        mPresenter.OnEvent(e);
        break;
    case XCB_EXPOSE:
        onExpose(reinterpret_cast<const xcb_expose_event_t*>(e));
        break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        if (input)
            onButton(reinterpret_cast<const xcb_button_press_event_t*>(e), typeOf(e) == XCB_BUTTON_PRESS);
        break;
    case XCB_MOTION_NOTIFY:
        if (input) onMotion(reinterpret_cast<const xcb_motion_notify_event_t*>(e));
        break;
    case XCB_LEAVE_NOTIFY:
        if (input) onLeave(reinterpret_cast<const xcb_leave_notify_event_t*>(e));
        break;
    case XCB_KEY_PRESS:
        if (input) onKey(reinterpret_cast<const xcb_key_press_event_t*>(e));
        break;
    case XCB_FOCUS_OUT:
        onFocusOut(reinterpret_cast<const xcb_focus_out_event_t*>(e));
        break;
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window == mWindow) mWindowGone = true;
        break;
    case XCB_UNMAP_NOTIFY:
        // The host hid the editor: what it opened goes as a cancel, not left open over a
        // window the user no longer sees (and that would take no input once shown again),
        // and a press loses the pointer with the window: its release never comes.
        if (reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window == mParent)
        {
            endModal(true);
            if (mGraphics) mGraphics->OnCaptureLost();
        }
        break;
    case XCB_MAPPING_NOTIFY:
        mKeyboard.Load(mConn);
        break;
    default:
        mPresenter.OnEvent(e);
        break;
    }
}

void X11Window::onExpose(const xcb_expose_event_t* e)
{
    if (e->window != mWindow) return;
    DirtyRegion_Add(&mExposed, PixelRect{e->x, e->y, e->x + e->width, e->y + e->height});
    if (e->count > 0 || !mGraphics) return;
    const DirtyRegion area = mExposed;
    mExposed = DirtyRegion{};

    // The dirty controls there are drawn at once, so a window that opens shows its picture
    // without waiting for the first tick.
    mGraphics->Paint(area);
}

void X11Window::onButton(const xcb_button_press_event_t* e, bool press)
{
    if (e->event != mWindow || !mGraphics) return;
    const int32_t x = e->event_x, y = e->event_y;
    const uint8_t b = e->detail;
    if (b == 4 || b == 5)
    {
        // One notch is 120, as on the other platforms.
        if (press) mGraphics->OnMouseWheel(x, y, modsOf(e->state, 0, true), b == 4 ? 120 : -120);
        return;
    }
    if (b < 1 || b > 3) return;
    const MouseMods mods = modsOf(e->state, b, press);
    if (!press)
    {
        mGraphics->OnMouseUp(x, y, mods);
        return;
    }
    const bool doubleClick = b != 2 && b == mLastButton && e->time - mLastTime <= kDoubleClickMs &&
                             std::abs(x - mLastX) <= kDoubleClickDistance &&
                             std::abs(y - mLastY) <= kDoubleClickDistance;
    mLastButton = doubleClick ? 0 : b;
    mLastTime = e->time;
    mLastX = x;
    mLastY = y;
    if (doubleClick)
        mGraphics->OnMouseDblClick(x, y, mods);
    else
        mGraphics->OnMouseDown(x, y, mods);
}

void X11Window::onMotion(const xcb_motion_notify_event_t* e)
{
    if (e->event != mWindow || !mGraphics) return;
    mGraphics->OnMouseMove(e->event_x, e->event_y, modsOf(e->state, 0, false));
}

void X11Window::onLeave(const xcb_leave_notify_event_t* e)
{
    if (e->event != mWindow || !mGraphics || e->detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
    const bool held = (e->state & kButtonMasks) != 0;
    // A held button keeps the pointer ours until its release, unless a grab took it or the
    // window stopped being viewable (the host hid a window that holds it): the server then
    // ends the button's grab and the release goes elsewhere.
    if (held && (e->mode == XCB_NOTIFY_MODE_GRAB || !viewable()))
    {
        mGraphics->OnCaptureLost();
        return;
    }
    const bool left = e->mode == XCB_NOTIFY_MODE_UNGRAB || (e->mode == XCB_NOTIFY_MODE_NORMAL && !held);
    if (left) mGraphics->OnMouseLeave();
}

bool X11Window::viewable() const
{
    if (mWindowGone) return false;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> a(
        xcb_get_window_attributes_reply(mConn, xcb_get_window_attributes(mConn, mWindow), nullptr),
        &std::free);
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

void X11Window::onKey(const xcb_key_press_event_t* e)
{
    if (!mGraphics) return;
    const int32_t key = X11_KeyCode(mKeyboard.Symbol(e->detail, e->state));
    if (key == 0) return;
    // Shortcuts with Control or Alt are not typing.
    const bool typed = key >= 32 && key < 256;
    if (typed && (e->state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1))) return;
    mGraphics->OnKeyDown(e->event_x, e->event_y, key);
}

void X11Window::onFocusOut(const xcb_focus_out_event_t* e)
{
    // Grabs (our own menus among them) move the focus only for their while. Under a
    // pointer-root focus the window hears that the pointer's focus leaves it when the entry
    // takes the focus for itself.
    if (e->event != mWindow || e->mode != XCB_NOTIFY_MODE_NORMAL || e->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
        e->detail == XCB_NOTIFY_DETAIL_POINTER)
        return;
    if (!mFocusTaken) return;
    mFocusTaken = false;
    if (mGraphics && mGraphics->TextEntryIsOpen()) mGraphics->OnEntryFocusLost();
}

void X11Window::TextEntryFocus(bool open)
{
    if (!mConn || mWindowGone) return;
    if (!open)
    {
        giveFocusBack();
        return;
    }
    if (mFocusTaken) return;
    mPreviousFocus = X11_InputFocus(mConn);
    xcb_set_input_focus(mConn, XCB_INPUT_FOCUS_PARENT, mWindow, XCB_CURRENT_TIME);
    xcb_flush(mConn);
    mFocusTaken = true;
}

void X11Window::giveFocusBack()
{
    if (!mFocusTaken || !mConn) return;
    mFocusTaken = false;
    X11_GiveFocusBack(mConn, mWindow, mPreviousFocus);
}
