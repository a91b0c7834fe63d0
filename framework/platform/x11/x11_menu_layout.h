// Where the rows of a popup menu lie in its window: items and separators top to bottom,
// a new column where the screen's height is used up. Shared with the tests that click
// into menus. Any thread.
#pragma once

#include "framework/pixel_rect.h"
#include "framework/popup_menu.h"

#include <cstdint>
#include <vector>

constexpr int32_t kMenuPad = 3; // above the first row, below the last, beside the columns
constexpr int32_t kMenuRowHeight = 22;
constexpr int32_t kMenuSeparatorHeight = 9;
constexpr int32_t kMenuTextInset = 22;  // from a column's left edge to its text
constexpr int32_t kMenuArrowSpace = 24; // right of the text, for the submenu arrow
constexpr int32_t kMenuMinWidth = 120;
constexpr int32_t kMenuFontSize = 15;

struct MenuLayout
{
    std::vector<PixelRect> rows; // one per item, in the window
    int32_t width = 0, height = 0;
};

// textWidths: the width of each item's text. maxHeight: the most a column may take.
MenuLayout MenuLayout_Make(const PopupMenuDef& menu, const std::vector<int32_t>& textWidths,
                           int32_t maxHeight);

// The row under (x, y) of the window, -1 for none.
int32_t MenuLayout_RowAt(const MenuLayout& layout, int32_t x, int32_t y);
