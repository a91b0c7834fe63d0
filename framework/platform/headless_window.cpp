/*
 * A window with no display behind it, driven by a script. Menus, message boxes and file dialogs
 * are recorded in mScript and not answered within the call: each leaves a function in mPending,
 * which OnContextTimer or Answer runs with the scripted reply and Close runs as a cancel. Opened
 * paths go their own way, answered at once or queued in mOpens until FinishOpens or Close. Painted
 * areas are logged and, on request, copied into mScreen. WindowBackend_Create uses the factory set
 * beforehand, or else the platform's window.
 */
#include "framework/platform/window_backend.h"

#include "framework/igraphics.h"

#include "framework/platform/platform.h"
#include "framework/popup_menu.h"

#include <cstring>
#include <utility>

bool HeadlessWindow::Open(void*, int32_t width, int32_t height)
{
    mOpen = true;
    mWidth = width;
    mHeight = height;
    return true;
}

void HeadlessWindow::Resize(int32_t width, int32_t height)
{
    mWidth = width;
    mHeight = height;
}

void HeadlessWindow::note(std::string what)
{
    if (!mScript.recordOrder) return;
    if (mScript.order.size() >= 1024) mScript.order.erase(mScript.order.begin(), mScript.order.begin() + 512);
    mScript.order.push_back(std::move(what));
}

void HeadlessWindow::Present(const LICE_SysBitmap& bitmap, const DirtyRegion& areas)
{
    for (const PixelRect& area : areas)
    {
        if (mScript.recordOrder)
            note("present " + std::to_string(area.L) + " " + std::to_string(area.T) + " " +
                 std::to_string(area.R) + " " + std::to_string(area.B));
        // Only the latest few matter to a test; keep the record bounded.
        if (mPresented.size() >= 1024) mPresented.erase(mPresented.begin(), mPresented.begin() + 512);
        mPresented.push_back(area);
        if (!mKeepScreen) continue;
        // The resize blanks the copy, so after a change of size it holds only what has been
        // presented since. The rows are copied unclipped: areas must lie within the bitmap.
        if (mScreen.getWidth() != bitmap.getWidth() || mScreen.getHeight() != bitmap.getHeight())
            mScreen.resize(bitmap.getWidth(), bitmap.getHeight());
        for (int32_t y = area.T; y < area.B; ++y)
            std::memcpy(mScreen.getBits() + size_t(y) * size_t(mScreen.getRowSpan()) + size_t(area.L),
                        bitmap.getBits() + size_t(y) * size_t(bitmap.getRowSpan()) + size_t(area.L),
                        size_t(area.W()) * sizeof(LICE_pixel));
    }
}

bool HeadlessWindow::PointerInWindow(int32_t* x, int32_t* y) const
{
    if (mScript.pointer.size() != 2) return false;
    *x = mScript.pointer[0];
    *y = mScript.pointer[1];
    return true;
}

void HeadlessWindow::Expose(const PixelRect& area)
{
    if (mGraphics) mGraphics->Paint(area);
}

namespace
{

// The record the script's path picks, its mChosen set; nullptr for a dismissal.
PopupMenuDef* pickFrom(PopupMenuDef* root, const std::vector<int32_t>& pick)
{
    // A path {2, 0} enters the submenu of item 2 and picks its item 0; mChosen is set on that
    // submenu, which is returned rather than the root. An empty path, an index that yields no item
    // or a step into an item without a submenu counts as a dismissal.
    PopupMenuDef* menu = root;
    for (size_t k = 0; k < pick.size(); ++k)
    {
        const PopupMenuItem* item = menu->GetItem(pick[k]);
        if (!item) return nullptr;
        if (k + 1 == pick.size())
        {
            menu->mChosen = pick[k];
            return menu;
        }
        if (!item->submenu) return nullptr;
        menu = item->submenu;
    }
    return nullptr;
}

} // namespace

void HeadlessWindow::Close()
{
    mOpen = false;
    // An opener still running is left to it, as opened.
    for (OpenAnswer& answer : std::exchange(mOpens, {}))
        answer(true, "");
    if (auto pending = std::move(mPending))
    {
        mPending = nullptr;
        pending(true);
    }
}

void HeadlessWindow::OnContextTimer()
{
    if (!mScript.leaveOpen) Answer();
}

void HeadlessWindow::Answer()
{
    if (auto pending = std::move(mPending))
    {
        // Cleared before the call, because the answer may open another dialog and store a new
        // function here.
        mPending = nullptr;
        pending(false);
    }
}

void HeadlessWindow::PopupMenu(PopupMenuDef* root, int32_t x, int32_t y, MenuAnswer answer)
{
    mScript.menusShown.push_back({x, y, root ? PopupMenu_Paths(*root) : std::vector<std::string>{}});
    note("menu");
    mMenuCovered = PixelRect{};
    const PixelRect covered = mScript.menuWidth > 0 && mScript.menuHeight > 0
                                  ? PixelRect{x, y, x + mScript.menuWidth, y + mScript.menuHeight}
                                  : PixelRect{};
    // root is kept as a bare pointer and read when the answer comes, so the menu must live until
    // then. A cancel leaves the queued picks for the next menu.
    mPending = [this, root, covered, answer = std::move(answer)](bool cancel)
    {
        mMenuCovered = covered;
        std::vector<int32_t> pick;
        if (!cancel && !mScript.menuPicks.empty())
        {
            pick = mScript.menuPicks.front();
            mScript.menuPicks.pop_front();
        }
        answer(root ? pickFrom(root, pick) : nullptr);
    };
}

void HeadlessWindow::MessageDialog(const char* text, const char* caption, int32_t type, MessageAnswer answer)
{
    mScript.messages.push_back({text ? text : "", caption ? caption : "", type});
    note("message");
    // A cancel answers false for type 1 and true for other types. messageAnswer is read when the
    // answer is given, so it can still change while the box is open.
    mPending = [this, type, answer = std::move(answer)](bool cancel)
    { answer(cancel ? type != 1 : mScript.messageAnswer); };
}

void HeadlessWindow::FileDialog(int32_t mode, const char* folder, const char* proposedName,
                                const char* extension, FileAnswer answer)
{
    mScript.fileRequests.push_back(
        {mode, folder ? folder : "", proposedName ? proposedName : "", extension ? extension : ""});
    note("file");
    mPending = [this, answer = std::move(answer)](bool cancel)
    {
        std::string chosen;
        if (!cancel && !mScript.fileAnswers.empty())
        {
            chosen = mScript.fileAnswers.front();
            mScript.fileAnswers.pop_front();
        }
        // The pointer is good only during the call, as chosen dies with it; a missing or empty
        // scripted answer gives nullptr.
        answer(chosen.empty() ? nullptr : chosen.c_str());
    };
}

void HeadlessWindow::OpenPath(const char* path, OpenAnswer answer)
{
    mScript.opened.emplace_back(path ? path : "");
    note("open");
    if (mScript.openLater)
        mOpens.push_back(std::move(answer));
    else
        answer(mScript.openSucceeds, mScript.openSucceeds ? "" : mScript.openFailure.c_str());
}

void HeadlessWindow::FinishOpens()
{
    // Taking the queue out first lets an answer call OpenPath again without disturbing the loop.
    for (OpenAnswer& answer : std::exchange(mOpens, {}))
        answer(mScript.openSucceeds, mScript.openSucceeds ? "" : mScript.openFailure.c_str());
}

namespace
{
WindowBackendFactory g_Factory = nullptr;
}

std::unique_ptr<WindowBackend> WindowBackend_Create()
{
    return g_Factory ? g_Factory() : Platform_CreateWindow();
}

// nullptr brings the platform's window back; windows already created are unaffected.
void WindowBackend_SetFactory(WindowBackendFactory factory)
{
    g_Factory = factory;
}
