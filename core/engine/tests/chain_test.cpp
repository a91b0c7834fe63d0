#include "core/engine/chain.h"
#include "core/engine/tests/chains_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Chain 0: slot 1 = program 3 (16 x 1/16, 4 beats), slot 2 = program 7 (8 x 1/8, 4 beats).
struct TwoSlotChain : ChainsFixture
{
    TwoSlotChain()
    {
        program(3, 16, kSync_1_16);
        program(7, 8, kSync_1_8);
        slot(0, 0, 3);
        slot(0, 1, 7);
        engine->ActiveChain = 0;
        engine->Running = 1;
        engine->StepsPerBeat = 4.0f;
    }

    // A slot search at pos, as the block driver makes it when the step changed.
    void findAt(float pos)
    {
        engine->PrevPos = engine->Pos;
        engine->Pos = pos;
        engine->ChainSlotSearch = 1;
        Chain_FindSlot(engine.get());
    }
};

} // namespace

TEST(ChainFindSlot, TheSlotFollowsThePositionThroughTheCycle)
{
    struct Row
    {
        float pos;
        int32_t slot;
        float slotStart;
    } rows[] = {{0.0f, 0, 0.0f},  {3.99f, 0, 0.0f}, {4.0f, 1, 4.0f}, {5.0f, 1, 4.0f},
                {7.75f, 1, 4.0f}, {8.0f, 0, 8.0f},  {9.0f, 0, 8.0f}, {21.0f, 1, 20.0f}};
    for (const Row& r : rows)
    {
        TwoSlotChain f;
        f.findAt(r.pos);
        EXPECT_FLOAT_EQ(f->ChainLoopBeats, 8.0f);
        EXPECT_EQ(f->ChainSlotCount, 2);
        EXPECT_EQ(f->ChainSlot, r.slot) << r.pos;
        EXPECT_FLOAT_EQ(f->SlotStartPos, r.slotStart) << r.pos;
        EXPECT_EQ(f->ChainSlotSearch, 0);
    }
}

// The search compared steps counted from the song's start, the clock counts them from the
// slot's start: a slot beginning between two of its program's steps (after 5 sixteenths,
// the eighths of the next slot) ended only at the next step of the song's grid, and the
// next cycle lost its first step.
TEST(ChainFindSlot, ARegressionASlotOffTheBeatsStepGridEndsAfterItsOwnLastStep)
{
    ChainsFixture f;
    f.program(1, 5, kSync_1_16); // 1.25 beats
    f.program(2, 2, kSync_1_8);  // 1 beat
    f.slot(0, 0, 1);
    f.slot(0, 1, 2);
    f->ActiveChain = 0;
    f->Running = 1;
    f->StepsPerBeat = 4.0f;
    f->PrevPos = 1.24f;
    f->Pos = 1.26f;
    Chain_FindSlot(f.get());
    ASSERT_EQ(f->ChainSlot, 1);
    ASSERT_FLOAT_EQ(f->SlotStartPos, 1.25f);

    f->StepsPerBeat = 2.0f; // the eighths of program 2
    struct Row
    {
        float prev, pos;
        int32_t slot;
        float slotStart;
    } rows[] = {{1.26f, 1.74f, 1, 1.25f}, {1.74f, 1.76f, 1, 1.25f}, {2.24f, 2.26f, 0, 2.25f}};
    for (const Row& r : rows)
    {
        f->PrevPos = r.prev;
        f->Pos = r.pos;
        Chain_FindSlot(f.get());
        EXPECT_EQ(f->ChainSlot, r.slot) << r.pos;
        EXPECT_FLOAT_EQ(f->SlotStartPos, r.slotStart) << r.pos;
    }
}

TEST(ChainFindSlot, EmptySlotsTakeNoTime)
{
    TwoSlotChain f;
    f->ChainProgs[0][1] = -1;
    f.slot(0, 4, 7);
    f.findAt(5.0f);
    EXPECT_EQ(f->ChainSlotCount, 5);
    EXPECT_EQ(f->ChainSlot, 4);
    EXPECT_FLOAT_EQ(f->SlotStartPos, 4.0f);

    ChainsFixture only;
    only.program(2, 16, kSync_1_16);
    only.slot(5, 7, 2);
    only->ActiveChain = 5;
    only->Running = 1;
    only->ChainSlotSearch = 1;
    only->Pos = 6.0f;
    Chain_FindSlot(only.get());
    EXPECT_EQ(only->ChainSlotCount, 8);
    EXPECT_FLOAT_EQ(only->ChainLoopBeats, 4.0f);
    EXPECT_EQ(only->ChainSlot, 7);
    EXPECT_FLOAT_EQ(only->SlotStartPos, 4.0f);
}

TEST(ChainFindSlot, AChainWithoutProgramsHasNoSlot)
{
    TwoSlotChain f;
    f->ChainProgs[0][0] = f->ChainProgs[0][1] = -1;
    f.findAt(3.0f);
    EXPECT_FLOAT_EQ(f->ChainLoopBeats, 0.0f);
    EXPECT_EQ(f->ChainSlotCount, 0);
    EXPECT_EQ(f->ChainSlot, -1);
}

TEST(ChainFindSlot, SearchesOnlyWhenTheStepChanges)
{
    TwoSlotChain f;
    f.findAt(5.0f);
    f->ChainSlot = 6; // a marker the search would overwrite
    f->PrevPos = 5.0f;
    f->Pos = 5.1f; // same sixteenth
    Chain_FindSlot(f.get());
    EXPECT_EQ(f->ChainSlot, 6);
    f->Pos = 5.3f;
    Chain_FindSlot(f.get());
    EXPECT_EQ(f->ChainSlot, 1);
}

TEST(ChainFindSlot, NoSlotWhileStoppedOrBeforeTheStart)
{
    TwoSlotChain stopped;
    stopped->Running = 0;
    stopped.findAt(5.0f);
    EXPECT_EQ(stopped->ChainSlot, -1);

    TwoSlotChain early;
    early.findAt(-0.5f);
    EXPECT_EQ(early->ChainSlot, -1);
}

TEST(ChainFindSlot, PageLockKeepsTheSlot)
{
    TwoSlotChain f;
    f.findAt(1.0f);
    f.set(Par::PageLock, 1);
    f.findAt(5.0f);
    EXPECT_EQ(f->ChainSlot, 0);
}

TEST(ChainFindSlot, AChainIndexOutsideTheBankPlaysAsNoChain)
{
    for (int32_t chain : {16, 100, -1})
    {
        TwoSlotChain f;
        f->ActiveChain = chain;
        f.findAt(5.0f);
        EXPECT_EQ(f->ChainSlot, -1) << chain;
    }
}

TEST(ChainSendBankSelect, SendsTheControllersOfTheBankMode)
{
    struct Row
    {
        int32_t mode;
        Midi expected;
    } rows[] = {
        {0, {{0xB2, 0, 5}}},
        {1, {{0xB2, 32, 5}}},
        {2, {{0xB2, 0, 63}, {0xB2, 32, 5}}},
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f.set(Par::MidiOutChannel, 2);
        f.set(Par::SendBankMsg, r.mode);
        Chain_SendBankSelect(f.get(), 5);
        Chain_SendBankSelect(f.get(), -1);
        EXPECT_EQ(f.midi(), r.expected) << r.mode;
    }
}

TEST(ChainSwitch, SendsBankProgramAndVolumeInThisOrder)
{
    ChainsFixture f;
    f.set(Par::SendBankMsg, 2); // "ctrl 0+32"
    f.chainValue(4, Par::SendBankNum, 2);
    f.chainValue(4, Par::SendPatchNum, 10);
    f.chainValue(4, Par::SendVolume, 100);
    f->ActiveChain = 1;
    Chain_Switch(f.get(), 4);
    EXPECT_EQ(f->ActiveChain, 4);
    EXPECT_EQ(f->CallerChain, 1);
    EXPECT_EQ(f.midi(), (Midi{{0xB0, 0, 63}, {0xB0, 32, 2}, {0xC0, 10, 0}, {0xB0, 7, 100}}));
    for (const MidiMsg& m : f.plug.midiOut)
        EXPECT_EQ(m.offset, 0);
}

TEST(ChainSwitch, ValuesOfNoneSendNothing)
{
    ChainsFixture f;
    f.chainValue(4, Par::SendPatchNum, 10);
    Chain_Switch(f.get(), 4);
    EXPECT_EQ(f.midi(), (Midi{{0xC0, 10, 0}}));

    for (int8_t none : {int8_t(-1), int8_t(16), int8_t(-5)})
    {
        ChainsFixture g;
        for (int32_t c = 0; c < kChainCount; ++c)
            g.chainValue(c, Par::SendPatchNum, 10);
        Chain_Switch(g.get(), none);
        EXPECT_TRUE(g.midi().empty()) << int(none);
        EXPECT_EQ(g->ActiveChain, none);
    }
}

// Stopped, the song position is where the transport last stood: the chain switched to starts
// where the next clock starts, not there.
TEST(ChainSwitch, RestartSnapsToTheNearestChainGridPointWhileAClockRuns)
{
    enum Clock
    {
        None,
        Transport,
        Internal
    };
    struct Row
    {
        Clock clock;
        int32_t quantize;
        float grid;
        float at;
        float restart;
    } rows[] = {
        {Transport, kQuantize_1_4, 1.0f, 10.4f, 10.0f},  {Transport, kQuantize_1_4, 1.0f, 10.5f, 11.0f},
        {Transport, kQuantize_1Bar, 4.0f, 13.9f, 12.0f}, {Transport, kQuantize_None, 0.0f, 10.4f, 10.4f},
        {Internal, kQuantize_1Bar, 4.0f, 13.9f, 12.0f},  {None, kQuantize_1Bar, 4.0f, 13.9f, 0.0f},
        {None, kQuantize_None, 0.0f, 10.4f, 0.0f},
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f->HostPlaying = r.clock == Transport;
        f->RunState = r.clock == Internal ? 1 : 0;
        f.set(Par::ChainRestartOnSwitch, 1);
        f.set(Par::ChainQuantize, r.quantize);
        f->ChainGrid = r.grid;
        f->AbsPos = r.at;
        f->PrevAbsPos = r.at - 0.25f;
        f->LoopJumpComp = 3.0f;
        Chain_Switch(f.get(), 2);
        EXPECT_FLOAT_EQ(f->RestartPos, r.restart) << r.at;
        EXPECT_FLOAT_EQ(f->Pos, r.at - r.restart);
        EXPECT_FLOAT_EQ(f->PrevPos, r.at - 0.25f - r.restart);
        EXPECT_FLOAT_EQ(f->LoopJumpComp, 0.0f);
    }
}

// The slot search after a switch compared steps only: switched mid-step, the new chain kept
// the old chain's slot number and played that slot's program (or none) until the next step.
TEST(ChainSwitch, ARegressionTheChainSwitchedToPlaysTheSlotOfThePosition)
{
    TwoSlotChain f;
    f.program(10, 32, kSync_1_16); // 8 beats
    f.program(11, 4, kSync_1_16);
    f.slot(1, 0, 10);
    f.slot(1, 1, 11);
    f.findAt(5.0f); // chain 0 plays its second slot
    ASSERT_EQ(f->ChainSlot, 1);

    f->PrevPos = 5.0f;
    f->Pos = 5.1f; // the same step
    f.set(Par::CurChain, 1);
    Chain_Switch(f.get(), 1);
    Chain_FindSlot(f.get());
    EXPECT_EQ(f->ChainSlot, 0);
    EXPECT_FLOAT_EQ(f->SlotStartPos, 0.0f);
    EXPECT_TRUE(Chain_AdvanceProgram(f.get()));
    EXPECT_EQ(f->ActiveProgram, 10);

    // To no chain: no slot is shown from then on.
    f.set(Par::CurChain, -1);
    Chain_Switch(f.get(), -1);
    Chain_FindSlot(f.get());
    EXPECT_EQ(f->ChainSlot, -1);
}

TEST(ChainSwitch, WithoutRestartThePositionRunsOn)
{
    ChainsFixture f;
    f->AbsPos = 10.4f;
    f->Pos = 6.4f;
    f->RestartPos = 4.0f;
    Chain_Switch(f.get(), 2);
    EXPECT_FLOAT_EQ(f->Pos, 6.4f);
    EXPECT_FLOAT_EQ(f->RestartPos, 4.0f);
}

TEST(ChainOnSelect, NoChainIsEvaluatedAtOnce)
{
    ChainsFixture f;
    f.set(Par::CurChain, -1);
    Chain_OnSelect(f.get());
    EXPECT_EQ(f->ChainEvaluateNow, 1);
    EXPECT_EQ(f->ChainSwitchRequest, 0);

    f.set(Par::CurChain, 3);
    f->AbsPos = 6.0f;
    Chain_OnSelect(f.get());
    EXPECT_EQ(f->ChainSwitchRequest, 1);
    EXPECT_FLOAT_EQ(f->ChainSelectPos, 6.0f);
}

TEST(ChainOnSelect, ChoosingThePlayingChainAgainMakesItRepeat)
{
    struct Row
    {
        bool playing;
        int32_t next;
        float sinceLastChoice;
        int32_t chosen;
        bool repeats;
    } rows[] = {
        {true, 3, 1.0f, 2, true},   // chain 3 waits as the next one
        {true, 3, 0.5f, 2, false},  // a double click is one choice
        {true, -1, 4.0f, 2, false}, // no next chain to skip
        {true, 3, 4.0f, 1, false},  // another chain
        {false, 3, 4.0f, 2, false}, // nothing plays
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f->ActiveChain = 2;
        f.chainValue(2, Par::NextChain, r.next);
        f->HostPlaying = r.playing;
        f->ChainSelectPos = 8.0f;
        f->AbsPos = 8.0f + r.sinceLastChoice;
        f.set(Par::CurChain, r.chosen);
        Chain_OnSelect(f.get());
        EXPECT_EQ(f->ChainReselected, r.repeats ? 1 : 0) << r.sinceLastChoice << " " << r.chosen;
    }
}

TEST(ChainAdvanceProgram, SelectsThePlayingSlotsProgram)
{
    TwoSlotChain f;
    f.findAt(5.0f);
    EXPECT_TRUE(Chain_AdvanceProgram(f.get()));
    EXPECT_EQ(f->ActiveProgram, 7);
    EXPECT_EQ(f.get(Par::CurProgram), 7);
    EXPECT_EQ(f.plug.callNames(), (std::vector<std::string>{"GUI_UpdateProgram", "ProgramSelectedHook"}));
    EXPECT_FALSE(Chain_AdvanceProgram(f.get())); // already current
}

TEST(ChainAdvanceProgram, BeforeTheFirstSlotSearchTheFirstSlotPlays)
{
    TwoSlotChain f;
    f->ChainSlot = -1;
    EXPECT_TRUE(Chain_AdvanceProgram(f.get()));
    EXPECT_EQ(f->ActiveProgram, 3);
}

TEST(ChainAdvanceProgram, NoChainOrAnEmptySlotKeepsTheProgram)
{
    for (int32_t chain : {-1, 16, 90})
    {
        TwoSlotChain f;
        f->ActiveChain = chain;
        f->ChainSlot = 1;
        EXPECT_FALSE(Chain_AdvanceProgram(f.get())) << chain;
        EXPECT_EQ(f->ActiveProgram, 0);
    }
    TwoSlotChain f;
    f->ChainSlot = 5;
    EXPECT_FALSE(Chain_AdvanceProgram(f.get()));
}

// A loaded bank's Cur_Chain below -1 stands for a program; it used to end chain playback
// without ever selecting that program.
TEST(ChainAdvanceProgram, ARegressionChainBelowMinusOneSelectsTheProgramItStandsFor)
{
    ChainsFixture f;
    f->BankParams[Par::CurChain] = -7;
    f->ActiveChain = -7;
    EXPECT_TRUE(Chain_AdvanceProgram(f.get()));
    EXPECT_EQ(f->ActiveProgram, 5);
    EXPECT_EQ(f->ActiveChain, -1);
    EXPECT_EQ(f.get(Par::CurChain), -1);
    EXPECT_FALSE(Chain_AdvanceProgram(f.get()));
}

namespace
{

// Chain 15 ("16") reached from chain c, at the end of its 8-beat cycle.
struct CycleEnd : TwoSlotChain
{
    CycleEnd(int32_t caller, int32_t next)
    {
        set(Par::NumChains, 16);
        for (int32_t k = 0; k < 2; ++k)
            engine->ChainProgs[15][k] = engine->ChainProgs[0][k];
        engine->ActiveChain = 15;
        engine->CallerChain = caller;
        set(Par::CurChain, 15);
        chainValue(15, Par::NextChain, next);
        findAt(7.75f);
        findAt(8.0f);
    }
};

} // namespace

TEST(ChainApplyNextChain, HandsOverAtTheEndOfTheCycle)
{
    struct Row
    {
        int32_t caller;
        int32_t next;
        int32_t chosen;
    } rows[] = {
        {15, 2, 15},                                    // "caller + 1" after chain 16 stays on 16
        {3, 2, 4},   {3, 0, 3},   {3, 1, 2}, {0, 1, 0}, // "caller - 1" after chain 1 stays on 1
        {-1, 0, -1},                                    // "caller" without one ends chain playback
        {3, 3, 0},   {3, 18, 15},
    };
    for (const Row& r : rows)
    {
        CycleEnd f(r.caller, r.next);
        EXPECT_TRUE(Chain_ApplyNextChain(f.get())) << r.caller << " " << r.next;
        EXPECT_EQ(f.get(Par::CurChain), r.chosen) << r.caller << " " << r.next;
        EXPECT_EQ(f.plug.hostParams, std::vector<int32_t>{Par::CurChain});
        EXPECT_EQ(f.plug.callNames("GUI_UpdateParam"), std::vector<std::string>{"GUI_UpdateParam(11)"});
    }
}

TEST(ChainApplyNextChain, TheHandOverIsLimitedToTheChainsThatExist)
{
    CycleEnd f(3, 18);
    f->BankParams[Par::NumChains] = 8;
    EXPECT_TRUE(Chain_ApplyNextChain(f.get()));
    EXPECT_EQ(f.get(Par::CurChain), 7);
}

TEST(ChainApplyNextChain, WithoutQuantizeTheSwitchComesInThisBlock)
{
    for (int32_t quantize : {kQuantize_None, kQuantize_1Bar})
    {
        CycleEnd f(3, 2);
        f.set(Par::ChainQuantize, quantize);
        EXPECT_TRUE(Chain_ApplyNextChain(f.get()));
        EXPECT_EQ(f->ChainEvaluateNow, quantize == kQuantize_None ? 1 : 0);
    }
}

TEST(ChainApplyNextChain, AChainChosenAgainPlaysOneMoreCycle)
{
    CycleEnd f(3, 2);
    f->ChainReselected = 1;
    EXPECT_TRUE(Chain_ApplyNextChain(f.get()));
    EXPECT_EQ(f.get(Par::CurChain), 15);
    EXPECT_EQ(f->ChainReselected, 0);
    EXPECT_EQ(f->ChainSlotSearch, 1);
}

TEST(ChainApplyNextChain, NothingHappensInsideTheCycleOrWithAChainWaiting)
{
    CycleEnd inside(3, 2);
    inside.findAt(8.25f);
    EXPECT_FALSE(Chain_ApplyNextChain(inside.get()));

    CycleEnd waiting(3, 2);
    waiting.set(Par::CurChain, 6);
    EXPECT_FALSE(Chain_ApplyNextChain(waiting.get()));
    EXPECT_EQ(waiting.get(Par::CurChain), 6);

    CycleEnd none(3, -1);
    EXPECT_FALSE(Chain_ApplyNextChain(none.get()));
    EXPECT_TRUE(none.plug.hostParams.empty());
}

// Choosing the playing chain again and then another chain left the repeat request set: the
// other chain repeated its first cycle instead of following its own Next_Chain.
TEST(ChainApplyNextChain, ARegressionARepeatAskedOfTheChainLeftIsNotTakenByTheNextOne)
{
    TwoSlotChain f;
    f->HostPlaying = 1;
    for (int32_t k = 0; k < 2; ++k)
        f->ChainProgs[1][k] = f->ChainProgs[0][k];
    f.chainValue(0, Par::NextChain, 3);
    f.chainValue(1, Par::NextChain, 6); // chain "4"
    f.set(Par::CurChain, 0);
    f->AbsPos = f->ChainSelectPos + 2.0f;
    Chain_OnSelect(f.get()); // chain 1 chosen again: it will repeat once
    ASSERT_EQ(f->ChainReselected, 1);

    f.set(Par::CurChain, 1); // then chain 2 after all
    Chain_OnSelect(f.get());
    Chain_Switch(f.get(), 1);
    f.findAt(7.75f);
    f.findAt(8.0f);
    EXPECT_TRUE(Chain_ApplyNextChain(f.get()));
    EXPECT_EQ(f.get(Par::CurChain), 3);
}

// The remainders stay until the next slot search, which comes only with the next step:
// every block of the cycle's first step used to hand over, and notify the host, again.
TEST(ChainApplyNextChain, ARegressionTheCycleEndIsHandedOverOnce)
{
    CycleEnd f(15, 18); // to itself: Cur_Chain stays equal to the playing chain
    EXPECT_TRUE(Chain_ApplyNextChain(f.get()));
    EXPECT_FALSE(Chain_ApplyNextChain(f.get()));
    EXPECT_EQ(f.plug.hostParams.size(), 1u);
}

TEST(ChainApplyNextChain, ACycleOfAFractionalBeatCountNeverEnds)
{
    ChainsFixture f;
    f.program(1, 16, kSync_1_12); // 5 1/3 beats
    f.slot(0, 0, 1);
    f.chainValue(0, Par::NextChain, 5);
    f->ActiveChain = 0;
    f.set(Par::CurChain, 0);
    f->Running = 1;
    f->StepsPerBeat = 3.0f;
    int handed = 0;
    for (int32_t step = 0; step < 200; ++step)
    {
        f->PrevPos = f->Pos;
        f->Pos = float(step) / 3.0f;
        Chain_FindSlot(f.get());
        handed += Chain_ApplyNextChain(f.get());
    }
    EXPECT_FLOAT_EQ(f->ChainLoopBeats, 16.0f / 3.0f);
    EXPECT_EQ(handed, 0);
}

// The one beat of a one-beat cycle is both its last and its first: every slot search after
// the first two passed the end-of-cycle test, and the chain handed over half-way through.
TEST(ChainApplyNextChain, ARegressionAOneBeatCycleEndsOnceABeat)
{
    ChainsFixture f;
    f.program(1, 4, kSync_1_16);
    f.slot(0, 0, 1);
    f.chainValue(0, Par::NextChain, 5);
    f->ActiveChain = 0;
    f.set(Par::CurChain, 0);
    f->Running = 1;
    f->StepsPerBeat = 4.0f;
    std::vector<float> handedAt;
    for (int32_t step = 0; step <= 9; ++step)
    {
        f->PrevPos = f->Pos;
        f->Pos = float(step) / 4.0f + 0.01f;
        Chain_FindSlot(f.get());
        if (Chain_ApplyNextChain(f.get()))
        {
            handedAt.push_back(float(step) / 4.0f);
            f.set(Par::CurChain, 0); // chosen again: the next cycle may end too
        }
    }
    EXPECT_EQ(handedAt, (std::vector<float>{1.0f, 2.0f}));
}

// Chain_Switch leaves the old chain's remainder as the previous search of the new chain: a
// 3-beat chain left at 4.25 (remainder 1.25) looked like the end of the cycle of a 2-beat
// chain there (remainder 0.25).
TEST(ChainApplyNextChain, ARegressionAChainSwitchedToHasNoCycleEndBeforeItsOwnSearches)
{
    ChainsFixture f;
    f.program(1, 12, kSync_1_16); // 3 beats
    f.program(2, 8, kSync_1_16);  // 2 beats
    f.slot(0, 0, 1);
    f.slot(1, 0, 2);
    f.chainValue(1, Par::NextChain, 3);
    f->ActiveChain = 0;
    f->Running = 1;
    f->StepsPerBeat = 4.0f;
    f->Pos = 4.0f;
    f->PrevPos = 3.75f;
    Chain_FindSlot(f.get());
    f->PrevPos = f->Pos;
    f->Pos = 4.25f;
    Chain_FindSlot(f.get());
    f.set(Par::CurChain, 1);
    Chain_Switch(f.get(), 1);
    Chain_FindSlot(f.get());
    EXPECT_FALSE(Chain_ApplyNextChain(f.get()));
    EXPECT_EQ(f.get(Par::CurChain), 1);
}
