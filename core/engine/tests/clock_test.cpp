/*
 * Checks how tempo, sample rate and song position become a pattern step. Timing values come first
 * (samples per beat and step, quantize grids), then the position in beats relative to the restart
 * point, then the step, with swing, page lock and wrapping applied. Tests that call block() drive
 * this from the fake host's fields, while StepFixture writes the position itself and computes only
 * the step. A step of -1 means that nothing plays. The last test checks that the engine's
 * parameter lookup agrees with Param_Get.
 */
#include "core/engine/clock.h"
#include "core/engine/engine_params.h"
#include "core/engine/tests/engine_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Samples per beat are sampleRate * 60 / tempo, and samples per step are that times the beats of
// the sync value. At 48000 Hz, 120 BPM and 0.25 beats this gives 24000 and 6000.
struct TimingCase
{
    float sampleRate, tempo;
    int sync;
    float samplesPerBeat, samplesPerStep;
};

class TimingTable : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(TimingTable, DerivesSamplesPerBeatAndStep)
{
    const TimingCase c = GetParam();
    Engine48k f;
    f.set(Par::Sync, c.sync);
    f.plug.sampleRate = c.sampleRate;
    f.plug.tempo = c.tempo;
    f.block();
    EXPECT_FLOAT_EQ(f->SamplesPerBeat, c.samplesPerBeat);
    EXPECT_FLOAT_EQ(f->SamplesPerStep, c.samplesPerStep);
    EXPECT_FLOAT_EQ(f->StepsPerBeat * f->BeatsPerStep, 1.0f);
}

// An unusable rate or tempo is replaced on its own, without discarding the other: 48000 Hz with
// tempo 0 keeps its rate and gives 24000, while rate 0 at 120 BPM gives 22050.
INSTANTIATE_TEST_SUITE_P(Clock, TimingTable,
                         ::testing::Values(TimingCase{48000, 120, 4, 24000, 6000},           // "1/16"
                                           TimingCase{44100, 120, 0, 22050, 1378.125f},      // "1/64"
                                           TimingCase{48000, 90, 5, 32000, 32000.0f / 3.0f}, // "1/12"
                                           TimingCase{48000, 120, 12, 24000, 36000},         // "3/8"
                                           // Before the host's first process context: 120 BPM, 44100 Hz.
                                           TimingCase{0, 0, 4, 22050, 5512.5f},
                                           TimingCase{48000, 0, 4, 24000, 6000},
                                           TimingCase{0, 120, 4, 22050, 5512.5f},
                                           TimingCase{kNaN, kInf, 4, 22050, 5512.5f},
                                           TimingCase{48000, -60, 4, 24000, 6000}));

TEST(ClockTables, SyncValuesGiveTheirBeatsPerStep)
{
    // A beat is a quarter note, so "1/16" is 0.25 beats. The last four entries are the dotted
    // lengths.
    const float beats[] = {0.0625f,  1 / 12.0f, 0.125f,  1 / 6.0f, 0.25f, 1 / 3.0f, 0.5f,
                           2 / 3.0f, 1.0f,      0.1875f, 0.375f,   0.75f, 1.5f};
    for (int s = 0; s < kSyncCount; ++s)
        EXPECT_FLOAT_EQ(Clock_SyncBeats(s), beats[s]) << s;
}

TEST(ClockTables, QuantizeValuesGiveTheirGrid)
{
    // A grid of 0 means no quantizing.
    const float grid[] = {0, 0.25f, 0.75f, 0.5f, 2 / 3.0f, 1, 2, 4, 8};
    for (int q = 0; q < kQuantizeCount; ++q)
        EXPECT_FLOAT_EQ(Clock_QuantizeBeats(q), grid[q]) << q;
}

TEST(ClockTables, BadStoredBytesStayInsideTheTables)
{
    Engine48k f;
    // The bytes are written straight into the stores, bypassing Param_Set. Too large a value must
    // give the last table entry and a negative one the first.
    f->CurProgParams[Par::Sync - Par::PatchVerProg] = 100;
    f->BankProgParams[Par::InputQuantize - Par::PatchVerProg] = 120;
    f->BankParams[Par::ChainQuantize] = -7;
    ArpEngine_UpdateTiming(f.get());
    EXPECT_FLOAT_EQ(f->BeatsPerStep, 1.5f);
    EXPECT_FLOAT_EQ(f->InputGrid, 8.0f);
    EXPECT_FLOAT_EQ(f->ChainGrid, 0.0f);
    EXPECT_FLOAT_EQ(Clock_SyncBeats(-1), 0.0625f);
}

// A running pattern at a given position, computed directly.
struct StepFixture : Engine48k
{
    StepFixture(int steps, int swing = 0)
    {
        set(Par::Steps, steps);
        set(Par::Swing, swing);
        // BeatsPerStep must be set before stepAt scales by it, and again after a test changes
        // Sync.
        ArpEngine_UpdateTiming(get());
        get()->Running = 1;
    }
    // Takes a position in steps and stores it in beats: step 6 at 1/16 becomes beat 1.5.
    int stepAt(float stepPos)
    {
        get()->Pos = stepPos * get()->BeatsPerStep;
        ArpEngine_ComputeStep(get());
        return get()->Step;
    }
};

TEST(ClockStep, TransportAtBeatTenWithBeatZeroRestartPlaysStepEight)
{
    Engine48k f;
    f.plug.playing = true;
    f.plug.position = 10.0f;
    f.block();
    EXPECT_EQ(f->Step, 8); // 40 sixteenths, wrapped by 16 steps
}

TEST(ClockStep, RestartOnPlayCountsFromTheStartQuantizedToTheGrid)
{
    Engine48k f;
    f.set(Par::RestartOn, RestartOn_Play);
    f.set(Par::InputQuantize, 5); // "1/4"
    f.plug.playing = true;
    f.plug.position = 10.0f;
    f.block();
    // Beat 10 already lies on the one-beat grid, so the restart is not moved. One beat later, four
    // sixteenths have passed.
    EXPECT_FLOAT_EQ(f->RestartPos, 10.0f);
    EXPECT_EQ(f->Step, 0);
    f.plug.position = 11.0f;
    f.block();
    EXPECT_EQ(f->Step, 4);
}

TEST(ClockStep, TripletInputGridRaisesARestartToMultiplesOfThreeQuarterBeats)
{
    // A start between grid lines moves up to the next one: 10.1 / 0.75 is 13.47, raised to 14,
    // giving 10.5. A start exactly on a line, such as 1.5, stays.
    const float cases[][2] = {{10.1f, 10.5f}, {0.2f, 0.75f}, {1.5f, 1.5f}, {2.26f, 3.0f}};
    for (const auto& c : cases)
    {
        Engine48k f;
        f.set(Par::RestartOn, RestartOn_Play);
        f.set(Par::InputQuantize, 2); // "1/12"
        f.plug.playing = true;
        f.plug.position = c[0];
        f.block();
        EXPECT_FLOAT_EQ(f->RestartPos, c[1]) << c[0];
    }
}

TEST(ClockStep, PositiveSwingMakesTheFirstStepOfEachPairOneAndAHalfStepsLong)
{
    // Swing 50 splits each pair of steps into 1.5 and 0.5, so a pair still lasts two steps and
    // even steps stay on time.
    StepFixture f(16, 50);
    EXPECT_EQ(f.stepAt(0.0f), 0);
    EXPECT_EQ(f.stepAt(1.49f), 0);
    EXPECT_EQ(f.stepAt(1.51f), 1);
    EXPECT_EQ(f.stepAt(1.99f), 1);
    EXPECT_EQ(f.stepAt(2.0f), 2);
    EXPECT_EQ(f.stepAt(3.49f), 2);
    EXPECT_EQ(f.stepAt(3.51f), 3);
    // StepPos is the position with the swing taken out: 0.75 is half of the long step, giving 0.5,
    // and 1.75 is half of the short one, giving 1.5.
    f.stepAt(0.75f);
    EXPECT_FLOAT_EQ(f->StepPos, 0.5f);
    f.stepAt(1.75f);
    EXPECT_FLOAT_EQ(f->StepPos, 1.5f);
}

TEST(ClockStep, NegativeSwingMakesTheFirstStepOfEachPairHalfAStepLong)
{
    // The split is reversed to 0.5 and 1.5, so step 1 runs from 0.5 to 2.0.
    StepFixture f(16, -50);
    EXPECT_EQ(f.stepAt(0.49f), 0);
    EXPECT_EQ(f.stepAt(0.51f), 1);
    EXPECT_EQ(f.stepAt(1.99f), 1);
    EXPECT_EQ(f.stepAt(2.49f), 2);
}

TEST(ClockStep, NoSwingLeavesThePositionUnchanged)
{
    StepFixture f(16, 0);
    for (float p : {0.0f, 0.3f, 1.7f, 5.25f, 15.9f})
    {
        f.stepAt(p);
        EXPECT_FLOAT_EQ(f->StepPos, p);
    }
}

TEST(ClockStep, SwingFromABadStoredByteNeverDividesByZero)
{
    StepFixture f(16);
    // Taken literally, 100 would make the first step two steps long and leave the second with
    // length zero, which is a divisor. The value has to be limited so that 1.9 still falls in step
    // 1.
    f->CurProgParams[Par::Swing - Par::PatchVerProg] = 100;
    EXPECT_EQ(f.stepAt(1.9f), 1);
    EXPECT_TRUE(std::isfinite(f->StepPos));
}

TEST(ClockStep, PageLockRepeatsTheStepsOfTheSelectedPage)
{
    StepFixture f(20);
    f.set(Par::PageLock, 1);
    f->SelectedPage = 1;
    // Pages hold 16 steps, so page 1 of a 20-step pattern has only steps 16 to 19 and wraps after
    // four.
    const int expected[] = {16, 17, 18, 19, 16, 17, 18, 19, 16};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(f.stepAt(float(i) + 0.5f), expected[i]) << i;
}

TEST(ClockStep, PageLockOnAPageOfLengthZeroPlaysNoStep)
{
    StepFixture f(20);
    f.set(Par::PageLock, 1);
    // The page starts past the pattern's end, which leaves a wrap length of zero that can't be
    // used in a modulo.
    f->SelectedPage = 2; // steps 32..47 of a 20-step pattern
    EXPECT_EQ(f.stepAt(3.0f), -1);
    f->SelectedPage = 3;
    EXPECT_EQ(f.stepAt(0.0f), -1);
}

TEST(ClockStep, NonFinitePositionPlaysNoStep)
{
    StepFixture f(16);
    EXPECT_EQ(f.stepAt(kNaN), -1);
    EXPECT_EQ(f.stepAt(kInf), -1);
    EXPECT_EQ(f.stepAt(-kInf), -1);
    // A valid position plays again at once, so the bad ones leave no state behind.
    EXPECT_EQ(f.stepAt(3.5f), 3);
}

TEST(ClockStep, HugePositionStillGivesAStepOfThePattern)
{
    StepFixture f(16);
    // The value exceeds a 32-bit integer, so it must be wrapped before conversion. Floats this
    // large are many steps apart, so only the range can be checked, not the exact step.
    int step = f.stepAt(3.0e12f);
    EXPECT_GE(step, 0);
    EXPECT_LT(step, 16);
}

TEST(ClockStep, NegativePositionOrStoppedPatternPlaysNoStep)
{
    StepFixture f(16);
    EXPECT_EQ(f.stepAt(-0.5f), -1);
    f->Running = 0;
    EXPECT_EQ(f.stepAt(2.0f), -1);
}

TEST(ClockStep, OneStepOrThruPlaysStepZeroAtAnyPosition)
{
    StepFixture f(1);
    // Neither a stopped pattern nor a negative position gives -1 here, unlike with longer
    // patterns.
    f->Running = 0;
    EXPECT_EQ(f.stepAt(-3.0f), 0);
    f.set(Par::Steps, 16);
    f.set(Par::ArpMode, ArpMode_Thru);
    EXPECT_EQ(f.stepAt(7.0f), 0);
}

TEST(ClockStep, ChainSlotStartCountsEachProgramFromItsStepZero)
{
    StepFixture f(8);
    // The slot start is in beats, while stepAt takes steps.
    f->SlotStartPos = 4.0f; // 16 steps of 1/16
    EXPECT_EQ(f.stepAt(17.0f), 1);
    f->SlotStartPos = 1.0f;
    EXPECT_EQ(f.stepAt(2.0f), 6); // -2 raised by a whole pattern
}

TEST(ClockStep, LongStepsReduceByWholePatternsFirst)
{
    StepFixture f(6);
    f.set(Par::Sync, 12); // "3/8"
    // The constructor computed the timing for the former Sync value, so it has to be refreshed
    // before stepAt.
    ArpEngine_UpdateTiming(f.get());
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(f.stepAt(float(i) + 0.25f), i % 6) << i;
}

TEST(ClockPosition, HostLoopBackWithKeyRestartRunsOnInWholeBeats)
{
    Engine48k f;
    f.set(Par::RestartOn, RestartOn_Key);
    f.plug.playing = true;
    // With both flags set, the engine sees a transport that was already running and not a fresh
    // start.
    f->HostPlaying = f->PrevHostPlaying = 1;
    f->Running = 1;
    f->RestartPos = 1.0f;
    f->AbsPos = 8.0f;
    f.plug.position = 4.0f;
    ArpEngine_UpdateTiming(f.get());
    ArpEngine_UpdatePosition(f.get(), 512);
    // The host fell from 8 to 4, so 4 beats are made up: 4 - RestartPos 1 + 4 gives 7.
    EXPECT_FLOAT_EQ(f->LoopJumpComp, 4.0f);
    EXPECT_FLOAT_EQ(f->Pos, 7.0f); // runs on from 7.0 instead of jumping back to 3.0
}

TEST(ClockPosition, HostLoopBackWithBeatZeroRestartFollowsTheSong)
{
    Engine48k f;
    f.plug.playing = true;
    f.plug.position = 8.0f;
    f.block();
    // A leftover compensation must be dropped in this mode, or the position would be 7 instead of
    // 4.
    f->LoopJumpComp = 3.0f;
    f.plug.position = 4.0f;
    f.block();
    EXPECT_FLOAT_EQ(f->LoopJumpComp, 0.0f);
    EXPECT_FLOAT_EQ(f->Pos, 4.0f);
    EXPECT_EQ(f->Step, 0);
}

TEST(ClockPosition, NonFiniteHostPositionLeavesThePositionWhereItStood)
{
    Engine48k f;
    f.plug.playing = true;
    f.plug.position = 2.0f;
    f.block();
    f.plug.position = kNaN;
    f.block();
    EXPECT_FLOAT_EQ(f->AbsPos, 2.0f);
    f.plug.position = 2.25f;
    f.block();
    EXPECT_EQ(f->Step, 9);
}

TEST(ClockPosition, InternalClockRunsFromZeroOnTheFirstKeyAndStopsOneSecondAfterTheLast)
{
    Engine48k f;
    f.noteOn(60);
    EXPECT_EQ(f->RunState, RunState_Running);
    EXPECT_EQ(f->Started, 1);
    // A stale position, which the first block after the start must replace with zero. That block
    // does not advance the clock; each later one adds 480 samples, 0.02 beats at 120 BPM.
    f->AbsPos = 5.0f;
    f.block(480);
    EXPECT_FLOAT_EQ(f->AbsPos, 0.0f);
    for (int i = 0; i < 100; ++i)
        f.block(480); // one second
    // The tolerance allows for rounding over a hundred float additions.
    EXPECT_NEAR(f->AbsPos, 2.0f, 1e-4f);

    f.noteOff(60);
    EXPECT_EQ(f->RunState, RunState_Stopping);
    for (int i = 0; i < 100; ++i)
        f.block(480);
    EXPECT_EQ(f->RunState, RunState_Stopping); // exactly one second is not yet past it
    f.block(480);
    EXPECT_EQ(f->RunState, RunState_Stopped);
    EXPECT_FLOAT_EQ(f->AbsPos, 0.0f);
    EXPECT_EQ(f->Step, -1);
}

TEST(ClockPosition, TransportStartAndStopResetTheInternalClock)
{
    Engine48k f;
    f.noteOn(60);
    f.block();
    f.plug.playing = true;
    f.plug.position = 1.0f;
    f.block();
    // The key is still held, but the host's transport now drives the pattern: the internal clock
    // is stopped while Running is set.
    EXPECT_EQ(f->RunState, RunState_Stopped);
    EXPECT_EQ(f->Running, 1);
    f.plug.playing = false;
    f.block();
    EXPECT_EQ(f->AllNotesOff, 0); // consumed by the block
    EXPECT_EQ(f->Step, -1);
}

TEST(ClockReset, ResetPositionResynchronisesTheStoredChain)
{
    Engine48k f;
    f->ActiveChain = 2;
    f->Step = 5;
    f->Running = 1;
    f->RestartPos = 3.0f;
    ArpEngine_ResetPosition(f.get());
    EXPECT_EQ(f->Step, -1);
    EXPECT_EQ(f->Running, 0);
    EXPECT_FLOAT_EQ(f->RestartPos, 0.0f);
    EXPECT_EQ(f->ChainSlot, -1);
    // The reset writes the active chain back to the CurChain parameter and tells the GUI once. The
    // second reset finds the value already stored and sends nothing.
    EXPECT_EQ(Param_Get(f.get(), Par::CurChain, 0, 0), 2);
    EXPECT_EQ(f.plug.callNames("GUI_UpdateParam"), std::vector<std::string>{"GUI_UpdateParam(11)"});
    f.plug.clear();
    ArpEngine_ResetPosition(f.get());
    EXPECT_TRUE(f.plug.callNames("GUI_UpdateParam").empty());
}

} // namespace

namespace
{

TEST(EngineParams, PerProgramValuesAreReadFromTheProgramAndTheRestFromTheBank)
{
    for (int32_t i = Par::PatchVerProg + 1; i <= Par::RotateInputKeys; ++i)
    {
        const bool perProgram = Param_GetDef(i).group == ParamGroup_Program;
        // Bit n of the mask belongs to parameter PatchVerProg + n and must agree with the group in
        // the parameter's definition, or Engine_Param would read from the wrong store.
        EXPECT_EQ(((kPerProgramMask >> (i - Par::PatchVerProg)) & 1) != 0, perProgram) << i;
    }
    Engine48k f;
    for (int32_t i :
         {int32_t(Par::MidiOutChannel), int32_t(Par::ArpMode), int32_t(Par::Steps), int32_t(Par::Latch),
          int32_t(Par::InputQuantize), int32_t(Par::Swing), int32_t(Par::PageLock), int32_t(Par::FltSustain)})
    {
        f.set(i, 1);
        EXPECT_EQ(Engine_Param(f.get(), i), Param_Get(f.get(), i, 0, 0)) << i;
    }
}

} // namespace
