// The popup menu record the editor builds and IGraphics::PopupMenu shows: a list of items,
// each a text with an optional submenu, or a separator. After the popup the picked item's
// index is the chosen index of the (sub)menu that holds it; every other record keeps -1.
// A root owns its submenus, so that the tree shown lives as one piece until its answer has
// been carried out. UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PopupMenuDef;

constexpr int32_t kPopupItemSeparator = 8;

struct PopupMenuItem
{
    std::string text;
    PopupMenuDef* submenu = nullptr; // owned by the record that holds the item
    int32_t flags = 0;

    bool IsSeparator() const { return (flags & kPopupItemSeparator) != 0; }
    // Separators and submenu titles only lead somewhere; they are never the choice.
    bool CanBeChosen() const { return !IsSeparator() && !submenu; }
};

class PopupMenuDef
{
  public:
    PopupMenuDef() = default;
    PopupMenuDef(const PopupMenuDef&) = delete;
    PopupMenuDef& operator=(const PopupMenuDef&) = delete;

    void AddItem(const char* text);
    // An item leading to a new submenu of this record's own, which is returned.
    PopupMenuDef* AddSubmenu(const char* text);
    void AddSeparator();

    int32_t NItems() const { return int32_t(mItems.size()); }
    const PopupMenuItem* GetItem(int32_t i) const;

    // -1 on every record of a tree, before the menu is shown.
    void ClearChosen();

    int32_t mPrefix = 0; // 0: items are not numbered
    int32_t mChosen = -1;
    uint8_t mMultiCheck = 0;
    std::vector<PopupMenuItem> mItems;

  private:
    std::vector<std::unique_ptr<PopupMenuDef>> mSubmenus;
};

// Every item of the tree as a path ("Bank/Initialize", a separator as "Bank/-"), in menu
// order: what a test or a log says of a menu once its records are gone.
std::vector<std::string> PopupMenu_Paths(const PopupMenuDef& root);
