/*
 * Drives the matrix editor, a grid of steps that shows one lane at a time, with simulated presses,
 * drags and wheel turns. The tests check three results: the step values in the engine, the begin,
 * value and end calls the host receives, and the painted pixels. MatrixFixture turns grid columns
 * and rows into pixel positions. Tests store their parameters first and then select a lane,
 * because storing does not repaint while selecting does. Fixed pixel numbers are for size 0 unless
 * a size is given.
 */
#include "controls_fixture.h"

#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"
#include "editor/controls/matrix_editor.h"
#include "editor/infra/gui_size.h"
#include "editor/infra/skin_slots.h"
#include "editor/infra/skins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The matrix editor's rectangle at the three sizes.
constexpr PixelRect kMatrixRect[3] = {{447, 105, 983, 325}, {558, 128, 1228, 403}, {670, 153, 1474, 483}};

struct MatrixFixture
{
    ControlsFixture fx;
    INimbMatrixEditor* m;

    // The editor is placed before the first paint, with 16 steps stored so the full page is drawn.
    // The calls recorded on the way are then dropped, so tests see just their own.
    explicit MatrixFixture(int32_t guiSize = 0) : fx(guiSize)
    {
        m = fx.add(new INimbMatrixEditor(&fx.plug, fx.graphics.get()));
        fx.place(m, kMatrixRect[guiSize]);
        program(Par::Steps, 16);
        paint();
        fx.plug.clear();
    }
    ArpEngine* engine() { return fx.engine.get(); }
    void lane(int32_t l)
    {
        m->mLaneParam = Lane_StepIndex(l, 0);
        paint();
    }
    // A value of the current program or bank, as another path would store it.
    void program(int32_t index, int32_t value)
    {
        Param_Set(engine(), index, engine()->ActiveProgram, value, 0);
        if (index == Par::Steps) Page_OnStepsChanged(engine());
    }
    int32_t step(int32_t l, int32_t s)
    {
        return Param_Get(engine(), Lane_StepIndex(l, s), engine()->ActiveProgram, 0);
    }
    void setStep(int32_t l, int32_t s, int32_t v) { program(Lane_StepIndex(l, s), v); }
    void paint()
    {
        m->SetDirty();
        fx.paintAll();
    }
    // The middle of a column: at size 0 column 2 gives 493 + 2 * 30 + 15 = 568.
    int32_t columnX(int32_t c) { return m->mGridLeft + c * m->mStepWidth + m->mStepWidth / 2; }
    // The pixel row in the middle of grid row k (0 the bottom) of a lane of rows rows.
    int32_t rowY(int32_t k, int32_t rows)
    {
        // Rows count from the bottom and pixels from the top, hence rows - k. At size 0, row 20 of
        // 25 gives 110 + int(200 * 4.5 / 25) = 146.
        return m->mGridTop + int32_t(float(m->mGridHeight) * (float(rows - k) - 0.5f) / float(rows));
    }
    void press(int32_t x, int32_t y, bool right = false)
    {
        fx.graphics->OnMouseDown(x, y, (right ? kRightButton : kLeftButton));
    }
    void drag(int32_t x, int32_t y) { fx.graphics->OnMouseMove(x, y, kLeftButton); }
    void release(int32_t x, int32_t y) { fx.graphics->OnMouseUp(x, y, kLeftButton); }
    std::string label(int32_t k)
    {
        char text[kParamTextLength];
        m->RowLabel(k, text);
        return text;
    }
    PixelRect grid()
    {
        return {m->mGridLeft, m->mGridTop, m->mGridLeft + m->mGridWidth, m->mGridTop + m->mGridHeight};
    }
};

} // namespace

TEST(MatrixEditor, TheGridLiesInsideTheLabelColumnAndThePaddingsAtEverySize)
{
    const PixelRect grids[3] = {{493, 110, 973, 310}, {615, 134, 1207, 385}, {739, 160, 1459, 461}};
    for (int32_t size = 0; size < 3; ++size)
    {
        MatrixFixture f(size);
        EXPECT_EQ(f.grid(), grids[size]) << "size " << size;
        EXPECT_EQ(f.fx.pixel(grids[size].L + 3, grids[size].T + 3), Skin_Color(Slot::scr_GridBackColor));
        EXPECT_EQ(f.fx.pixel(grids[size].L, grids[size].T + 3), Skin_Color(Slot::scr_LineColorBright));
        EXPECT_EQ(f.fx.pixel(grids[size].L + f.m->mStepWidth, grids[size].T + 3),
                  Skin_Color(Slot::scr_LineColorDark));
    }
}

TEST(MatrixEditor, StepsZeroAndOneShowTheirThruNoticesAndNoBricksPastTheirSteps)
{
    std::vector<LICE_pixel> notices[2];
    for (int32_t steps : {0, 1})
    {
        MatrixFixture f;
        f.program(Par::Steps, steps);
        f.lane(Lane_Velocity);
        const PixelRect g = f.grid(), past{g.L + 30 * steps, g.T, g.R, g.B + 1};
        const LICE_pixel on = Skin_Color(Slot::scr_BrickColorOn), off = Skin_Color(Slot::scr_BrickColorOff);
        EXPECT_EQ(f.fx.countPixels(past, on) + f.fx.countPixels(past, off), 0) << "steps " << steps;
        // The one step of Steps 1 keeps its brick: the grid draws the steps the page has.
        EXPECT_EQ(f.fx.countPixels({g.L, g.T, g.L + 30, g.B + 1}, on) > 0, steps == 1);
        EXPECT_EQ(f.fx.pixel(g.L, g.T + 40), Skin_Color(Slot::scr_LineColorBright)) << "the left edge";
        EXPECT_EQ(f.fx.pixel(g.L + 30, g.T + 40) == Skin_Color(Slot::scr_LineColorDark), steps == 1);
        // The middle 200 by 30 pixels of the grid start at x 633, well right of column 0, so the
        // one brick of Steps 1 cannot make the two pictures differ; the notice text has to.
        const int32_t x0 = g.L + g.W() / 2 - 100, y0 = g.T + g.H() / 2 - 15;
        const PixelRect notice{x0, y0, x0 + 200, y0 + 30};
        EXPECT_GT(f.fx.countPixels(notice, Skin_Color(Slot::scr_LabelColorBright)), 30) << "steps " << steps;
        for (int32_t y = notice.T; y < notice.B; ++y)
            for (int32_t x = notice.L; x < notice.R; ++x)
                notices[steps].push_back(f.fx.pixel(x, y));
    }
    EXPECT_NE(notices[0], notices[1]) << "two different notices";
}

TEST(MatrixEditor, APageOfFiveStepsDrawsFiveColumnLinesAndIgnoresAClickInColumn7)
{
    MatrixFixture f;
    f.program(Par::Steps, 5);
    f.lane(Lane_ScaleStep);
    const PixelRect g = f.grid();
    for (int32_t i = 0; i <= 6; ++i)
        EXPECT_EQ(f.fx.pixel(g.L + 30 * i, g.T + 1) != Skin_Color(Slot::scr_GridBackColor), i <= 5) << i;
    EXPECT_EQ(f.fx.pixel(g.R - 5, g.T + 5), Skin_Color(Slot::scr_GridBackColor))
        << "16 columns of background";
    f.press(f.columnX(7), f.rowY(20, 25));
    f.release(f.columnX(7), f.rowY(20, 25));
    EXPECT_EQ(f.step(Lane_ScaleStep, 7), 0);
    EXPECT_TRUE(f.fx.hostCalls().empty());
    EXPECT_EQ(f.m->mLastStep, 7);
}

TEST(MatrixEditor, BricksWidenOverTheRestStepsAfterThemAndRestBricksAreOff)
{
    MatrixFixture f;
    // Nrm, Rst, Rst, Nrm at velocities 0, 32, 64, 96: each brick in a row of its own.
    const int32_t types[4] = {1, 2, 2, 1}, velocities[4] = {0, 32, 64, 96};
    for (int32_t s = 0; s < 4; ++s)
    {
        f.setStep(Lane_StepType, s, types[s]);
        f.setStep(Lane_Velocity, s, velocities[s]);
    }
    f.lane(Lane_Velocity);
    const LICE_pixel on = Skin_Color(Slot::scr_BrickColorOn), off = Skin_Color(Slot::scr_BrickColorOff);
    struct Expect
    {
        int32_t column, velocity;
        int32_t widthInColumns;
        LICE_pixel color;
    };
    // A brick spans its own step and the rests after it: step 0 is followed by rests 1 and 2, so
    // it is 3 columns wide, and rest 1 covers itself and rest 2. The different velocities keep a
    // wide brick from being painted over by the next one.
    const Expect bricks[] = {{0, 0, 3, on}, {1, 32, 2, off}, {2, 64, 1, off}, {3, 96, 1, on}};
    for (const Expect& e : bricks)
    {
        // The brick's first and last pixel columns, one row below its top.
        const float fr = 9.0f - float(e.velocity) / 16.0f;
        // The lane has 9 rows of 200 / 9 pixels and 16 velocity units each. Velocity 96 gives fr =
        // 3 and top = int(2 * 22.2 + 112) = 156; velocity 0 gives 289.
        const int32_t top = int32_t((fr - 1.0f) * 200.0f / 9.0f + 110.0f + 2.0f);
        const int32_t left = 493 + 2 + 30 * e.column, right = left + 30 * e.widthInColumns - 3;
        EXPECT_EQ(f.fx.pixel(left, top + 1), e.color) << "column " << e.column;
        EXPECT_EQ(f.fx.pixel(right - 1, top + 1), e.color) << "column " << e.column;
        EXPECT_NE(f.fx.pixel(right + 2, top + 1), e.color) << "column " << e.column << " ends there";
    }
}

TEST(MatrixEditor, VelocityReachesTheTopRowAt127AndACoarseClickInTheUpperHalfGivesItsFiveValues)
{
    MatrixFixture f;
    f.setStep(Lane_Velocity, 0, 127);
    f.setStep(Lane_Velocity, 1, 0);
    f.lane(Lane_Velocity);
    const LICE_pixel on = Skin_Color(Slot::scr_BrickColorOn);
    // By the formula in the brick test above, 127 would start at row 113, as 127 / 16 falls short
    // of 8. Finding the brick at row 112 shows that the top value is drawn as a full row.
    EXPECT_EQ(f.fx.pixel(495, 112), on) << "127 fills the top row from its top";
    EXPECT_EQ(f.fx.pixel(525, 308), on) << "0 fills the bottom row to its bottom";
    EXPECT_EQ(f.label(8), "127");
    EXPECT_EQ(f.label(0), "-");

    std::vector<int32_t> seen;
    // Presses at each height from the grid's top to its middle. Rows are about 22 pixels high, so
    // neighbouring presses often give the same value; just the changes are kept, which would also
    // reveal an unexpected value between two rows.
    for (int32_t y = 110; y <= 210; ++y)
    {
        f.press(f.columnX(3), y);
        f.release(f.columnX(3), y);
        const int32_t v = f.step(Lane_Velocity, 3);
        if (seen.empty() || seen.back() != v) seen.push_back(v);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{127, 112, 96, 80, 64}));
}

TEST(MatrixEditor, KeySelectOrderedDownwardIsUpsideDown)
{
    MatrixFixture f;
    f.program(Par::OrderAlgorithm, 1); // by pitch desc.
    f.lane(Lane_KeySelect);
    EXPECT_EQ(f.label(6), "Fixed");
    EXPECT_EQ(f.label(5), "Root");
    EXPECT_EQ(f.label(0), "k5");
    f.press(f.columnX(4), f.rowY(6, 7));
    f.release(f.columnX(4), f.rowY(6, 7));
    EXPECT_EQ(f.step(Lane_KeySelect, 4), 1) << "Fix, the lowest bit";

    f.setStep(Lane_KeySelect, 5, 1 << 3); // k2
    // The pointer is on row 2 while the value sits on row 3, so the result shows that the wheel
    // moves from the stored value and not from the pointer's height. One notch up takes bit 3 to
    // bit 2.
    f.fx.graphics->OnMouseWheel(f.columnX(5), f.rowY(2, 7), MouseMods{}, 120);
    EXPECT_EQ(f.step(Lane_KeySelect, 5), 1 << 2) << "the wheel up moves toward Fix";

    f.program(Par::OrderAlgorithm, 0);
    f.paint();
    EXPECT_EQ(f.label(0), "Fixed") << "upward order: Fix at the bottom";
}

TEST(MatrixEditor, LongLanesLabelEverySecondRowAndShortNamesAreSpeltOut)
{
    MatrixFixture f;
    f.lane(Lane_ScaleStep);
    int32_t labelled = 0;
    for (int32_t k = 0; k < 25; ++k)
    {
        // Rows of odd number have an empty label, which leaves rows 0, 2 and so on up to 24, 13 in
        // all. Row k stands for the value k - 12.
        EXPECT_EQ(f.label(k).empty(), k % 2 == 1) << k;
        labelled += !f.label(k).empty();
    }
    EXPECT_EQ(labelled, 13);
    EXPECT_EQ(f.label(0), "-12");
    EXPECT_EQ(f.label(12), "-");
    EXPECT_EQ(f.label(24), "+12");
    f.lane(Lane_StepType);
    EXPECT_EQ(f.label(1), "Norm");
    EXPECT_EQ(f.label(2), "Rest");
    EXPECT_EQ(f.label(4), "Chord");
    EXPECT_EQ(f.label(5), "Rndm");
}

// In a scale lane row 20 stores 20 - 12 = 8 and row 16 stores 4. In a polyphonic lane the press
// decides whether the gesture sets or clears its bit: row 5 is bit value 32, so 8 becomes 8 | 32 =
// 40, while pressing row 3 on 24 clears the 8 and leaves 16. Columns passed a second time keep
// that choice and do not toggle back.
TEST(MatrixEditor, DragsSetEachColumnTheyPassOnceAtThePointersHeight)
{
    struct Case
    {
        const char* name;
        int32_t lane;
        bool poly;
        int32_t before;               // the raw value of columns 2..4 first, -1 to keep the defaults
        std::vector<int32_t> columns; // press on the first, then one drag move to each next
        std::vector<int32_t> rows;    // the grid row under the pointer at each
        std::vector<int32_t> expect;  // columns 0..7 afterwards
    };
    // Scale rows: 12 is "-". Octave rows: 0 is -3, a mask bit per row, the default bit 3 (8).
    // clang-format off
    const Case cases[] = {
        {"plain, one move over four columns", Lane_ScaleStep, false, -1, {2, 5}, {20, 20}, {0, 0, 8, 8, 8, 8, 0, 0}},
        {"plain, the pressed column keeps its height", Lane_ScaleStep, false, -1, {2, 5}, {20, 4},
         {0, 0, 8, -8, -8, -8, 0, 0}},
        {"plain, back over the same columns", Lane_ScaleStep, false, -1, {2, 5, 3}, {20, 20, 16},
         {0, 0, 8, 4, 4, 8, 0, 0}},
        {"polyphonic, column by column", Lane_Octave, true, -1, {2, 3, 4, 5}, {5, 5, 5, 5},
         {8, 8, 40, 40, 40, 40, 8, 8}},
        {"polyphonic, back over the same columns", Lane_Octave, true, -1, {2, 5, 3}, {5, 5, 5},
         {8, 8, 40, 40, 40, 40, 8, 8}},
        {"polyphonic, a press that clears its row clears it in the passed columns", Lane_Octave, true, 8 | 16,
         {2, 4}, {3, 3}, {8, 8, 16, 16, 16, 8, 8, 8}},
        {"single octave, one move", Lane_Octave, false, -1, {1, 4}, {6, 6}, {8, 64, 64, 64, 64, 8, 8, 8}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        MatrixFixture f;
        f.program(Par::PolyOctave, c.poly);
        if (c.before >= 0)
            for (int32_t s : {2, 3, 4})
                f.setStep(c.lane, s, c.before);
        f.lane(c.lane);
        const int32_t rows = c.lane == Lane_ScaleStep ? 25 : 7;
        f.press(f.columnX(c.columns[0]), f.rowY(c.rows[0], rows));
        // The pointer may jump several columns in one move, and the editor has to fill the ones
        // between. Going from column 5 back to 3 rewrites 4 and 3 at the new height, and 5 keeps
        // its 8.
        for (size_t k = 1; k < c.columns.size(); ++k)
            f.drag(f.columnX(c.columns[k]), f.rowY(c.rows[k], rows));
        f.release(f.columnX(c.columns.back()), f.rowY(c.rows.back(), rows));
        std::vector<int32_t> got;
        for (int32_t s = 0; s < 8; ++s)
            got.push_back(f.step(c.lane, s));
        EXPECT_EQ(got, c.expect) << c.name;
    }
}

TEST(MatrixEditor, ARegressionAPressTheGridDoesNotTakeLeavesNoStaleColumnForTheNextDrag)
{
    struct Case
    {
        const char* name;
        int32_t x; // the second press, 0 for one that closes the message box
        bool right;
    };
    const Case cases[] = {
        {"left of the grid", 470, false}, {"right button", 0, true}, {"message box", 0, false}};
    for (const Case& c : cases)
    {
        MatrixFixture f;
        f.lane(Lane_ScaleStep);
        const int32_t y = f.rowY(20, 25);
        // The first gesture stores 8 in column 2 and gives the editor a last column. If that
        // survived into the next press, a drag to column 6 would fill columns 3 to 5 as well.
        f.press(f.columnX(2), y);
        f.release(f.columnX(2), y);
        if (c.x == 0 && !c.right)
        {
            f.m->mOverlayMode = 1;
            f.press(f.columnX(2), y);
            f.release(f.columnX(2), y);
            f.press(470, y);
        }
        else
            f.press(c.x ? c.x : f.columnX(9), y, c.right);
        // The same gesture goes on into the grid: only the column it reaches changes.
        f.fx.graphics->OnMouseMove(f.columnX(6), y, (c.right ? kRightButton : kLeftButton));
        f.fx.graphics->OnMouseMove(f.columnX(7), y, (c.right ? kRightButton : kLeftButton));
        f.fx.graphics->OnMouseUp(f.columnX(7), y, (c.right ? kRightButton : kLeftButton));
        std::vector<int32_t> got;
        for (int32_t s = 0; s < 9; ++s)
            got.push_back(f.step(Lane_ScaleStep, s));
        // A left drag coming in from outside the grid writes columns 6 and 7, the ones it reached.
        // A right drag writes nothing and leaves no last column.
        const std::vector<int32_t> left = {0, 0, 8, 0, 0, 0, 8, 8, 0}, none = {0, 0, 8, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(got, c.right ? none : left) << c.name;
        EXPECT_EQ(f.m->mLastStep, c.right ? -1 : 7) << c.name;
    }
}

TEST(MatrixEditor, APressWhileTheMessageShowsOnlyClosesItWithEitherButtonAndItsDragDoesNothing)
{
    for (bool right : {false, true})
    {
        MatrixFixture f;
        f.lane(Lane_ScaleStep);
        std::snprintf(f.m->mMessage, sizeof f.m->mMessage, "Copying Program P001 ...");
        f.m->mOverlayMode = 1;
        const int32_t y = f.rowY(20, 25);
        f.press(f.columnX(2), y, right);
        f.fx.graphics->OnMouseMove(f.columnX(5), y + 3, (right ? kRightButton : kLeftButton));
        // Sent while the button is still down. The box is already closed by then, so the wheel
        // raises column 5 from 0 to 1, while the press and the drag before it leave the steps as
        // they were.
        f.fx.graphics->OnMouseWheel(f.columnX(5), y, MouseMods{}, 120);
        f.fx.graphics->OnMouseUp(f.columnX(5), y, (right ? kRightButton : kLeftButton));
        EXPECT_EQ(f.m->mOverlayMode, 0);
        EXPECT_TRUE(f.m->IsDirty());
        for (int32_t s = 0; s < 16; ++s)
            EXPECT_EQ(f.step(Lane_ScaleStep, s), s == 5 ? 1 : 0)
                << "only the wheel after the close, step " << s;
    }
}

TEST(MatrixEditor, EveryHostValueOfAGestureSitsInsideOneBeginEndPairPerStep)
{
    MatrixFixture f;
    f.lane(Lane_ScaleStep);
    const int32_t i2 = Lane_StepIndex(Lane_ScaleStep, 2), i3 = i2 + 1, i4 = i2 + 2;
    auto call = [](const char* name, int32_t i) { return std::string(name) + "(" + std::to_string(i) + ")"; };
    f.press(f.columnX(2), f.rowY(20, 25));
    f.drag(f.columnX(4), f.rowY(18, 25));
    f.drag(f.columnX(3), f.rowY(16, 25));
    f.release(f.columnX(3), f.rowY(16, 25));
    // Column 3 is reached twice but begun once: the first drag passes over it and opens it before
    // column 4, and the second drag sends just a new value. The ends wait for the release and come
    // in the reverse order of the begins.
    EXPECT_EQ(f.fx.hostCalls(),
              (std::vector<std::string>{call("BeginHostParamEdit", i2), call("NotifyHostParam", i2),
                                        call("BeginHostParamEdit", i3), call("NotifyHostParam", i3),
                                        call("BeginHostParamEdit", i4), call("NotifyHostParam", i4),
                                        call("NotifyHostParam", i3), call("EndHostParamEdit", i4),
                                        call("EndHostParamEdit", i3), call("EndHostParamEdit", i2)}));
    EXPECT_TRUE(HostEditsArePaired(f.fx.hostCalls()));
    EXPECT_EQ(f.fx.plug.hostCallsUnderLock, 0);

    f.fx.plug.clear();
    // A wheel notch is a gesture of its own, with begin, value and end at once; it takes the 8
    // stored by the press down to 7.
    f.fx.graphics->OnMouseWheel(f.columnX(2), f.rowY(20, 25), MouseMods{}, -120);
    EXPECT_EQ(f.fx.hostCalls(),
              (std::vector<std::string>{call("BeginHostParamEdit", i2), call("NotifyHostParam", i2),
                                        call("EndHostParamEdit", i2)}));
    EXPECT_EQ(f.step(Lane_ScaleStep, 2), 7);
    EXPECT_EQ(f.fx.plug.callNames("GUI_ShowParamInfo"),
              (std::vector<std::string>{call("GUI_ShowParamInfo", i2)}))
        << "the reaction shows the step in the monitor line";
}

TEST(MatrixEditor, AWindowClosedUnderAPressEndsItsHostEditsAndTheNextPressBeginsAnew)
{
    MatrixFixture f;
    f.lane(Lane_ScaleStep);
    const int32_t i2 = Lane_StepIndex(Lane_ScaleStep, 2), i3 = i2 + 1;
    auto call = [](const char* name, int32_t i) { return std::string(name) + "(" + std::to_string(i) + ")"; };
    f.press(f.columnX(2), f.rowY(20, 25));
    f.drag(f.columnX(3), f.rowY(20, 25));
    // No release comes for this press, so closing has to send the two ends itself; a host left
    // without them would take the parameters as still being edited.
    f.fx.graphics->CloseEditorWindow();
    EXPECT_EQ(f.fx.hostCalls(),
              (std::vector<std::string>{call("BeginHostParamEdit", i2), call("NotifyHostParam", i2),
                                        call("BeginHostParamEdit", i3), call("NotifyHostParam", i3),
                                        call("EndHostParamEdit", i3), call("EndHostParamEdit", i2)}));
    f.fx.plug.clear();
    f.press(f.columnX(2), f.rowY(16, 25));
    f.release(f.columnX(2), f.rowY(16, 25));
    EXPECT_EQ(f.fx.hostCalls(),
              (std::vector<std::string>{call("BeginHostParamEdit", i2), call("NotifyHostParam", i2),
                                        call("EndHostParamEdit", i2)}))
        << "nothing of the closed press is ended again";
}

// ARegression: the row height read as an integer division put clicks near the top and the
// bottom of a lane into the neighbouring row.
TEST(MatrixEditor, EveryPixelBetweenTwoDrawnRowLinesSelectsTheRowDrawnThere)
{
    struct Lane
    {
        int32_t lane, semitoneRange, gateMode;
    };
    const Lane lanes[] = {{Lane_ScaleStep, 0, 0}, {Lane_ScaleStep, 1, 0}, {Lane_ScaleStep, 2, 0},
                          {Lane_ScaleStep, 3, 0}, {Lane_Octave, 0, 0},    {Lane_StepType, 0, 0},
                          {Lane_Gate, 0, 0},      {Lane_Gate, 0, 1}};
    for (int32_t size = 0; size < 3; ++size)
        for (const Lane& l : lanes)
        {
            MatrixFixture f(size);
            // A bank value, written straight into the engine. It has to be in place before lane
            // paints, because the row lines are read from that picture.
            f.engine()->BankParams[Par::SemitoneRange] = int8_t(l.semitoneRange);
            f.program(Par::GateLaneMode, l.gateMode);
            f.lane(l.lane);
            ParamRange r;
            Param_GetRange(f.engine(), Lane_StepIndex(l.lane, 0), &r);
            // The drawn row lines, bottom first, where no brick covers them.
            const int32_t x = f.m->mGridLeft + 1;
            // x is one pixel right of the left edge line and left of the bricks, which start 2
            // pixels in. The scan runs from the bottom up, so lines[k] is the lower line of row k
            // and lines[k + 1] the upper one.
            std::vector<int32_t> lines;
            for (int32_t y = f.m->mGridTop + f.m->mGridHeight; y >= f.m->mGridTop; --y)
                if (f.fx.pixel(x, y) != Skin_Color(Slot::scr_GridBackColor)) lines.push_back(y);
            ASSERT_EQ(int32_t(lines.size()), r.rows + 1) << "size " << size << " lane " << l.lane;
            const ParamDef ex = Param_GetDefEx(f.engine(), Lane_StepIndex(l.lane, 0));
            for (int32_t k = 0; k < r.rows; ++k)
                for (int32_t y = lines[size_t(k) + 1] + 1; y < lines[size_t(k)]; ++y)
                {
                    f.press(f.columnX(6), y);
                    f.release(f.columnX(6), y);
                    const int32_t v = f.step(l.lane, 6);
                    // Turns the stored value back into a row. An octave value is a bit mask, so 8
                    // is row 3; elsewhere the lowest value and the window's first row are
                    // subtracted, as in 8 - (-12) - 0 = 20 for the full scale range.
                    const int32_t row =
                        l.lane == Lane_Octave ? __builtin_ctz(uint32_t(v)) : v - ex.min - r.first;
                    ASSERT_EQ(row, k) << "size " << size << " lane " << l.lane << " range " << l.semitoneRange
                                      << " y " << y;
                }
        }
}

TEST(MatrixEditor, AScaleValueOutsideTheSemitoneWindowGetsNoBrick)
{
    struct Case
    {
        int32_t semitoneRange, value;
        int32_t rows;
        bool brick;
    };
    // The cases probe the four windows: range 0 shows -12 to 12 in 25 rows, range 1 shows 0 to 12
    // in 13, range 2 shows -7 to 7 in 15, and range 3 shows 0 to 7 in 8.
    const Case cases[] = {{0, -5, 25, true}, {1, -5, 13, false}, {1, 12, 13, true}, {2, 7, 15, true},
                          {2, 8, 15, false}, {3, 7, 8, true},    {3, -1, 8, false}};
    for (const Case& c : cases)
    {
        MatrixFixture f;
        f.engine()->BankParams[Par::SemitoneRange] = int8_t(c.semitoneRange);
        f.setStep(Lane_ScaleStep, 0, c.value);
        f.lane(Lane_ScaleStep);
        ParamRange r;
        Param_GetRange(f.engine(), Lane_StepIndex(Lane_ScaleStep, 0), &r);
        EXPECT_EQ(r.rows, c.rows);
        // Counts inside column 0 alone, clear of its lines, since the other steps can have bricks
        // of their own.
        const PixelRect column0{493 + 2, 110, 493 + 28, 311};
        EXPECT_EQ(f.fx.countPixels(column0, Skin_Color(Slot::scr_BrickColorOn)) > 0, c.brick)
            << "range " << c.semitoneRange << " value " << c.value;
    }
}

TEST(MatrixEditor, TheMessageBoxKeepsItsSizeForAShortTextAndGrowsInsideTheEditorForALongOne)
{
    struct Row
    {
        // The box is centred in the editor, at least 336 by 50, and leaves 16 pixels of width and
        // 8 of height around the text: 420 gives 436 and 60 gives 68. Its width stops 8 pixels
        // inside the editor's edges, at 455 and 975.
        int32_t textWidth, textHeight;
        PixelRect box;
    } rows[] = {
        {200, 18, {547, 190, 883, 240}}, // a status text: the usual box
        {420, 36, {497, 190, 933, 240}}, // two lines wider than it
        {600, 36, {455, 190, 975, 240}}, // wider than the editor: up to its padding
        {300, 60, {547, 181, 883, 249}}, // taller
    };
    MatrixFixture f;
    for (const Row& r : rows)
        EXPECT_EQ(Matrix_MessageBox(kMatrixRect[0], r.textWidth, r.textHeight), r.box) << r.textWidth;
}

// A file's error (what is wrong, then the detail) ran into the box's outline at the smallest
// size and past it at the others.
TEST(MatrixEditor, ARegressionALongErrorTextStaysInsideItsMessageBoxAtEverySize)
{
    const char* text = "The bank in this file is damaged or of an unknown version.\n"
                       "(error loading bank: Bank_SetChunk: Convert_Bank returned 0)";
    for (int32_t size = 0; size < 3; ++size)
    {
        MatrixFixture f(size);
        f.lane(Lane_Velocity);
        std::snprintf(f.m->mMessage, sizeof f.m->mMessage, "%s", text);
        f.m->mOverlayMode = 1;
        f.paint();
        // The box: the fill colour's run through the row just under the outline's top.
        const PixelRect& rc = kMatrixRect[size];
        // The top of a box of the usual height, centred in the editor: 215 - 25 = 190 at size 0.
        const int32_t top = (rc.T + rc.B) / 2 - Gui_ScaleX(50.0f) / 2;
        const LICE_pixel fill = Skin_Color(Slot::scr_BackColor);
        const int32_t y = top + 3, mid = (rc.L + rc.R) / 2;
        int32_t left = mid, right = mid;
        while (left > rc.L && f.fx.pixel(left - 1, y) == fill)
            --left;
        while (right < rc.R && f.fx.pixel(right + 1, y) == fill)
            ++right;
        // If this row held no long run of fill, both walks would stop early and the checks below
        // would prove little, so the run must cover more than half the editor's width.
        ASSERT_GT(right - left, rc.W() / 2) << "size " << size;
        EXPECT_GT(left, rc.L) << "size " << size;
        EXPECT_LT(right, rc.R) << "size " << size;
        // Two pixels of fill inside the outline on each side, on every row of the text.
        int32_t spilled = 0;
        // left and right are the outermost fill pixels, so another colour in the two columns on
        // either side means that the text has come up to the outline. Each mismatch adds 1 to the
        // sum.
        for (int32_t row = top + 3; row < top + Gui_ScaleX(50.0f) - 3; ++row)
            for (int32_t x : {left, left + 1, right - 1, right})
                spilled += f.fx.pixel(x, row) != fill;
        EXPECT_EQ(spilled, 0) << "size " << size;
        // An empty box would pass the checks above, so enough text-coloured pixels have to be
        // found inside it.
        EXPECT_GT(f.fx.countPixels({left, top, right, top + Gui_ScaleX(50.0f)},
                                   Skin_Color(Slot::scr_LineColorBright)),
                  200)
            << "the text is drawn, size " << size;
    }
}
