/*
 * Paints panels into the graphics object's bitmap and probes single pixels against the skin's
 * colour slots. The fixture builds a panel of a given kind, slot and rectangle; paintAll() then
 * has to run before a pixel means anything. Rectangles here are inclusive, so R and B are painted
 * too. The skin is a global shared by the controls, so a test that alters a slot restores the
 * defaults at its end.
 */
#include "controls_fixture.h"

#include "editor/controls/panel.h"

#include <gtest/gtest.h>

namespace
{

struct PanelFixture : ControlsFixture
{
    using ControlsFixture::ControlsFixture;

    // The slot is set after construction and before the first paint, which is when its colour is
    // looked up.
    INimbPanel* panel(int32_t kind, int32_t slot, PixelRect r)
    {
        auto* p = place(add(new INimbPanel(&plug, graphics.get(), kind)), r);
        p->mColorSlot = slot;
        return p;
    }
};

} // namespace

TEST(Panel, APanelFillsInItsSlotsColourInsideAnOutlineAndFollowsASkinChange)
{
    PanelFixture f;
    INimbPanel* p = f.panel(PanelKind_Plain, 69, {0, 51, 359, 565});
    f.paintAll();
    EXPECT_EQ(f.pixel(180, 300), Skin_Color(69));
    EXPECT_EQ(f.pixel(180, 51), Skin_Color(66)) << "the outline runs through the top";
    EXPECT_EQ(f.pixel(359, 300), Skin_Color(66)) << "and through R";
    EXPECT_EQ(f.pixel(180, 565), Skin_Color(66)) << "and through B";
    EXPECT_EQ(f.pixel(0, 51), 0u) << "a rounded corner";
    EXPECT_EQ(f.pixel(360, 300), 0u);

    // Changing the skin does not repaint by itself, so the panel is marked dirty. The new blue
    // value in mColor shows that the colour is fetched again at paint time rather than kept from
    // the first one.
    g_SkinManager->mColors[69] = ArgbColor{255, 1, 2, 3};
    p->SetDirty();
    f.paintAll();
    EXPECT_EQ(f.pixel(180, 300), LICE_ARGB(255, 1, 2, 3));
    EXPECT_EQ(p->mColor.B, 3);
    Skin_SetDefaults();
}

TEST(Panel, TheBackgroundFillsItsRectangleInSlot65)
{
    PanelFixture f;
    auto* bg = f.place(f.add(new INimbBGPanel(&f.plug, f.graphics.get())), PixelRect{0, 0, 990, 580});
    f.paintAll();
    EXPECT_EQ(bg->mColorSlot, 65);
    EXPECT_EQ(f.pixel(0, 0), Skin_Color(65));
    EXPECT_EQ(f.pixel(989, 579), Skin_Color(65));
    EXPECT_EQ(f.pixel(990, 300), Skin_Color(65)) << "through R";
    EXPECT_EQ(f.pixel(500, 580), Skin_Color(65)) << "and through B";
}

// The logo's rectangle starts at editor column 100, 124 and 150 whatever the panel's left
// edge; the logo is centred in it, and its lines end 5 x sX from it.
TEST(Panel, TheTopPanelsLogoRectangleStartsAt100And124And150)
{
    // Building a fixture registers the fonts, so one has to exist before the test can ask whether
    // they are there.
    PanelFixture registers;
    if (!EditorFixture_HasFonts()) GTEST_SKIP() << "no Oxanium fonts";
    const int32_t starts[3] = {100, 124, 150};
    for (int32_t size : {0, 1, 2})
        for (int32_t panelLeft : {0, 40})
        {
            PanelFixture f(size);
            // Read after the fixture for this size is built, since the width belongs to the
            // current size.
            const int32_t W = g_GuiSizeInfo->mWidth;
            const PixelRect r{panelLeft, 0, W - 1, Gui_ScaleX(50) - 1};
            f.panel(PanelKind_Top, 68, r);
            f.paintAll();
            EXPECT_EQ(TopPanel_LogoRect(r).L, starts[size]);

            // Has to match the style the panel draws its logo with, or xl and xr would miss the
            // real edges of the text.
            TextStyle logo = Control_TextStyle("Oxanium Bold", Gui_ScaleY(30), 8, kAlignCenter);
            PixelRect measured{};
            ASSERT_TRUE(f.graphics->MeasureText(&logo, "NIMBREL", &measured));
            const int32_t xl = starts[size] + (r.R - starts[size] - measured.W()) / 2, xr = xl + measured.W();
            // g is the gap beside the logo, l1 the reach of the middle line and l2 that of the
            // shorter lines above and below it. Probing a line's last pixel and the one beyond it
            // pins the length exactly.
            const int32_t g = Gui_ScaleX(5), l1 = Gui_ScaleX(90), l2 = l1 - Gui_ScaleX(10);
            const int32_t h = g_GuiSizeInfo->mBold30InkHeight, ym = Gui_ScaleX(10) + h / 2;
            const LICE_pixel line = Skin_Color(8), fill = Skin_Color(68);
            const std::string at = "size " + std::to_string(size) + " panel at " + std::to_string(panelLeft);
            EXPECT_EQ(f.pixel(xl - g, ym), line) << at;
            EXPECT_EQ(f.pixel(xl - g + 1, ym), fill) << at;
            EXPECT_EQ(f.pixel(xl - g - l1, ym), line) << at;
            EXPECT_EQ(f.pixel(xl - g - l1 - 1, ym), fill) << at;
            EXPECT_EQ(f.pixel(xr + g, ym), line) << at;
            EXPECT_EQ(f.pixel(xr + g + l1, ym), line) << at;
            EXPECT_EQ(f.pixel(xr + g + l1 + 1, ym), fill) << at;
            // With an ink height of 20, h / 2 is 10 and the short lines lie 9 rows above and 9
            // rows below ym.
            const int32_t yt = ym + 1 - h / 2, yb = ym - 1 + h / 2;
            for (int32_t y : {yt, yb})
            {
                EXPECT_EQ(f.pixel(xl - g - l2, y), line) << at << " short line";
                EXPECT_EQ(f.pixel(xl - g - l2 - 1, y), fill) << at;
                EXPECT_EQ(f.pixel(xr + g + l2, y), line) << at;
            }
            // The subtitle under the logo, the version under the right-hand lines.
            const int32_t below = yb + Gui_ScaleX(6);
            EXPECT_GT(f.countPixels({starts[size], below, r.R, r.B - 2}, Skin_Color(8)), 0) << at;
            EXPECT_GT(f.countPixels({xr + g, below, xr + g + l2 + 1, r.B - 2}, Skin_Color(7)), 0) << at;
        }
}
