/*
 * Checks the operations that select programs and pages and move steps about within a program. Each
 * test prepares a program in a ChainsFixture, calls one operation directly and compares the step
 * lanes, the selection state and the calls recorded by the plug-in. No block runs, so the flags
 * for held notes and the play list are seen as the operation left them. The step tests fill the
 * lanes with numbered values first, which makes both moved and untouched steps recognisable.
 */
#include "core/engine/crt_random.h"
#include "core/engine/program.h"
#include "core/engine/tests/chains_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

// The lanes of a program lie one after another, kLaneSteps values each, so step 3 of lane 2 is at
// kLaneSteps * 2 + 3. The reference follows ActiveProgram: after a program change the same
// arguments reach other data.
int8_t& lane_step(ArpEngine* e, int32_t lane, int32_t step)
{
    return e->LaneSteps[e->ActiveProgram][kLaneSteps * lane + step];
}

// Steps 0..63 of every lane numbered 10 * lane + step + 1, so a moved step
// shows where it came from.
void number_steps(ArpEngine* e)
{
    // The largest value is 10 * 5 + 63 + 1 = 114, which still fits in int8_t. Values repeat
    // between lanes (11 is step 10 of lane 0 and step 0 of lane 1), so a value has to be judged
    // together with its lane.
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
        for (int32_t s = 0; s < kLaneSteps; ++s)
            lane_step(e, lane, s) = int8_t(10 * lane + s + 1);
}

// The values are widened to int so that a failed comparison prints numbers and not characters.
std::vector<int> first_steps(ArpEngine* e, int32_t lane, int32_t n)
{
    std::vector<int> out;
    for (int32_t s = 0; s < n; ++s)
        out.push_back(lane_step(e, lane, s));
    return out;
}

} // namespace

// Requests outside 0..127 go to the nearest end, so 200 selects 127 and -3 selects 0. The
// parameter, the program index and the CurProgParams pointer have to agree afterwards, and the old
// program's shift count of 3 must not carry over to the new one.
TEST(ProgramSelect, LimitsTheProgramToTheBank)
{
    struct Row
    {
        int16_t asked;
        int32_t selected;
    } rows[] = {{200, 127}, {-3, 0}, {0, 0}, {127, 127}, {5, 5}};
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f->PatternShiftAcc = 3;
        Program_Select(f.get(), r.asked, 0);
        EXPECT_EQ(f->ActiveProgram, r.selected) << r.asked;
        EXPECT_EQ(f.get(Par::CurProgram), r.selected);
        EXPECT_EQ(f->CurProgParams, f->ProgParams[r.selected]);
        EXPECT_EQ(f->PatternShiftAcc, 0);
    }
}

// Notes of a program with 0 or 1 steps are held until the key is released, so nothing in the next
// program would end them. Leaving such a program therefore asks for all notes off and a new step;
// leaving one with 2 or more does not.
TEST(ProgramSelect, LeavingAProgramOfFewerThanTwoStepsEndsItsHeldNotes)
{
    struct Row
    {
        int32_t stepsBefore;
        bool ends;
    } rows[] = {{0, true}, {1, true}, {2, false}, {16, false}};
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f.program(0, r.stepsBefore, kSync_1_16);
        Program_Select(f.get(), 4, 0);
        EXPECT_EQ(f->AllNotesOff, r.ends ? 1 : 0) << r.stepsBefore;
        EXPECT_EQ(f->NewStepDue, r.ends ? 1 : 0) << r.stepsBefore;
    }
}

TEST(ProgramSelect, AProgramWithoutStepsRebuildsThePlayListForThru)
{
    ChainsFixture f;
    f.program(9, 0, kSync_1_16);
    Program_Select(f.get(), 8, 0);
    // Selecting a program that has steps must not raise the flag; this makes the 1 after the next
    // selection the work of program 9 alone.
    EXPECT_EQ(f->KeysChanged, 0);
    Program_Select(f.get(), 9, 0);
    EXPECT_EQ(f->KeysChanged, 1);
}

// With both flags the editor is refreshed before the hook runs. The comparison covers every
// recorded call, so flags of 0 must cause none at all.
TEST(ProgramSelect, FlagsChooseRefreshAndHook)
{
    struct Row
    {
        uint8_t flags;
        std::vector<std::string> calls;
    } rows[] = {
        {0, {}},
        {ProgramSelect_Refresh, {"GUI_UpdateProgram"}},
        {ProgramSelect_Refresh | ProgramSelect_Hook, {"GUI_UpdateProgram", "ProgramSelectedHook"}},
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        Program_Select(f.get(), 2, r.flags);
        EXPECT_EQ(f.plug.callNames(), r.calls) << int(r.flags);
    }
}

TEST(PageSelect, LimitsThePageToThePagesOfTheProgram)
{
    struct Row
    {
        int8_t asked;
        int8_t selected;
    } rows[] = {{5, 3}, {3, 3}, {1, 1}, {-1, 0}, {-100, 0}};
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f.program(0, 64, kSync_1_16); // 4 pages
        // The page count is stored by hand next to the step count, as the limit has to be in place
        // before the selection. Four pages make 3 the last one, so a request for 5 gives 3 and
        // -100 gives 0.
        f->PageCount = 4;
        f->SelectedPage = 2;
        Page_Select(f.get(), r.asked);
        EXPECT_EQ(f->SelectedPage, r.selected) << int(r.asked);
        EXPECT_EQ(f->PrevSelectedPage, 2);
        EXPECT_EQ(f.get(Par::PageSelected), r.selected);
        EXPECT_EQ(f.plug.callNames("GUI_ShowPage"),
                  std::vector<std::string>{"GUI_ShowPage(" + std::to_string(r.selected) + ")"});
    }
}

// Stepping back from page 0 changes nothing, yet the host is still told: two calls give two
// entries.
TEST(PageStep, StaysOnTheFirstPageAndTellsTheHost)
{
    ChainsFixture f;
    f.program(0, 64, kSync_1_16);
    f->PageCount = 4;
    f->SelectedPage = 0;
    Page_Step(f.get(), -1);
    EXPECT_EQ(f->SelectedPage, 0);
    Page_Step(f.get(), 1);
    EXPECT_EQ(f->SelectedPage, 1);
    EXPECT_EQ(f.plug.hostParams, (std::vector<int32_t>{Par::PageSelected, Par::PageSelected}));
}

// Page lock is given up when the user turns a page during playback, and the editor is told. With
// the host stopped the lock stays and no control is refreshed.
TEST(PageStep, TurningPagesWhileTheHostPlaysReleasesPageLock)
{
    for (bool playing : {false, true})
    {
        ChainsFixture f;
        f.program(0, 32, kSync_1_16);
        f->PageCount = 2;
        f->HostPlaying = playing;
        f.set(Par::PageLock, 1);
        Page_Step(f.get(), 1);
        EXPECT_EQ(f.get(Par::PageLock), playing ? 0 : 1);
        EXPECT_EQ(f.plug.callNames("GUI_UpdateParam").size(), playing ? 1u : 0u);
    }
}

// A shift of +1 brings the last step to the front, so 1 2 3 4 becomes 4 1 2 3. Larger shifts wrap
// at the step count: with four steps, 16 is a full turn and changes nothing, and -6 equals -2.
TEST(PatternShift, RotatesTheFirstStepsOfEveryLane)
{
    struct Row
    {
        int8_t delta;
        std::vector<int> steps;
    } rows[] = {
        {1, {4, 1, 2, 3}}, {-1, {2, 3, 4, 1}}, {16, {1, 2, 3, 4}}, {-6, {3, 4, 1, 2}}, {-2, {3, 4, 1, 2}},
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f.program(0, 4, kSync_1_16);
        number_steps(f.get());
        Program_PatternShift(f.get(), r.delta);
        EXPECT_EQ(first_steps(f.get(), 0, 4), r.steps) << int(r.delta);
        for (int32_t lane = 1; lane < Lane_Count; ++lane)
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_EQ(lane_step(f.get(), lane, i), 10 * lane + r.steps[i]) << "lane " << lane;
        // Steps beyond the program's length must keep their values, or they would appear changed
        // when the program is lengthened again.
        for (int32_t lane = 0; lane < Lane_Count; ++lane)
            for (int32_t s = 4; s < kLaneSteps; ++s)
                ASSERT_EQ(lane_step(f.get(), lane, s), 10 * lane + s + 1) << "untouched step " << s;
        EXPECT_EQ(f.plug.callNames("GUI_UpdateProgram").size(), 1u);
    }
}

// Nine shifts of +1 stop the displayed count at 8, but the steps turn nine times, which for four
// steps equals one turn. The host is told each time, the ninth included, although the value no
// longer changes.
TEST(PatternShift, TheAccumulatorStopsAtEightButEveryShiftRotates)
{
    ChainsFixture f;
    f.program(0, 4, kSync_1_16);
    number_steps(f.get());
    for (int i = 0; i < 9; ++i)
        Program_PatternShift(f.get(), 1);
    EXPECT_EQ(f->PatternShiftAcc, 8);
    EXPECT_EQ(f.get(Par::PatternShift), 8);
    EXPECT_EQ(first_steps(f.get(), 0, 4), (std::vector<int>{4, 1, 2, 3})); // nine = one rotation of four
    EXPECT_EQ(f.plug.hostParams, std::vector<int32_t>(9, Par::PatternShift));
}

TEST(PatternShift, ZeroDoesNothing)
{
    ChainsFixture f;
    Program_PatternShift(f.get(), 0);
    EXPECT_TRUE(f.plug.callNames().empty());
}

TEST(ShuffleSteps, MakesAQuarterOfTheStepsInRandomExchanges)
{
    for (int32_t steps : {3, 16, 64})
    {
        ChainsFixture f;
        f.program(0, steps, kSync_1_16);
        number_steps(f.get());
        // Repeats the shuffle on a copy of the engine and compares the results. This ties the
        // operation to its exact use of the random numbers: steps / 4 exchanges, each drawing the
        // first position and then the second, applied to all lanes alike. For 3 steps that means
        // no exchange, for 16 four and for 64 sixteen.
        ArpEngine expected = *f.get();
        Crt_SeedRandom(77);
        for (int32_t n = 0; n < steps / 4; ++n)
        {
            int32_t a = Crt_Random() % steps;
            int32_t b = Crt_Random() % steps;
            for (int32_t lane = 0; lane < Lane_Count; ++lane)
                std::swap(expected.LaneSteps[0][kLaneSteps * lane + a],
                          expected.LaneSteps[0][kLaneSteps * lane + b]);
        }
        // The same seed again, so that the operation draws the same sequence as the loop above.
        // Any extra or reordered draw would show up as different lanes.
        Crt_SeedRandom(77);
        Program_ShuffleSteps(f.get());
        EXPECT_TRUE(
            std::equal(std::begin(expected.LaneSteps[0]), std::end(expected.LaneSteps[0]), f->LaneSteps[0]))
            << steps;
        EXPECT_EQ(f.plug.callNames(), std::vector<std::string>{"GUI_UpdateProgram"});
    }
}

// A step is one column through all lanes, so its values have to travel together: in lane 0 the 1
// and the 64 change places. The swap does not refresh the editor.
TEST(SwapSteps, ExchangesTwoStepsInAllSixLanes)
{
    ChainsFixture f;
    number_steps(f.get());
    Program_SwapSteps(f.get(), 0, 63);
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
    {
        EXPECT_EQ(lane_step(f.get(), lane, 0), 10 * lane + 64);
        EXPECT_EQ(lane_step(f.get(), lane, 63), 10 * lane + 1);
    }
    EXPECT_TRUE(f.plug.callNames().empty());
}

// 64 is the first index past the end of a lane and -1 the last before its start; in the array both
// would reach a neighbouring lane or leave the program. Either position being out of range cancels
// the whole exchange.
TEST(SwapSteps, RefusesStepsOutsideTheLane)
{
    ChainsFixture f;
    number_steps(f.get());
    ArpEngine before = *f.get();
    Program_SwapSteps(f.get(), 64, 0);
    Program_SwapSteps(f.get(), 0, -1);
    EXPECT_TRUE(std::equal(std::begin(before.LaneSteps[0]), std::end(before.LaneSteps[0]), f->LaneSteps[0]));
}
