#include "framework/platform/window_backend.h"

#include "framework/igraphics.h"

#include "framework/platform/platform.h"
#include "framework/popup_menu.h"

#include <cstdio>
#include <cstring>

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

PopupMenuDef* HeadlessWindow::PopupMenu(PopupMenuDef* root, int32_t x, int32_t y)
{
    if (!root) return nullptr;
    mScript.menusShown.push_back({x, y, PopupMenu_Paths(*root)});
    note("menu");
    mMenuCovered = mScript.menuWidth > 0 && mScript.menuHeight > 0
                       ? PixelRect{x, y, x + mScript.menuWidth, y + mScript.menuHeight}
                       : PixelRect{};
    if (mScript.menuPicks.empty()) return nullptr;
    const std::vector<int32_t> pick = mScript.menuPicks.front();
    mScript.menuPicks.pop_front();
    // Follow the path through the submenus; the last index is the item picked.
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

bool HeadlessWindow::MessageDialog(const char* text, const char* caption, int32_t type)
{
    mScript.messages.push_back({text ? text : "", caption ? caption : "", type});
    note("message");
    return mScript.messageAnswer;
}

bool HeadlessWindow::FileDialog(int32_t mode, const char* folder, const char* proposedName,
                                const char* extension, char* out, int32_t capacity)
{
    mScript.fileRequests.push_back(
        {mode, folder ? folder : "", proposedName ? proposedName : "", extension ? extension : ""});
    note("file");
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    if (mScript.fileAnswers.empty()) return false;
    const std::string answer = mScript.fileAnswers.front();
    mScript.fileAnswers.pop_front();
    if (answer.empty() || answer.size() >= size_t(capacity)) return false;
    std::memcpy(out, answer.c_str(), answer.size() + 1);
    return true;
}

bool HeadlessWindow::OpenPath(const char* path, char* why, int32_t capacity)
{
    mScript.opened.emplace_back(path ? path : "");
    note("open");
    if (!mScript.openSucceeds && why && capacity > 0)
        std::snprintf(why, size_t(capacity), "%s", mScript.openFailure.c_str());
    return mScript.openSucceeds;
}

namespace
{
WindowBackendFactory g_Factory = nullptr;
}

std::unique_ptr<WindowBackend> WindowBackend_Create()
{
    return g_Factory ? g_Factory() : Platform_CreateWindow();
}

void WindowBackend_SetFactory(WindowBackendFactory factory)
{
    g_Factory = factory;
}
