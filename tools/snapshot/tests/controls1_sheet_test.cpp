#include "../controls1_sheet.h"
#include "../snapshot.h"

#include "editor/controls/button.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/panel.h"
#include "framework/igraphics.h"

#include <gtest/gtest.h>

// The pixels the design fixes exactly, read off the rendered sheet at each GUI size: the
// logo's rectangle starts at 100, 124 and 150; a block title 100 pixels wider than its text
// has side lines of 45, 42 and 38; the buttons' arrow glyphs are 3, 4 and 5 in half-height.
TEST(Controls1Sheet, TheSheetShowsTheLogoStartTheTitleLinesAndTheGlyphSizesOfEachGuiSize)
{
    IGraphics g(nullptr, 10, 10);
    g.SetPluginPath(NIMBREL_DATA_DIR);
    Snapshot_Prepare(&g, 0, 0);
    if (!Font_IsInstalled("Oxanium Bold")) GTEST_SKIP() << "no Oxanium fonts";
    const int32_t logoStart[3] = {100, 124, 150}, sideLine[3] = {45, 42, 38}, halfHeight[3] = {3, 4, 5};
    for (int32_t size : {0, 1, 2})
    {
        Snapshot_Prepare(&g, size, 0);
        const Controls1Sheet at = Snapshot_RenderControls1(&g);
        const LICE_SysBitmap* bm = g.GetDrawBitmap();
        auto px = [&](int32_t x, int32_t y) { return Lice_GetPixel(bm, x, y); };
        const std::string where = "size " + std::to_string(size);
        EXPECT_EQ(g.Width(), g_GuiSizeInfo->mWidth) << where;

        // The logo centred between column 100 (124, 150) and the panel's right edge: its
        // middle line on the left ends g pixels before it.
        const PixelRect& top = at.topPanel;
        EXPECT_EQ(TopPanel_LogoRect(top).L, logoStart[size]) << where;
        TextStyle logo = Control_TextStyle("Oxanium Bold", Gui_ScaleY(30), 8, kAlignCenter);
        PixelRect measured{};
        ASSERT_TRUE(g.MeasureText(&logo, "NIMBREL", &measured));
        const int32_t xl = logoStart[size] + (top.R - logoStart[size] - measured.W()) / 2;
        const int32_t ym = Gui_ScaleX(10) + g_GuiSizeInfo->mBold30InkHeight / 2, gap = Gui_ScaleX(5);
        EXPECT_EQ(px(xl - gap, ym), Skin_Color(8)) << where;
        EXPECT_EQ(px(xl - gap + 1, ym), Skin_Color(68)) << where;
        EXPECT_EQ(px(xl - gap - Gui_ScaleX(90), ym), Skin_Color(8)) << where;
        EXPECT_EQ(px(xl - gap - Gui_ScaleX(90) - 1, ym), Skin_Color(68)) << where;

        // The block title's side lines: from L to L + 45 (42, 38) and from R - 45 to R.
        const PixelRect& t = at.blockTitle;
        EXPECT_EQ(t.W() - at.titleWidth, 100) << where;
        const int32_t y = t.T + t.H() / 2, n = sideLine[size];
        EXPECT_EQ(px(t.L + n, y), Skin_Color(67)) << where;
        EXPECT_EQ(px(t.L + n + 1, y), Skin_Color(69)) << where;
        EXPECT_EQ(px(t.R - n, y), Skin_Color(67)) << where;
        EXPECT_EQ(px(t.R - n - 1, y), Skin_Color(69)) << where;

        // The previous-program button's first triangle: its tip at a, its back edge g above
        // and below the middle row.
        const int32_t g3 = halfHeight[size];
        EXPECT_EQ(Button_GlyphSize(), g3) << where;
        for (const bool left : {true, false})
        {
            const PixelRect& b = left ? at.leftButton : at.rightButton;
            const int32_t yc = (b.T + b.B) / 2;
            const int32_t reach = int32_t(double(float(b.W() / 2) + 1.5f * float(g3)) + 0.5);
            const int32_t tip = left ? b.R - reach : b.L + reach, back = left ? tip + g3 : tip - g3;
            EXPECT_EQ(px(tip, yc), Skin_Color(34)) << where;
            EXPECT_EQ(px(back, yc - g3), Skin_Color(34)) << where;
            EXPECT_EQ(px(back, yc + g3), Skin_Color(34)) << where;
            EXPECT_EQ(px(back, yc - g3 - 1), Skin_Color(30)) << where;
            EXPECT_EQ(px(back, yc + g3 + 1), Skin_Color(30)) << where;
        }
    }
}
