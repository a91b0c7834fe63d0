#include "editor/creation/gui_layout.h"

#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/creation/layout_rules.h"
#include "editor/infra/gui_size.h"

void GUI_LayoutControls(EditorControls& c)
{
    if (!c.mItems[1] || !g_GuiSizeInfo) return;
    const LayoutMetrics m = Layout_Metrics(*g_GuiSizeInfo);
    LayoutPlaced placed{};
    for (int16_t item : kLayoutOrder)
    {
        IControl* control = c.mItems[item];
        // The row places its cells by it in its rescale.
        if (item == 88) c.mSequenceRow->mCellWidth = Layout_SequenceCellWidth(m);
        const PixelRect r = Layout_ItemRect(item, m, placed);
        placed.item[item] = r;
        control->mDrawRect = control->mMouseRect = r;
        control->Rescale();
        // The page labels stand under the LEDs this bar has just placed.
        if (item == 111)
            for (int32_t k = 0; k < 4; ++k)
                placed.editPageLed[k] = c.mEditPageLedBar->mLeds[k]->mDrawRect;
    }
}
