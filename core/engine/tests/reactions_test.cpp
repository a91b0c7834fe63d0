/*
 * Checks what follows a parameter edit: the value is stored first, then ArpEngine_OnParamChange
 * reacts to it. Reactions set flags for the next block, call other operations, send MIDI or tell
 * the editor and the host, and the tests compare all of these with tables of expected results.
 * Many tests place notes, key counts or clock states in the engine by hand and read the flags
 * before a block can consume them. Those about chains and latched notes run blocks as well,
 * because the effect appears there.
 */
#include "core/engine/reactions.h"
#include "core/engine/tests/chains_fixture.h"
#include "core/engine/tests/engine_test_util.h"
#include "core/engine/engine_params.h"
#include "core/params/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{

enum : int32_t
{
    ArpOff = 0,
    ArpOn = 1,
    ArpThru = 2,
    RestartBeat0 = 0,
    RestartKey = 1,
    RestartPlay = 3,
};

// The edit sequence: store the value, then react to it.
void change(ChainsFixture& f, int32_t index, int32_t value)
{
    // The reaction reads the stored value, so calling it first would make it act on the old one.
    f.set(index, value);
    ArpEngine_OnParamChange(f.get(), index, 1);
}

int8_t& step(ArpEngine* e, int32_t lane, int32_t s)
{
    return e->LaneSteps[e->ActiveProgram][kLaneSteps * lane + s];
}

// Adds a sounding note without sending a note-on or checking for room. kHeldLength as its length
// marks a note that waits for its key's release and does not run out by itself.
void sound_note(ArpEngine* e, uint8_t note)
{
    KeyRecord& r = e->SoundingNotes.keys[e->SoundingNotes.count++];
    r = KeyRecord{};
    r.active = 1;
    r.note = r.origNote = note;
    r.length = kHeldLength;
    r.state = KeyState_Sounding;
}

} // namespace

// The last argument decides whether the info line is shown: 1 gives it after the control refresh,
// 0 leaves the refresh alone. A lane step goes the same way as an ordinary parameter, under its
// own index.
TEST(ParamChange, RefreshesTheControlAndShowsTheInfoLine)
{
    ChainsFixture f;
    ArpEngine_OnParamChange(f.get(), Par::Gate, 1);
    EXPECT_EQ(f.plug.callNames(), (std::vector<std::string>{"GUI_UpdateParam(41)", "GUI_ShowParamInfo(41)"}));
    f.plug.clear();
    ArpEngine_OnParamChange(f.get(), Lane_StepIndex(Lane_Velocity, 3), 0);
    EXPECT_EQ(f.plug.callNames(), std::vector<std::string>{"GUI_UpdateParam(387)"});
}

// Skin and size are both set to 2 in the process-wide settings, and the expected calls carry that
// number: it comes from the settings, not from the engine. The order counts too, as a new skin or
// size has to be in place before the redraw. The reserved setting and the unused index 800 cause
// no call.
TEST(ParamChange, EditorSettingsReachTheEditorThroughThePlugIn)
{
    Settings saved = g_Settings;
    struct Row
    {
        int32_t index;
        std::vector<std::string> calls;
    } rows[] = {
        {Par::GuiSkin, {"GUI_SetSkin(2)", "GUI_RedrawAll", "GUI_UpdateParam(951)"}},
        {Par::GuiScale, {"GUI_SetSize(2)", "GUI_Layout", "GUI_RedrawAll", "GUI_UpdateParam(952)"}},
        {Par::OctNumbering, {"GUI_UpdateParam(953)"}},
        {Par::DummyOutsVst3, {"GUI_UpdateParam(955)"}},
        {Par::SettingReserved, {}},
        {800, {}},
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        g_Settings.skin_index = 2;
        g_Settings.gui_size = 2;
        ArpEngine_OnParamChange(f.get(), r.index, 1);
        EXPECT_EQ(f.plug.callNames(), r.calls) << r.index;
    }
    g_Settings = saved;
}

TEST(ParamChange, ArpModeOffEmptiesThePlayListAndASameValueChangesNothing)
{
    ChainsFixture f;
    // The lists are filled by hand, so that a reaction which should do nothing can be told from
    // one that empties them.
    f->PlayList.count = 2;
    f->PlayList.keys[0].active = f->PlayList.keys[1].active = 1;
    f->SortedKeys.count = 1;
    f->SortedKeys.keys[0].active = 1;
    f->MemoryCopy.count = 1;
    f->MemoryCopy.keys[0].note = 60;

    change(f, Par::ArpMode, ArpOn); // already on
    EXPECT_EQ(f->PlayList.count, 2);
    EXPECT_EQ(f->KeysChanged, 0);
    EXPECT_EQ(f->AllNotesOff, 0);

    // Switching off clears the entries themselves along with the counts; the active flag and the
    // note number in the first slots are zero afterwards.
    change(f, Par::ArpMode, ArpOff);
    EXPECT_EQ(f->ArpModeSeen, ArpOff);
    EXPECT_EQ(f->PlayList.count, 0);
    EXPECT_EQ(f->PlayList.keys[0].active, 0);
    EXPECT_EQ(f->SortedKeys.count, 0);
    EXPECT_EQ(f->MemoryCopy.count, 0);
    EXPECT_EQ(f->MemoryCopy.keys[0].note, 0);
}

TEST(ParamChange, ArpModeOnRunsAsTheRestartRuleSays)
{
    struct Row
    {
        int32_t restartOn;
        uint8_t hostPlaying;
        uint8_t running;
    } rows[] = {
        {RestartBeat0, 1, 1}, {RestartBeat0, 0, 0}, {RestartPlay, 1, 1}, {RestartKey, 1, 0}, // no key held
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f.set(Par::RestartOn, r.restartOn);
        // The mode starts as on, so it is switched off first; storing the same mode again would
        // not count as a change.
        change(f, Par::ArpMode, ArpOff);
        f->HostPlaying = r.hostPlaying;
        // 7 is neither of the two results, so a reaction that leaves Running untouched cannot pass
        // by accident.
        f->Running = 7;
        change(f, Par::ArpMode, ArpOn);
        EXPECT_EQ(f->Running, r.running) << r.restartOn << " " << int(r.hostPlaying);
    }
}

// Thru and one-step programs hold their notes until the key's release; switching to a
// pattern, or off, left them sounding for ever.
TEST(ParamChange, ARegressionLeavingHeldNotesModesEndsTheHeldNotes)
{
    struct Row
    {
        int32_t from, to;
        uint8_t allNotesOff, keysChanged;
    } rows[] = {
        {ArpOn, ArpOff, 1, 0}, {ArpThru, ArpOff, 1, 0}, {ArpThru, ArpOn, 1, 0},
        {ArpOff, ArpOn, 0, 0}, {ArpOn, ArpThru, 0, 1},
    };
    // The first change makes the engine know the starting mode. It may raise flags of its own,
    // which are cleared before the change under test. Going to thru mode asks for a new play list
    // and not for all notes off, while going from off to on needs neither.
    for (const Row& r : rows)
    {
        ChainsFixture f;
        change(f, Par::ArpMode, r.from);
        sound_note(f.get(), 60);
        f->AllNotesOff = f->KeysChanged = f->NewStepDue = 0;
        change(f, Par::ArpMode, r.to);
        EXPECT_EQ(f->AllNotesOff, r.allNotesOff) << r.from << " -> " << r.to;
        EXPECT_EQ(f->KeysChanged, r.keysChanged) << r.from << " -> " << r.to;
    }
}

TEST(ParamChange, ARegressionStepsFromBelowTwoEndTheHeldNotes)
{
    struct Row
    {
        int32_t from, to;
        int32_t mode;
        bool ends;
    } rows[] = {
        {1, 16, ArpOn, true},    {0, 2, ArpOn, true},
        {1, 0, ArpOn, false},    {16, 8, ArpOn, false}, // a pattern's notes end by their gate
        {1, 16, ArpThru, false},                        // thru still ends them at the key's release
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f.set(Par::ArpMode, r.mode);
        // Entered by hand to match the stored mode, so that the step change is the only difference
        // the reaction meets.
        f->ArpModeSeen = r.mode;
        f.program(0, r.from, kSync_1_16);
        sound_note(f.get(), 60);
        // A held note's length goes down as blocks pass. After 512 * 1000 samples it is no longer
        // equal to kHeldLength, so a test for the exact value would miss it.
        f->SoundingNotes.keys[0].length -= 512.0f * 1000; // held for a thousand blocks
        // A pattern's note has a finite length and ends by itself, which is why going from 16
        // steps to 8 may leave it alone.
        if (r.from >= 2) f->SoundingNotes.keys[0].length = 5000.0f;
        change(f, Par::Steps, r.to);
        EXPECT_EQ(f->AllNotesOff, r.ends ? 1 : 0) << r.from << " -> " << r.to;
        EXPECT_EQ(f->NewStepDue, r.ends ? 1 : 0) << r.from << " -> " << r.to;
        EXPECT_EQ(f.plug.callNames("GUI_RedrawMatrix").size(), 1u);
    }
}

// Chains count from zero, so with four chains the last is 3. Chain 6 no longer exists and moves
// there, which also requests the switch. Chain 2 in the second part is still within the range and
// must be left as it is, with no request and no word to the host.
TEST(ParamChange, FewerChainsMoveTheCurrentChainToTheLastOne)
{
    ChainsFixture f;
    f.set(Par::CurChain, 6); // "7"
    change(f, Par::NumChains, 4);
    EXPECT_EQ(f.get(Par::CurChain), 3);
    EXPECT_EQ(f->ChainSwitchRequest, 1);
    EXPECT_EQ(f.plug.callNames("GUI_UpdateParam"),
              (std::vector<std::string>{"GUI_UpdateParam(10)", "GUI_UpdateParam(11)"}));
    // The host did not make the change: it hears of it.
    EXPECT_EQ(f.plug.hostParams, std::vector<int32_t>{Par::CurChain});

    ChainsFixture g;
    g.set(Par::CurChain, 2);
    change(g, Par::NumChains, 4);
    EXPECT_EQ(g.get(Par::CurChain), 2);
    EXPECT_EQ(g->ChainSwitchRequest, 0);
    EXPECT_TRUE(g.plug.hostParams.empty());
}

// Lowered while no block ran, the chain count left the chain it moved to waiting for the
// switch; under "Restart On" "key" with no key held the next block's reset wrote the playing
// chain back over it, which the count raised meanwhile no longer kept out: chain "7" played
// again. Every "Restart On", a block after each change or one after all of them.
TEST(ParamChange, ARegressionRaisingTheChainCountAgainKeepsTheChainTheLoweringMovedTo)
{
    for (int32_t restart : {RestartBeat0, RestartKey, RestartPlay})
        for (bool blockBetween : {true, false})
        {
            ChainsFixture f;
            f.set(Par::RestartOn, restart);
            f.set(Par::CurChain, 6); // "7" plays
            f->ActiveChain = 6;
            // The lowering pulls the chain down step by step: 7 chains still allow index 6, then
            // 6, 5 and 4 chains give 5, 4 and 3. Raising the count to 8, 12 and 16 must leave it
            // at 3.
            for (int32_t chains : {7, 6, 5, 4, 8, 12, 16})
            {
                change(f, Par::NumChains, chains);
                if (blockBetween) ArpEngine_ProcessBlock(f.get(), 512);
            }
            // In the variant without blocks in between this is the first one, and the switch
            // requested by the lowering is still pending when it runs.
            ArpEngine_ProcessBlock(f.get(), 512);
            EXPECT_EQ(f.get(Par::CurChain), 3) << restart << " " << blockBetween;
            EXPECT_EQ(f->ActiveChain, 3) << restart << " " << blockBetween;
        }
}

// The same reset took back any chain chosen while stopped under "key": no chain, nor the
// end of one ("---"), could be chosen until a key was held.
TEST(ParamChange, ARegressionAChainChosenWhileThePatternWaitsForAKeyIsSwitchedTo)
{
    ChainsFixture f;
    f.set(Par::RestartOn, RestartKey);
    // No key is held during the whole test, so the pattern keeps waiting; choosing a chain and
    // then -1 must both take effect in the next block all the same.
    change(f, Par::CurChain, 2);
    ArpEngine_ProcessBlock(f.get(), 512);
    EXPECT_EQ(f->ActiveChain, 2);
    EXPECT_EQ(f.get(Par::CurChain), 2);
    change(f, Par::CurChain, -1);
    ArpEngine_ProcessBlock(f.get(), 512);
    EXPECT_EQ(f->ActiveChain, -1);
    EXPECT_EQ(f.get(Par::CurChain), -1);
}

// With one chain the range of Cur_Chain is -1..0, and a maximum of 0 read as "no such
// parameter": the store refused every write, so lowering to one chain kept chain "7" and
// the one chain that exists could never be chosen.
TEST(ParamChange, ARegressionWithOneChainThatChainCanBeChosen)
{
    ChainsFixture f;
    f.set(Par::CurChain, 6);
    change(f, Par::NumChains, 1);
    EXPECT_EQ(f.get(Par::CurChain), 0);
    EXPECT_EQ(f->ChainSwitchRequest, 1);

    // Both ends of the range -1..0 are written in turn, so a store that refuses either value shows
    // up.
    change(f, Par::CurChain, -1);
    EXPECT_EQ(f.get(Par::CurChain), -1);
    change(f, Par::CurChain, 0);
    EXPECT_EQ(f.get(Par::CurChain), 0);
}

// Choosing a chain and leaving chains raise different flags: an index asks for the switch, while
// -1 asks for an evaluation at once.
TEST(ParamChange, ChoosingAChainRequestsTheSwitch)
{
    ChainsFixture f;
    change(f, Par::CurChain, 2);
    EXPECT_EQ(f->ChainSwitchRequest, 1);
    change(f, Par::CurChain, -1);
    EXPECT_EQ(f->ChainEvaluateNow, 1);
}

TEST(ParamChange, ChainMessagesGoOutOnTheOutputChannel)
{
    // A stored -1 means there is nothing to send. A change of bank or patch sends both parts when
    // both are set, the bank first, because a receiver applies the bank with the program change
    // that follows. The bank mode chooses controller 0, controller 32 or both. If the changed
    // value itself is -1, nothing goes out, even with the other part set.
    struct Row
    {
        int32_t index, value;
        int32_t bank, patch; // the chain's stored values
        int32_t bankMode;
        Midi expected;
    } rows[] = {
        {Par::SendPatchNum, 10, 0, -1, 0, {{0xB3, 0, 0}, {0xC3, 10, 0}}},
        {Par::SendPatchNum, 10, -1, -1, 0, {{0xC3, 10, 0}}},
        {Par::SendPatchNum, -1, 4, -1, 0, {}},
        {Par::SendBankNum, 4, -1, 9, 1, {{0xB3, 32, 4}, {0xC3, 9, 0}}},
        {Par::SendBankNum, 4, -1, -1, 2, {{0xB3, 0, 63}, {0xB3, 32, 4}}},
        {Par::SendBankNum, -1, -1, 9, 0, {}},
        {Par::SendVolume, 100, -1, -1, 0, {{0xB3, 7, 100}}},
        {Par::SendVolume, -1, -1, -1, 0, {}},
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f->ActiveChain = 5;
        f.set(Par::MidiOutChannel, 3);
        f.set(Par::SendBankMsg, r.bankMode);
        // The chain's two values go in before the edit, because the edit replaces one of them:
        // with index SendPatchNum the patch of the row is overwritten by the row's value.
        f.chainValue(5, Par::SendBankNum, r.bank);
        f.chainValue(5, Par::SendPatchNum, r.patch);
        change(f, r.index, r.value);
        EXPECT_EQ(f.midi(), r.expected) << r.index << " = " << r.value;
    }
}

TEST(ParamChange, ChainMessagesFromTheEditorThreadGoThroughThePlugInQueue)
{
    ChainsFixture f;
    f->ActiveChain = 0;
    f.chainValue(0, Par::SendVolume, 90);
    std::thread editor([&] { ArpEngine_OnParamChange(f.get(), Par::SendVolume, 1); });
    // The id has to be read before join; afterwards the thread object no longer stands for a
    // thread and returns an empty id.
    std::thread::id editorId = editor.get_id();
    editor.join();
    ASSERT_EQ(f.plug.midiOutThreads.size(), 1u);
    EXPECT_EQ(f.plug.midiOutThreads[0], editorId);
}

// Values go to the nearest coarse level and not simply down: 100 becomes 96, 7 becomes 0, and 124
// goes up to the top value 127. Step 63 is included to show that the whole lane is treated, not
// just the steps in use. Switching fine velocity on again leaves values as they are.
TEST(ParamChange, CoarseVelocityRoundsTheExistingSteps)
{
    ChainsFixture f;
    f.set(Par::FineVelocity, 1);
    step(f.get(), Lane_Velocity, 0) = 100;
    step(f.get(), Lane_Velocity, 1) = 124;
    step(f.get(), Lane_Velocity, 63) = 7;
    change(f, Par::FineVelocity, 0);
    EXPECT_EQ(step(f.get(), Lane_Velocity, 0), 96);
    EXPECT_EQ(step(f.get(), Lane_Velocity, 1), 127);
    EXPECT_EQ(step(f.get(), Lane_Velocity, 63), 0);
    EXPECT_EQ(f.plug.callNames("GUI_RedrawMatrix").size(), 1u);

    step(f.get(), Lane_Velocity, 2) = 101;
    change(f, Par::FineVelocity, 1);
    EXPECT_EQ(step(f.get(), Lane_Velocity, 2), 101);
}

// Each bit of a step stands for one octave, with bit 3 as octave 0. Without polyphony one bit may
// remain, and the highest wins: 4 + 32 = 36 becomes 32. A step with a single bit is unchanged.
TEST(ParamChange, PolyphonicOctaveOffKeepsEachStepsHighestOctave)
{
    ChainsFixture f;
    f.set(Par::PolyOctave, 1);
    step(f.get(), Lane_Octave, 0) = (1 << 2) | (1 << 5); // -1 and +2
    step(f.get(), Lane_Octave, 9) = 1 << 0;              // -3 alone
    change(f, Par::PolyOctave, 0);
    EXPECT_EQ(step(f.get(), Lane_Octave, 0), 1 << 5);
    EXPECT_EQ(step(f.get(), Lane_Octave, 9), 1 << 0);
    EXPECT_EQ(step(f.get(), Lane_Octave, 1), 1 << 3);
    EXPECT_EQ(f.plug.callNames("GUI_Redraw"),
              (std::vector<std::string>{"GUI_RedrawMatrix", "GUI_RedrawLane(1)"}));
}

// Run states are 0 for stopped, 1 for running and 2 for stopping. Clearing the latch takes over
// the part of the last key release: a running clock starts to stop, or stops at once under the key
// rule. A clock already stopped or stopping stays so.
TEST(ParamChange, LatchOffWithNoKeyHeldStopsTheInternalClock)
{
    struct Row
    {
        int32_t restartOn;
        int32_t runState, after;
    } rows[] = {{RestartBeat0, 1, 2}, {RestartKey, 1, 0}, {RestartBeat0, 0, 0}, {RestartBeat0, 2, 2}};
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f.set(Par::RestartOn, r.restartOn);
        f.set(Par::Latch, 1);
        f->RunState = r.runState;
        // A leftover time makes it visible that entering the stopping state begins its timing
        // again from zero.
        f->StopTimer = 500.0f;
        change(f, Par::Latch, 0);
        EXPECT_EQ(f->RunState, r.after) << r.restartOn << " " << r.runState;
        EXPECT_EQ(f->KeysChanged, 1);
        if (r.runState == 1 && r.after == 2)
        {
            EXPECT_FLOAT_EQ(f->StopTimer, 0.0f);
        }
    }
}

TEST(ParamChange, LatchOffWithAKeyHeldKeepsTheClock)
{
    ChainsFixture f;
    f->HeldKeys.count = 1;
    f->RunState = 1;
    change(f, Par::Latch, 0);
    EXPECT_EQ(f->RunState, 1);
    EXPECT_EQ(f->KeysChanged, 1); // the latched keys leave the play list all the same
}

// Regression: the play list heard of the released latched keys only once no key was held,
// so in thru mode they sounded on beside the held key.
TEST(ParamChange, LatchOffWhileAKeyIsHeldEndsTheLatchedNotes)
{
    Engine48k f;
    f.set(Par::ArpMode, ArpMode_Thru);
    f.set(Par::Latch, 1);
    f.noteOn(60);
    f.noteOn(64);
    f.block();
    f.noteOff(60); // latched
    f.block();
    // Removes the note-ons of both keys, so that the comparison below holds just what clearing the
    // latch causes.
    f.plug.clear();
    // Storing and reacting are written out here because change() takes a ChainsFixture and this
    // test needs the key and block calls of Engine48k.
    f.set(Par::Latch, 0);
    ArpEngine_OnParamChange(f.get(), Par::Latch, 1);
    f.block();
    EXPECT_EQ(TakeMidi(f.plug), (std::vector<Msg>{{0x80, 60, 100}}));
}

TEST(ParamChange, ProgramPageAndShiftValuesRunTheirOperations)
{
    ChainsFixture f;
    change(f, Par::CurProgram, 12);
    EXPECT_EQ(f->ActiveProgram, 12);
    EXPECT_EQ(f.plug.callNames("GUI_UpdateProgram").size(), 1u);

    f.program(12, 64, kSync_1_16);
    f->PageCount = 4;
    change(f, Par::PageSelected, 2);
    EXPECT_EQ(f->SelectedPage, 2);

    f.program(12, 4, kSync_1_16);
    for (int32_t s = 0; s < 4; ++s)
        step(f.get(), Lane_ScaleStep, s) = int8_t(s + 1);
    // The stored value is a total and the reaction turns the steps by the difference: 2 first,
    // then 3 - 2 = 1. Together that is 3, so 1 2 3 4 becomes 2 3 4 1. Turning by the full value
    // each time would add up to 5 and give 4 1 2 3.
    change(f, Par::PatternShift, 2);
    change(f, Par::PatternShift, 3); // one more
    EXPECT_EQ(f->PatternShiftAcc, 3);
    EXPECT_EQ(step(f.get(), Lane_ScaleStep, 0), 2); // rotated by 3: 2, 3, 4, 1
    EXPECT_EQ(step(f.get(), Lane_ScaleStep, 3), 1);
}

TEST(ParamChange, SmallReactions)
{
    ChainsFixture f;
    change(f, Par::SelectedBar, 4);
    EXPECT_EQ(f.plug.callNames("GUI_SelectLane"), std::vector<std::string>{"GUI_SelectLane(4)"});

    f->ActiveChain = 0;
    change(f, Par::ChainProg1, 5);
    EXPECT_EQ(f->ChainProgEdited, 1);
}

// Each of these parameters affects how one lane is drawn: the semitone range the scale step lane,
// the order algorithm the key select lane. The fake plug-in reports which lane is on show, and -1
// means that no editor is open.
TEST(ParamChange, MatrixRedrawsOnlyForTheLaneItShows)
{
    struct Row
    {
        int32_t index;
        int32_t shown;
        bool redraws;
    } rows[] = {
        {Par::SemitoneRange, Lane_StepIndex(Lane_ScaleStep, 0), true},
        {Par::SemitoneRange, Lane_StepIndex(Lane_KeySelect, 0), false},
        {Par::OrderAlgorithm, Lane_StepIndex(Lane_KeySelect, 0), true},
        {Par::OrderAlgorithm, -1, false}, // no editor
    };
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f.plug.matrixLaneParam = r.shown;
        change(f, r.index, 1);
        EXPECT_EQ(f.plug.callNames("GUI_RedrawMatrix").size(), r.redraws ? 1u : 0u)
            << r.index << " " << r.shown;
    }
}

// In thru mode, or with a program of no steps, the keys sound without a pattern, so rotating them
// needs the play list rebuilt. A playing pattern of 16 steps does not raise the flag, nor does the
// arpeggiator when off, even with 0 steps.
TEST(ParamChange, RotatingInputKeysRebuildsWhenNoPatternPlays)
{
    struct Row
    {
        int32_t mode, steps;
        uint8_t keysChanged;
    } rows[] = {{ArpOn, 0, 1}, {ArpOn, 16, 0}, {ArpThru, 16, 1}, {ArpOff, 0, 0}};
    for (const Row& r : rows)
    {
        ChainsFixture f;
        f.set(Par::ArpMode, r.mode);
        f.program(0, r.steps, kSync_1_16);
        change(f, Par::RotateInputKeys, 2);
        EXPECT_EQ(f->KeysChanged, r.keysChanged) << r.mode << " " << r.steps;
    }
}
