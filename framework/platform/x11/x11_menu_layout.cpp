/*
 * Places menu items in columns in a single pass, then answers hits against the resulting
 * rectangles. Rows get their right edge only when their column is closed, since the column's width
 * depends on its widest text.
 */
#include "framework/platform/x11/x11_menu_layout.h"

#include <algorithm>

MenuLayout MenuLayout_Make(const PopupMenuDef& menu, const std::vector<int32_t>& textWidths,
                           int32_t maxHeight)
{
    MenuLayout out;
    // At least one row's height, however small maxHeight is.
    const int32_t columnRoom = std::max(maxHeight - 2 * kMenuPad, kMenuRowHeight);
    int32_t x = kMenuPad, y = kMenuPad, columnWidth = 0;
    size_t columnStart = 0;
    auto closeColumn = [&](size_t end)
    {
        columnWidth = std::max(columnWidth, kMenuMinWidth);
        for (size_t k = columnStart; k < end; ++k)
            out.rows[k].R = x + columnWidth;
        x += columnWidth;
        columnWidth = 0;
        columnStart = end;
    };
    for (int32_t i = 0; i < menu.NItems(); ++i)
    {
        const int32_t h = menu.GetItem(i)->IsSeparator() ? kMenuSeparatorHeight : kMenuRowHeight;
        // With maxHeight 72 the room is 66: rows at 3, 25 and 47 fit exactly, the fourth opens a
        // new column. The second condition keeps a column from being closed empty.
        if (y + h - kMenuPad > columnRoom && size_t(i) > columnStart)
        {
            closeColumn(size_t(i));
            y = kMenuPad;
        }
        out.rows.push_back(PixelRect{x, y, x, y + h});
        const int32_t text = size_t(i) < textWidths.size() ? textWidths[size_t(i)] : 0;
        columnWidth = std::max(columnWidth, kMenuTextInset + text + kMenuArrowSpace);
        y += h;
        out.height = std::max(out.height, y + kMenuPad);
    }
    // Closes the last column; an empty menu still gets the minimum width.
    closeColumn(out.rows.size());
    out.width = x + kMenuPad;
    out.height = std::max(out.height, 2 * kMenuPad);
    return out;
}

// The index counts separators too, so it matches the item's index in the menu.
int32_t MenuLayout_RowAt(const MenuLayout& layout, int32_t x, int32_t y)
{
    for (size_t k = 0; k < layout.rows.size(); ++k)
        if (layout.rows[k].Contains(x, y)) return int32_t(k);
    return -1;
}
