/*
 * Tests the pair of tabs that chooses which of two groups of controls is visible. The fixture adds
 * one control that draws nothing for each of the groups 0, 1 and 2, so their mIsHidden flags show
 * what a switch did. Group 0 stays visible throughout, group 1 goes with tab 0 and group 2 with
 * tab 1. The tests press a tab or call SelectBlock, then check the flags, the stored layer, the
 * recorded plugin calls and the pixels.
 */
#include "controls_fixture.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/block_selector.h"
#include "editor/controls/led.h"
#include "editor/infra/skin_slots.h"
#include "editor/infra/skins.h"

#include <gtest/gtest.h>

namespace
{

// A control of a display group that draws nothing.
class GroupControl : public IControl
{
  public:
    GroupControl(ControlsFixture& fx, int32_t group)
        : IControl(&fx.plug, {0, 0, 1, 1}, fx.graphics.get(), -1, 1, {})
    {
        mGroup = group;
    }
    bool Draw(IGraphics*) override { return true; }
};

struct SelectorFixture
{
    ControlsFixture fx{0};
    INimbBlockSelector* selector;
    GroupControl* groups[3];

    // The groups are in place before SelectBlock(0) sets a known start, and the final clear drops
    // the calls made so far, so a test sees only its own.
    SelectorFixture()
    {
        for (int32_t g = 0; g < 3; ++g)
            groups[g] = fx.add(new GroupControl(fx, g));
        selector = fx.add(new INimbBlockSelector(&fx.plug, fx.graphics.get()));
        fx.place(selector, PixelRect{88, 59, 271, 78});
        selector->SelectBlock(0);
        fx.plug.clear();
    }
    int32_t layer() { return Param_Get(fx.engine.get(), Par::SelectedLayer, fx.engine->ActiveProgram, 0); }
};

} // namespace

// The selector's 184 columns split into two tabs of 87 with 10 between them. The LED is 14 x 14
// and sits 3 pixels in from the tab's left, top and bottom edges.
TEST(BlockSelector, TheTwoTabsSitSideBySideWithTheirLedsInASquareAtTheLeft)
{
    SelectorFixture f;
    EXPECT_EQ(f.selector->mTabs[0]->mDrawRect, (PixelRect{88, 59, 174, 78}));
    EXPECT_EQ(f.selector->mTabs[1]->mDrawRect, (PixelRect{185, 59, 271, 78}));
    EXPECT_EQ(f.selector->mTabs[1]->mLed->mDrawRect, (PixelRect{188, 62, 201, 75}));
    EXPECT_EQ(f.selector->mAcceptsMouse, 0);
}

TEST(BlockSelector, EitherButtonOnATabShowsItsGroupHidesTheOtherAndStoresTheLayerAsAHostEdit)
{
    struct Case
    {
        int32_t tab;
        bool right;
        bool group1Hidden, group2Hidden;
        int32_t layer;
    };
    const Case cases[] = {
        {1, false, true, false, 1},
        {1, true, true, false, 1},
        {0, true, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SelectorFixture f;
        // The fixture starts on block 0, so a press on tab 0 needs block 1 shown first to have
        // something to switch.
        if (c.tab == 0) f.selector->SelectBlock(1);
        f.fx.plug.clear();
        // For tab 1 the press lands on (225, 68), on the tab itself and clear of its LED, which
        // ends at column 201.
        const PixelRect& r = f.selector->mTabs[c.tab]->mDrawRect;
        f.fx.click(r.L + 40, r.T + 9, c.right ? kRightButton : kLeftButton);
        EXPECT_EQ(f.groups[0]->mIsHidden, 0);
        EXPECT_EQ(f.groups[1]->mIsHidden, c.group1Hidden) << "tab " << c.tab;
        EXPECT_EQ(f.groups[2]->mIsHidden, c.group2Hidden) << "tab " << c.tab;
        EXPECT_EQ(f.layer(), c.layer);
        EXPECT_EQ(f.selector->mTabs[c.tab]->mSelected, 1);
        EXPECT_EQ(f.selector->mTabs[1 - c.tab]->mSelected, 0);
        // The whole call list is compared, not just the host's part, so one further call of
        // another sort fails the test too.
        EXPECT_EQ(f.fx.plug.callNames(),
                  (std::vector<std::string>{"BeginHostParamEdit(68)", "NotifyHostParam(68)",
                                            "EndHostParamEdit(68)"}))
            << "no reaction; the host's edit of its own";
        EXPECT_EQ(f.fx.plug.hostCallsUnderLock, 0);
    }
}

// The link runs one way: a tab writes the layer, but a layer written straight into the store
// leaves the tabs and groups as they were, even after a repaint.
TEST(BlockSelector, AChangeOfTheLayerFromElsewhereDoesNotSwitchTheBlock)
{
    SelectorFixture f;
    Param_Set(f.fx.engine.get(), Par::SelectedLayer, f.fx.engine->ActiveProgram, 1, 0);
    f.fx.paintAll();
    EXPECT_EQ(f.groups[1]->mIsHidden, 0);
    EXPECT_EQ(f.selector->mTabs[0]->mSelected, 1);
}

TEST(BlockSelector, TheSelectedTabLightsItsLedAndTheOtherStaysDarkGreen)
{
    SelectorFixture f;
    f.selector->SelectBlock(1);
    f.fx.paintAll();
    const PixelRect on = f.selector->mTabs[1]->mLed->mDrawRect, off = f.selector->mTabs[0]->mLed->mDrawRect;
    // The LED covers columns 188 to 201, so c = 13 / 2 = 6 gives column 194, the left one of the
    // two middle columns.
    const int32_t c = (on.R - on.L) / 2;
    // The centre of a 14-pixel LED lies between pixels: the four round it are nearly the inner colour.
    EXPECT_NE(f.fx.pixel(on.L + c, on.T + c), Skin_Color(Slot::led_OffColorInner));
    EXPECT_EQ(LICE_GETR(f.fx.pixel(on.L + c, on.T + c)) > 200, true);
    EXPECT_EQ(LICE_GETR(f.fx.pixel(off.L + c, off.T + c)), 0u) << "dark green, no red";
    EXPECT_EQ(f.fx.pixel(on.R + 2, f.selector->mTabs[1]->mDrawRect.T + 1), Skin_Color(Slot::bar_FillColor))
        << "the tab's fill beside the LED";
}
