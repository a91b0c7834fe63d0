/*
 * Exercises the value boxes from mouse input to stored parameter, host notification and painted
 * pixels. An INimbDragBoxBt lays out a drag box, two arrows, a caption and a badge, and the lane
 * rows use the bare box. Drags, wheel turns, arrow clicks and list picks all end in an edit that
 * changes the engine and is reported to the host between a begin and an end call. Tests set a
 * start value, act at the middle of a control, then compare the value and the ordered list of
 * recorded calls. Painting tests call paintAll() before they read pixels.
 */
#include "controls_fixture.h"

#include "core/engine/program.h"

#include "editor/controls/label.h"
#include "editor/controls/value_box.h"

#include <gtest/gtest.h>

using Calls = std::vector<std::string>;

namespace
{

// The "arp mode" box of the top panel at size 0.
constexpr PixelRect kWide{8, 15, 174, 41};
// Lane cells lie lane after lane, kLaneSteps to a lane, so adding a step counted from 0 to one of
// these gives that step's parameter: kVelocityCell + 5 is the sixth velocity cell.
constexpr int32_t kVelocityCell = Par::LaneFirst + kLaneSteps * Lane_Velocity;
constexpr int32_t kKeySelectCell = Par::LaneFirst + kLaneSteps * Lane_KeySelect;
constexpr int32_t kGateCell = Par::LaneFirst + kLaneSteps * Lane_Gate;

// "NotifyHostParam(41)", as the fake records it.
std::string Call(const char* name, int32_t index)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s(%d)", name, index);
    return text;
}

struct BoxFixture : ControlsFixture
{
    using ControlsFixture::ControlsFixture;

    // The container is not passed to add(): it appends its five children to the graphics object
    // itself, so control 0 is its box. A list value of 1 turns the arrows into list openers.
    INimbDragBoxBt* container(int32_t param, uint8_t list = 0, PixelRect r = kWide)
    {
        return place(new INimbDragBoxBt(&plug, graphics.get(), param, list, "caption", 0, 68), r);
    }
    // A bare box as the lane rows use it, on four pages.
    INimbDragBox* cell(int32_t param)
    {
        return place(add(new INimbDragBox(&plug, graphics.get(), param, 4)), PixelRect{493, 59, 522, 78});
    }
    // Taken from the drawn rectangle, so it is valid only once the control has been placed. For
    // the box inside kWide, columns 22 to 160 give 91 and rows 26 to 41 give 33.
    static int32_t midX(const IControl* c) { return (c->mDrawRect.L + c->mDrawRect.R) / 2; }
    static int32_t midY(const IControl* c) { return (c->mDrawRect.T + c->mDrawRect.B) / 2; }
};

} // namespace

TEST(ValueBox, TheContainerPlacesItsChildrenAtEachSize)
{
    for (int32_t size : {0, 2})
    {
        BoxFixture f(size);
        const GuiSizeInfo& gs = *g_GuiSizeInfo;
        const PixelRect r = size == 0 ? kWide : PixelRect{12, 22, 261, 61};
        INimbDragBoxBt* c = f.container(Par::ArpMode, 0, r);
        // a and b are an arrow's width and height. At size 0 the first arrow covers columns 8 to
        // 20, column 21 stays free, the box covers 22 to 160, column 161 stays free and the second
        // arrow covers 162 to 174. The three share rows 26 to 41.
        const int32_t a = size == 0 ? 13 : 19, b = size == 0 ? 16 : 24;
        EXPECT_EQ(c->mBox->mDrawRect, (PixelRect{r.L + a + 1, r.B - b + 1, r.R - a - 1, r.B})) << size;
        EXPECT_EQ(c->mFirstArrow->mDrawRect, (PixelRect{r.L, r.B - b + 1, r.L + a - 1, r.B}));
        EXPECT_EQ(c->mSecondArrow->mMouseRect, (PixelRect{r.R - a + 1, r.B - b + 1, r.R, r.B}));
        EXPECT_EQ(c->mCaption->mDrawRect.B, r.B - b) << "the caption ends on the row above the box";
        EXPECT_EQ(c->mCaption->mDrawRect.T, r.B - b - gs.mMedium14InkHeight - gs.mMedium14InkTop);
        EXPECT_EQ(c->mBadge->mDrawRect,
                  (PixelRect{r.R - gs.mBadgeWidth, r.B - b - 1 - gs.mBadgeHeight, r.R, r.B - b - 1}));
    }
}

TEST(ValueBox, TheContainerAppendsFiveChildrenAndLeavesTheMapToItsBox)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::Gate);
    ASSERT_EQ(f.graphics->NControls(), 5);
    EXPECT_EQ(f.graphics->GetControl(0), c->mBox);
    EXPECT_EQ(f.graphics->GetControl(3), c->mCaption);
    EXPECT_EQ(f.graphics->GetControl(4), c->mBadge);
    // The map has to lead to the box, since that is the control showing the value; the container
    // is not one of the graphics object's controls.
    EXPECT_EQ(f.graphics->GetParamMap()->entries[Par::Gate].control, c->mBox);
    EXPECT_EQ(c->mBox->mLabel, c->mCaption);
    EXPECT_STREQ(c->mCaption->mText, "caption");
    EXPECT_EQ(c->mBadge->mParamGroup, ParamGroup_Program);

    c->Hide(true);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(f.graphics->GetControl(i)->mIsHidden) << i;
    EXPECT_FALSE(c->mIsHidden) << "the container's own flag stays";
}

TEST(ValueBox, DraggingFollowsTheDistanceFromThePress)
{
    // The up column is in pixels, negative for down. A two-value box needs 26 pixels to switch on
    // but 76 to switch off, so rows on both sides of each threshold pin them. A list box runs the
    // other way: 13 pixels down goes from entry 2 to 3, while 13 up leaves it at 2.
    struct Row
    {
        const char* what;
        int32_t param;
        uint8_t list;
        int32_t start, up, expected;
    } rows[] = {
        {"0..127 up 100 px", Par::FixedKey, 0, 0, 100, 16},
        {"0..1 up 25 px", Par::Latch, 0, 0, 25, 0},
        {"0..1 up 26 px", Par::Latch, 0, 0, 26, 1},
        {"0..1 down 75 px", Par::Latch, 0, 1, -75, 1},
        {"0..1 down 76 px", Par::Latch, 0, 1, -76, 0},
        {"list box down takes the next entry", Par::OrderAlgorithm, 1, 2, -13, 3},
        {"list box up a little stays", Par::OrderAlgorithm, 1, 2, 13, 2},
        {"past the maximum stays at it", Par::Latch, 0, 1, 200, 1},
    };
    for (const Row& r : rows)
    {
        BoxFixture f;
        INimbDragBoxBt* c = f.container(r.param, r.list);
        f.set(r.param, r.start);
        f.dragUp(f.midX(c->mBox), f.midY(c->mBox), r.up);
        EXPECT_EQ(f.value(r.param), r.expected) << r.what;
        // Holds even where the value did not move: a press that opened a gesture must close it on
        // release, or the host would go on treating the parameter as held.
        EXPECT_TRUE(HostEditsArePaired(f.hostCalls())) << r.what;
    }
}

TEST(ValueBox, VelocityCellsInCoarseModeDragThreeTimesAsFast)
{
    for (int32_t fine : {0, 1})
    {
        BoxFixture f;
        f.engine->BankParams[Par::FineVelocity] = int8_t(fine);
        INimbDragBox* c = f.cell(kVelocityCell + 5);
        f.set(kVelocityCell + 5, 0);
        f.dragUp(f.midX(c), f.midY(c), 100);
        // 100 pixels at about 0.158 each make 15.8, stored as 16 in fine mode. Coarse mode gives
        // three times that, 47.4, and stores multiples of 16, so the result is 48.
        EXPECT_EQ(f.value(kVelocityCell + 5), fine ? 16 : 48) << "fine " << fine;
    }
}

TEST(ValueBox, TheDragStoresOnlyWhenTheIntegerValueChanges)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::FixedKey);
    f.set(Par::FixedKey, 0);
    const int32_t x = f.midX(c->mBox), y = f.midY(c->mBox);
    // The pointer climbs 12 pixels one at a time, which ends near 1.9 and so still at 2, then
    // returns in a single move. Thirteen moves thus make three changes, 0 to 1, 1 to 2 and 2 to 0,
    // and three notifications inside one gesture.
    f.press(x, y);
    for (int32_t up = 1; up <= 12; ++up)
        f.graphics->OnMouseMove(x, y - up, kLeftButton);
    f.graphics->OnMouseMove(x, y, kLeftButton); // back where it started
    f.release(x, y);
    // 0.158 a pixel: 1 at 4 px, 2 at 10 px, then back to 0.
    EXPECT_EQ(f.hostCalls(), (Calls{"BeginHostParamEdit(50)", "NotifyHostParam(50)", "NotifyHostParam(50)",
                                    "NotifyHostParam(50)", "EndHostParamEdit(50)"}));
    EXPECT_EQ(f.value(Par::FixedKey), 0);
}

TEST(ValueBox, EachWheelNotchIsOneEditInsideItsOwnHostGesture)
{
    // Coarse mode steps between multiples of 16: from 100 a notch gives 112 or 80, the neighbours
    // of 96, and not 116 or 84. The list box goes forward on a negative notch, matching its drag
    // direction.
    struct Row
    {
        const char* what;
        int32_t param;
        uint8_t list;
        int32_t fine, start, notches, expected;
    } rows[] = {
        {"plain up", Par::FixedKey, 0, 0, 64, 1, 65},
        {"list box toward the user takes the next entry", Par::OrderAlgorithm, 1, 0, 2, -1, 3},
        {"coarse velocity 100 up", kVelocityCell, 0, 0, 100, 1, 112},
        {"coarse velocity 100 down", kVelocityCell, 0, 0, 100, -1, 80},
        {"coarse velocity 96 up", kVelocityCell, 0, 0, 96, 1, 112},
        {"fine velocity 100 up", kVelocityCell, 0, 1, 100, 1, 101},
    };
    for (const Row& r : rows)
    {
        BoxFixture f;
        // The start value is stored in fine mode, so no rounding to 16 changes it.
        f.engine->BankParams[Par::FineVelocity] = 1;
        // Lane cells are tested as bare boxes and the other parameters as the box inside a
        // container; both are wheeled through the same code below.
        IControl* box = r.param >= Par::LaneFirst ? static_cast<IControl*>(f.cell(r.param))
                                                  : f.container(r.param, r.list)->mBox;
        f.set(r.param, r.start);
        f.engine->BankParams[Par::FineVelocity] = int8_t(r.fine);
        f.plug.clear();
        f.wheel(f.midX(box), f.midY(box), r.notches);
        EXPECT_EQ(f.value(r.param), r.expected) << r.what;
        EXPECT_EQ(f.hostCalls(), (Calls{Call("BeginHostParamEdit", r.param), Call("NotifyHostParam", r.param),
                                        Call("EndHostParamEdit", r.param)}))
            << r.what;
    }
}

TEST(ValueBox, AWheelTurnedDuringThePressStaysInThePressesGesture)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::FixedKey);
    const int32_t x = f.midX(c->mBox), y = f.midY(c->mBox);
    // The press has already begun a gesture, so the wheel adds just its notification. A second
    // begin here would nest one gesture in another for the same parameter.
    f.press(x, y);
    f.wheel(x, y, 1);
    f.release(x, y);
    EXPECT_EQ(f.hostCalls(),
              (Calls{"BeginHostParamEdit(50)", "NotifyHostParam(50)", "EndHostParamEdit(50)"}));
}

TEST(ValueBox, TheEditTakesThePluginsLockForTheChangeAndCallsTheHostWithoutIt)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::FixedKey);
    // Three routes to an edit, a drag, a wheel notch and an arrow click, share the two checks
    // below. A host call made with the lock held could deadlock if the host called back into the
    // plugin, and a depth other than 0 would mean a lock was not released.
    f.dragUp(f.midX(c->mBox), f.midY(c->mBox), 20);
    f.wheel(f.midX(c->mBox), f.midY(c->mBox), 1);
    f.click(f.midX(c->mSecondArrow), f.midY(c->mSecondArrow));
    EXPECT_EQ(f.plug.hostCallsUnderLock, 0);
    EXPECT_EQ(f.plug.lockDepth, 0);
}

TEST(ValueBox, ArrowsStepByOneAndTheRightArrowAtTheMaximumStillRunsTheEdit)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::Steps);
    f.set(Par::Steps, 16);
    f.click(f.midX(c->mFirstArrow), f.midY(c->mFirstArrow));
    EXPECT_EQ(f.value(Par::Steps), 15);
    f.set(Par::Steps, 64);
    // Drops the calls of the left arrow's step, so the list below holds those of the click at the
    // maximum alone. Unlike a drag, an arrow click notifies the host even when the value stays at
    // 64.
    f.plug.clear();
    f.click(f.midX(c->mSecondArrow), f.midY(c->mSecondArrow));
    EXPECT_EQ(f.value(Par::Steps), 64);
    EXPECT_EQ(f.hostCalls(),
              (Calls{"BeginHostParamEdit(40)", "NotifyHostParam(40)", "EndHostParamEdit(40)"}));
}

TEST(ValueBox, ACurChainStandingForAProgramOnlyStepsUpFromMinusOne)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::CurChain);
    f.engine->BankParams[Par::CurChain] = -3;
    f.click(f.midX(c->mFirstArrow), f.midY(c->mFirstArrow));
    EXPECT_EQ(f.engine->BankParams[Par::CurChain], -3) << "the left arrow does nothing";
    EXPECT_EQ(f.hostCalls(), Calls{});
    f.click(f.midX(c->mSecondArrow), f.midY(c->mSecondArrow));
    EXPECT_EQ(f.value(Par::CurChain), 0) << "from -1, one up";
}

TEST(ValueBox, AListBoxOpensItsListUnderTheContainerFromEitherArrow)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::Gate, 1);
    EXPECT_EQ(c->mFirstArrow->mDirection, Arrow_Down);
    EXPECT_EQ(c->mSecondArrow->mDirection, Arrow_Down);
    f.set(Par::Gate, 50);
    // Picks are positions in the list, counted from 0. The gate starts at 1, so position 89 is the
    // value 90. One pick is queued for two clicks, which leaves the second list without an answer.
    f.script().menuPicks.push_back({89});
    f.click(f.midX(c->mFirstArrow), f.midY(c->mFirstArrow));
    f.click(f.midX(c->mSecondArrow), f.midY(c->mSecondArrow)); // dismissed: nothing left to pick
    ASSERT_EQ(f.script().menusShown.size(), 2u);
    const auto& shown = f.script().menusShown[0];
    EXPECT_EQ(shown.x, kWide.L);
    EXPECT_EQ(shown.y, kWide.B);
    ASSERT_EQ(shown.items.size(), 125u) << "every value of 1..125";
    EXPECT_EQ(shown.items[0], "1 %");
    EXPECT_EQ(shown.items[89], "90 %") << "value texts with their units";
    EXPECT_EQ(f.value(Par::Gate), 90);
    EXPECT_EQ(f.hostCalls(), (Calls{"BeginHostParamEdit(41)", "NotifyHostParam(41)", "EndHostParamEdit(41)"}))
        << "the dismissed list changes nothing";
}

// Regression: the list was built from the engine's definition but stored min + k with the
// fixed definition's min, so a gate cell in channel mode (0..16, fixed -3..5) stored 3 less
// than the entry chosen.
TEST(ValueBox, ARegressionTheListStoresTheValueItShowedWhenTheMinDependsOnTheContext)
{
    BoxFixture f;
    // Switches the gate lane to channel mode, where the cell runs from 0 to 16 and the list has 17
    // entries. Position 5 must then store 0 + 5; adding it to the fixed minimum of -3 would store
    // 2.
    f.set(Par::GateLaneMode, 1, 0);
    INimbDragBoxBt* c = f.container(kGateCell, 1);
    f.script().menuPicks.push_back({5});
    f.click(f.midX(c->mFirstArrow), f.midY(c->mFirstArrow));
    ASSERT_EQ(f.script().menusShown.size(), 1u);
    EXPECT_EQ(f.script().menusShown[0].items.size(), 17u);
    EXPECT_EQ(f.value(kGateCell, 0), 5);
}

// A playing chain may make another program (or chain) current while a list is open: a value
// stored per program or per chain then belongs to another one than the box showed, and the
// choice is dropped; a bank value is stored whatever moved.
TEST(ValueBox, AListAnsweredAfterItsProgramOrChainMovedOnStoresOnlyWhatStillBelongsToTheBox)
{
    struct Row
    {
        const char* what;
        int32_t param, pick;
        bool moveProgram, moveChain, stored;
    } rows[] = {
        {"a program value, the program moved on", Par::Gate, 89, true, false, false},
        {"a program value, nothing moved", Par::Gate, 89, false, false, true},
        {"a chain value, the chain moved on", Par::SendPatchNum, 10, false, true, false},
        {"a chain value, only the program moved", Par::SendPatchNum, 10, true, false, true},
        {"a bank value, the program moved on", Par::ArpMode, 2, true, false, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        BoxFixture f;
        f.engine->ActiveChain = 1;
        INimbDragBoxBt* c = f.container(r.param, 1);
        const int32_t before = f.value(r.param);
        // Keeps the list open after the click, so the program or chain can move before Answer()
        // delivers the queued pick. Without it the choice would be made inside the click, too
        // early to go stale.
        f.script().leaveOpen = true;
        f.script().menuPicks.push_back({r.pick});
        f.click(f.midX(c->mFirstArrow), f.midY(c->mFirstArrow));
        ASSERT_TRUE(f.graphics->ModalOpen());
        const int32_t program = f.engine->ActiveProgram;
        if (r.moveProgram) Program_Select(f.engine.get(), int16_t(program + 1), 0);
        if (r.moveChain) f.engine->ActiveChain = 2;
        // Read after the move, so it is the value of the program or chain that is current now. A
        // dropped choice must leave exactly this value in place.
        const int32_t there = f.value(r.param);
        f.graphics->Headless()->Answer();
        f.settle();
        // Asked of the engine rather than taken from a fixed table, since a parameter's minimum
        // may depend on the context. For the gate it is 1, so pick 89 must read 90 when stored.
        const int32_t min = Param_GetDefEx(f.engine.get(), r.param).min;
        // Where the current program and chain are now, the value a stale choice would hit.
        const bool elsewhere = (r.moveProgram && r.param == Par::Gate) || r.moveChain;
        EXPECT_EQ(f.value(r.param), r.stored ? min + r.pick : there);
        // Goes back to where the list was opened. A dropped choice must not have reached the box's
        // own program or chain either, so the value there still has to equal the one read before
        // the click.
        if (r.moveProgram) Program_Select(f.engine.get(), int16_t(program), 0);
        if (r.moveChain) f.engine->ActiveChain = 1;
        if (elsewhere)
        {
            EXPECT_EQ(f.value(r.param), before) << "the box's own program or chain";
        }
    }
}

TEST(ValueBox, TheValueTextTakesSlot5AtTheReferenceValueAndSlot6Otherwise)
{
    BoxFixture registers; // the fonts
    if (!EditorFixture_HasFonts()) GTEST_SKIP() << "no Oxanium fonts";
    // With indexToBit 0 the number is stored as the bits given. In a key select cell bit 0 stands
    // for -1 and bit 2 for 1, so 0b100 is value 1 alone, its reference, and 0b101 adds -1 and
    // loses the reference colour.
    struct Row
    {
        const char* what;
        int32_t param, value, indexToBit, slot;
    } rows[] = {
        {"fixed key at its reference 64", Par::FixedKey, 64, 1, 5},
        {"fixed key at 65", Par::FixedKey, 65, 1, 6},
        {"key select: value 1 alone", kKeySelectCell, 0b100, 0, 5},
        {"key select: value 1 and -1", kKeySelectCell, 0b101, 0, 6},
    };
    for (const Row& r : rows)
    {
        BoxFixture f;
        IControl* box =
            r.param >= Par::LaneFirst ? static_cast<IControl*>(f.cell(r.param)) : f.container(r.param)->mBox;
        f.set(r.param, r.value, r.indexToBit);
        f.paintAll();
        // Starts one column and one row inside the box, so the frame's left and top edges do not
        // count as text. Finding one slot's colour and none of the other's shows that the whole
        // text took a single colour.
        const PixelRect inside{box->mDrawRect.L + 1, box->mDrawRect.T + 1, box->mDrawRect.R,
                               box->mDrawRect.B};
        EXPECT_GT(f.countPixels(inside, Skin_Color(r.slot)), 0) << r.what;
        EXPECT_EQ(f.countPixels(inside, Skin_Color(r.slot == 5 ? 6 : 5)), 0) << r.what;
    }
}

TEST(ValueBox, HoverBrightensFillAndCaptionAndAMarkedFrameTakesSlot6)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::Gate);
    INimbDragBox* box = c->mBox;
    const PixelRect& r = box->mDrawRect;
    f.paintAll();
    EXPECT_EQ(f.pixel(r.L, r.T), Skin_Color(1));
    EXPECT_EQ(f.pixel(r.L + 1, r.T + 1), Skin_Color(3));

    f.hover(f.midX(box), f.midY(box));
    EXPECT_TRUE(box->mHover);
    EXPECT_TRUE(c->mCaption->mIsHighlighted);
    EXPECT_TRUE(c->mCaption->IsDirty());
    f.paintAll();
    EXPECT_EQ(f.pixel(r.L + 1, r.T + 1), Skin_Color(4));

    // The first pass still has the pointer on the box; the second moves it to the arrow. The
    // marked frame must take slot 6 in both, so hovering does not decide the frame's colour.
    for (uint8_t hovered : {1, 0})
    {
        if (!hovered) f.hover(f.midX(c->mFirstArrow), f.midY(c->mFirstArrow));
        box->mMarked = 1;
        // Setting mMarked directly does not ask for a repaint, so the box is marked dirty by hand.
        box->SetDirty();
        f.paintAll();
        EXPECT_EQ(f.pixel(r.L, r.T), Skin_Color(6)) << "hovered " << int(hovered);
        EXPECT_EQ(f.pixel(r.R, r.B), Skin_Color(6));
    }
    EXPECT_FALSE(c->mCaption->mIsHighlighted) << "the pointer moved on to the arrow";
}

TEST(ValueBox, ARightPressOnABoxGoesToTheHostsParameterMenu)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::Gate);
    f.set(Par::Gate, 50);
    f.click(f.midX(c->mBox), f.midY(c->mBox), kRightButton);
    // The filter also names the notify and begin calls, so the single expected entry proves that a
    // right press starts no edit.
    EXPECT_EQ(f.calls({"ShowHostParamMenu(", "NotifyHostParam", "BeginHostParamEdit"}),
              Calls{"ShowHostParamMenu(41)"});
    EXPECT_EQ(f.value(Par::Gate), 50);
}

TEST(ValueBox, ArrowGlyphsPointTheirWay)
{
    BoxFixture f;
    INimbDragBoxBt* c = f.container(Par::Gate);
    INimbDragBoxBt* list = f.container(Par::OrderAlgorithm, 1, PixelRect{185, 15, 264, 41});
    f.paintAll();
    const LICE_pixel mark = Skin_Color(14);
    // Size 0: arrows 13 x 16 (rows 26..41), g = 3, cy = 33.
    const PixelRect& left = c->mFirstArrow->mDrawRect;
    // The tip sits a third of the way in, column 12 for an arrow starting at 8, and the arms open
    // toward column 15. The right arrow mirrors this with its tip at two thirds, column 170, and
    // arms reaching back to 167.
    const int32_t lx = left.L + left.W() / 3;
    EXPECT_EQ(f.pixel(lx, 33), mark) << "the left arrow's tip";
    EXPECT_EQ(f.pixel(lx + 3, 30), mark);
    EXPECT_EQ(f.pixel(lx + 3, 37), mark) << "one row lower for an odd height";
    EXPECT_NE(f.pixel(lx - 1, 33), mark);
    const PixelRect& right = c->mSecondArrow->mDrawRect;
    const int32_t rx = right.L + 2 * right.W() / 3;
    EXPECT_EQ(f.pixel(rx, 33), mark);
    EXPECT_EQ(f.pixel(rx - 3, 30), mark);
    EXPECT_NE(f.pixel(rx + 1, 33), mark);
    const PixelRect& down = list->mFirstArrow->mDrawRect;
    // The triangle hangs from row 32 to its tip in row 35, three columns to either side of the
    // middle at the top. The unmarked pixel in row 36 shows that it ends there.
    const int32_t dx = down.L + down.W() / 2;
    EXPECT_EQ(f.pixel(dx, 35), mark) << "the down triangle's tip";
    EXPECT_EQ(f.pixel(dx - 3, 32), mark);
    EXPECT_EQ(f.pixel(dx + 3, 32), mark);
    EXPECT_NE(f.pixel(dx, 36), mark);
}

TEST(ValueBox, BadgesShowPBCAndSAndNothingForTheOtherGroups)
{
    // The ink points lie on strokes of the letter and the blank points in its gaps, chosen to tell
    // the letters apart: P has nothing at (3, 8), where B, C and S have a bottom stroke, and C is
    // open at (6, 5).
    struct Row
    {
        int32_t group;
        int32_t fillSlot;                                    // 0: nothing drawn
        std::vector<std::pair<int32_t, int32_t>> ink, blank; // offsets from (L, T)
    } rows[] = {
        // The badge is 8 x 10 at size 0: L..R 0..8, T..B 0..10; m is 5 (P) or 4 (B, S).
        {ParamGroup_Program, 16, {{2, 2}, {2, 8}, {6, 3}, {6, 5}, {3, 6}}, {{6, 7}, {3, 8}}},
        {ParamGroup_Bank, 17, {{2, 8}, {6, 4}, {6, 6}, {3, 5}, {3, 8}}, {{6, 5}}},
        {ParamGroup_Chain, 16, {{2, 3}, {6, 3}, {6, 7}, {3, 8}}, {{2, 2}, {6, 5}}},
        {ParamGroup_Setting, 17, {{2, 3}, {6, 2}, {6, 6}, {2, 8}}, {{6, 3}, {2, 7}}},
        {0, 0, {}, {}},
        {3, 0, {}, {}},
        {5, 0, {}, {}},
    };
    for (const Row& r : rows)
    {
        BoxFixture f;
        auto* badge =
            f.place(f.add(new INimbDragBoxMark(&f.plug, f.graphics.get())), PixelRect{100, 100, 108, 110});
        badge->mParamGroup = r.group;
        f.paintAll();
        // Reaches four pixels past the badge on every side. An unpainted pixel reads 0, so a group
        // without a letter must leave the whole area at 0, fill included.
        const PixelRect around{96, 96, 112, 114};
        if (r.fillSlot == 0)
        {
            EXPECT_EQ(f.countPixels(around, 0), around.W() * around.H()) << "group " << r.group;
            continue;
        }
        EXPECT_EQ(f.pixel(101, 104), Skin_Color(r.fillSlot)) << "group " << r.group;
        EXPECT_EQ(f.pixel(108, 104), Skin_Color(r.fillSlot)) << "the fill reaches column R";
        EXPECT_EQ(f.pixel(104, 100), 0u) << "and starts a row below T";
        for (auto [dx, dy] : r.ink)
            EXPECT_EQ(f.pixel(100 + dx, 100 + dy), Skin_Color(69))
                << "group " << r.group << " ink " << dx << "," << dy;
        // Gaps inside a letter show the badge's fill colour, not an unpainted 0, so a missing fill
        // fails here as well.
        for (auto [dx, dy] : r.blank)
            EXPECT_EQ(f.pixel(100 + dx, 100 + dy), Skin_Color(r.fillSlot))
                << "group " << r.group << " blank " << dx << "," << dy;
    }
}
