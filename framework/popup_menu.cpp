/*
 * Builds popup menu trees and walks them. Items refer to submenus by plain pointer while the
 * record's own list keeps those submenus alive. Both recursive walks start at depth 0 and stop
 * descending at kMaxMenuDepth.
 */
#include "framework/popup_menu.h"

namespace
{

// A tree of submenus is at most a few levels deep; the bound keeps a record that lists
// itself as its own submenu from running away.
constexpr int32_t kMaxMenuDepth = 8;

void clearChosen(PopupMenuDef& menu, int32_t depth)
{
    // Cleared before the depth check, so records at depth 8 are still reset, nine levels counting
    // the root.
    menu.mChosen = -1;
    if (depth >= kMaxMenuDepth) return;
    for (PopupMenuItem& item : menu.mItems)
        if (item.submenu) clearChosen(*item.submenu, depth + 1);
}

void addPaths(const PopupMenuDef& menu, const std::string& prefix, int32_t depth,
              std::vector<std::string>* out)
{
    for (const PopupMenuItem& item : menu.mItems)
    {
        const std::string path = prefix + (item.IsSeparator() ? std::string("-") : item.text);
        // A submenu's title comes before its contents: "Bank", then "Bank/Initialize".
        out->push_back(path);
        if (item.submenu && depth < kMaxMenuDepth) addPaths(*item.submenu, path + "/", depth + 1, out);
    }
}

} // namespace

void PopupMenuDef::AddItem(const char* text)
{
    mItems.push_back(PopupMenuItem{text ? text : "", nullptr, 0});
}

PopupMenuDef* PopupMenuDef::AddSubmenu(const char* text)
{
    // Held by unique_ptr, so the returned pointer stays valid when later submenus make the vector
    // reallocate.
    mSubmenus.push_back(std::make_unique<PopupMenuDef>());
    PopupMenuDef* submenu = mSubmenus.back().get();
    mItems.push_back(PopupMenuItem{text ? text : "", submenu, 0});
    return submenu;
}

void PopupMenuDef::AddSeparator()
{
    mItems.push_back(PopupMenuItem{"", nullptr, kPopupItemSeparator});
}

const PopupMenuItem* PopupMenuDef::GetItem(int32_t i) const
{
    return i >= 0 && i < NItems() ? &mItems[size_t(i)] : nullptr;
}

void PopupMenuDef::ClearChosen()
{
    clearChosen(*this, 0);
}

std::vector<std::string> PopupMenu_Paths(const PopupMenuDef& root)
{
    std::vector<std::string> out;
    addPaths(root, "", 0, &out);
    return out;
}
