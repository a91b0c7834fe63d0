// Popup menus: one override-redirect window per open (sub)menu level, on the editor's
// connection, with the pointer and keyboard grabbed so that a click anywhere else ends it.
// The grabs are asked for without waiting for the answer: one refused (another client's
// grab on its way out) is asked again at the next ticks, and the menu works without it.
#include "framework/igraphics.h"
#include "framework/platform/x11/x11_menu_layout.h"
#include "framework/platform/x11/x11_modal.h"
#include "framework/platform/x11/x11_window.h"
#include "framework/text.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{

// The answer gets the record chosen (nullptr when dismissed) and the part of the screen its
// levels covered.
using X11MenuAnswer = std::function<void(PopupMenuDef* chosen, const PixelRect& coveredOnRoot)>;

constexpr LICE_pixel kMenuBack = LICE_ARGB(255, 246, 246, 246);
constexpr LICE_pixel kMenuBorder = LICE_ARGB(255, 138, 138, 138);
constexpr LICE_pixel kMenuText = LICE_ARGB(255, 30, 30, 30);
constexpr LICE_pixel kMenuHover = LICE_ARGB(255, 56, 116, 216);
constexpr LICE_pixel kMenuHoverText = LICE_ARGB(255, 255, 255, 255);
constexpr LICE_pixel kMenuSeparator = LICE_ARGB(255, 200, 200, 200);
constexpr uint32_t kMenuEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                 XCB_EVENT_MASK_KEY_PRESS;

TextStyle menuStyle(LICE_pixel color)
{
    return TextStyle_Make("Sans", kMenuFontSize, color, kAlignLeft);
}

// One open menu or submenu with its window and picture. The rows of layout are relative to the
// window, onRoot is the window's place on the screen. Where no window could be created, window
// stays 0 and drawing goes to the bitmap alone.
struct MenuLevel
{
    PopupMenuDef* menu = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    LICE_SysBitmap bitmap;
    MenuLayout layout;
    PixelRect onRoot;
    // Index of the lit row, -1 for none; the same index serves layout.rows and the menu's items.
    int32_t hover = -1;
};

// Limits the calls of askGrabs to ten: one from Start and up to nine from ticks, so a grab that
// stays refused is not requested for as long as the menu is open.
constexpr int32_t kGrabTries = 10;

// The open levels form a stack, the root menu first and the deepest submenu last. Pointer and key
// events light rows and push or pop levels; a choice, a dismissal or the destructor ends in
// finish, which gives the answer once.
class PopupSession : public X11ModalSession
{
  public:
    PopupSession(X11Window* owner, X11MenuAnswer answer)
        : mOwner(owner), mConn(owner->Connection()), mAnswer(std::move(answer))
    {
    }
    ~PopupSession() override;

    void Start(PopupMenuDef* root, int32_t rootX, int32_t rootY);
    bool OnEvent(const xcb_generic_event_t* e) override;
    void OnTick() override;
    void Cancel() override { finish(nullptr); }

  private:
    void finish(PopupMenuDef* result);
    void askGrabs();
    void open(PopupMenuDef* menu, int32_t x, int32_t y, const PixelRect* besideRow);
    void closeFrom(size_t depth);
    void draw(MenuLevel& level);
    void show(MenuLevel& level, const PixelRect& area);
    // The deepest level under a point of the root, -1 for none; its row in *row.
    int32_t levelAt(int32_t rootX, int32_t rootY, int32_t* row) const;
    void hover(size_t depth, int32_t row, bool openSubmenu);
    void activate(size_t depth, int32_t row);
    void step(int32_t direction);
    void key(int32_t code);

    X11Window* mOwner;
    xcb_connection_t* mConn;
    X11MenuAnswer mAnswer;
    // Held by pointer, so a MenuLevel& stays valid when opening a submenu makes the vector grow.
    std::vector<std::unique_ptr<MenuLevel>> mLevels;
    std::vector<uint32_t> mScratch;
    bool mArmed = false; // the pointer has been over the menu: a release there chooses
    PixelRect mCovered;  // every level shown so far, on the root window
    // The grabs asked for and not yet answered (sequence 0: none), and how often.
    unsigned int mPointerGrab = 0, mKeyboardGrab = 0;
    bool mPointerGrabbed = false, mKeyboardGrabbed = false;
    int32_t mGrabTries = 0;
};

PopupSession::~PopupSession()
{
    // A session dropped while still open answers as dismissed; after an earlier finish this
    // returns at once.
    finish(nullptr);
}

void PopupSession::Start(PopupMenuDef* root, int32_t rootX, int32_t rootY)
{
    // The root level must exist first: the grabs are made on its window, and X refuses a grab on a
    // window that is not viewable.
    open(root, rootX, rootY, nullptr);
    askGrabs();
}

// Takes down every level and releases the grabs before the answer runs, so the answer starts with
// the menu gone. Setting mDone first turns any further call, also one made from within the answer,
// into a no-op.
void PopupSession::finish(PopupMenuDef* result)
{
    if (mDone) return;
    mDone = true;
    closeFrom(0);
    xcb_ungrab_pointer(mConn, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(mConn, XCB_CURRENT_TIME);
    xcb_flush(mConn);
    // Replies still on their way are dropped by the connection.
    if (mPointerGrab) xcb_discard_reply(mConn, mPointerGrab);
    if (mKeyboardGrab) xcb_discard_reply(mConn, mKeyboardGrab);
    mPointerGrab = mKeyboardGrab = 0;
    // The local keeps the callable alive for the whole call; an empty one is skipped.
    if (X11MenuAnswer answer = std::move(mAnswer)) answer(result, mCovered);
}

// Requests each grab that is neither held nor awaiting its answer, and keeps the request's
// sequence number for OnTick to look up. Without a root window nothing is sent and no try is
// counted.
void PopupSession::askGrabs()
{
    if (mLevels.empty() || !mLevels.front()->window) return;
    const xcb_window_t w = mLevels.front()->window;
    ++mGrabTries;
    if (!mPointerGrabbed && !mPointerGrab)
    {
        const uint16_t pointerEvents =
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
        // With owner_events set to 1, events over another window of this connection are reported
        // relative to that window, not to the menu's. The handlers therefore work with root
        // coordinates.
        mPointerGrab = xcb_grab_pointer(mConn, 1, w, pointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                        XCB_NONE, XCB_NONE, XCB_CURRENT_TIME)
                           .sequence;
    }
    if (!mKeyboardGrabbed && !mKeyboardGrab)
        mKeyboardGrab =
            xcb_grab_keyboard(mConn, 1, w, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                .sequence;
    xcb_flush(mConn);
}

void PopupSession::OnTick()
{
    if (mDone) return;
    // The grabs' answers, where they have come.
    auto answered = [this](unsigned int* sequence, bool* grabbed)
    {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // While the answer is still on its way the poll returns 0 and the sequence is kept for the
        // next tick. An error comes back as a null reply, leaves *grabbed false and so counts as a
        // refusal.
        if (!*sequence || !xcb_poll_for_reply(mConn, *sequence, &reply, &error)) return;
        *sequence = 0;
        // Both grab replies begin alike: the status follows the response type.
        if (reply)
            *grabbed = static_cast<xcb_grab_pointer_reply_t*>(reply)->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        std::free(error);
    };
    answered(&mPointerGrab, &mPointerGrabbed);
    answered(&mKeyboardGrab, &mKeyboardGrabbed);
    // Waits until neither answer is outstanding; askGrabs then repeats just the grab that is
    // missing.
    if ((!mPointerGrabbed || !mKeyboardGrabbed) && !mPointerGrab && !mKeyboardGrab && mGrabTries < kGrabTries)
        askGrabs();
}

// Adds one level on top of the stack: measures the items, places the window within the screen,
// maps and draws it. With besideRow, the parent's row in root coordinates, the x and y passed in
// are replaced.
void PopupSession::open(PopupMenuDef* menu, int32_t x, int32_t y, const PixelRect* besideRow)
{
    auto level = std::make_unique<MenuLevel>();
    level->menu = menu;
    // Cleared at each opening, so a dismissed menu does not keep the row of an earlier showing.
    menu->mChosen = -1;
    std::vector<int32_t> widths;
    const TextStyle style = menuStyle(kMenuText);
    for (int32_t i = 0; i < menu->NItems(); ++i)
    {
        PixelRect r;
        // Text that cannot be measured counts as 0 wide; the entry is still added, to keep widths
        // in step with the items.
        widths.push_back(Text_Measure(style, menu->GetItem(i)->text.c_str(), &r) ? r.W() : 0);
    }
    const xcb_screen_t* screen = mOwner->Screen();
    const int32_t screenW = screen->width_in_pixels, screenH = screen->height_in_pixels;
    level->layout = MenuLayout_Make(*menu, widths, screenH);
    const int32_t w = level->layout.width, h = level->layout.height;
    if (besideRow)
    {
        // A submenu opens to the right of its row, or to the left where the screen ends.
        x = besideRow->R - 2;
        y = besideRow->T - kMenuPad;
        // For example, a submenu 200 wide beside a row from 1700 to 1850 on a screen 1920 wide
        // would span 1848 to 2048, so it moves to 1700 - 200 + 2 = 1502. On either side it
        // overlaps the row by 2 pixels.
        if (x + w > screenW) x = std::max(0, besideRow->L - w + 2);
    }
    // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow;
    // a menu larger than the screen starts at 0.
    x = std::clamp(x, 0, std::max(0, screenW - w));
    y = std::clamp(y, 0, std::max(0, screenH - h));
    level->onRoot = PixelRect{x, y, x + w, y + h};
    // Not reduced when a level closes: the answer reports all the area the menu covered while it
    // was open.
    mCovered = PixelRect_Union(mCovered, level->onRoot);
    level->bitmap.resize(w, h);
    level->window = X11_CreateWindow(mConn, screen->root, mOwner->Visual(), x, y, w, h, kMenuEvents, true);
    if (level->window)
    {
        X11_SetWindowType(mConn, level->window, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
        level->gc = xcb_generate_id(mConn);
        xcb_create_gc(mConn, level->gc, level->window, 0, nullptr);
        // Mapped before draw sends the picture, as X keeps no contents for an unmapped window.
        xcb_map_window(mConn, level->window);
    }
    draw(*level);
    mLevels.push_back(std::move(level));
    xcb_flush(mConn);
}

// Closes from the deepest level upwards until depth levels are left: 0 closes all, 1 leaves the
// root menu. References to the closed levels are invalid afterwards.
void PopupSession::closeFrom(size_t depth)
{
    while (mLevels.size() > depth)
    {
        MenuLevel& level = *mLevels.back();
        if (level.gc) xcb_free_gc(mConn, level.gc);
        if (level.window) xcb_destroy_window(mConn, level.window);
        mLevels.pop_back();
    }
    xcb_flush(mConn);
}

// Redraws the whole level into its bitmap and sends it. Later exposures are answered from that
// bitmap, so any change to hover has to be followed by a call of this.
void PopupSession::draw(MenuLevel& level)
{
    LICE_SysBitmap* bm = &level.bitmap;
    const int32_t w = bm->getWidth(), h = bm->getHeight();
    Lice_FillRectangle(bm, 0, 0, w, h, kMenuBack, 1.0f, LICE_BLIT_MODE_COPY);
    Lice_DrawLine(bm, 0, 0, w - 1, 0, kMenuBorder, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(bm, 0, h - 1, w - 1, h - 1, kMenuBorder, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(bm, 0, 0, 0, h - 1, kMenuBorder, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(bm, w - 1, 0, w - 1, h - 1, kMenuBorder, 1.0f, LICE_BLIT_MODE_COPY, false);
    for (int32_t i = 0; i < level.menu->NItems(); ++i)
    {
        const PopupMenuItem* item = level.menu->GetItem(i);
        const PixelRect& r = level.layout.rows[size_t(i)];
        if (item->IsSeparator())
        {
            const int32_t mid = (r.T + r.B) / 2;
            Lice_DrawLine(bm, r.L + 4, mid, r.R - 5, mid, kMenuSeparator, 1.0f, LICE_BLIT_MODE_COPY, false);
            continue;
        }
        const bool lit = i == level.hover;
        if (lit) Lice_FillRectangle(bm, r.L, r.T, r.W(), r.H(), kMenuHover, 1.0f, LICE_BLIT_MODE_COPY);
        const LICE_pixel color = lit ? kMenuHoverText : kMenuText;
        const TextStyle style = menuStyle(color);
        const int32_t top = r.T + (r.H() - kMenuFontSize) / 2;
        Text_Draw(bm, style, item->text.c_str(),
                  PixelRect{r.L + kMenuTextInset, top, r.R - kMenuArrowSpace, top + kMenuFontSize});
        if (item->submenu)
        {
            const int32_t cx = r.R - 12, cy = (r.T + r.B) / 2;
            Lice_FillTriangle(bm, cx - 3, cy - 4, cx - 3, cy + 4, cx + 1, cy, color, 1.0f,
                              LICE_BLIT_MODE_COPY);
        }
    }
    show(level, PixelRect{0, 0, w, h});
}

void PopupSession::show(MenuLevel& level, const PixelRect& area)
{
    if (level.window)
        X11_PutImage(mConn, level.window, level.gc, mOwner->Visual(), level.bitmap, area, 0, 0, &mScratch);
}

// Looks from the deepest level back, because a submenu lies over the edge of its parent and must
// win there. A point inside a level but on no row still returns that level, so callers test the
// row as well.
int32_t PopupSession::levelAt(int32_t rootX, int32_t rootY, int32_t* row) const
{
    for (size_t d = mLevels.size(); d-- > 0;)
    {
        const MenuLevel& level = *mLevels[d];
        if (!level.onRoot.Contains(rootX, rootY)) continue;
        *row = MenuLayout_RowAt(level.layout, rootX - level.onRoot.L, rootY - level.onRoot.T);
        return int32_t(d);
    }
    *row = -1;
    return -1;
}

// Lights a row of the level at depth, closes the levels below it unless they belong to that same
// row, and opens the row's submenu if asked. depth must be that of an open level.
void PopupSession::hover(size_t depth, int32_t row, bool openSubmenu)
{
    MenuLevel& level = *mLevels[depth];
    const PopupMenuItem* item = level.menu->GetItem(row);
    // A separator counts as no row: nothing is lit.
    if (item && item->IsSeparator()) row = -1, item = nullptr;
    // True while the row already lit has its submenu open. Keeping it then stops every small
    // pointer move from closing and reopening the submenu.
    const bool same = row == level.hover && mLevels.size() > depth + 1;
    if (!same) closeFrom(depth + 1);
    if (row != level.hover)
    {
        level.hover = row;
        draw(level);
    }
    if (openSubmenu && !same && item && item->submenu && item->submenu->NItems() > 0)
    {
        // Moves the row from window to root coordinates: in a window at x 300, a row from 4 to 150
        // becomes 304 to 450.
        PixelRect onRoot = level.layout.rows[size_t(row)];
        onRoot = PixelRect{onRoot.L + level.onRoot.L, onRoot.T + level.onRoot.T, onRoot.R + level.onRoot.L,
                           onRoot.B + level.onRoot.T};
        open(item->submenu, 0, 0, &onRoot);
    }
}

// A row with a submenu opens it and the session goes on. Any other row is stored in its own menu's
// mChosen, and that menu, which may be a submenu and not the root, becomes the answer.
void PopupSession::activate(size_t depth, int32_t row)
{
    MenuLevel& level = *mLevels[depth];
    const PopupMenuItem* item = level.menu->GetItem(row);
    if (!item || item->IsSeparator()) return;
    if (item->submenu)
    {
        hover(depth, row, true);
        return;
    }
    level.menu->mChosen = row;
    finish(level.menu);
}

void PopupSession::step(int32_t direction)
{
    MenuLevel& level = *mLevels.back();
    const int32_t n = level.menu->NItems();
    int32_t row = level.hover;
    // At most n tries, so a menu of nothing but separators ends the loop too; hover then lights
    // nothing.
    for (int32_t tries = 0; tries < n; ++tries)
    {
        // Adding n keeps the left side of % from going negative: with five items, up from row 0
        // gives (0 - 1 + 5) % 5 = 4. With nothing lit, down begins at the first row and up at the
        // last.
        row = row < 0 ? (direction > 0 ? 0 : n - 1) : (row + direction + n) % n;
        if (!level.menu->GetItem(row)->IsSeparator()) break;
    }
    hover(mLevels.size() - 1, row, false);
}

// Keys act on the deepest open level, wherever the pointer is.
void PopupSession::key(int32_t code)
{
    const size_t deepest = mLevels.size() - 1;
    MenuLevel& level = *mLevels.back();
    switch (code)
    {
    case kKeyDown:
        step(1);
        break;
    case kKeyUp:
        step(-1);
        break;
    case kKeyRight:
    {
        const PopupMenuItem* item = level.menu->GetItem(level.hover);
        if (item && item->submenu)
        {
            hover(deepest, level.hover, true);
            // deepest was taken before the call, so a larger stack means a submenu did open (an
            // empty one does not); its first row that is no separator is lit.
            if (mLevels.size() > deepest + 1) step(1);
        }
        break;
    }
    case kKeyLeft:
        if (deepest > 0) closeFrom(deepest);
        break;
    case kKeyEnter:
    case kKeySpace:
        if (level.hover >= 0)
        {
            activate(deepest, level.hover);
            // A plain row has ended the session and emptied the stack, where step would have no
            // level to work on; just a submenu opened here gets a row lit.
            if (!mDone && mLevels.size() > deepest + 1) step(1);
        }
        break;
    case kKeyEscape:
        if (deepest > 0)
            closeFrom(deepest);
        else
            finish(nullptr);
        break;
    default:
        break;
    }
}

// A true result keeps the event from the editor. Exposures of windows that are not the menu's and
// event types not handled here return false, so the editor still repaints while a menu is open.
bool PopupSession::OnEvent(const xcb_generic_event_t* e)
{
    if (mDone) return false;
    // The mask removes the bit that marks events sent by another client.
    switch (e->response_type & 0x7F)
    {
    case XCB_EXPOSE:
    {
        const auto* x = reinterpret_cast<const xcb_expose_event_t*>(e);
        for (auto& level : mLevels)
            if (level->window == x->window)
            {
                show(*level, PixelRect{x->x, x->y, x->x + x->width, x->y + x->height});
                return true;
            }
        return false;
    }
    case XCB_MOTION_NOTIFY:
    {
        const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(e);
        int32_t row = -1;
        const int32_t depth = levelAt(m->root_x, m->root_y, &row);
        // A move that hits no row changes nothing: the lit row and the open submenus stay.
        if (depth >= 0 && row >= 0)
        {
            mArmed = true;
            hover(size_t(depth), row, true);
        }
        return true;
    }
    case XCB_BUTTON_PRESS:
    {
        const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
        // Wheel notches arrive as buttons above 3; they are taken without dismissing the menu.
        if (b->detail > 3) return true;
        int32_t row = -1;
        const int32_t depth = levelAt(b->root_x, b->root_y, &row);
        if (depth < 0)
            finish(nullptr); // a click outside every menu dismisses it
        else
        {
            mArmed = true;
            if (row >= 0) hover(size_t(depth), row, true);
        }
        return true;
    }
    case XCB_BUTTON_RELEASE:
    {
        const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
        int32_t row = -1;
        const int32_t depth = levelAt(b->root_x, b->root_y, &row);
        // The release of the press that opened the menu can arrive here too. Until the pointer has
        // moved over a row or pressed inside the menu, mArmed is false and that release chooses
        // nothing; press, drag and release chooses in one gesture.
        if (b->detail <= 3 && mArmed && depth >= 0 && row >= 0)
        {
            const PopupMenuItem* item = mLevels[size_t(depth)]->menu->GetItem(row);
            if (item && item->CanBeChosen()) activate(size_t(depth), row);
        }
        return true;
    }
    case XCB_KEY_PRESS:
    {
        const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
        key(X11_KeyCode(mOwner->Keyboard().Symbol(k->detail, k->state)));
        return true;
    }
    case XCB_KEY_RELEASE:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        return true;
    default:
        return false;
    }
}

} // namespace

// Opens root at x, y of the editor window. Where nothing can be shown the answer is nullptr before
// this returns; otherwise it comes from the session's finish.
void X11Window::PopupMenu(PopupMenuDef* root, int32_t x, int32_t y, MenuAnswer answer)
{
    // Cleared first, so a call that shows nothing does not leave the area of the previous menu.
    mMenuCovered = PixelRect{};
    int32_t rootX = 0, rootY = 0;
    if (!root || !canShowModal() || root->NItems() == 0 ||
        !X11_RootPosition(mConn, mWindow, x, y, &rootX, &rootY))
    {
        answer(nullptr);
        return;
    }
    // The distance from window to root coordinates, captured by value to turn the covered area
    // back: with dx = 100, a left edge at 340 on the root is 240 in the window.
    const int32_t dx = rootX - x, dy = rootY - y;
    auto session = std::make_unique<PopupSession>(
        this,
        [this, dx, dy, answer = std::move(answer)](PopupMenuDef* chosen, const PixelRect& covered)
        {
            mMenuCovered = covered.Empty()
                               ? PixelRect{}
                               : PixelRect{covered.L - dx, covered.T - dy, covered.R - dx, covered.B - dy};
            answer(chosen);
        });
    session->Start(root, rootX, rootY);
    startModal(std::move(session));
}
