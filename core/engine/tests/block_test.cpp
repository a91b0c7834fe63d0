/*
 * Drives the engine block by block through a fake plug-in and compares the MIDI it sends, with
 * sample offsets, and the calls it makes to the editor. Some tests plant notes straight into
 * SoundingNotes with AddSounding to look at note ends alone; the later ones play keys through the
 * MIDI input and let the engine build the notes. The plug-in's position counts quarter notes, so a
 * step is 0.25, or 6000 samples at 48 kHz and 120 bpm. TakeMidi also empties the queue, so offsets
 * must be read before it is called.
 */
#include "core/engine/clock.h"
#include "core/engine/crt_random.h"
#include "core/engine/engine_params.h"
#include "core/engine/program.h"
#include "core/engine/reactions.h"
#include "core/engine/tests/engine_test_util.h"
#include "core/persist/bank_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

TEST(BlockNotes, A3000SampleNoteIn512SampleBlocksEndsAtItsOwnSampleOfTheSixthBlock)
{
    Engine48k f;
    AddSounding(f.get(), 60, 90, 3000.0f);
    // Five blocks cover samples 0 to 2559, so the end at 3000 falls in the sixth, at offset 440.
    for (int b = 1; b <= 5; ++b)
    {
        f.block(512);
        EXPECT_TRUE(TakeMidi(f.plug).empty()) << b;
    }
    f.block(512);
    ASSERT_EQ(f.plug.midiOut.size(), 1u);
    EXPECT_EQ(f.plug.midiOut[0].offset, 3000 - 5 * 512);
    const std::vector<Msg> expected = {{0x80, 60, 90}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
    EXPECT_EQ(f->SoundingNotes.count, 0);
}

TEST(BlockNotes, AStartDelayOf700SamplesStartsTheNoteAtSample700AndItsLengthCountsFromThere)
{
    Engine48k f;
    AddSounding(f.get(), 64, 80, 5000.0f, KeyState_New);
    f->SoundingNotes.keys[0].delay = 700.0f;
    f.block(512);
    EXPECT_TRUE(TakeMidi(f.plug).empty());
    f.block(512);
    ASSERT_EQ(f.plug.midiOut.size(), 1u);
    // The second block starts at sample 512, so the note-on lands at offset 188.
    EXPECT_EQ(f.plug.midiOut[0].offset, 700 - 512);
    const std::vector<Msg> on = {{0x90, 64, 80}};
    EXPECT_EQ(TakeMidi(f.plug), on);
    // Blocks 2 to 10 end at sample 5631, just before the note's end at 700 + 5000.
    for (int b = 2; b < 11; ++b)
        f.block(512);
    EXPECT_TRUE(TakeMidi(f.plug).empty());
    f.block(512); // 5632 .. 6143: the note ends at 5700
    ASSERT_EQ(f.plug.midiOut.size(), 1u);
    EXPECT_EQ(f.plug.midiOut[0].offset, 5700 - 11 * 512);
}

TEST(BlockNotes, RetriggerSendsANoteOffThenANoteOn)
{
    Engine48k f;
    // Retrigger marks a pitch that is already sounding: the note-off must come first, or the
    // receiver would get two note-ons in a row. Afterwards the state is Sounding, so this happens
    // once.
    AddSounding(f.get(), 67, 70, 5000.0f, KeyState_Retrigger);
    f.block();
    const std::vector<Msg> expected = {{0x80, 67, 70}, {0x90, 67, 70}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
    EXPECT_EQ(f->SoundingNotes.keys[0].state, KeyState_Sounding);
}

TEST(BlockNotes, ControllerOneTwentyThreeEndsEverySoundingNoteInTheSameBlock)
{
    Engine48k f;
    AddSounding(f.get(), 60, 90, 3000.0f);
    AddSounding(f.get(), 64, 91, kHeldLength);
    // This note is still New when the controller arrives. It gets its note-off like the others,
    // but no note-on is sent for it.
    AddSounding(f.get(), 67, 92, 100000.0f, KeyState_New);
    f.cc(123, 0);
    f.block();
    const std::vector<Msg> expected = {{0x80, 60, 90}, {0x80, 64, 91}, {0x80, 67, 92}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
    EXPECT_EQ(f->SoundingNotes.count, 0);
    // The request is used up within the block; left set, it would also end the notes of later
    // blocks.
    EXPECT_EQ(f->AllNotesOff, 0);
}

TEST(BlockNotes, ATransportStopEndsEverySoundingNoteInTheSameBlock)
{
    Engine48k f;
    f.plug.playing = true;
    // Lets the transport start before the notes are added, so that the block after playing turns
    // false sees nothing but the stop.
    f.block();
    AddSounding(f.get(), 60, 90, 30000.0f);
    AddSounding(f.get(), 72, 40, 50000.0f);
    f.block();
    EXPECT_TRUE(TakeMidi(f.plug).empty());
    f.plug.playing = false;
    f.block();
    const std::vector<Msg> expected = {{0x80, 60, 90}, {0x80, 72, 40}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
    EXPECT_EQ(f->Step, -1);
    // The stop also forgets the keys, so that none of them can start a note afterwards.
    EXPECT_EQ(f->MemoryKeys.count, 0);
}

TEST(BlockNotes, NoteOffGoesToTheChannelOfItsNoteOn)
{
    Engine48k f;
    f.set(Par::MidiOutChannel, 4);
    AddSounding(f.get(), 60, 90, 600.0f, KeyState_New);
    f->SoundingNotes.keys[0].channel = 16; // "the output channel parameter"
    f.block();
    // The parameter changes while the note sounds. The note-off still goes to channel 4, since one
    // on channel 9 would leave the note hanging.
    f.set(Par::MidiOutChannel, 9);
    f.block();
    f.block();
    const std::vector<Msg> expected = {{0x94, 60, 90}, {0x84, 60, 90}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

// One setting in which a held note has to end without waiting for a step; what names the row in a
// failure message.
struct HeldCase
{
    const char* what;
    int arpMode, steps, restartOn;
    bool playing;
};

TEST(BlockNotes, AHeldNoteEndsWithItsKeyWhenNoStepCanEndIt)
{
    const HeldCase cases[] = {
        {"one step, clock stopped at once under \"key\"", ArpMode_On, 1, RestartOn_Key, false},
        {"no steps, clock stopped", ArpMode_On, 0, RestartOn_Beat0, false},
        {"arpeggiator turned off", ArpMode_Off, 1, RestartOn_Beat0, true},
        {"steps raised above one", ArpMode_On, 16, RestartOn_Beat0, true},
    };
    for (const HeldCase& c : cases)
    {
        Engine48k f;
        f.set(Par::ArpMode, c.arpMode);
        f.set(Par::Steps, c.steps);
        f.set(Par::RestartOn, c.restartOn);
        f.plug.playing = c.playing;
        // Runs once with the new settings before the note is planted, so the next block judges the
        // note alone.
        f.block();
        AddSounding(f.get(), 60, 90, kHeldLength); // its key is no longer in MemoryKeys
        f.block();
        const std::vector<Msg> expected = {{0x80, 60, 90}};
        EXPECT_EQ(TakeMidi(f.plug), expected) << c.what;
    }
}

TEST(BlockNotes, AHeldNoteWaitsForTheNextStepWhileTheClockRuns)
{
    Engine48k f;
    f.set(Par::Steps, 1);
    // A quarter-note grid puts the next line at position 1.0. At 0.5 the key is already gone, but
    // the note must wait; 1.01 has passed the line.
    f.set(Par::InputQuantize, 5); // "1/4"
    f.plug.playing = true;
    f.plug.position = 0.1f;
    f.block();
    AddSounding(f.get(), 60, 90, kHeldLength);
    f.plug.position = 0.5f;
    f.block();
    EXPECT_TRUE(TakeMidi(f.plug).empty());
    f.plug.position = 1.01f; // the next grid line brings the next (empty) step
    f.block();
    const std::vector<Msg> expected = {{0x80, 60, 90}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

TEST(BlockNotes, OutgoingMessagesAreAlwaysValidMidi)
{
    Engine48k f;
    // Written straight into the stored parameters instead of through f.set. Both bad channels must
    // end at 15, giving 0x9F and 0x8F; masking 100 with 15 would give channel 4.
    f->BankParams[Par::MidiOutChannel] = 100; // a bad stored byte
    AddSounding(f.get(), 60, 200, 100000.0f, KeyState_New);
    f->SoundingNotes.keys[0].channel = 40;
    f.block();
    f.cc(123, 0);
    f.block();
    for (const MidiMsg& m : f.plug.midiOut)
    {
        EXPECT_TRUE(m.status == 0x9F || m.status == 0x8F) << int(m.status);
        EXPECT_LT(m.data1, 128);
        EXPECT_LT(m.data2, 128);
    }
    EXPECT_EQ(f.plug.midiOut.size(), 2u);
}

TEST(BlockTiming, TempoAndSampleRateZeroFallBackTo120BpmAnd44100Hz)
{
    Engine48k f;
    f.plug.sampleRate = 0.0f;
    f.plug.tempo = 0.0f;
    f.plug.playing = true;
    f.plug.position = 1.0f;
    f.block();
    EXPECT_FLOAT_EQ(f->SampleRate, 44100.0f);
    EXPECT_FLOAT_EQ(f->Tempo, 120.0f);
    // At 120 bpm a quarter note lasts 22050 samples at 44100 Hz, and a step is a quarter of that.
    // Position 1.0 is therefore step 4.
    EXPECT_FLOAT_EQ(f->SamplesPerStep, 5512.5f);
    EXPECT_EQ(f->Step, 4);
}

TEST(BlockDisplay, StepLedFollowsThePlayingStepOnTheShownPage)
{
    Engine48k f;
    f.set(Par::Steps, 32);
    f.plug.playing = true;
    f.plug.position = 1.25f; // step 5
    f.block();
    f.plug.position = 5.0f; // step 20, on page 2
    f.block();
    f.plug.playing = false;
    f.block();
    // The shown page stays 0, so step 20 has no LED on it and gives -1, while the page LED moves
    // on to 1. The stop turns both off.
    EXPECT_EQ(f.plug.callNames("GUI_SetStepLed"),
              (std::vector<std::string>{"GUI_SetStepLed(5)", "GUI_SetStepLed(-1)", "GUI_SetStepLed(-1)"}));
    EXPECT_EQ(f.plug.callNames("GUI_SetPageLed"),
              (std::vector<std::string>{"GUI_SetPageLed(0)", "GUI_SetPageLed(1)", "GUI_SetPageLed(-1)"}));
}

// Regression: the bank's initialisation (and a bank load) took page 1 for the playing page
// already shown, so the first play of a one-page pattern after the plug-in was made never
// lit the playing-page LED; with 32 steps the move to page 2 did.
TEST(BlockDisplay, ARegressionTheFirstPlayOfAOnePagePatternLightsThePlayingPageLed)
{
    // Runs once with a new engine and once after the engine's own bank is saved and loaded back,
    // because both paths set the page that counts as already shown.
    for (const bool loaded : {false, true})
    {
        Engine48k f;
        if (loaded)
        {
            auto chunk = std::make_unique<BankChunk>();
            Bank_GetChunk(f.get(), chunk.get());
            char error[256] = "";
            Bank_SetChunk(f.get(), chunk.get(), 0, error);
            ASSERT_STREQ(error, "");
        }
        // Drops the calls made while setting up or loading, so that only those of the first
        // playing block are compared.
        f.plug.clear();
        f.plug.playing = true;
        f.plug.position = 1.25f; // step 5 of 16
        f.block();
        EXPECT_EQ(f.plug.callNames("GUI_SetPageLed"), std::vector<std::string>{"GUI_SetPageLed(0)"})
            << (loaded ? "after a bank load" : "a new engine");
        EXPECT_EQ(f.plug.callNames("GUI_UpdatePageButtons"),
                  std::vector<std::string>{"GUI_UpdatePageButtons(0)"});
    }
}

TEST(BlockDisplay, PageScrollFollowsThePlayingPage)
{
    Engine48k f;
    f.set(Par::Steps, 32);
    // Brings the page count in line with 32 steps, so that there is a second page to scroll to.
    Page_OnStepsChanged(f.get());
    f.set(Par::PageScroll, 1);
    f.plug.playing = true;
    f.plug.position = 5.0f; // step 20
    f.block();
    EXPECT_EQ(f->SelectedPage, 1);
    // The LED number counts within the shown page: step 20 on page 1 is 20 - 16 = 4.
    EXPECT_EQ(f.plug.callNames("GUI_SetStepLed"), std::vector<std::string>{"GUI_SetStepLed(4)"});
}

TEST(BlockDisplay, APageChosenByHandStaysUntilThePlayingStepEntersAnotherPage)
{
    Engine48k f;
    f.set(Par::Steps, 32);
    Page_OnStepsChanged(f.get());
    f.set(Par::PageScroll, 1);
    f.plug.playing = true;
    f.plug.position = 5.0f; // step 20, page 1
    f.block();
    ASSERT_EQ(f->SelectedPage, 1);
    // Scrolling acts when the playing page changes, not at every step. Step 21 therefore leaves
    // the choice alone, and step 16, entered from page 0, moves the view again.
    Page_Select(f.get(), 0); // by hand
    f.plug.position = 5.25f; // step 21, still page 1
    f.block();
    EXPECT_EQ(f->SelectedPage, 0);
    // 8 quarter notes are 32 steps, which wraps to step 0 of the pattern; 12 quarter notes are 48
    // steps, which is step 16.
    f.plug.position = 8.0f; // step 0: the playing page moved on
    f.block();
    EXPECT_EQ(f->SelectedPage, 0);
    f.plug.position = 12.0f; // step 16
    f.block();
    EXPECT_EQ(f->SelectedPage, 1);
}

TEST(BlockDisplay, InternalClockStopTurnsTheStepLedsOff)
{
    Engine48k f;
    f.noteOn(60);
    f.block(4800);
    f.block(4800);
    f.noteOff(60);
    f.plug.clear();
    // Each block is a tenth of a second. The internal clock runs on for one second after the last
    // key, so 11 blocks take it past its stop.
    for (int i = 0; i < 11; ++i)
        f.block(4800);
    EXPECT_EQ(f->Step, -1);
    ASSERT_FALSE(f.plug.callNames("GUI_SetStepLed").empty());
    EXPECT_EQ(f.plug.callNames("GUI_SetStepLed").back(), "GUI_SetStepLed(-1)");
}

// The first three fields are set before Page_Update, the last three are what it must leave behind.
struct PageCase
{
    int steps, page, selectedStep;
    int pageCount, stepsOnPage, selectedAfter;
};

TEST(BlockPages, PageUpdateKeepsTheSelectedStepOnItsPage)
{
    // The selected step keeps its place within the page: 3 on page 1 becomes 16 + 3 = 19, and 5 on
    // page 2 becomes 37. A place beyond the pattern falls back to the last step, as 9 does with
    // one step, and without steps it is 0.
    const PageCase cases[] = {
        {20, 1, 3, 2, 4, 19},   {20, 0, 3, 2, 16, 3}, {64, 2, 5, 4, 16, 37},
        {16, 0, 15, 1, 16, 15}, {0, 0, 5, 1, 0, 0},   {1, 0, 9, 1, 1, 0},
    };
    for (const PageCase& c : cases)
    {
        Engine48k f;
        f.set(Par::Steps, c.steps);
        f->SelectedPage = int8_t(c.page);
        f->SelectedStep = int8_t(c.selectedStep);
        Page_Update(f.get());
        EXPECT_EQ(f->PageCount, c.pageCount) << c.steps;
        EXPECT_EQ(f->StepsOnPage, c.stepsOnPage) << c.steps;
        EXPECT_EQ(f->SelectedStep, c.selectedAfter) << c.steps;
    }
}

TEST(BlockPages, FewerStepsMoveTheSelectionToTheLastPage)
{
    Engine48k f;
    f.set(Par::Steps, 64);
    Page_Update(f.get());
    f->SelectedPage = 3;
    f->SelectedStep = 60;
    // Page 3 and step 60 no longer exist with 20 steps: the selection moves to page 1, which holds
    // steps 16 to 19, and to the last of these.
    f.set(Par::Steps, 20);
    Page_OnStepsChanged(f.get());
    EXPECT_EQ(f->PageCount, 2);
    EXPECT_EQ(f->SelectedPage, 1);
    EXPECT_EQ(f->SelectedStep, 19);
    EXPECT_EQ(f->StepsOnPage, 4);

    f.set(Par::Steps, 18);
    Page_OnStepsChanged(f.get());
    EXPECT_EQ(f->SelectedStep, 17);
    // Without steps, Page_OnStepsChanged leaves nothing selected (-1), whereas Page_Update alone
    // gives 0 in the table above.
    f.set(Par::Steps, 0);
    Page_OnStepsChanged(f.get());
    EXPECT_EQ(f->SelectedPage, 0);
    EXPECT_EQ(f->SelectedStep, -1);
}

} // namespace

namespace
{

// Keys played through the MIDI input; the transport plays from 0 unless said otherwise.
struct PlayFixture : Engine48k
{
    explicit PlayFixture(bool playing = true) { plug.playing = playing; }
    // Advances the position after each block, by 512 samples at 24000 per quarter note, so the
    // next block continues where this one ended. While stopped the position stays put.
    void run(int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
        {
            block(512);
            if (plug.playing) plug.position += 512.0f / 24000.0f;
        }
    }
};

TEST(BlockScenario, ThruModeReleasingOneOfThreeKeysEndsOnlyThatNote)
{
    PlayFixture f(false);
    f.set(Par::ArpMode, ArpMode_Thru);
    // Different velocities show which key each message belongs to.
    f.noteOn(60, 100);
    f.noteOn(64, 101);
    f.noteOn(67, 102);
    f.run();
    const std::vector<Msg> on = {{0x90, 60, 100}, {0x90, 64, 101}, {0x90, 67, 102}};
    EXPECT_EQ(TakeMidi(f.plug), on);
    // Held keys must not start again in later blocks; each sends one note-on until it is released.
    f.run(3);
    EXPECT_TRUE(TakeMidi(f.plug).empty());
    f.noteOff(64);
    f.run();
    const std::vector<Msg> off = {{0x80, 64, 101}};
    EXPECT_EQ(TakeMidi(f.plug), off);
}

TEST(BlockScenario, ThruModeReleasingAllKeysAtOnceEndsEveryNote)
{
    // Regression: the step's list was searched past its end, where the previous step's
    // notes still lay, so all but the first note stayed on.
    PlayFixture f(false);
    f.set(Par::ArpMode, ArpMode_Thru);
    f.noteOn(60);
    f.noteOn(64);
    f.noteOn(67);
    f.run();
    TakeMidi(f.plug);
    // All three releases fall in one block, which leaves the engine an empty list to compare the
    // sounding notes with.
    f.noteOff(60);
    f.noteOff(64);
    f.noteOff(67);
    f.run();
    EXPECT_EQ(TakeMidi(f.plug).size(), 3u);
    EXPECT_EQ(f->SoundingNotes.count, 0);
}

TEST(BlockScenario, ThruNotesEndOnTheirOwnChannelWhenTheOutputChannelChanges)
{
    PlayFixture f(false);
    f.set(Par::ArpMode, ArpMode_Thru);
    f.noteOn(60);
    f.run();
    f.set(Par::MidiOutChannel, 5);
    f.noteOn(64);
    f.run();
    f.noteOff(60);
    f.noteOff(64);
    f.run();
    // The held note moves to the new channel: it ends where it sounded and starts again.
    const std::vector<Msg> expected = {{0x90, 60, 100}, {0x80, 60, 100}, {0x95, 60, 100},
                                       {0x95, 64, 100}, {0x85, 60, 100}, {0x85, 64, 100}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

// One chord change; expected holds only the messages after it, since those of the first chord are
// dropped before the change.
struct KeyChangeCase
{
    const char* what;
    int arpMode, steps, order, keySelect;
    std::vector<Msg> expected;
};

TEST(BlockScenario, AHeldNoteBuiltFromTheChordEndsWhenTheChordChanges)
{
    // Regression: notes built from the chord, and the chord root, carry no key of their own
    // (origNote 0), so every such note found "its key" in the next step and the old chord
    // sounded on beside the new one until every key was up.
    const KeyChangeCase cases[] = {
        {"thru, \"chord, normalized\"",
         ArpMode_Thru,
         16,
         6,
         1,
         {{0x80, 60, 100},
          {0x80, 64, 100},
          {0x80, 67, 100},
          {0x90, 62, 100},
          {0x90, 65, 100},
          {0x90, 69, 100}}},
        {"one step playing the chord root", ArpMode_On, 1, 0, 0, {{0x80, 60, 96}, {0x90, 62, 96}}},
    };
    for (const KeyChangeCase& c : cases)
    {
        PlayFixture f(false);
        f.set(Par::ArpMode, c.arpMode);
        f.set(Par::Steps, c.steps);
        f.set(Par::OrderAlgorithm, c.order);
        f.set(Par::InputQuantize, 0);
        // The second row plays the chord root with the lane's velocity 96, while thru keeps the
        // keys' own 100.
        f.lane(Lane_KeySelect, 0, c.keySelect);
        for (int k : {60, 64, 67})
            f.noteOn(k);
        f.run(2);
        TakeMidi(f.plug);
        // Old keys go up and new ones down before the next block, so the engine sees the two
        // chords directly after each other. The old notes must end before the new ones start.
        for (int k : {60, 64, 67})
            f.noteOff(k);
        for (int k : {62, 65, 69}) // C major becomes D minor
            f.noteOn(k);
        f.run(2);
        EXPECT_EQ(TakeMidi(f.plug), c.expected) << c.what;
    }
}

TEST(BlockScenario, AKeyWaitingForItsRandomStartStillStartsWhenTheNextKeyComes)
{
    // Regression: in thru mode the next key change replaced the waiting note by the key's
    // "already sounding" record, so a chord played over a few blocks lost its first keys.
    PlayFixture f(false);
    f.set(Par::ArpMode, ArpMode_Thru);
    f.set(Par::RandomStart, 100);
    // A fixed seed makes the random delays repeatable, and the assertion below confirms that the
    // first note really is waiting.
    Crt_SeedRandom(12345);
    f.noteOn(60);
    f.run();
    ASSERT_EQ(f->SoundingNotes.count, 1);
    ASSERT_GT(f->SoundingNotes.keys[0].delay, 0.0f); // 60 waits for its start
    f.noteOn(64);
    // The delays stay within half a step, 3000 samples, so 20 blocks (10240 samples) are enough
    // for both starts.
    f.run(20);
    std::vector<Msg> ons = TakeMidi(f.plug);
    // The random delays decide which note comes first, so the order is taken out of the
    // comparison.
    std::sort(ons.begin(), ons.end());
    const std::vector<Msg> expected = {{0x90, 60, 100}, {0x90, 64, 100}};
    EXPECT_EQ(ons, expected);
}

TEST(BlockScenario, TwoKeysOnOnePitchRetriggerItInsteadOfStackingNoteOns)
{
    // Regression: a second key forced onto a pitch already sounding sent a second note-on
    // for it, and only one note-off ever followed.
    PlayFixture f(false);
    f.set(Par::ArpMode, ArpMode_Thru);
    f.set(Par::ForceScaleKey, 2);   // "fixed, C"
    f.set(Par::ForceScaleScale, 2); // "Major": 61 is forced down to 60
    f.noteOn(60, 100);
    f.run();
    // 61 lies one semitone above the key C, between degrees, and goes down to 60. The pitch
    // restarts with the second key's velocity.
    f.noteOn(61, 90);
    f.run();
    // Key 60 still holds the shared pitch, so this release sends nothing; the single closing
    // note-off comes with the last key.
    f.noteOff(61);
    f.run();
    f.noteOff(60);
    f.run();
    const std::vector<Msg> expected = {{0x90, 60, 100}, {0x80, 60, 90}, {0x90, 60, 90}, {0x80, 60, 100}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

TEST(BlockScenario, APitchAlreadySoundingIsRetriggered)
{
    PlayFixture f;
    // A gate of 125 percent lasts 7500 samples, so the note of step 0 still sounds when step 1
    // begins at 6000.
    f.set(Par::Gate, 125);
    f.noteOn(60);
    f.run(13); // step 0 and 1 (at 6000 samples, block 12) both play k1
    const std::vector<Msg> expected = {{0x90, 60, 96}, {0x80, 60, 96}, {0x90, 60, 96}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

// Thru replaced the sounding pattern note of a held key by the key's own note and sent a
// second note-on for it: the key's release then sent one note-off for two note-ons.
TEST(BlockScenario, ARegressionThruAfterAPatternNoteOfAHeldKeyEndsThatNoteBeforeItStartsAgain)
{
    PlayFixture f;
    f.noteOn(60, 100);
    f.noteOn(64, 110);
    f.run(3); // step 0 plays k1
    const std::vector<Msg> pattern = {{0x90, 60, 96}};
    EXPECT_EQ(TakeMidi(f.plug), pattern);
    f.set(Par::ArpMode, ArpMode_Thru);
    // The reaction sets KeysChanged on the switch to thru, so the next block takes up the keys
    // although none was pressed or released.
    ArpEngine_OnParamChange(f.get(), Par::ArpMode, 1);
    f.run();
    // Key 60 changes from the lane's velocity 96 to its own 100, which its note-off already
    // carries. Key 64 was not sounding and just starts.
    const std::vector<Msg> thru = {{0x80, 60, 100}, {0x90, 60, 100}, {0x90, 64, 110}};
    EXPECT_EQ(TakeMidi(f.plug), thru);
    f.noteOff(60);
    f.noteOff(64);
    f.run();
    const std::vector<Msg> off = {{0x80, 60, 100}, {0x80, 64, 110}};
    EXPECT_EQ(TakeMidi(f.plug), off);
}

TEST(BlockScenario, OneStepWithSixteenthGridTakesAChordChangeAtTheNextSixteenth)
{
    PlayFixture f;
    f.set(Par::Steps, 1);
    f.noteOn(60);
    f.run(2);
    const std::vector<Msg> first = {{0x90, 60, 96}};
    EXPECT_EQ(TakeMidi(f.plug), first);
    f.noteOff(60);
    f.noteOn(64);
    // Eleven blocks in all reach sample 5632, still before the grid line at 6000; the two after
    // them cross it.
    f.run(9); // up to block 10, before the sixteenth at 6000 samples
    EXPECT_TRUE(TakeMidi(f.plug).empty());
    f.run(2);
    const std::vector<Msg> change = {{0x80, 60, 96}, {0x90, 64, 96}};
    EXPECT_EQ(TakeMidi(f.plug), change);
}

TEST(BlockScenario, EveryNoteOfATransportStopEndsInThatBlock)
{
    PlayFixture f;
    // The long gate keeps the note sounding after 5 blocks (2560 samples), so that the stop has
    // something to end.
    f.set(Par::Gate, 125);
    f.lane(Lane_KeySelect, 0, 1);
    f.lane(Lane_Octave, 0, 1);
    f.noteOn(60);
    f.noteOn(64);
    f.run(5);
    ASSERT_EQ(f->SoundingNotes.count, 1);
    TakeMidi(f.plug);
    f.plug.playing = false;
    f.run();
    const std::vector<Msg> expected = {{0x80, 72, 96}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
    // A long stretch after the stop shows that no second note-off and no late step follows.
    f.run(200);
    EXPECT_TRUE(TakeMidi(f.plug).empty());
}

TEST(BlockScenario, ProgramWithoutStepsPlaysTheKeysHeldUntilReleased)
{
    PlayFixture f(false);
    // No lanes are read without steps, so the note carries the key's velocity 100 instead of the
    // lane's 96 and lasts until the key goes up.
    f.set(Par::Steps, 0);
    f.noteOn(60);
    f.run();
    f.noteOff(60);
    f.run();
    const std::vector<Msg> expected = {{0x90, 60, 100}, {0x80, 60, 100}};
    EXPECT_EQ(TakeMidi(f.plug), expected);
}

} // namespace
