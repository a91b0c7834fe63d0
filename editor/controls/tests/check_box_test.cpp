/*
 * Tests the check box bound to a parameter, here the latch. Clicks go through the graphics
 * context, and the tests then read the stored value and the host calls in the order they were
 * recorded. The drawing tests set the hover flag by hand, paint, and compare pixels with the
 * skin's slots: 7 for the plain colour, 8 for the hovered one and 69 for the background handed to
 * the constructor.
 */
#include "controls_fixture.h"

#include "editor/controls/check_box.h"

#include <gtest/gtest.h>

using Calls = std::vector<std::string>;

namespace
{

struct CheckBoxFixture : ControlsFixture
{
    using ControlsFixture::ControlsFixture;

    // "arp. latch": the bottom 16 rows of its row at size 0.
    INimbCheckBox* box(int32_t param = Par::Latch, PixelRect r = {185, 205, 264, 220})
    {
        return place(add(new INimbCheckBox(&plug, graphics.get(), param, "arp. latch", 69)), r);
    }
};

} // namespace

TEST(CheckBox, ALeftClickTogglesTheValueInsideThePressesHostGesture)
{
    CheckBoxFixture f;
    f.box();
    // Two clicks on one box, off to on and back again. Clearing before each one keeps the three
    // expected calls to a single press.
    for (int32_t expected : {1, 0})
    {
        f.plug.clear();
        f.click(190, 210);
        EXPECT_EQ(f.value(Par::Latch), expected);
        EXPECT_EQ(f.hostCalls(),
                  (Calls{"BeginHostParamEdit(43)", "NotifyHostParam(43)", "EndHostParamEdit(43)"}));
    }
    EXPECT_EQ(f.plug.hostCallsUnderLock, 0);
}

TEST(CheckBox, ARightClickGoesToTheHostsParameterMenuNeverToTheBox)
{
    CheckBoxFixture f;
    f.box();
    // The filter lists the edit calls as well, so the single expected entry also proves that the
    // right click opened no edit.
    f.click(190, 210, kRightButton);
    EXPECT_EQ(f.value(Par::Latch), 0);
    EXPECT_EQ(f.calls({"ShowHostParamMenu(", "NotifyHostParam", "BeginHostParamEdit"}),
              Calls{"ShowHostParamMenu(43)"});
}

// Probes the diagonal from both corners: one pixel of outline, one of background, then the inside.
// At size 0 the box spans columns 185 to 197, so the inside runs from 187 to 195. Hover changes
// the outline from slot 7 to slot 8, while the inside keeps slot 7 when on.
TEST(CheckBox, TheBoxIsFilledInSlot7WhileOnAlsoWhenHovered)
{
    for (int32_t size : {0, 2})
        for (int32_t on : {0, 1})
            for (uint8_t hover : {0, 1})
            {
                CheckBoxFixture f(size);
                INimbCheckBox* c = f.box(Par::Latch, size == 0 ? PixelRect{185, 205, 264, 220}
                                                               : PixelRect{277, 306, 396, 329});
                c->mHover = hover;
                f.set(Par::Latch, on);
                f.paintAll();
                const PixelRect& r = c->mDrawRect;
                const int32_t boxR = r.L + Gui_ScaleX(13) - 1;
                const std::string at = "size " + std::to_string(size) + " on " + std::to_string(on) +
                                       " hover " + std::to_string(hover);
                EXPECT_EQ(f.pixel(r.L, r.T), Skin_Color(hover ? 8 : 7)) << at;
                EXPECT_EQ(f.pixel(boxR, r.B), Skin_Color(hover ? 8 : 7)) << at;
                EXPECT_EQ(f.pixel(r.L + 1, r.T + 1), Skin_Color(69)) << at;
                EXPECT_EQ(f.pixel(r.L + 2, r.T + 2), Skin_Color(on ? 7 : 69)) << at;
                EXPECT_EQ(f.pixel(boxR - 2, r.B - 2), Skin_Color(on ? 7 : 69)) << at;
                EXPECT_EQ(f.pixel(boxR - 1, r.B - 1), Skin_Color(69)) << at;
            }
}

TEST(CheckBox, TheCaptionStandsRightOfTheBoxAndBrightensOnHover)
{
    CheckBoxFixture registers;
    if (!EditorFixture_HasFonts()) GTEST_SKIP() << "no Oxanium fonts";
    for (uint8_t hover : {0, 1})
    {
        CheckBoxFixture f;
        // Pure red and pure green let the softened edges of the letters be told apart by their
        // stronger channel, where a comparison with the exact colour would miss them.
        g_SkinManager->mColors[7] = ArgbColor{255, 255, 0, 0};
        g_SkinManager->mColors[8] = ArgbColor{255, 0, 255, 0};
        INimbCheckBox* c = f.box();
        c->mHover = hover;
        f.paintAll();
        int32_t red = 0, green = 0, leftmost = 10000;
        // Starts at column 198, just past the box, so its outline isn't counted as part of the
        // caption.
        for (int32_t y = 205; y < 220; ++y)
            for (int32_t x = 185 + 13; x < 264; ++x)
            {
                const LICE_pixel p = f.pixel(x, y);
                if (p == Skin_Color(69)) continue;
                red += LICE_GETR(p) > LICE_GETG(p);
                green += LICE_GETG(p) > LICE_GETR(p);
                leftmost = std::min(leftmost, x);
            }
        // Put back before the checks, as the skin is shared with the tests that follow.
        Skin_SetDefaults();
        EXPECT_GT(hover ? green : red, 0) << "hover " << int(hover);
        EXPECT_EQ(hover ? red : green, 0) << "hover " << int(hover);
        // The box's last column is 197, so the first ink may not lie left of 202.
        EXPECT_GE(leftmost, 185 + 12 + 5) << "the caption starts 5 px right of the box";
    }
}
