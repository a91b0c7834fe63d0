/*
 * Drives the six step lane rows and the chain's cell row through simulated clicks and menu
 * choices, then checks layout, pixels, parameters and the calls recorded on the way.
 * LaneRowsFixture stands in for the editor: a click on a row's control reaches the plug-in double,
 * whose callbacks select a lane or change a title, and that in turn updates the rows and the
 * matrix editor. Menu picks and message answers are scripted, so they must be queued before the
 * click that asks for them. Placement comes before any click, since clicks aim at the rectangles
 * it sets.
 */
#include "controls_fixture.h"

#include "core/params/param_def.h"
#include "editor/controls/label.h"
#include "editor/controls/lane_mark.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/value_box.h"
#include "editor/infra/skin_slots.h"
#include "editor/infra/skins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Indexed by lane number, which is not the order the rows are built in.
const char* const kTitles[Lane_Count] = {"SCALE STEP", "OCTAVE",   "STEP TYPE",
                                         "KEY SELECT", "VELOCITY", "GATE TIME"};

// The six rows and the matrix editor as the editor builds them, in its order, with the lane
// notifications answered as the editor answers them.
struct LaneRowsFixture
{
    ControlsFixture fx;
    INimbDragBoxBar* rows[Lane_Count] = {};
    // Where each row's controls begin in the control list, indexed by lane.
    int32_t firstControl[Lane_Count] = {};
    INimbMatrixEditor* matrix = nullptr;

    explicit LaneRowsFixture(int32_t guiSize = 0) : fx(guiSize)
    {
        // This order fixes the positions in the control list, with the matrix editor last.
        for (int32_t lane : {4, 5, 2, 3, 1, 0})
        {
            // Read before the row is built, because the row's constructor appends its parts to the
            // list. The row itself is a container and is never added.
            firstControl[lane] = fx.graphics->NControls();
            rows[lane] = new INimbDragBoxBar(&fx.plug, fx.graphics.get(), lane, kTitles[lane],
                                             Lane_StepIndex(lane, 0));
        }
        matrix = fx.add(new INimbMatrixEditor(&fx.plug, fx.graphics.get()));
        // Both callbacks hold this pointer, so the fixture has to stay where it was built; a
        // copy's callbacks would still act on the first object.
        fx.plug.onSelectLane = [this](int32_t l)
        {
            // A lane number out of range leaves the matrix editor on its lane, while the loop
            // below still deselects all six rows.
            if (l >= 0 && l < Lane_Count) matrix->mLaneParam = Lane_StepIndex(l, 0);
            for (int32_t k = 0; k < Lane_Count; ++k)
                rows[k]->SetSelected(k == l);
        };
        fx.plug.onUpdateLaneTitle = [this](int32_t l)
        {
            // The gate lane is the only one whose title depends on a parameter.
            if (l == Lane_Gate) rows[l]->SetTitle(fx.value(Par::GateLaneMode, 0) ? "CHANNEL" : "GATE TIME");
        };
        // The rows where the size-0 layout puts them (the tests of other sizes place one again).
        const int32_t tops[Lane_Count] = {424, 398, 353, 379, 59, 78};
        for (int32_t lane = 0; lane < Lane_Count; ++lane)
            fx.place(rows[lane], PixelRect{369, tops[lane], 983, tops[lane] + 19});
        fx.place(matrix, PixelRect{447, 105, 983, 325});
        // Drops the calls recorded while building and placing, so a test sees only what its own
        // actions cause.
        fx.plug.clear();
    }
    // Refers to the title's own rectangle, so it follows a later placement.
    const PixelRect& title(int32_t lane) { return rows[lane]->mBarLabel->mDrawRect; }
    // Queues the pick, then clicks just inside the row's menu button. The order matters because
    // the click opens the menu and takes the pick at once. An empty pick closes the menu without a
    // choice.
    void clickMenu(int32_t lane, std::vector<int32_t> pick)
    {
        fx.script().menuPicks.push_back(pick);
        const PixelRect& r = rows[lane]->mMenu->mDrawRect;
        fx.click(r.L + 3, r.T + 3);
    }
};

} // namespace

TEST(LaneRow, EachRowAppendsFrameTitleItsMarksTheMenuButtonAndSixteenCellsInThatOrder)
{
    LaneRowsFixture f;
    struct Case
    {
        int32_t lane;
        int32_t toggleParam, gateParam; // -1 none
    };
    const Case cases[] = {{0, -1, -1}, {1, Par::PolyOctave, -1},  {2, -1, -1}, {3, Par::PolyKeySelect, -1},
                          {4, -1, -1}, {5, -1, Par::GateLaneMode}};
    for (const Case& c : cases)
    {
        INimbDragBoxBar* row = f.rows[c.lane];
        // The order the constructor must keep. The marks are optional, and a missing one shifts
        // the menu button and the cells forward by one place.
        std::vector<IControl*> expect = {row->mFrame, row->mBarLabel};
        if (row->mGateMark) expect.push_back(row->mGateMark);
        if (row->mToggleMark) expect.push_back(row->mToggleMark);
        expect.push_back(row->mMenu);
        for (INimbDragBox* cell : row->mLine->mCells)
            expect.push_back(cell);
        std::vector<IControl*> got;
        for (size_t k = 0; k < expect.size(); ++k)
            got.push_back(f.fx.graphics->GetControl(f.firstControl[c.lane] + int32_t(k)));
        EXPECT_EQ(got, expect) << "lane " << c.lane;
        EXPECT_EQ(row->mToggleMark ? row->mToggleMark->mParamIndex : -1, c.toggleParam) << "lane " << c.lane;
        EXPECT_EQ(row->mGateMark ? row->mGateMark->mParamIndex : -1, c.gateParam) << "lane " << c.lane;
        EXPECT_EQ(std::string(row->mBarLabel->mLabel->mText), kTitles[c.lane]);
        // Step 16 * 3 + 5 = 53 is column 5 of page 3, counted from 0, so the sixth cell must be
        // its control.
        EXPECT_EQ(f.fx.graphics->GetParamMap()->entries[Lane_StepIndex(c.lane, 16 * 3 + 5)].control,
                  row->mLine->mCells[5])
            << "a cell answers for its column on all four pages";
        EXPECT_EQ(f.fx.graphics->GetParamMap()->entries[Lane_StepIndex(c.lane, 16 * 3 + 5)].page, 3);
    }
    // Each row has a frame, a title, a menu button and 16 cells, 19 in all. Three marks and the
    // matrix editor bring 6 * 19 = 114 to 118.
    EXPECT_EQ(f.fx.graphics->NControls(), 6 * 19 + 3 + 1);
}

TEST(LaneRow, RescalePlacesTitleMarkMenuAndCellsByTheScale)
{
    struct Case
    {
        int32_t guiSize;
        PixelRect row, title, mark, menu, cell0;
        int32_t pitch;
    };
    const Case cases[] = {
        {0,
         {369, 78, 983, 97},
         {371, 79, 459, 96},
         {460, 81, 473, 94},
         {477, 80, 489, 95},
         {493, 80, 521, 95},
         30},
        {1,
         {461, 72, 1228, 95},
         {463, 73, 573, 94},
         {574, 75, 591, 92},
         {596, 74, 611, 93},
         {616, 74, 651, 93},
         37},
    };
    for (const Case& c : cases)
    {
        LaneRowsFixture f(c.guiSize);
        INimbDragBoxBar* row = f.rows[Lane_Gate];
        // Places the gate row again, as the fixture has only size-0 positions. This rescales the
        // parts to the new rectangle.
        f.fx.place(row, c.row);
        EXPECT_EQ(row->mFrame->mDrawRect, c.row);
        EXPECT_EQ(row->mBarLabel->mDrawRect, c.title);
        EXPECT_EQ(row->mGateMark->mDrawRect, c.mark);
        EXPECT_EQ(row->mMenu->mDrawRect, c.menu);
        for (int32_t k = 0; k < 16; ++k)
        {
            const PixelRect& cell = row->mLine->mCells[k]->mDrawRect;
            // At size 0 the last cell starts at 493 + 15 * 30 = 943; at size 1 it starts at 616 +
            // 15 * 37 = 1171. The cells are 28 and 35 wide, so R and the next L are 2 apart at
            // both sizes.
            EXPECT_EQ(cell.L, c.cell0.L + k * c.pitch) << "size " << c.guiSize << " cell " << k;
            EXPECT_EQ(cell.R - cell.L, c.cell0.R - c.cell0.L);
            EXPECT_EQ(cell.T, c.cell0.T);
            EXPECT_EQ(cell.B, c.cell0.B);
        }
        EXPECT_EQ(row->mLine->mCells[0]->mMouseRect, c.cell0);
    }
}

TEST(LaneRow, EitherButtonOnATitleSelectsTheLaneWithoutTheEnginesReaction)
{
    for (bool right : {false, true})
    {
        LaneRowsFixture f;
        const PixelRect& t = f.title(Lane_Velocity);
        f.fx.click(t.L + 30, t.T + 5, right ? kRightButton : kLeftButton);
        EXPECT_EQ(f.fx.value(Par::SelectedBar, 0), 4);
        // The order is part of the check: the host's notification comes after the GUI updates, and
        // the begin and end calls enclose them all.
        EXPECT_EQ(
            f.fx.calls({"GUI_", "BeginHostParamEdit", "NotifyHostParam", "EndHostParamEdit"}),
            (std::vector<std::string>{"BeginHostParamEdit(9)", "GUI_UpdateParam(9)", "GUI_ShowParamInfo(9)",
                                      "GUI_SelectLane(4)", "NotifyHostParam(9)", "EndHostParamEdit(9)"}));
        // No call to the host may be made while the lock is held.
        EXPECT_EQ(f.fx.plug.hostCallsUnderLock, 0);
        // The index of the velocity lane's first step, stored by the fixture's onSelectLane
        // callback.
        EXPECT_EQ(f.matrix->mLaneParam, 384) << "the velocity lane is shown";
        for (int32_t l = 0; l < Lane_Count; ++l)
        {
            // Lamp and text have to agree on each row, so the lane selected before must have been
            // switched off too.
            EXPECT_EQ(f.rows[l]->mBarLabel->mLED->mLit, l == Lane_Velocity) << l;
            EXPECT_EQ(f.rows[l]->mBarLabel->mLabel->mSelected, l == Lane_Velocity) << l;
        }
        f.fx.paintAll();
        const PixelRect& led = f.rows[Lane_Velocity]->mBarLabel->mLED->mDrawRect;
        EXPECT_GT(LICE_GETR(f.fx.pixel((led.L + led.R) / 2, (led.T + led.B) / 2)), 200u) << "lit yellow";
    }
}

TEST(LaneRow, HoveringATitleBrightensItsTextAndLeavingItDarkensIt)
{
    LaneRowsFixture f;
    INimbBarLabel* title = f.rows[Lane_Octave]->mBarLabel;
    // Calls the handlers directly with a null third argument, which the title must accept.
    title->MouseOver(0, 0, nullptr);
    EXPECT_EQ(title->mLabel->mIsHighlighted, 1);
    title->MouseOut();
    EXPECT_EQ(title->mLabel->mIsHighlighted, 0);
    EXPECT_EQ(title->mHover, 0);
}

TEST(LaneRow, EachLaneMenuListsItsItemsAndEveryChoiceRunsItsRequestOnTheCurrentProgram)
{
    struct Case
    {
        int32_t lane;
        int32_t pick;
        const char* request; // nullptr: nothing
    };
    // A pick is the item's position in the menu with separators counted: in the key select menu 3
    // is "Shift down", 4 a separator and 5 "Flip values". Picking separator 1, or nothing (-1),
    // must send no request. The second number of each request is the program, 5 here.
    const Case cases[] = {
        {0, 0, "Lane_SetDefault(0,5,0)"},
        {0, 2, "Lane_Transpose(0,5,0,1)"},
        {0, 3, "Lane_Transpose(0,5,0,-1)"},
        {1, 3, "Lane_Transpose(1,5,0,-1)"},
        {4, 2, "Lane_Transpose(4,5,0,1)"},
        {5, 0, "Lane_SetDefault(5,5,0)"},
        {2, 0, "Lane_SetDefault(2,5,0)"},
        {2, 2, "Lane_SetAll(2,5,0,0)"},
        {3, 2, "Lane_Transpose(3,5,0,1)"},
        {3, 5, "Lane_Flip(3,5,0)"},
        {3, 6, "Lane_SetAll(3,5,0,1)"},
        {3, 1, nullptr},
        {0, -1, nullptr},
    };
    // Items per menu by lane, separators included.
    const size_t lengths[Lane_Count] = {4, 4, 3, 7, 4, 4};
    for (const Case& c : cases)
    {
        LaneRowsFixture f;
        f.fx.engine->ActiveProgram = 5;
        f.clickMenu(c.lane, c.pick < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.pick});
        // Stops the test here if no menu was shown, since the next line reads the first one.
        ASSERT_EQ(f.fx.script().menusShown.size(), 1u);
        const auto& shown = f.fx.script().menusShown[0];
        EXPECT_EQ(shown.items.size(), lengths[c.lane]) << "lane " << c.lane;
        EXPECT_EQ(shown.y, f.rows[c.lane]->mMenu->mDrawRect.B) << "under the button";
        std::vector<std::string> expect;
        if (c.request) expect.push_back(c.request);
        EXPECT_EQ(f.fx.calls({"Lane_"}), expect) << "lane " << c.lane << " item " << c.pick;
    }
    LaneRowsFixture f;
    f.clickMenu(Lane_KeySelect, {});
    EXPECT_EQ(f.fx.script().menusShown[0].items,
              (std::vector<std::string>{"Initialize", "-", "Shift up", "Shift down", "-", "Flip values",
                                        "Set all to 'Fixed'"}));
}

// Initialize destroyed all 64 steps of a lane without a word, unlike the main menu's
// Initialize items.
TEST(LaneRow, InitializeAsksFirstWhenTheLaneIsNotAtItsDefaultsAndNoLeavesIt)
{
    // One attempt to initialize a lane. The last two rows answer no and are initialized all the
    // same, which shows that a lane at its defaults never asks.
    struct Row
    {
        int32_t lane;
        int32_t step, value; // a step the user set; value -1: the lane stays at its defaults
        bool channel;        // the gate lane holds a channel per step
        bool answer;
        const char* box; // nullptr: nothing asked
        bool initialized;
    } rows[] = {
        {Lane_Velocity, 9, 112, false, false,
         "Initialize lane (yes/no): Initialize lane VELOCITY of program P006 \"Program 06\"?\n\n"
         "Its 64 steps will be lost.",
         false},
        {Lane_Velocity, 63, 112, false, true,
         "Initialize lane (yes/no): Initialize lane VELOCITY of program P006 \"Program 06\"?\n\n"
         "Its 64 steps will be lost.",
         true},
        {Lane_ScaleStep, 0, 5, false, true,
         "Initialize lane (yes/no): Initialize lane SCALE STEP of program P006 \"Program 06\"?\n\n"
         "Its 64 steps will be lost.",
         true},
        {Lane_Gate, 2, 3, true, false,
         "Initialize lane (yes/no): Initialize lane CHANNEL of program P006 \"Program 06\"?\n\n"
         "Its 64 steps will be lost.",
         false},
        {Lane_StepType, 0, -1, false, false, nullptr, true},
        {Lane_KeySelect, 0, -1, false, false, nullptr, true},
    };
    for (const Row& r : rows)
    {
        LaneRowsFixture f;
        ::ArpEngine* e = f.fx.engine.get();
        e->ActiveProgram = 5;
        // Follows ActiveProgram, so that the current parameters are those of program 5. The
        // message counts from 1 and calls it P006.
        e->CurProgParams = e->ProgParams[5];
        if (r.channel) f.fx.set(Par::GateLaneMode, 1);
        // Writes the step straight into the engine. Step 63 of lane 4 lands at 64 * 4 + 63 = 319,
        // the lane's last step, so a check of the first page alone would miss the change.
        if (r.value >= 0) e->LaneSteps[5][kLaneSteps * r.lane + r.step] = int8_t(r.value);
        f.fx.script().messageAnswer = r.answer;
        f.clickMenu(r.lane, {0});

        std::vector<std::string> boxes;
        // Folds type, caption and text into one string; type 1 is the yes/no box.
        for (const HeadlessScript::Message& m : f.fx.script().messages)
            boxes.push_back(m.caption + (m.type == 1 ? " (yes/no): " : ": ") + m.text);
        EXPECT_EQ(boxes, r.box ? std::vector<std::string>{r.box} : std::vector<std::string>{})
            << "lane " << r.lane;
        std::vector<std::string> requests;
        // The request is expected only after a yes or when nothing was asked. After a no, the list
        // must stay empty.
        if (r.initialized) requests.push_back("Lane_SetDefault(" + std::to_string(r.lane) + ",5,0)");
        EXPECT_EQ(f.fx.calls({"Lane_"}), requests) << "lane " << r.lane;
    }
}

TEST(LaneRow, ChoosingChannelPerStepStoresTheGateModeAndRetitlesTheRow)
{
    LaneRowsFixture f;
    INimbMark* mark = f.rows[Lane_Gate]->mGateMark;
    // The item's position is the value stored, so pick 1 sets the mode to 1. The new title comes
    // back through the fixture's onUpdateLaneTitle.
    f.fx.script().menuPicks.push_back({1});
    f.fx.click(mark->mDrawRect.L + 3, mark->mDrawRect.T + 3);
    EXPECT_EQ(f.fx.script().menusShown[0].items,
              (std::vector<std::string>{"1: GATE / STEP", "2: CHANNEL / STEP"}));
    EXPECT_EQ(f.fx.script().menusShown[0].y, mark->mDrawRect.B);
    EXPECT_EQ(f.fx.value(Par::GateLaneMode, 0), 1);
    EXPECT_EQ(std::string(f.rows[Lane_Gate]->mBarLabel->mLabel->mText), "CHANNEL");
    // Each begin of a host edit needs its end.
    EXPECT_TRUE(HostEditsArePaired(f.fx.hostCalls()));
    EXPECT_EQ(f.fx.plug.hostCallsUnderLock, 0);

    f.fx.script().menuPicks.push_back({0});
    f.fx.click(mark->mDrawRect.L + 3, mark->mDrawRect.T + 3);
    EXPECT_EQ(std::string(f.rows[Lane_Gate]->mBarLabel->mLabel->mText), "GATE TIME");
}

TEST(LaneRow, TheToggleMarkFlipsItsParameterAndARightPressGoesToTheHostsMenu)
{
    LaneRowsFixture f;
    INimbMark* mark = f.rows[Lane_KeySelect]->mToggleMark;
    const int32_t x = mark->mDrawRect.L + 3, y = mark->mDrawRect.T + 3;
    f.fx.click(x, y);
    EXPECT_EQ(f.fx.value(Par::PolyKeySelect, 0), 1);
    EXPECT_EQ(f.fx.hostCalls(), (std::vector<std::string>{"BeginHostParamEdit(66)", "NotifyHostParam(66)",
                                                          "EndHostParamEdit(66)"}));
    // The right press must leave the value at 1; the left press after it then brings it back to 0.
    f.fx.click(x, y, kRightButton);
    EXPECT_EQ(f.fx.value(Par::PolyKeySelect, 0), 1);
    EXPECT_EQ(f.fx.calls({"ShowHostParamMenu("}), (std::vector<std::string>{"ShowHostParamMenu(66)"}));
    f.fx.click(x, y);
    EXPECT_EQ(f.fx.value(Par::PolyKeySelect, 0), 0);
}

TEST(LaneRow, AToggleMarkAtZeroLightsOnlyItsMiddleBar)
{
    for (int32_t value : {0, 1})
    {
        LaneRowsFixture f;
        f.fx.set(Par::PolyOctave, value, 0);
        INimbMark* mark = f.rows[Lane_Octave]->mToggleMark;
        f.fx.place(f.rows[Lane_Octave], PixelRect{369, 78, 983, 97});
        // Draws the mark by itself, so no other control can paint over the pixels probed below.
        mark->Draw(f.fx.graphics.get());
        const PixelRect& r = mark->mDrawRect; // 460, 81, 473, 94: bars 83-84, 86-89, 91-92
        const LICE_pixel on = Skin_Color(Slot::led_OnColorInner), off = Skin_Color(Slot::led_OffColorInner);
        EXPECT_EQ(f.fx.pixel(r.L + 5, r.T + 2), value ? on : off);
        // (81 + 94) / 2 = 87 falls in the middle bar, rows 86 to 89. The other probes are row 83
        // in the top bar, row 91 in the bottom bar and row 85 in the gap.
        EXPECT_EQ(f.fx.pixel(r.L + 5, (r.T + r.B) / 2), on);
        EXPECT_EQ(f.fx.pixel(r.L + 5, r.B - 3), value ? on : off);
        EXPECT_EQ(f.fx.pixel(r.L + 5, r.T + 4), Skin_Color(Slot::scr_BackColor)) << "between the bars";
        EXPECT_EQ(f.fx.pixel(r.L + 5, r.T), off) << "the frame, dark while not hovered";
        EXPECT_NE(f.fx.pixel(r.L, r.T), off) << "its corners are cut";
    }
}

TEST(LaneRow, TheMenuTriangleStaysSevenPixelsWideAtEverySize)
{
    for (int32_t size = 0; size < 3; ++size)
    {
        LaneRowsFixture f(size);
        INimbDragBoxBarMenu* menu = f.rows[Lane_Velocity]->mMenu;
        menu->Draw(f.fx.graphics.get());
        const PixelRect& r = menu->mDrawRect;
        const int32_t cy = (r.T + r.B) / 2;
        // The region is one row high because B is left out. The triangle points down: 7 pixels on
        // row cy - 1 and a single one on row cy + 2.
        EXPECT_EQ(f.fx.countPixels({r.L, cy - 1, r.R, cy}, Skin_Color(Slot::boxArw_MarkColorNrm)), 7) << size;
        EXPECT_EQ(f.fx.countPixels({r.L, cy + 2, r.R, cy + 3}, Skin_Color(Slot::boxArw_MarkColorNrm)), 1)
            << size;
    }
}

TEST(LaneRow, TheProgramSequenceRowHasEightOnePageCellsAtItsCellWidth)
{
    ControlsFixture fx(0);
    auto* line = new INimbDragBoxLine(&fx.plug, fx.graphics.get(), Par::ChainProg1, 8, 1);
    // Has to be set before place, which lays out the cells from it. The last cell then runs from
    // 523 + 210 = 733 to 761, just within the row's 762.
    line->mCellWidth = 30;
    fx.place(line, PixelRect{523, 470, 762, 485});
    // The line is a container, so only its 8 cells are in the control list.
    EXPECT_EQ(fx.graphics->NControls(), 8);
    for (int32_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ(line->mCells[k]->mParamIndex, Par::ChainProg1 + k);
        EXPECT_EQ(fx.graphics->GetParamMap()->entries[Par::ChainProg1 + k].control, line->mCells[k]);
        EXPECT_EQ(line->mCells[k]->mDrawRect, (PixelRect{523 + 30 * k, 470, 551 + 30 * k, 485}));
    }
    // With one page, no parameter 16 further on is tied to a cell, unlike in the lanes.
    EXPECT_EQ(fx.graphics->GetParamMap()->entries[Par::ChainProg1 + 16].control, nullptr);
    fx.paintAll();
    // The paint before this cleared the flags, so the cells can only be dirty because the line
    // passed the mark on.
    line->SetDirty();
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_TRUE(line->mCells[k]->IsDirty());
}

TEST(LaneRow, MarkingARowDirtyRedrawsItsCellsAndSetTitleItsTitle)
{
    LaneRowsFixture f;
    f.fx.paintAll();
    INimbDragBoxBar* row = f.rows[Lane_Gate];
    row->SetDirty();
    for (INimbDragBox* cell : row->mLine->mCells)
        EXPECT_TRUE(cell->IsDirty());
    // Marking the row reaches the cells but not the title; a new text marks the title by itself.
    EXPECT_FALSE(row->mBarLabel->IsDirty());
    row->SetTitle("CHANNEL");
    EXPECT_TRUE(row->mBarLabel->IsDirty());
    EXPECT_EQ(std::string(row->mBarLabel->mLabel->mText), "CHANNEL");
}
