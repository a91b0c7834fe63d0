/*
 * Checks single pixels of text labels and block titles after painting them into the fixture's
 * bitmap. A label's first draw measures its text and leaves out the background, which appears from
 * the second draw on; tests of the background therefore mark the label dirty and paint again,
 * while tests of the text paint once and see ink alone. Colours come from the global skin, so a
 * test that changes them has to restore the defaults. Tests that depend on the real glyph sizes
 * skip themselves when the fonts are absent.
 */
#include "controls_fixture.h"

#include "editor/controls/label.h"

#include <gtest/gtest.h>

namespace
{

// Inherits the constructors of ControlsFixture, so a test can pick the GUI size, as in
// LabelFixture f(size).
struct LabelFixture : ControlsFixture
{
    using ControlsFixture::ControlsFixture;

    // Builds a label that is added, placed and given its text, but not painted yet. By default it
    // is left-aligned, 180 by 20 pixels, with background slot 69.
    INimbLabel* label(int32_t style, const char* text, PixelRect r = {20, 20, 200, 40}, int32_t align = 0,
                      int32_t vertical = 0, int32_t background = 69)
    {
        auto* l = place(add(new INimbLabel(&plug, graphics.get(), style, align, vertical, background)), r);
        l->SetText(text);
        return l;
    }
    // The first and last rows (and columns) with a pixel that is neither 0 nor the background slot.
    PixelRect ink(int32_t backgroundSlot = 69)
    {
        // Starts inside out, so the first inked pixel sets all four edges. With no ink at all the
        // result stays {10000, 10000, -1, -1}.
        PixelRect r{10000, 10000, -1, -1};
        for (int32_t y = 0; y < graphics->Height(); ++y)
            for (int32_t x = 0; x < 400; ++x)
            {
                const LICE_pixel p = pixel(x, y);
                if (p == 0 || p == Skin_Color(backgroundSlot)) continue;
                // R and B are the last inked column and row themselves: ink at (22, 25) and (30,
                // 31) gives {22, 25, 30, 31}.
                r = {std::min(r.L, x), std::min(r.T, y), std::max(r.R, x), std::max(r.B, y)};
            }
        return r;
    }
};

} // namespace

TEST(Label, AnEmptyTextDrawsNothingNotEvenTheBackground)
{
    LabelFixture f;
    f.label(1, "");
    f.paintAll();
    f.paintAll();
    // countPixels leaves out R and B, so 400 * 100 is the whole area, and 0 is a pixel nobody has
    // drawn. Style 1 would fill its full rectangle if it had a text.
    EXPECT_EQ(f.countPixels({0, 0, 400, 100}, 0), 400 * 100);
}

TEST(Label, TheBackgroundComesFromTheSecondDrawAndKeepsTheFirstTextsWidthForStyle0)
{
    LabelFixture f;
    INimbLabel* l = f.label(0, "ab");
    f.paintAll();
    EXPECT_EQ(f.pixel(20, 39), 0u) << "the first draw measures: no background yet";
    // Makes sure the text has a real width, so that the two columns probed below lie on either
    // side of the fill's end.
    ASSERT_GT(l->mTextWidth, 2);
    const int32_t width = l->mTextWidth;
    l->SetDirty();
    f.paintAll();
    EXPECT_EQ(f.pixel(20, 39), Skin_Color(69));
    // The fill runs from L for mTextWidth pixels: with a width of 12, column 31 is filled and
    // column 32 is not.
    EXPECT_EQ(f.pixel(20 + width - 1, 39), Skin_Color(69));
    EXPECT_EQ(f.pixel(20 + width, 39), 0u) << "style 0 fills the text's width only";

    // SetText marks the label dirty by itself, so no SetDirty is needed before this paint.
    l->SetText("a much longer text");
    f.paintAll();
    EXPECT_EQ(l->mTextWidth, width) << "kept until the next rescale";
    EXPECT_EQ(f.pixel(20 + width, 39), 0u);
    l->Rescale();
    EXPECT_EQ(l->mTextWidth, 0);
}

TEST(Label, StylesOtherThan0FillTheWholeRectangle)
{
    for (int32_t style : {1, 2, 3, 4, 5})
    {
        LabelFixture f;
        INimbLabel* l = f.label(style, "x");
        f.paintAll();
        l->SetDirty();
        f.paintAll();
        // Columns up to 199 are filled and R itself, 200, is not. The underline of style 4 does
        // reach column 200, but on row 40, below the rows probed here.
        EXPECT_EQ(f.pixel(199, 20), Skin_Color(69)) << "style " << style;
        EXPECT_EQ(f.pixel(199, 39), Skin_Color(69)) << "style " << style;
        EXPECT_EQ(f.pixel(200, 39), 0u);
    }
}

TEST(Label, SetTextMarksTheLabelDirtyOnlyWhenTheTextChanges)
{
    LabelFixture f;
    INimbLabel* l = f.label(0, "same");
    f.paintAll();
    ASSERT_FALSE(l->IsDirty());
    l->SetText("same");
    EXPECT_FALSE(l->IsDirty());
    l->SetText("other");
    EXPECT_TRUE(l->IsDirty());
    // The buffer keeps 255 characters, so 45 of the 300 are dropped.
    const std::string longText(300, 'x');
    l->SetText(longText.c_str());
    EXPECT_EQ(std::string(l->mText), longText.substr(0, 255));
}

TEST(Label, EachStyleDrawsInItsColourAndItsHighlightColour)
{
    // Each slot a colour of other channels, so even the faintest ink pixel over black tells
    // which slot drew it.
    const std::pair<int32_t, ArgbColor> marks[] = {{7, {255, 255, 0, 0}},
                                                   {8, {255, 0, 255, 0}},
                                                   {73, {255, 0, 0, 255}},
                                                   {21, {255, 255, 255, 0}},
                                                   {22, {255, 0, 255, 255}}};
    // Packs which channels are present into three bits, red 4, green 2, blue 1. Slot 7 gives 4,
    // slot 8 gives 2, slot 73 gives 1, slot 21 gives 6 and slot 22 gives 3. A faint edge pixel of
    // a glyph keeps its slot's number because only the brightness drops.
    auto channels = [](LICE_pixel p)
    { return int32_t(LICE_GETR(p) > 0) << 2 | int32_t(LICE_GETG(p) > 0) << 1 | int32_t(LICE_GETB(p) > 0); };
    // The slot expected for each state. Style 1 ignores the highlight and stays at 73; style 5
    // turns from 21 to 22 when either highlighted or selected.
    struct Row
    {
        int32_t style;
        bool highlighted, selected;
        int32_t slot;
    } rows[] = {
        {0, false, false, 7}, {0, true, false, 8},  {0, false, true, 8}, {1, false, false, 73},
        {1, true, false, 73}, {2, false, false, 7}, {2, true, false, 8}, {3, false, false, 7},
        {3, true, false, 8},  {4, false, false, 7}, {4, true, false, 8}, {5, false, false, 21},
        {5, true, false, 22}, {5, false, true, 22},
    };
    for (const Row& r : rows)
    {
        LabelFixture f;
        for (const auto& [slot, color] : marks)
            g_SkinManager->mColors[slot] = color;
        INimbLabel* l = f.label(r.style, "Hi", {20, 20, 200, 40}, 0, 0, 0);
        l->mIsHighlighted = r.highlighted;
        l->mSelected = r.selected;
        f.paintAll();
        // Has to be read before Skin_SetDefaults, which replaces the marking colours.
        const int32_t want = channels(Skin_Color(r.slot));
        int32_t inked = 0, other = 0;
        // Stops above row 40, where style 4 draws its underline from another slot; that row would
        // count as a wrong colour.
        for (int32_t y = 20; y < 40; ++y)
            for (int32_t x = 20; x < 200; ++x)
                if (const LICE_pixel p = f.pixel(x, y); LICE_GETR(p) | LICE_GETG(p) | LICE_GETB(p))
                    ++(channels(p) == want ? inked : other);
        Skin_SetDefaults();
        EXPECT_GT(inked, 0) << "style " << r.style << " highlighted " << r.highlighted << " selected "
                            << r.selected;
        EXPECT_EQ(other, 0) << "style " << r.style;
    }
}

TEST(Label, Style4IsUnderlinedOnTheBottomRow)
{
    LabelFixture f;
    f.label(4, "name", {20, 20, 200, 40}, 1, 0, 0);
    f.paintAll();
    // Both ends and the middle: the line includes column R, 200, and stops there.
    for (int32_t x : {20, 110, 200})
        EXPECT_EQ(f.pixel(x, 40), Skin_Color(26)) << x;
    EXPECT_EQ(f.pixel(201, 40), 0u);
}

TEST(Label, VerticalMode1CentresTheMeasuredHeightAndMovesATallTextUp)
{
    LabelFixture registers;
    if (!EditorFixture_HasFonts()) GTEST_SKIP() << "no Oxanium fonts";
    const int32_t h = g_GuiSizeInfo->mMedium14Size; // the measured height of one line
    int32_t top0 = 0;
    for (int32_t mode : {0, 1})
    {
        LabelFixture f;
        // The same rectangle in both modes, so the difference between the tops is the centring
        // offset alone. Mode 0 must run first to set top0. For a line height of 14 the offset is
        // (40 - 12.6) / 2 = 13.7, cut to 13.
        f.label(0, "TIyg", {20, 100, 200, 140}, 0, mode, 0);
        f.paintAll();
        if (mode == 0)
            top0 = f.ink(0).T;
        else
            EXPECT_EQ(f.ink(0).T - top0, int32_t((40.0f - 0.9f * float(h)) * 0.5f));
    }
    // Only 2 pixels high: with a line height of 14 the offset is (2 - 12.6) / 2 = -5.3, cut
    // towards zero to -5.
    LabelFixture f;
    f.label(0, "TIyg", {20, 100, 200, 102}, 0, 1, 0);
    f.paintAll();
    EXPECT_EQ(f.ink(0).T - top0, int32_t((2.0f - 0.9f * float(h)) * 0.5f)) << "a negative offset";
    EXPECT_LT(f.ink(0).T, 100);
}

TEST(Label, TheAlignmentPlacesTheText)
{
    LabelFixture registers;
    if (!EditorFixture_HasFonts()) GTEST_SKIP() << "no Oxanium fonts";
    int32_t left[3] = {};
    for (int32_t align : {0, 1, 2})
    {
        LabelFixture f;
        // Passes 7 in place of 1 to show that centring is the fallback for other values.
        f.label(0, "ab", {20, 20, 200, 40}, align == 1 ? 7 : align, 0, 0);
        f.paintAll();
        left[align] = f.ink(0).L;
    }
    EXPECT_LT(left[0], 25) << "left";
    // The rectangle's middle is column 110, so a short centred text begins a little left of it.
    EXPECT_GT(left[1], 90) << "any value but 0 and 2 centres";
    EXPECT_LT(left[1], 110);
    EXPECT_GT(left[2], 180) << "right";
}

TEST(BlockLabel, ATitle100PixelsNarrowerThanItsBlockGetsSideLinesOf45And42And38)
{
    LabelFixture registers;
    if (!EditorFixture_HasFonts()) GTEST_SKIP() << "no Oxanium fonts";
    const int32_t expected[3] = {45, 42, 38};
    for (int32_t size : {0, 1, 2})
    {
        LabelFixture f(size);
        // Must match the style the block title draws with, or the measured width would not be the
        // drawn one.
        TextStyle style = Control_TextStyle("Oxanium Medium", Gui_ScaleY(14), 67, kAlignCenter);
        PixelRect measured{};
        ASSERT_TRUE(f.graphics->MeasureText(&style, "ARP ENGINE", &measured));
        // The block is 100 wider than the title, which leaves 50 on each side. A line of 45 thus
        // ends 5 before the text at size 0, one of 42 ends 8 before it and one of 38 ends 12
        // before it.
        const int32_t L = 8, T = 85, W = measured.W() + 100, H = Gui_ScaleX(11);
        auto* b = f.place(f.add(new INimbBlockLabel(&f.plug, f.graphics.get(), "ARP ENGINE")),
                          PixelRect{L, T, L + W, T + H});
        f.paintAll();
        const int32_t y = T + H / 2, side = expected[size], R = L + W;
        EXPECT_EQ(BlockLabel_SideLine(W, measured.W(), g_GuiSizeInfo->mScaleX), side) << "size " << size;
        EXPECT_EQ(f.pixel(L, y), Skin_Color(67)) << "size " << size;
        // Both ends of a line are drawn: with L = 8 and a side of 45, columns 8 to 53 have the
        // line's colour and column 54 the fill's.
        EXPECT_EQ(f.pixel(L + side, y), Skin_Color(67)) << "size " << size;
        EXPECT_EQ(f.pixel(L + side + 1, y), Skin_Color(69)) << "size " << size;
        EXPECT_EQ(f.pixel(R - side, y), Skin_Color(67)) << "size " << size;
        EXPECT_EQ(f.pixel(R, y), Skin_Color(67)) << "size " << size;
        EXPECT_EQ(f.pixel(R - side - 1, y), Skin_Color(69)) << "size " << size;
        EXPECT_EQ(f.pixel(L, T), Skin_Color(69)) << "filled in the left panel's colour";
        EXPECT_EQ(f.pixel(L, y - 1), Skin_Color(69));
        b->Hide(true);
    }
}

// The block is 30 wide and 40 high, so side lines would run on row 100 + 40 / 2 = 120, the single
// row counted here.
TEST(BlockLabel, ATitleWiderThanItsBlockDrawsNoSideLines)
{
    LabelFixture f;
    f.place(f.add(new INimbBlockLabel(&f.plug, f.graphics.get(), "A VERY LONG BLOCK TITLE")),
            PixelRect{100, 100, 130, 140});
    f.paintAll();
    // The lines' row lies below the title's text.
    EXPECT_EQ(f.countPixels({0, 120, 400, 121}, Skin_Color(67)), 0);
}
