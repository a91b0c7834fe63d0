// Message boxes: a small dialog window of our own above the host's window, with the text
// and an OK button (or Yes and No), answered by mouse or keyboard.
#include "framework/platform/x11/x11_message_box.h"

#include "framework/igraphics.h"
#include "framework/platform/x11/x11_modal.h"
#include "framework/platform/x11/x11_window.h"
#include "framework/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

constexpr LICE_pixel kBoxBack = LICE_ARGB(255, 239, 239, 239);
constexpr LICE_pixel kBoxText = LICE_ARGB(255, 20, 20, 20);
constexpr LICE_pixel kButtonFace = LICE_ARGB(255, 251, 251, 251);
constexpr LICE_pixel kButtonPressed = LICE_ARGB(255, 214, 214, 214);
constexpr LICE_pixel kButtonEdge = LICE_ARGB(255, 138, 138, 138);
constexpr LICE_pixel kButtonFocus = LICE_ARGB(255, 56, 116, 216);
constexpr uint32_t kBoxEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_KEY_PRESS |
                                XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr xcb_keysym_t kKeysymTab = 0xFF09;

// One style for measuring and drawing, so that lines broken by MessageBox_Layout fit when draw
// paints them.
TextStyle boxStyle(int32_t align)
{
    return TextStyle_Make("Sans", kMessageBoxFontSize, kBoxText, align);
}

// Empty text and text that cannot be measured both count as 0 wide.
int32_t textWidth(const TextStyle& style, const std::string& text)
{
    PixelRect r;
    return text.empty() || !Text_Measure(style, text.c_str(), &r) ? 0 : r.W();
}

// The right and bottom of a PixelRect lie just outside it, hence the - 1: a box from 10 to 90 has
// its right line at x 89.
void outline(LICE_SysBitmap* bm, const PixelRect& r, LICE_pixel color)
{
    Lice_DrawLine(bm, r.L, r.T, r.R - 1, r.T, color, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(bm, r.L, r.B - 1, r.R - 1, r.B - 1, color, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(bm, r.L, r.T, r.L, r.B - 1, color, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(bm, r.R - 1, r.T, r.R - 1, r.B - 1, color, 1.0f, LICE_BLIT_MODE_COPY, false);
}

// One open message box, from window creation in the constructor to a single teardown in answer.
// Buttons, keys, the close request, Cancel and the destructor all end in answer; mDone tells the
// outside that the session is over. Both mOwner and mConn are borrowed, so they must outlive the
// box's window.
class MessageSession : public X11ModalSession
{
  public:
    MessageSession(X11Window* owner, const char* text, const char* caption, int32_t type,
                   WindowBackend::MessageAnswer answer);
    // A session dropped while still open counts as cancelled, so the caller gets an answer anyway
    // and the window does not stay behind.
    ~MessageSession() override { answer(mCancelAnswer); }
    bool OnEvent(const xcb_generic_event_t* e) override;
    void Cancel() override { answer(mCancelAnswer); }

  private:
    void draw();
    void answer(bool value);
    int32_t buttonAt(int32_t x, int32_t y) const;

    X11Window* mOwner;
    xcb_connection_t* mConn;
    MessageBoxLayout mLayout;
    // Runs parallel to mLayout.buttons and mLayout.labels: Yes is true and No false, and the
    // single OK is true.
    std::vector<bool> mAnswers; // per button
    // What closing or Escape answers: false for Yes and No, true for a box that only has OK.
    bool mCancelAnswer;
    // Index of the button that Enter or Space presses; it always names an existing button, so it
    // can index mAnswers directly.
    int32_t mFocus = 0;
    // Index of the button held down by the mouse, -1 for none.
    int32_t mPressed = -1;
    xcb_window_t mWindow = 0;
    xcb_gcontext_t mGc = 0;
    xcb_atom_t mDeleteAtom = 0;
    xcb_window_t mPreviousFocus = 0;
    LICE_SysBitmap mBitmap;
    std::vector<uint32_t> mScratch;
    WindowBackend::MessageAnswer mAnswer;
};

MessageSession::MessageSession(X11Window* owner, const char* text, const char* caption, int32_t type,
                               WindowBackend::MessageAnswer answer)
    : mOwner(owner), mConn(owner->Connection()), mCancelAnswer(type != 1), mAnswer(std::move(answer))
{
    mLayout = MessageBox_Layout(text, type);
    mAnswers = type == 1 ? std::vector<bool>{true, false} : std::vector<bool>{true};
    const int32_t w = mLayout.width, h = mLayout.height;
    mBitmap.resize(w, h);

    // Centred over the editor, kept on the screen.
    const xcb_screen_t* screen = owner->Screen();
    PixelRect editor;
    if (!X11_RootRect(mConn, owner->WindowId(), &editor))
        editor = PixelRect{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    // Centres on the editor: edges at 100 and 500 with a box 300 wide give (600 - 300) / 2 = 150.
    // The inner max keeps the upper bound from dropping below 0 when the box is larger than the
    // screen, since std::clamp needs ordered bounds.
    const int32_t x = std::clamp((editor.L + editor.R - w) / 2, 0, std::max(0, screen->width_in_pixels - w));
    const int32_t y = std::clamp((editor.T + editor.B - h) / 2, 0, std::max(0, screen->height_in_pixels - h));

    // Has to be read before the box is mapped and takes the focus, or answer would have nothing to
    // give it back to.
    mPreviousFocus = X11_InputFocus(mConn);

    mWindow = X11_CreateWindow(mConn, screen->root, owner->Visual(), x, y, w, h, kBoxEvents, false);
    // With no window there is nothing to draw or destroy. The callback is not run here;
    // MessageDialog sees Done and calls Cancel.
    if (!mWindow)
    {
        mDone = true; // answered as a cancel by the window at once
        return;
    }
    // A null or empty caption becomes a single space, so the title is never empty.
    X11_SetTitle(mConn, mWindow, caption && *caption ? caption : " ");
    X11_SetWindowType(mConn, mWindow, "_NET_WM_WINDOW_TYPE_DIALOG");
    // Names the host's window as the one this dialog belongs to, which lets the window manager
    // keep the box above it. Without a known top-level window the hint is left out.
    if (const xcb_window_t top = owner->HostTopLevel())
        xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &top);
    // Announces that the box handles WM_DELETE_WINDOW. The close button then arrives as a client
    // message in OnEvent; without this a window manager may cut the whole connection, and the
    // editor's windows with it.
    mDeleteAtom = X11_Atom(mConn, "WM_DELETE_WINDOW");
    xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, mWindow, X11_Atom(mConn, "WM_PROTOCOLS"), XCB_ATOM_ATOM,
                        32, 1, &mDeleteAtom);
    // Not _NET_WM_STATE_MODAL: a window manager keeps the focus from the window a modal box
    // is transient for and from that window's own parents (the host's main window among
    // them), so the host's keys (Space for its transport) would reach the box instead. The
    // editor takes no input while the box is open; the host's windows keep theirs.
    // Fixed size, at the position asked for (flags: user position and size, min, max).
    uint32_t hints[18] = {};
    hints[0] = 1 | 2 | 16 | 32;
    hints[1] = uint32_t(x);
    hints[2] = uint32_t(y);
    // The same number as size, minimum and maximum is what stops the user from resizing the box.
    hints[3] = hints[5] = hints[7] = uint32_t(w);
    hints[4] = hints[6] = hints[8] = uint32_t(h);
    xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, mWindow, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    mGc = xcb_generate_id(mConn);
    xcb_create_gc(mConn, mGc, mWindow, 0, nullptr);
    draw();
    xcb_map_window(mConn, mWindow);
    xcb_flush(mConn);
}

// Every way out comes through here, possibly more than once: Cancel or the destructor may follow a
// click. Clearing mWindow makes the teardown run only once.
void MessageSession::answer(bool value)
{
    mDone = true;
    if (mWindow)
    {
        // The focus is returned while the window still exists, because X11_GiveFocusBack compares
        // the current focus with it; after the destruction the server would already have moved the
        // focus on.
        X11_GiveFocusBack(mConn, mWindow, mPreviousFocus);
        xcb_free_gc(mConn, mGc);
        xcb_destroy_window(mConn, mWindow);
        xcb_flush(mConn);
        mWindow = 0;
    }
    // The callback is moved to a local and called last, when the window is gone and the session's
    // state is settled.
    if (WindowBackend::MessageAnswer a = std::move(mAnswer)) a(value);
}

int32_t MessageSession::buttonAt(int32_t x, int32_t y) const
{
    for (size_t k = 0; k < mLayout.buttons.size(); ++k)
        if (mLayout.buttons[k].Contains(x, y)) return int32_t(k);
    return -1;
}

// Repaints the whole box into mBitmap and uploads all of it. Calls after answer return at once,
// which OnEvent relies on when it draws after a button release.
void MessageSession::draw()
{
    if (!mWindow) return;
    LICE_SysBitmap* bm = &mBitmap;
    Lice_FillRectangle(bm, 0, 0, bm->getWidth(), bm->getHeight(), kBoxBack, 1.0f, LICE_BLIT_MODE_COPY);
    const TextStyle text = boxStyle(kAlignLeft);
    for (size_t k = 0; k < mLayout.lines.size(); ++k)
    {
        const int32_t top = kMessageBoxMargin + int32_t(k) * kMessageBoxLineHeight;
        Text_Draw(bm, text, mLayout.lines[k].c_str(),
                  PixelRect{kMessageBoxMargin, top, bm->getWidth() - kMessageBoxMargin,
                            top + kMessageBoxLineHeight});
    }
    const TextStyle label = boxStyle(kAlignCenter);
    for (size_t k = 0; k < mLayout.buttons.size(); ++k)
    {
        const PixelRect& r = mLayout.buttons[k];
        // The pressed face shows as long as the button is held, even if the pointer has left it.
        Lice_FillRectangle(bm, r.L, r.T, r.W(), r.H(), int32_t(k) == mPressed ? kButtonPressed : kButtonFace,
                           1.0f, LICE_BLIT_MODE_COPY);
        outline(bm, r, kButtonEdge);
        // The focus mark is drawn one pixel inside the edge, so both stay visible.
        if (int32_t(k) == mFocus) outline(bm, PixelRect_Grow(r, -1), kButtonFocus);
        // Text is given a strip as high as the font, centred in the button's height.
        const int32_t top = r.T + (r.H() - kMessageBoxFontSize) / 2;
        Text_Draw(bm, label, mLayout.labels[k].c_str(), PixelRect{r.L, top, r.R, top + kMessageBoxFontSize});
    }
    X11_PutImage(mConn, mWindow, mGc, mOwner->Visual(), mBitmap,
                 PixelRect{0, 0, bm->getWidth(), bm->getHeight()}, 0, 0, &mScratch);
}

// Returns true for events it has used up and false for those that belong to another window or come
// after the answer.
bool MessageSession::OnEvent(const xcb_generic_event_t* e)
{
    if (mDone || !mWindow) return false;
    // The top bit marks events sent by another client, as the window manager's close message is.
    // It is masked off so that those match their case too.
    switch (e->response_type & 0x7F)
    {
    case XCB_EXPOSE:
        if (reinterpret_cast<const xcb_expose_event_t*>(e)->window != mWindow) return false;
        draw();
        return true;
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t*>(e)->window != mWindow) return false;
        // Waits for the map because the server refuses the focus to a window that is not viewable.
        xcb_set_input_focus(mConn, XCB_INPUT_FOCUS_PARENT, mWindow, XCB_CURRENT_TIME);
        return true;
    case XCB_BUTTON_PRESS:
    {
        const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
        if (b->event != mWindow) return false;
        // Only the left button presses; a press beside the buttons sets -1 and leaves the focus
        // mark where it was.
        if (b->detail == 1) mPressed = buttonAt(b->event_x, b->event_y);
        if (mPressed >= 0) mFocus = mPressed;
        draw();
        return true;
    }
    case XCB_BUTTON_RELEASE:
    {
        const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
        if (b->event != mWindow) return false;
        // The release must be over the button that was pressed, so sliding off before letting go
        // takes the click back.
        if (b->detail == 1 && mPressed >= 0 && buttonAt(b->event_x, b->event_y) == mPressed)
            answer(mAnswers[size_t(mPressed)]);
        mPressed = -1;
        draw();
        return true;
    }
    case XCB_KEY_PRESS:
    {
        const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
        const xcb_keysym_t sym = mOwner->Keyboard().Symbol(k->detail, k->state);
        const int32_t code = X11_KeyCode(sym);
        const int32_t n = int32_t(mAnswers.size());
        if (code == kKeyEnter || code == kKeySpace)
            answer(mAnswers[size_t(mFocus)]);
        else if (code == kKeyEscape)
            answer(mCancelAnswer);
        else if (sym == kKeysymTab || code == kKeyRight || code == kKeyLeft)
        {
            // Adding n - 1 steps back without going negative: of two buttons, Left from 0 gives (0
            // + 1) % 2 = 1. With a single button the focus stays at 0.
            mFocus = (mFocus + (code == kKeyLeft ? n - 1 : 1)) % n;
            draw();
        }
        return true;
    }
    case XCB_CLIENT_MESSAGE:
    {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (m->window != mWindow) return false;
        // Other client messages to the box are used up without effect.
        if (m->format == 32 && m->data.data32[0] == mDeleteAtom) answer(mCancelAnswer);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Breaks the text into lines first, then sizes the box from the widest line and the button row,
// and last places the buttons. It needs no window, only text measuring.
MessageBoxLayout MessageBox_Layout(const char* text, int32_t type)
{
    MessageBoxLayout out;
    const TextStyle style = boxStyle(kAlignLeft);
    // Paragraphs at "\n", lines broken between words to fit the box.
    const std::string all = text ? text : "";
    size_t start = 0;
    int32_t widest = 0;
    // The <= lets an empty text or one ending in a newline give a last, empty line: "a\n" becomes
    // "a" and "". Setting start to end + 1 past the size ends the loop.
    while (start <= all.size())
    {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const std::string paragraph = all.substr(start, end - start);
        std::string line;
        size_t at = 0;
        while (at <= paragraph.size())
        {
            size_t space = paragraph.find(' ', at);
            if (space == std::string::npos) space = paragraph.size();
            const std::string word = paragraph.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            // A line is broken only when it already holds something, so a single word wider than
            // the limit gets a line to itself instead of an endless wrap. The box then grows to
            // that word, through widest.
            if (!line.empty() && textWidth(style, longer) > kMessageBoxTextWidth)
            {
                out.lines.push_back(line);
                line = word;
            }
            else
                line = longer;
            at = space + 1;
        }
        // The rest of the paragraph; for an empty paragraph this is the blank line between two
        // others.
        out.lines.push_back(line);
        start = end + 1;
    }
    for (const std::string& line : out.lines)
        widest = std::max(widest, textWidth(style, line));
    out.labels = type == 1 ? std::vector<std::string>{"Yes", "No"} : std::vector<std::string>{"OK"};
    const int32_t n = int32_t(out.labels.size());
    // n buttons have n - 1 gaps between them, so a single OK has none.
    const int32_t buttonsWidth = n * kMessageBoxButtonWidth + (n - 1) * kMessageBoxButtonGap;
    // The margins are taken off the minimum before the comparison and added back after it, so the
    // whole box is never narrower than kMessageBoxMinWidth.
    out.width =
        std::max({widest, buttonsWidth, kMessageBoxMinWidth - 2 * kMessageBoxMargin}) + 2 * kMessageBoxMargin;
    const int32_t buttonTop =
        kMessageBoxMargin + int32_t(out.lines.size()) * kMessageBoxLineHeight + kMessageBoxMargin;
    out.height = buttonTop + kMessageBoxButtonHeight + kMessageBoxMargin;
    // The row of buttons ends at the right margin and is filled from left to right in the order of
    // the labels.
    int32_t left = out.width - kMessageBoxMargin - buttonsWidth;
    for (int32_t k = 0; k < n; ++k)
    {
        out.buttons.push_back(
            PixelRect{left, buttonTop, left + kMessageBoxButtonWidth, buttonTop + kMessageBoxButtonHeight});
        left += kMessageBoxButtonWidth + kMessageBoxButtonGap;
    }
    return out;
}

void X11Window::MessageDialog(const char* text, const char* caption, int32_t type, MessageAnswer answer)
{
    if (!canShowModal())
    {
        // When no dialog may open, the caller still gets the answer a cancelled box would give:
        // true for OK, false for Yes and No.
        answer(type != 1);
        return;
    }
    // type 0: OK; type 1: Yes and No. A box that could not be shown answers as a cancel.
    auto session = std::make_unique<MessageSession>(this, text, caption, type, std::move(answer));
    if (session->Done()) session->Cancel();
    startModal(std::move(session));
}
