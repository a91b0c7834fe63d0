// End-to-end scenarios through the driver's scripts: the core run block by block as a host
// runs it, its output compared line by line. 120 BPM at 48 kHz in 512-sample blocks: a
// sixteenth is 6000 samples, so steps start at samples 0, 6000, 12000, 18000, 24000, ...,
// printed as block+sample 0, 11+368, 23+224, 35+80, 46+448; the default gate of 90 % ends
// each note 5400 samples after it started.
#include "tools/cli/script.h"
#include "tools/cli/tests/script_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// C, E, G held from block 0, three steps k1 k2 k3, transport playing from block 0.
const char* kChordUp = "samplerate 48000\n"
                       "tempo 120\n"
                       "block 512\n"
                       "param 40 3     # Steps\n"
                       "param 320 1    # KeySelect_01 k1\n"
                       "param 321 2\n"
                       "param 322 3\n"
                       "at 0 note 67 80\n"
                       "at 0 note 60 100\n"
                       "at 0 note 64 90\n"
                       "at 0 play\n";

std::string With(const std::string& extra, int blocks)
{
    return std::string(kChordUp) + extra + "blocks " + std::to_string(blocks) + "\n";
}

TEST(ScriptScenario, CMajorChordArpeggiatedUpInSixteenths)
{
    const std::vector<std::string> expected = {
        "0 note-on 1 60 96",       "10+280 note-off 1 60 96", "11+368 note-on 1 64 96",
        "22+136 note-off 1 64 96", "23+224 note-on 1 67 96",  "33+504 note-off 1 67 96",
        "35+80 note-on 1 60 96",   "45+360 note-off 1 60 96", "46+448 note-on 1 64 96",
    };
    EXPECT_EQ(Output(With("", 48)), expected);
}

TEST(ScriptScenario, SwingFiftyDelaysEverySecondSixteenthByHalfAStep)
{
    // Step 1 starts at 1.5 steps (9000 samples, 17+296), step 2 on time at 12000 (23+224).
    const std::vector<std::string> expected = {
        "0 note-on 1 60 96",      "10+280 note-off 1 60 96", "17+296 note-on 1 64 96",
        "23+224 note-on 1 67 96", "28+64 note-off 1 64 96",  "33+504 note-off 1 67 96",
    };
    EXPECT_EQ(Output(With("param 55 50\n", 40)), expected);
}

TEST(ScriptScenario, TripletSyncPlaysEighthNoteTriplets)
{
    // "1/12": 8000 samples a step, 7200 a note.
    const std::vector<std::string> expected = {
        "0 note-on 1 60 96",       "14+32 note-off 1 60 96", "15+320 note-on 1 64 96",
        "29+352 note-off 1 64 96", "31+128 note-on 1 67 96", "45+160 note-off 1 67 96",
        "46+448 note-on 1 60 96",
    };
    EXPECT_EQ(Output(With("param 42 5\n", 48)), expected);
}

TEST(ScriptScenario, LatchedKeysPlayOnUntilThePedalIsReleased)
{
    const std::string script = "samplerate 48000\nblock 512\nblocks 60\n"
                               "param 40 2\nparam 320 1\nparam 321 2\n"
                               "at 0 play\n"
                               "at 0 cc 64 127       # \"arp latch\", normally low\n"
                               "at 0 note 60 100\nat 0 note 64 90\n"
                               "at 2 off 60\nat 2 off 64\n"
                               "at 30 cc 64 0\n";
    const std::vector<std::string> expected = {
        "0 note-on 1 60 96",       "10+280 note-off 1 60 96", "11+368 note-on 1 64 96",
        "22+136 note-off 1 64 96", "23+224 note-on 1 60 96",  "33+504 note-off 1 60 96",
    };
    EXPECT_EQ(Output(script), expected);
}

TEST(ScriptScenario, ATransportStopEndsTheSoundingNoteInItsBlock)
{
    const std::vector<std::string> expected = {
        "0 note-on 1 60 96", "10+280 note-off 1 60 96", "11+368 note-on 1 64 96",
        "16 note-off 1 64 96", // the transport stops at the block's start
    };
    EXPECT_EQ(Output(With("at 16 stop\nat 17 off 60\nat 17 off 64\nat 17 off 67\n", 200)), expected);
}

TEST(ScriptScenario, ForceToScaleMovesEachKeyUpOneDegreeOfCMajor)
{
    const std::vector<std::string> expected = {
        "0 note-on 1 62 96",       "10+280 note-off 1 62 96", "11+368 note-on 1 65 96",
        "22+136 note-off 1 65 96", "23+224 note-on 1 69 96",  "33+504 note-off 1 69 96",
        "35+80 note-on 1 62 96",
    };
    const std::string scale = "param 128 1\nparam 129 1\nparam 130 1   # scale step +1\n"
                              "param 57 2     # Force scale: key \"fixed, C\"\n"
                              "param 58 2     # Force scale: scale \"Major\"\n";
    EXPECT_EQ(Output(With(scale, 36)), expected);
}

TEST(ScriptScenario, NoTempoOrSampleRateFromTheHostPlaysAt120BpmAnd44100Hz)
{
    // 5512.5 samples a step: steps at 0, 5513 (10+393) and 11025 (21+273); notes of 4961.25
    // samples.
    const std::string script = "samplerate 0\ntempo 0\nblock 512\nblocks 23\n"
                               "param 40 3\nparam 320 1\nparam 321 2\nparam 322 3\n"
                               "at 0 note 60 100\nat 0 note 64 90\nat 0 note 67 80\nat 0 play\n";
    const std::vector<std::string> expected = {
        "0 note-on 1 60 96",       "9+354 note-off 1 60 96", "10+393 note-on 1 64 96",
        "20+235 note-off 1 64 96", "21+273 note-on 1 67 96",
    };
    EXPECT_EQ(Output(script), expected);
}

TEST(ScriptScenario, KeysPlayOnTheInternalClockWhileTheTransportStands)
{
    const std::string script = "samplerate 48000\nblock 512\nblocks 200\n"
                               "param 40 2\nparam 320 1\nparam 321 2\n"
                               "at 0 note 60 100\nat 0 note 64 90\nat 14 off 60\nat 14 off 64\n";
    const std::vector<std::string> expected = {
        "0 note-on 1 60 96",
        "10+280 note-off 1 60 96",
        "11+368 note-on 1 64 96",
        "22+136 note-off 1 64 96",
    };
    EXPECT_EQ(Output(script), expected);
}

TEST(ScriptScenario, PassedThruNotesAndControllersGoOutAsTheyCome)
{
    const std::string script = "block 512\nblocks 4\n"
                               "param 45 48    # Input range (low)\n"
                               "param 16 1     # pass thru / no arping\n"
                               "param 2 2      # MIDI Out Channel 3\n"
                               "at 1 note 40 70 5\nat 1 bend 0 80\nat 2 program 7\nat 3 off 40 20 5\n";
    const std::vector<std::string> expected = {
        "1 note-on 3 40 70",
        "1 bend 3 0 80",
        "3 note-off 3 40 20",
    };
    EXPECT_EQ(Output(script), expected);
}

// A parameter changed while C, E, G play up in sixteenths: its effect from block 23 on,
// where the third step (G) starts (23+224). Block 30 lies at 0.64 beats, inside that step.
TEST(ScriptScenario, AParameterChangedMidPatternShapesTheStepsThatFollow)
{
    struct Row
    {
        const char* what;
        const char* change;
        std::vector<std::string> expected;
    } rows[] = {
        // "1/8": 0.64 beats fall into step 1 (E), which starts at once; steps of 12000
        // samples follow at 1.0 and 1.5 beats, notes of 10800 samples.
        {"Sync 1/16 -> 1/8",
         "at 30 param 42 6\n",
         {"23+224 note-on 1 67 96", "30 note-on 1 64 96", "33+504 note-off 1 67 96", "46+448 note-on 1 67 96",
          "51+48 note-off 1 64 96", "67+496 note-off 1 67 96", "70+160 note-on 1 60 96"}},
        // Two steps: 0.64 beats is step 2 of a 2-step pattern, so step 0 (C) at once, then
        // E and C alternate on the sixteenths.
        {"Steps 3 -> 2",
         "at 30 param 40 2\n",
         {"23+224 note-on 1 67 96", "30 note-on 1 60 96", "33+504 note-off 1 67 96", "35+80 note-on 1 64 96",
          "40+280 note-off 1 60 96", "45+360 note-off 1 64 96", "46+448 note-on 1 60 96",
          "57+216 note-off 1 60 96", "58+304 note-on 1 64 96", "69+72 note-off 1 64 96",
          "70+160 note-on 1 60 96"}},
        // Off ends the sounding note in its block and plays nothing; back on, the pattern
        // goes on at its next step in time (1.5 beats: step 6, wrapped to 0).
        {"Arp Mode off, then on",
         "at 30 param 5 0\nat 60 param 5 1\n",
         {"23+224 note-on 1 67 96", "30 note-off 1 67 96", "70+160 note-on 1 60 96"}},
        // Thru plays the held keys with their own velocities; G already sounds from the
        // pattern, so it is ended before it starts again. Releasing E ends it at once.
        {"Arp Mode thru",
         "at 30 param 5 2\nat 50 off 64\n",
         {"23+224 note-on 1 67 96", "30 note-off 1 67 80", "30 note-on 1 67 80", "30 note-on 1 60 100",
          "30 note-on 1 64 90", "50 note-off 1 64 90"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(From(Output(With(r.change, 72)), 23), r.expected) << r.what;
}

TEST(ScriptScenario, ParameterSetsAreEchoedWithTheirValueTexts)
{
    EXPECT_EQ(Script_RunText("param 42 5\nblocks 1\nat 0 param 55 25\n"),
              "param Sync = 1/12\n0 param Swing = +25 %\n");
    EXPECT_EQ(Script_RunText("chain 2 23 100\nchain 16 31 6\nblocks 1\nat 0 chain 1 24 2\n"),
              "chain 2 SendVolume = 100\nchain 16 ChainProg_01 = 7\n0 chain 1 Next_Chain = caller + 1\n");
}

TEST(ScriptParse, BadLinesAreRefusedWithTheirLineNumber)
{
    const char* cases[][2] = {
        {"nonsense", "script:1: unknown command 'nonsense'"},
        {"\n\nat x play", "script:3: at BLOCK COMMAND ..."},
        {"at -1 play", "script:1: at BLOCK COMMAND ..."},
        {"at 0 jump", "script:1: unknown command 'jump'"},
        {"at 0 note 200 100", "script:1: data bytes are 0..127"},
        {"at 0 note 60 100 17", "script:1: note NOTE VELOCITY [CHANNEL 1..16]"},
        {"at 0 note 60", "script:1: note NOTE VELOCITY [CHANNEL 1..16]"},
        {"at 0 play now", "script:1: no arguments expected"},
        {"block 0", "script:1: block takes a positive count"},
        {"tempo -3", "script:1: tempo takes one number, 0 or more"},
        {"param 40", "script:1: param INDEX VALUE"},
        {"# fine\nat 2 locate", "script:2: locate takes one number"},
        {"chain 0 31 2", "script:1: chain CHAIN 1..16 INDEX 21..24|31..38 VALUE"},
        {"chain 17 31 2", "script:1: chain CHAIN 1..16 INDEX 21..24|31..38 VALUE"},
        {"at 3 chain 1 40 2", "script:1: chain CHAIN 1..16 INDEX 21..24|31..38 VALUE"},
        {"chain 1 31", "script:1: chain CHAIN 1..16 INDEX 21..24|31..38 VALUE"},
    };
    for (const auto& c : cases)
    {
        std::istringstream in(c[0]);
        Script script;
        std::string error;
        EXPECT_FALSE(Script_Parse(in, "script", &script, &error)) << c[0];
        EXPECT_EQ(error, c[1]) << c[0];
    }
}

TEST(ScriptParse, EventsRunInBlockOrderAndKeepTheirOrderWithinABlock)
{
    std::istringstream in("at 5 note 60 1\nat 2 play\nat 5 off 60\n# comment\nblock 64 # trailing\n");
    Script script;
    std::string error;
    ASSERT_TRUE(Script_Parse(in, "s", &script, &error)) << error;
    EXPECT_EQ(script.blockSize, 64);
    ASSERT_EQ(script.events.size(), 3u);
    EXPECT_EQ(script.events[0].block, 2);
    EXPECT_EQ(script.events[1].index, 0x90);
    EXPECT_EQ(script.events[2].index, 0x80);
}

TEST(ScriptDemo, TheDemoScriptParsesAndPlays)
{
    std::ifstream in(std::string(NIMBREL_TEST_SOURCE_DIR) + "/tools/demo.nbs");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string out = Script_RunText(text.str());
    EXPECT_NE(out.find("0 note-on 1 60 127"), std::string::npos) << out.substr(0, 200);
    // Every note that started has ended by the end of the run.
    size_t ons = 0, offs = 0;
    for (size_t at = 0; (at = out.find("note-on", at)) != std::string::npos; ++at)
        ++ons;
    for (size_t at = 0; (at = out.find("note-off", at)) != std::string::npos; ++at)
        ++offs;
    EXPECT_GT(ons, 20u);
    EXPECT_EQ(ons, offs);
}

} // namespace
