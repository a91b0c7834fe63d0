/*
 * Feeds MIDI messages to the engine one at a time, through ArpEngine_ProcessMidiIn or the
 * fixture's short calls, and checks what the input stage leaves behind. Each test builds its own
 * engine, stores parameters, sends messages, then reads engine fields or takes the sent MIDI with
 * TakeMidi, which also empties the record. Only three tests run a block, so elsewhere the state
 * checked is that of the input call alone, with flags such as KeysChanged still raised. Parameters
 * are stored before the message they should affect, and a change between a note-on and its
 * note-off is itself the case under test.
 */
#include "core/engine/clock.h"
#include "core/engine/engine_params.h"
#include "core/engine/tests/engine_test_util.h"

#include <gtest/gtest.h>

namespace
{

// Notes below 48 pass through mapped; the arpeggio takes 48..127.
struct SplitFixture : Engine48k
{
    // The upper bound is left at its default. The mode matters as much as the bound: without it a
    // note below 48 would be dropped instead of sent on.
    SplitFixture()
    {
        set(Par::InputRangeLow, 48);
        set(Par::InputRangeMode, kInputRangePassThru);
    }
};

TEST(MidiInChannel, OnlyTheChosenInputChannelIsTaken)
{
    Engine48k f;
    // The stored value counts from zero, like the channel argument of noteOn, so 3 matches channel
    // 3 below.
    f.set(Par::MidiInChannel, 3); // "4"
    f.noteOn(60, 100, 0);
    // A message on another channel must stop before the key lists and before the internal clock,
    // so both the flag and the run state are checked.
    EXPECT_EQ(f->KeysChanged, 0);
    EXPECT_EQ(f->RunState, RunState_Stopped);
    f.noteOn(60, 100, 3);
    EXPECT_EQ(f->KeysChanged, 1);

    // With the parameter at its default even channel 15, the highest, is taken.
    Engine48k all; // "all"
    all.noteOn(60, 100, 15);
    EXPECT_EQ(all->KeysChanged, 1);
}

// The channel filter dropped the note-offs of keys pressed on the channel taken before: the
// keys stayed held and their pass-through notes on for good.
TEST(MidiInChannel, ARegressionKeysHeldWhenTheInputChannelChangesStillLetGo)
{
    SplitFixture f;
    // One key goes to the arpeggio and one is passed through, because the two kinds are recorded
    // in different places (HeldKeys and ThruNoteCount) and both must survive the channel change.
    f.noteOn(60, 100, 0);
    f.noteOn(30, 90, 0); // passed through
    f.set(Par::MidiInChannel, 3);
    f.noteOn(64, 100, 0);                             // still ignored
    // The note-on of 64 was ignored, so its note-off must match nothing; in particular it must not
    // take key 60 out of the list.
    ArpEngine_ProcessMidiIn(f.get(), 0x80, 0, 64, 0); // nothing held under it
    // Velocity 0 makes this a release. Note 30 was recorded from channel 0, so the same note
    // number on channel 1 must leave the record alone.
    ArpEngine_ProcessMidiIn(f.get(), 0x90, 1, 30, 0); // not this channel's pass-through note
    EXPECT_EQ(f->HeldKeys.count, 1);
    EXPECT_EQ(f->ThruNoteCount, 1);
    // Drops the note-on sent for note 30, so that the comparison below sees the release alone.
    f.plug.midiOut.clear();
    f.noteOff(60, 0, 0);
    // The matching channel releases the note although the filter now asks for channel 3. It goes
    // out as a real note-off, 0x80, with velocity 0.
    ArpEngine_ProcessMidiIn(f.get(), 0x90, 0, 30, 0);
    EXPECT_EQ(f->HeldKeys.count, 0);
    EXPECT_EQ(f->ThruNoteCount, 0);
    const std::vector<Msg> off = {{0x80, 30, 0}};
    EXPECT_EQ(TakeMidi(f.plug), off);
}

TEST(MidiInNotes, NoteOnWithVelocityZeroIsANoteOff)
{
    Engine48k f;
    f.noteOn(60);
    EXPECT_EQ(f->RunState, RunState_Running);
    // Under the default restart rule the release leads to the stopping state, not straight to
    // stopped, the same as a 0x80 message would.
    ArpEngine_ProcessMidiIn(f.get(), 0x90, 0, 60, 0);
    EXPECT_EQ(f->RunState, RunState_Stopping);
}

// The range mode stays at its default here. Note 40 lies below 48, so neither its note-on nor its
// note-off may send anything or start the clock.
TEST(MidiInNotes, OutOfRangeNotesAreDroppedUnlessPassedThru)
{
    Engine48k f;
    f.set(Par::InputRangeLow, 48);
    f.noteOn(40);
    f.noteOff(40);
    EXPECT_TRUE(TakeMidi(f.plug).empty());
    EXPECT_EQ(f->RunState, RunState_Stopped);
}

// Note 40 plus 2 semitones leaves as 42, and input channel 5 is replaced by output channel 2,
// giving status 0x92. The release velocity 33 is carried over unchanged.
TEST(MidiInNotes, PassedThruNotesGoOutMappedOnTheOutputChannel)
{
    SplitFixture f;
    f.set(Par::MidiOutChannel, 2);
    f.set(Par::TransposeSemi, 2);
    f.noteOn(40, 90, 5);
    f.noteOff(40, 33, 5);
    const std::vector<Msg> expected = {{0x92, 42, 90}, {0x82, 42, 33}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

// The release must use the note and channel recorded at the note-on, 42 on channel 0. Mapping key
// 40 again with the new transposition and channel 9 would end some other note and leave 42
// sounding. Pass-through and the arpeggiator are switched off as well, to show that neither
// setting may block the release of a note already sent.
TEST(MidiInNotes, PassThruNoteOffGoesToTheNoteSentWhenSettingsChangeWhileHeld)
{
    SplitFixture f;
    f.set(Par::TransposeSemi, 2);
    f.noteOn(40, 90);
    f.set(Par::TransposeSemi, 7);
    f.set(Par::TransposeOct, 1);
    f.set(Par::MidiOutChannel, 9);
    f.set(Par::InputRangeMode, 0);
    f.set(Par::ArpMode, ArpMode_Off);
    f.noteOff(40, 10);
    const std::vector<Msg> expected = {{0x90, 42, 90}, {0x80, 42, 10}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

// After the change key 40 belongs to the arpeggio range, yet it was pressed as a pass-through
// note. The release has to look for a pass-through record whatever the present range says, or the
// note would hang.
TEST(MidiInNotes, PassThruNoteOffIsSentWhenTheKeyMovedIntoTheInputRange)
{
    SplitFixture f;
    f.noteOn(40);
    f.set(Par::InputRangeLow, 0);
    f.noteOff(40);
    const std::vector<Msg> expected = {{0x90, 40, 100}, {0x80, 40, 0}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

// Key 60 is below the new lower bound of 62 when it is released. Testing the range before removing
// the key would leave it in HeldKeys and MemoryKeys; here it leaves both and 64 moves to the
// front.
TEST(MidiInNotes, AKeyLeavesTheListsWhenTheInputRangeMovedWhileItWasHeld)
{
    Engine48k f;
    f.noteOn(60);
    f.noteOn(64);
    f.set(Par::InputRangeLow, 62);
    f.noteOff(60);
    EXPECT_EQ(f->HeldKeys.count, 1);
    EXPECT_EQ(f->MemoryKeys.count, 1);
    EXPECT_EQ(f->HeldKeys.keys[0].note, 64);
}

// The second press of key 40 maps to 41 while 40 still sounds. The old note is ended before the
// new one starts, so one release is enough: it ends 41, and nothing is left holding 40.
TEST(MidiInNotes, RepeatedPassThruNoteOnWithANewMappingEndsTheFirstNote)
{
    SplitFixture f;
    f.noteOn(40);
    f.set(Par::TransposeSemi, 1);
    f.noteOn(40);
    f.noteOff(40);
    const std::vector<Msg> expected = {{0x90, 40, 100}, {0x80, 40, 0}, {0x90, 41, 100}, {0x80, 41, 0}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

// The notes come from channels 0 and 15, so ending them must not depend on one input channel. The
// key releases after the block find no record any more; each note therefore gets exactly one
// note-off, in the order in which the notes were played.
TEST(MidiInNotes, AllNotesOffEndsThePassedThruNotes)
{
    SplitFixture f;
    f.noteOn(40, 100, 0);
    f.noteOn(30, 100, 15);
    f.cc(123, 0);
    f.block();
    f.noteOff(40);
    f.noteOff(30, 0, 15);
    const std::vector<Msg> expected = {{0x90, 40, 100}, {0x90, 30, 100}, {0x80, 40, 0}, {0x80, 30, 0}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
    EXPECT_EQ(f->ThruNoteCount, 0);
}

TEST(MidiInNotes, ATransportStopEndsThePassedThruNotes)
{
    SplitFixture f;
    f.plug.playing = true;
    // A block with the transport playing comes first, so that the next block sees a change from
    // playing to stopped. The later key release must not send a second note-off.
    f.block();
    f.noteOn(40);
    f.plug.playing = false;
    f.block();
    f.noteOff(40);
    const std::vector<Msg> expected = {{0x90, 40, 100}, {0x80, 40, 0}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

// Data bytes of MIDI messages hold 0..127. Each message has one byte beyond that: the note, the
// velocity, or the second bend byte. Note 40 and pitch bend would otherwise be sent on with these
// settings, so the empty output shows that the message was refused.
TEST(MidiInNotes, MessagesWithDataBytesAboveOneTwentySevenAreIgnored)
{
    SplitFixture f;
    ArpEngine_ProcessMidiIn(f.get(), 0x90, 0, 200, 100);
    ArpEngine_ProcessMidiIn(f.get(), 0x90, 0, 40, 128);
    ArpEngine_ProcessMidiIn(f.get(), 0xE0, 0, 0, 255);
    EXPECT_TRUE(TakeMidi(f.plug).empty());
    EXPECT_EQ(f->KeysChanged, 0);
}

// A range of 1..126 leaves just the two extreme notes outside. Velocity 1 is the smallest that
// still counts as a note-on, and input channel 15 goes out on the default output channel 0.
TEST(MidiInNotes, NoteZeroAndNoteOneTwentySevenOnChannelSixteenPassThru)
{
    Engine48k f;
    f.set(Par::InputRangeLow, 1);
    f.set(Par::InputRangeHigh, 126);
    f.set(Par::InputRangeMode, kInputRangePassThru);
    f.noteOn(0, 1, 15);
    f.noteOn(127, 127, 15);
    f.noteOff(0, 0, 15);
    f.noteOff(127, 0, 15);
    const std::vector<Msg> expected = {{0x90, 0, 1}, {0x90, 127, 127}, {0x80, 0, 0}, {0x80, 127, 0}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

// No transport plays, so the first key itself must set the clock going: it raises Started and
// Running along with the run state.
TEST(MidiInClock, FirstKeyWhileStoppedStartsTheInternalClock)
{
    Engine48k f;
    f.noteOn(60);
    EXPECT_EQ(f->RunState, RunState_Running);
    EXPECT_EQ(f->Started, 1);
    EXPECT_EQ(f->Running, 1);
    f.noteOff(60);
    EXPECT_EQ(f->RunState, RunState_Stopping); // "beat 0": one second later
}

// This restart rule skips the stopping state: the clock is stopped as soon as no key is held, and
// the play list is marked for rebuilding.
TEST(MidiInClock, ReleasingTheLastKeyUnderKeyRestartStopsTheClockAtOnce)
{
    Engine48k f;
    f.set(Par::RestartOn, RestartOn_Key);
    f.noteOn(60);
    f.noteOff(60);
    EXPECT_EQ(f->RunState, RunState_Stopped);
    EXPECT_EQ(f->RebuildPlayList, 1);
}

TEST(MidiInClock, KeyPressedWhileTheClockStopsDoesNotRestartItFromZero)
{
    Engine48k f;
    f.noteOn(60);
    f.noteOff(60);
    // Clearing the flag by hand makes a second start visible. A key pressed during the stopping
    // phase returns the clock to running but must not raise Started again.
    f->Started = 0;
    f.noteOn(62);
    EXPECT_EQ(f->RunState, RunState_Running);
    EXPECT_EQ(f->Started, 0);
}

TEST(MidiInClock, NoInternalClockWhileTheTransportPlaysOrTheArpIsNotOn)
{
    Engine48k f;
    // No block runs before the key, so the input stage has to learn from the plug-in at that
    // moment that the transport plays.
    f.plug.playing = true;
    f.noteOn(60);
    EXPECT_EQ(f->RunState, RunState_Stopped);
    Engine48k thru;
    thru.set(Par::ArpMode, ArpMode_Thru);
    thru.noteOn(60);
    EXPECT_EQ(thru->RunState, RunState_Stopped);
    EXPECT_EQ(thru->Running, 0);
}

TEST(MidiInClock, KeyRestartBeforeAnyBlockUsesTheComputedInputGrid)
{
    // Regression: the input grid was read before any block had computed it (0), and the
    // restart position became ceil(3.3 / 0) * 0 = NaN.
    Engine48k f;
    f.set(Par::RestartOn, RestartOn_Key);
    f.set(Par::InputQuantize, 2); // "1/12"
    f.plug.playing = true;
    f.plug.position = 3.3f;
    // The case depends on the grid still being zero. If setup ever computed it earlier, the test
    // would stop here and not pass for the wrong reason.
    ASSERT_FLOAT_EQ(f->InputGrid, 0.0f);
    f.noteOn(60);
    // The restart goes to the next grid line at or after the song position, so 3.3 is rounded up
    // to 3.75.
    EXPECT_FLOAT_EQ(f->RestartPos, 3.75f);
}

// Quantize 0 means there is no grid to round to. The position must be taken as it is, without a
// division by the grid.
TEST(MidiInClock, KeyRestartWithoutGridTakesTheSongPosition)
{
    Engine48k f;
    f.set(Par::RestartOn, RestartOn_FirstKey);
    f.set(Par::InputQuantize, 0);
    f.plug.playing = true;
    f.plug.position = 3.3f;
    f.noteOn(60);
    EXPECT_FLOAT_EQ(f->RestartPos, 3.3f);
    EXPECT_EQ(f->Running, 1);
}

// The filters are set to let messages through, so the silence comes from the arpeggiator being
// off. Controller 123 must not raise AllNotesOff in this mode either, while key tracking and
// program selection go on.
TEST(MidiInArpOff, ControllersBendAndAftertouchAreIgnoredButNotesAndProgramsStillCount)
{
    Engine48k f;
    f.set(Par::ArpMode, ArpMode_Off);
    f.set(Par::FltOtherCC, kFilterPassThru);
    f.set(Par::ProgChangeMsg, ProgChange_SetOwn);
    f.cc(7, 100);
    f.cc(123, 0);
    ArpEngine_ProcessMidiIn(f.get(), 0xE0, 0, 0, 64);
    ArpEngine_ProcessMidiIn(f.get(), 0xD0, 0, 50, 0);
    ArpEngine_ProcessMidiIn(f.get(), 0xA0, 0, 60, 50);
    EXPECT_TRUE(TakeMidi(f.plug).empty());
    EXPECT_EQ(f->AllNotesOff, 0);
    f.noteOn(60);
    EXPECT_EQ(f->KeysChanged, 1);
    ArpEngine_ProcessMidiIn(f.get(), 0xC0, 0, 5, 0);
    EXPECT_EQ(f->ActiveProgram, 5);
}

// One row of the filter table: the two controller filter settings, the message put in on channel
// 0, and what must come out on channel 3. The text names the row when it fails.
struct PassCase
{
    const char* what;
    int wheel, other;
    uint8_t type, d1, d2;
    std::vector<Msg> out;
};

TEST(MidiInFilters, EachMessageTypeFollowsItsFilter)
{
    // The modulation wheel has two ways through: its own filter or the one for other controllers,
    // and it is dropped only if both are off. Controller 7 depends on the second filter alone.
    // Channel aftertouch has one data byte, so the stray 9 in the last row is sent as 0.
    const PassCase cases[] = {
        {"wheel passed by its own filter", 1, 0, 0xB0, 1, 70, {{0xB3, 1, 70}}},
        {"wheel ignored, other CCs passed", 0, 1, 0xB0, 1, 70, {{0xB3, 1, 70}}},
        {"wheel and other CCs ignored", 0, 0, 0xB0, 1, 70, {}},
        {"other CC passed", 1, 1, 0xB0, 7, 99, {{0xB3, 7, 99}}},
        {"other CC ignored", 1, 0, 0xB0, 7, 99, {}},
        {"pitch bend", 1, 0, 0xE0, 5, 70, {{0xE3, 5, 70}}},
        {"poly aftertouch", 1, 0, 0xA0, 60, 40, {{0xA3, 60, 40}}},
        {"channel aftertouch", 1, 0, 0xD0, 40, 9, {{0xD3, 40, 0}}},
    };
    for (const PassCase& c : cases)
    {
        Engine48k f;
        f.set(Par::MidiOutChannel, 3);
        f.set(Par::FltModWheel, c.wheel);
        f.set(Par::FltOtherCC, c.other);
        ArpEngine_ProcessMidiIn(f.get(), c.type, 0, c.d1, c.d2);
        EXPECT_EQ(TakeMidi(f.plug), c.out) << c.what;
    }
}

// Both filters pass by default, as the table above relies on; here they are closed. The aftertouch
// filter covers the polyphonic kind (0xA0) as well as the channel kind (0xD0).
TEST(MidiInFilters, BendAndAftertouchFiltersOnIgnoreSendNothing)
{
    Engine48k f;
    f.set(Par::FltPitchBend, 0);
    f.set(Par::FltAftertouch, 0);
    ArpEngine_ProcessMidiIn(f.get(), 0xE0, 0, 5, 70);
    ArpEngine_ProcessMidiIn(f.get(), 0xA0, 0, 60, 40);
    ArpEngine_ProcessMidiIn(f.get(), 0xD0, 0, 40, 0);
    EXPECT_TRUE(TakeMidi(f.plug).empty());
}

TEST(MidiInFilters, ControllerOneTwentyThreeTurnsAllNotesOffWhateverTheFilter)
{
    for (int other : {0, 1})
    {
        Engine48k f;
        f.set(Par::FltOtherCC, other);
        f.cc(123, 0);
        EXPECT_EQ(f->AllNotesOff, 1);
        // The filter decides just whether the controller message itself is sent on: 0 gives no
        // message, 1 gives one. The flag is raised in both cases.
        EXPECT_EQ(TakeMidi(f.plug).size(), size_t(other));
    }
}

// With the high polarity the pedal values go out turned round, 127 as 0 and 0 as 127. With
// polarity 0 the value is untouched: 100 stays 100 and is not widened to 127.
TEST(MidiInSustain, PassedThruPedalFollowsItsPolarity)
{
    Engine48k f;
    f.set(Par::FltSustain, SustainFilter_PassThru);
    f.set(Par::SustainPolarity, kPolarityHigh);
    f.cc(64, 127);
    f.cc(64, 0);
    f.set(Par::SustainPolarity, 0);
    f.cc(64, 100);
    const std::vector<Msg> expected = {{0xB0, 64, 0}, {0xB0, 64, 127}, {0xB0, 64, 100}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

TEST(MidiInSustain, ArpLatchPedalSetsAndClearsLatch)
{
    Engine48k f; // "arp latch", "normally low (-)"
    f.cc(64, 100);
    EXPECT_EQ(Param_Get(f.get(), Par::Latch, 0, 0), 1);
    f.cc(64, 0);
    EXPECT_EQ(Param_Get(f.get(), Par::Latch, 0, 0), 0);
    // Clearing the latch raises this flag so that the play list can let go of latched keys, even
    // though none was held here.
    EXPECT_EQ(f->KeysChanged, 1);
    // The pedal changes a parameter from the MIDI side, so the editor is told once for each of the
    // two changes. The pedal message itself is consumed and not sent on.
    EXPECT_EQ(f.plug.callNames("GUI_UpdateParam"),
              (std::vector<std::string>{"GUI_UpdateParam(43)", "GUI_UpdateParam(43)"}));
    EXPECT_TRUE(TakeMidi(f.plug).empty());
}

// The polarity reverses which end counts as pressed: 0 sets the latch and 127 clears it.
TEST(MidiInSustain, NormallyHighPedalLatchesWhenItsValueDrops)
{
    Engine48k f;
    f.set(Par::FltSustain, SustainFilter_Sustain);
    f.set(Par::SustainPolarity, kPolarityHigh);
    f.cc(64, 0);
    EXPECT_EQ(Param_Get(f.get(), Par::Latch, 0, 0), 1);
    f.cc(64, 127);
    EXPECT_EQ(Param_Get(f.get(), Par::Latch, 0, 0), 0);
}

// While the latch is on, releasing the last key must not stop the clock. Clearing the latch then
// has to do what that key release would have done, because no further note-off will come.
TEST(MidiInSustain, ReleasingTheLatchPedalWithNoKeyHeldStopsTheInternalClock)
{
    Engine48k f;
    f.noteOn(60);
    f.cc(64, 127);
    f.noteOff(60);
    EXPECT_EQ(f->RunState, RunState_Running); // the latched key plays on
    f.cc(64, 0);
    EXPECT_EQ(f->RunState, RunState_Stopping);
}

TEST(MidiInSustain, ReleasingTheLatchPedalWhileAKeyIsHeldEndsTheLatchedNotes)
{
    // Regression: the play list was told of the dropped keys only when no key was held any
    // more, so in thru mode the latched notes sounded on beside the held key.
    Engine48k f;
    f.set(Par::ArpMode, ArpMode_Thru);
    f.cc(64, 127);
    f.noteOn(60);
    f.noteOn(64);
    f.block();
    f.noteOff(60); // latched
    f.block();
    // Releasing key 60 has sent nothing, since the latch keeps it. Taking the output here also
    // leaves the next comparison with new messages alone.
    EXPECT_EQ(TakeMidi(f.plug), (std::vector<Msg>{{0x90, 60, 100}, {0x90, 64, 100}}));
    f.cc(64, 0);
    EXPECT_EQ(f->KeysChanged, 1);
    f.block();
    // Key 64 is still held, so only 60 ends. The note-off carries the 100 of the note-on, as it
    // comes from the play list and not from the key's own release.
    EXPECT_EQ(TakeMidi(f.plug), (std::vector<Msg>{{0x80, 60, 100}}));
}

TEST(MidiInSustain, IgnoredPedalDoesNothing)
{
    Engine48k f;
    f.set(Par::FltSustain, SustainFilter_Ignore);
    f.cc(64, 127);
    EXPECT_EQ(Param_Get(f.get(), Par::Latch, 0, 0), 0);
    EXPECT_TRUE(TakeMidi(f.plug).empty());
}

// A chain would go on choosing programs by itself, so selecting one from outside has to end it:
// the current chain becomes -1, and the editor is told of that change.
TEST(MidiInProgramChange, SetOwnProgramSelectsItAndEndsChainPlayback)
{
    Engine48k f;
    f.set(Par::ProgChangeMsg, ProgChange_SetOwn);
    f->ActiveChain = 2;
    Param_Set(f.get(), Par::CurChain, 0, 2, 0);
    ArpEngine_ProcessMidiIn(f.get(), 0xC0, 0, 5, 0);
    EXPECT_EQ(f->ActiveProgram, 5);
    EXPECT_EQ(Param_Get(f.get(), Par::CurChain, 5, 0), -1);
    EXPECT_EQ(f.plug.callNames("GUI_UpdateParam"), std::vector<std::string>{"GUI_UpdateParam(11)"});
}

// Passing a program change on must not select the program as well; the engine stays on program 0
// in both modes. The message leaves with the output channel in its status and a second data byte
// of 0.
TEST(MidiInProgramChange, PassThruAndIgnore)
{
    Engine48k f;
    f.set(Par::ProgChangeMsg, ProgChange_PassThru);
    f.set(Par::MidiOutChannel, 1);
    ArpEngine_ProcessMidiIn(f.get(), 0xC0, 0, 9, 0);
    f.set(Par::ProgChangeMsg, ProgChange_Ignore);
    ArpEngine_ProcessMidiIn(f.get(), 0xC0, 0, 10, 0);
    const std::vector<Msg> expected = {{0xC1, 9, 0}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
    EXPECT_EQ(f->ActiveProgram, 0);
}

} // namespace
