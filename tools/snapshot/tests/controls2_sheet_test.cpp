/*
 * Renders the sheet of lane controls at the three GUI sizes with the built-in skin and checks
 * single pixels at the places the returned Controls2Sheet names. Each pass prepares size and skin
 * before it renders, and the expected colours are read from the same skin.
 */
#include "../controls2_sheet.h"
#include "../snapshot.h"

#include "editor/infra/gui_size.h"
#include "editor/infra/skin_slots.h"
#include "editor/infra/skins.h"

#include <gtest/gtest.h>

namespace
{

// Halves are cut off: an LED from 0 to 13 is read at 6, the middle of its 13 pixels.
LICE_pixel centre(IGraphics& g, const PixelRect& r)
{
    return Lice_GetPixel(g.GetDrawBitmap(), (r.L + r.R) / 2, (r.T + r.B) / 2);
}

} // namespace

TEST(Controls2Sheet, EachSizeDrawsLitAndDarkLedsTheGridAndTheMessageBox)
{
    IGraphics g(nullptr, 10, 10);
    g.SetPluginPath(NIMBREL_DATA_DIR);
    for (int32_t size : {0, 1, 2})
    {
        Snapshot_Prepare(&g, size, 0);
        const Controls2Sheet at = Snapshot_RenderControls2(&g);
        EXPECT_EQ(g.Width(), g_GuiSizeInfo->mWidth);
        EXPECT_GT(g.Height(), g_GuiSizeInfo->mHeight);
        // 13-pixel LEDs at size 0 have a centre pixel; larger ones are near their inner colour there.
        if (size == 0)
        {
            EXPECT_EQ(centre(g, at.litStepLed), Skin_Color(Slot::led_OnColorInner));
            EXPECT_EQ(centre(g, at.darkStepLed), Skin_Color(Slot::led_OffColorInner));
        }
        // Red alone tells the states apart at each size: a lit LED must exceed 200, a dark one
        // must have none.
        EXPECT_GT(LICE_GETR(centre(g, at.litStepLed)), 200u) << "size " << size;
        EXPECT_EQ(LICE_GETR(centre(g, at.darkStepLed)), 0u) << "size " << size;
        EXPECT_GT(LICE_GETR(centre(g, at.litTabLed)), 200u) << "size " << size;
        EXPECT_EQ(LICE_GETR(centre(g, at.darkTabLed)), 0u) << "size " << size;
        // The fraction is dropped after scaling, so a factor of 1.25 turns 46 into 57.
        const int32_t gridL = at.matrix.L + int32_t(46 * g_GuiSizeInfo->mScaleX);
        EXPECT_EQ(
            Lice_GetPixel(g.GetDrawBitmap(), gridL, at.matrix.T + int32_t(5 * g_GuiSizeInfo->mScaleX) + 1),
            Skin_Color(Slot::scr_LineColorBright))
            << "the grid's first column line";
        EXPECT_EQ(centre(g, at.messageMatrix), Skin_Color(Slot::scr_BackColor)) << "between the two lines";
        EXPECT_EQ(Lice_GetPixel(g.GetDrawBitmap(), at.messageMatrix.L + int32_t(100 * g_GuiSizeInfo->mScaleX),
                                (at.messageMatrix.T + at.messageMatrix.B) / 2),
                  Skin_Color(Slot::scr_LineColorDark))
            << "the message box's left edge";
    }
}
