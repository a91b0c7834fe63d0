// Whole-lane edits and the refreshes they ask of the editor.
#include "core/engine/lane.h"
#include "core/engine/tests/keys_fixture.h"

#include <gtest/gtest.h>

#include <string>

using V = std::vector<int>;
using Calls = std::vector<std::string>;

namespace
{

constexpr int kFix = 1 << 0, kK1 = 1 << 2, kK2 = 1 << 3, kK3 = 1 << 4, kK5 = 1 << 6;
constexpr int Octave(int o)
{
    // Octaves -3 to 3 become bits 0 to 6, so moving a mask one bit left raises its octaves by one.
    return 1 << (o + 3);
}

struct Lanes : KeysFixture, ::testing::Test
{
    Lanes() { set(Par::FineVelocity, 1); } // velocities by single steps unless a test says coarse

    int get(int lane, int step, int program = 0)
    {
        return Param_Get(e, Lane_StepIndex(lane, step), program, 0);
    }
    void put(int lane, int step, int value, int program = 0)
    {
        Param_Set(e, Lane_StepIndex(lane, step), program, value, 0);
    }
    V first(int lane, int n, int program = 0)
    {
        V v;
        for (int s = 0; s < n; ++s)
            v.push_back(get(lane, s, program));
        return v;
    }
    // The fake plug's log is emptied at the end of the fixture's constructor and not between
    // operations, so a second operation in one test adds to the list.
    Calls calls() const { return f.plug.callNames("GUI_"); }
};

struct ShiftCase
{
    int lane;
    int value;
    int delta;
    int expected;
};

struct LaneShift : Lanes, ::testing::WithParamInterface<ShiftCase>
{
};

} // namespace

TEST_F(Lanes, SetDefaultWritesTheDefaultOfEveryLane)
{
    // In lane order: octave is lane 1, key select 3 and gate 5, the numbers that also appear in
    // the GUI_RedrawLane calls below.
    const int expected[Lane_Count] = {0, Octave(0), 1, kK1, 96, 0};
    for (int lane = 0; lane < Lane_Count; ++lane)
    {
        // 5 is the default of no lane, and it is written straight into the storage of program 2,
        // so a lane left alone would show.
        for (int s = 0; s < kLaneSteps; ++s)
            e->LaneSteps[2][lane * kLaneSteps + s] = 5;
        Lane_SetDefault(e, int8_t(lane), 2);
        EXPECT_EQ(first(lane, 1, 2)[0], expected[lane]) << lane;
        EXPECT_EQ(get(lane, 63, 2), expected[lane]) << lane;
    }
    // This vector constructor makes Lane_Count copies of the string: one refresh for each call.
    EXPECT_EQ(calls(), Calls(Lane_Count, "GUI_UpdateProgram"));
}

TEST_F(Lanes, SetAllStoresTheValueUnchangedInEveryStep)
{
    Lane_SetAll(e, Lane_KeySelect, 0, int8_t(kFix));
    Lane_SetAll(e, Lane_StepType, 0, 0);
    EXPECT_EQ(get(Lane_KeySelect, 0), kFix);
    EXPECT_EQ(get(Lane_KeySelect, 63), kFix);
    EXPECT_EQ(get(Lane_StepType, 63), 0);
    Lane_SetAll(e, Lane_Velocity, 0, 127);
    EXPECT_EQ(get(Lane_Velocity, 10), 127);
    EXPECT_EQ(calls(), Calls(3, "GUI_UpdateProgram"));
}

TEST_F(Lanes, OperationsOnALaneOrProgramThatDoesNotExistChangeNothing)
{
    // Lanes 0 to 5 exist, so 6 is the first number past the end; -1 and 9 try both sides further.
    Lane_SetAll(e, 6, 0, 1);
    Lane_SetDefault(e, -1, 0);
    Lane_Transpose(e, 9, 0, 1);
    Lane_SetAll(e, Lane_Velocity, -1, 1);
    Lane_Flip(e, -5);
    // Here the second argument is a parameter index rather than a program, and one that is neither
    // PolyKeySelect nor PolyOctave must not even cause a redraw.
    Lane_CollapsePolyMask(e, 67);
    EXPECT_EQ(get(Lane_Velocity, 0), 96);
    EXPECT_TRUE(calls().empty());
}

TEST_P(LaneShift, MovesEachValueAndStopsAtTheEnds)
{
    const ShiftCase& c = GetParam();
    put(c.lane, 0, c.value);
    Lane_Transpose(e, int8_t(c.lane), 0, int8_t(c.delta));
    EXPECT_EQ(get(c.lane, 0), c.expected);
}

// Masks move as a whole and lose what passes an end: Octave(2) | Octave(3) is 96, one bit up gives
// 192, and cutting bit 7 leaves 64, which is Octave(3). A single bit at an end stays there rather
// than vanish, as with kK5 up and kFix down.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaneShift,
    ::testing::Values(ShiftCase{Lane_Velocity, 50, 1, 51}, ShiftCase{Lane_Velocity, 127, 1, 127},
                      ShiftCase{Lane_ScaleStep, -12, -1, -12}, ShiftCase{Lane_ScaleStep, 3, -1, 2},
                      ShiftCase{Lane_StepType, 5, 1, 5}, ShiftCase{Lane_Gate, -3, -1, -3},
                      ShiftCase{Lane_Octave, Octave(3), 1, Octave(3)},
                      ShiftCase{Lane_Octave, Octave(-3), -1, Octave(-3)},
                      ShiftCase{Lane_Octave, Octave(0), 1, Octave(1)},
                      ShiftCase{Lane_Octave, Octave(2) | Octave(3), 1, Octave(3)},
                      ShiftCase{Lane_Octave, Octave(-1) | Octave(1), -1, Octave(-2) | Octave(0)},
                      ShiftCase{Lane_KeySelect, kK5, 1, kK5}, ShiftCase{Lane_KeySelect, kFix, -1, kFix},
                      ShiftCase{Lane_KeySelect, kK1 | kK2, 1, kK2 | kK3}));

// One step up in the coarse mode was rounded back to the grid of 16: Shift up did nothing.
TEST_F(Lanes, CoarseVelocityShiftsByOneStepOfItsGridAndFineByOne)
{
    // The coarse grid runs 0, 16, 32 and so on to 112 and ends at 127, as 128 is beyond the range.
    // So 112 + 16 is held at 127, and the step down from 127 leads to 112, not 111.
    struct Row
    {
        int fine; // Fine velocity adj.
        int value, delta, expected;
    } rows[] = {
        {0, 80, 1, 96},   {0, 96, 1, 112},  {0, 112, 1, 127}, {0, 127, 1, 127}, {0, 127, -1, 112},
        {0, 112, -1, 96}, {0, 96, -1, 80},  {0, 16, -1, 0},   {0, 0, -1, 0},    {1, 80, 1, 81},
        {1, 80, -1, 79},  {1, 127, 1, 127}, {1, 0, -1, 0},
    };
    for (const Row& r : rows)
    {
        set(Par::FineVelocity, r.fine);
        put(Lane_Velocity, 0, r.value);
        put(Lane_Velocity, 1, r.value);
        Lane_Transpose(e, Lane_Velocity, 0, int8_t(r.delta));
        EXPECT_EQ(first(Lane_Velocity, 2), (V{r.expected, r.expected}))
            << "fine " << r.fine << " " << r.value << " by " << r.delta;
    }
}

TEST_F(Lanes, TransposeShiftsOnlyTheStepsOfTheCurrentProgram)
{
    set(Par::Steps, 4);
    Lane_Transpose(e, Lane_ScaleStep, 0, 1);
    EXPECT_EQ(first(Lane_ScaleStep, 5), (V{1, 1, 1, 1, 0}));
    EXPECT_EQ(calls(), Calls{"GUI_UpdateProgram"});
}

TEST_F(Lanes, ShiftedMaskStepsAlwaysKeepAtLeastOneValue)
{
    for (int lane : {int(Lane_Octave), int(Lane_KeySelect)})
        for (int mask = 0; mask < 256; ++mask)
            for (int delta : {1, -1, 3, -3, 7, -7, 100, -128})
            {
                // Masks from 128 up turn negative in int8_t, and thus bit 7, which no octave or
                // key uses, is tried as well. Deltas of 7 and more would push all seven valid bits
                // out of the mask.
                put(lane, 0, int8_t(mask));
                Lane_Transpose(e, int8_t(lane), 0, int8_t(delta));
                const int m = get(lane, 0);
                ASSERT_NE(m, 0) << "lane " << lane << " mask " << mask << " delta " << delta;
                ASSERT_EQ(m & ~0x7F, 0) << "lane " << lane << " mask " << mask << " delta " << delta;
            }
}

TEST_F(Lanes, AnEmptyMaskShiftedUpTakesTheTopValueAndDownTheLowest)
{
    put(Lane_Octave, 0, 0);
    Lane_Transpose(e, Lane_Octave, 0, 1);
    EXPECT_EQ(get(Lane_Octave, 0), Octave(3));
    put(Lane_Octave, 0, 0);
    Lane_Transpose(e, Lane_Octave, 0, -1);
    EXPECT_EQ(get(Lane_Octave, 0), Octave(-3));
}

TEST_F(Lanes, FlipMirrorsTheKeysUsedAndKeepsFixAndRoot)
{
    set(Par::Steps, 4);
    put(Lane_KeySelect, 0, kK1);
    put(Lane_KeySelect, 1, kK2);
    put(Lane_KeySelect, 2, kK3);
    put(Lane_KeySelect, 3, kFix | kK1);
    put(Lane_KeySelect, 4, kK5); // beyond Steps: neither flipped nor counted
    Lane_Flip(e, 0);
    // K3 is the highest key used within the four steps, so K1 and K3 swap and K2 stays. Had the K5
    // in step 4 counted, K1 would have become K5.
    EXPECT_EQ(first(Lane_KeySelect, 5), (V{kK3, kK2, kK1, kFix | kK3, kK5}));
}

TEST_F(Lanes, FlipWithOnlyTheFirstKeyUsedChangesNothing)
{
    set(Par::Steps, 2);
    put(Lane_KeySelect, 0, kK1);
    put(Lane_KeySelect, 1, kFix);
    // With K1 as the highest key used, the mirror maps K1 onto itself.
    Lane_Flip(e, 0);
    EXPECT_EQ(first(Lane_KeySelect, 2), (V{kK1, kFix}));
}

TEST_F(Lanes, FlippedStepsAlwaysKeepAtLeastOneValue)
{
    set(Par::Steps, 64);
    // Steps 1 to 63 get the even masks 2 to 126, so Fix is never set; step 0 has bit 7 alone.
    for (int s = 0; s < kLaneSteps; ++s)
        put(Lane_KeySelect, s, int8_t(s == 0 ? 0x80 : s * 2)); // Rt and key bits in every mix
    put(Lane_KeySelect, 1, kK5);
    Lane_Flip(e, 0);
    // Put as the int8_t value -128, the mask reads back as 128, so get() returns masks unsigned.
    EXPECT_EQ(get(Lane_KeySelect, 0), 0x80); // no valid key to mirror: kept as it was
    for (int s = 1; s < kLaneSteps; ++s)
        EXPECT_NE(get(Lane_KeySelect, s), 0) << s;
}

TEST_F(Lanes, FlipRefreshesTheProgramLikeTheOtherLaneOperations)
{
    // The default lane holds K1 in each step, so the flip changes no value and still asks for a
    // refresh.
    Lane_Flip(e, 0);
    EXPECT_EQ(calls(), Calls{"GUI_UpdateProgram"});
}

TEST_F(Lanes, TurningPolyphonicKeySelectOffKeepsTheHighestKeyOfEachStep)
{
    set(Par::PolyKeySelect, 1);
    put(Lane_KeySelect, 0, kK1 | kK3);
    put(Lane_KeySelect, 40, kFix | kK2);
    Lane_CollapsePolyMask(e, Par::PolyKeySelect); // still on: only redrawn
    EXPECT_EQ(get(Lane_KeySelect, 0), kK1 | kK3);
    set(Par::PolyKeySelect, 0);
    Lane_CollapsePolyMask(e, Par::PolyKeySelect);
    // Highest means the highest bit: 4 + 16 leaves 16. In step 40 Fix is bit 0 and loses to K2.
    EXPECT_EQ(get(Lane_KeySelect, 0), kK3);
    EXPECT_EQ(get(Lane_KeySelect, 40), kK2);
    // The log covers both collapse calls; the first one redrew too, though it left the masks
    // alone.
    EXPECT_EQ(calls(),
              (Calls{"GUI_RedrawMatrix", "GUI_RedrawLane(3)", "GUI_RedrawMatrix", "GUI_RedrawLane(3)"}));
}

TEST_F(Lanes, TurningPolyphonicOctaveOffKeepsTheHighestOctave)
{
    put(Lane_Octave, 5, Octave(-1) | Octave(2));
    put(Lane_Octave, 6, 0);
    Lane_CollapsePolyMask(e, Par::PolyOctave);
    EXPECT_EQ(get(Lane_Octave, 5), Octave(2));
    EXPECT_EQ(get(Lane_Octave, 6), 0); // an empty step gains no value
    EXPECT_EQ(calls(), (Calls{"GUI_RedrawMatrix", "GUI_RedrawLane(1)"}));
}

TEST_F(Lanes, ChangingTheGateLaneModeClearsTheGateLane)
{
    put(Lane_Gate, 0, 2);
    put(Lane_Gate, 63, -3);
    set(Par::GateLaneMode, 1);
    // Mode 1 differs from the 0 the program had, so the steps are zeroed and the lane's title is
    // refreshed along with its drawing.
    Lane_ClearGateLane(e, 1);
    EXPECT_EQ(get(Lane_Gate, 0), 0);
    EXPECT_EQ(get(Lane_Gate, 63), 0);
    EXPECT_EQ(calls(), (Calls{"GUI_RedrawMatrix", "GUI_RedrawLane(5)", "GUI_UpdateLaneTitle(5)"}));

    put(Lane_Gate, 1, 9); // a channel now
    set(Par::GateLaneMode, 0);
    Lane_ClearGateLane(e, 0);
    EXPECT_EQ(get(Lane_Gate, 1), 0);
}

TEST_F(Lanes, SettingTheGateLaneModeItAlreadyHasLeavesTheLaneAlone)
{
    put(Lane_Gate, 0, 2);
    Lane_ClearGateLane(e, 0);
    Lane_ClearGateLane(e, 0);
    EXPECT_EQ(get(Lane_Gate, 0), 2);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Lanes, AModeSentAgainAfterItWasChangedLeavesTheLaneAlone)
{
    set(Par::GateLaneMode, 1);
    // Takes note of the change while the lane is still empty; the value put afterwards must
    // survive the repeat.
    Lane_ClearGateLane(e, 1);
    put(Lane_Gate, 0, 4);
    Lane_ClearGateLane(e, 1); // the host repeats the value
    EXPECT_EQ(get(Lane_Gate, 0), 4);
}

// Regression: the mode last seen belonged to another program, and comparing with it
// cleared the lane of a program whose mode had not changed.
TEST_F(Lanes, AfterAProgramChangeAnUnchangedModeDoesNotClearTheLane)
{
    e->ActiveProgram = 5;
    // The pointer leads into the active program's row, so it has to change together with
    // ActiveProgram.
    e->CurProgParams = e->ProgParams[5];
    // The direct write bypasses Param_Set, so program 5 gets mode 1 without a change of the
    // parameter being reported.
    e->ProgParams[5][Par::GateLaneMode - Par::PatchVerProg] = 1; // as a load writes it
    put(Lane_Gate, 0, 7, 5);
    Lane_ClearGateLane(e, 1); // program 5 was in mode 1 all along
    EXPECT_EQ(get(Lane_Gate, 0, 5), 7);
    EXPECT_TRUE(calls().empty());
    set(Par::GateLaneMode, 0);
    Lane_ClearGateLane(e, 0); // now a real change of program 5
    EXPECT_EQ(get(Lane_Gate, 0, 5), 0);
}

// Regression: the previous mode was noted only on program changes, so after a load that
// gave the current program another mode, the host resending that mode wiped the lane.
TEST_F(Lanes, AfterALoadTheHostResendingTheLoadedModeLeavesTheLaneAlone)
{
    set(Par::GateLaneMode, 0);
    Lane_ClearGateLane(e, 0);
    // Changes the stored mode without Param_Set, so the mode 0 of the call above is out of date
    // when the host sends 1.
    e->ProgParams[0][Par::GateLaneMode - Par::PatchVerProg] = 1; // as a load writes it
    put(Lane_Gate, 0, 5);
    set(Par::GateLaneMode, 1);
    Lane_ClearGateLane(e, 1);
    EXPECT_EQ(get(Lane_Gate, 0), 5);
}

TEST_F(Lanes, TheModeOfTheLastProgramIsTrackedToo)
{
    e->ActiveProgram = 127;
    e->CurProgParams = e->ProgParams[127];
    put(Lane_Gate, 0, 3, 127);
    set(Par::GateLaneMode, 1);
    Lane_ClearGateLane(e, 1);
    EXPECT_EQ(get(Lane_Gate, 0, 127), 0);

    // Program 127 in mode 1 is the largest state the byte holds.
    put(Lane_Gate, 0, 9, 127);
    set(Par::GateLaneMode, 0);
    // Going back to mode 0 has to be recognised as a change from that top state.
    Lane_ClearGateLane(e, 0);
    EXPECT_EQ(get(Lane_Gate, 0, 127), 0);
}
