// Chains end to end through the driver's scripts: programs played one after another, a
// switch on the chain grid and a hand-over by Next_Chain, with the MIDI messages the chains
// send. 120 BPM at 48 kHz in 512-sample blocks: a beat is 46.875 blocks; with the transport
// started in block 1, beat b begins in block 1 + ceil(46.875 b).
#include "tools/cli/tests/script_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// C held. P003 plays it in sixteenths, P004 an octave up; chain "1" plays P003.
const char* kTwoPrograms = "samplerate 48000\n"
                           "block 512\n"
                           "param 8 2      # CurProgram P003\n"
                           "param 40 4     # Steps: one beat of sixteenths\n"
                           "param 8 3      # P004\n"
                           "param 40 4\n"
                           "param 51 1     # Master transpose oct +1\n"
                           "param 8 0\n"
                           "chain 1 31 2   # ChainProg_01 P003\n"
                           "at 1 note 60 100\n"
                           "at 1 play\n";

} // namespace

TEST(ChainScenario, ATwoSlotChainPlaysItsProgramsOneAfterAnother)
{
    // Slot 1: P003, 4 sixteenths (1 beat); slot 2: P007, 2 eighths an octave up (1 beat).
    // Selected while the transport stands, the chain starts at once and sends its program
    // change; each slot's program becomes current at its first step.
    const std::string script = "samplerate 48000\nblock 512\nblocks 100\n"
                               "param 8 2\nparam 40 4\nparam 42 4     # P003: 4 x 1/16\n"
                               "param 8 6\nparam 40 2\nparam 42 6     # P007: 2 x 1/8\n"
                               "param 192 1\nparam 193 1              # Octave_01, _02 +1\n"
                               "param 8 0\nparam 12 0                 # Chain quantize none\n"
                               "chain 1 31 2\nchain 1 32 6\nchain 1 21 10 # SendPatchNum 10\n"
                               "param 11 0                            # Cur_Chain 1\n"
                               "at 0 note 60 100\nat 0 play\n";
    // Sixteenths of 5400 samples, eighths of 10800 (22 blocks).
    const std::vector<std::string> expected = {
        "0 program 1 10",                                                   //
        "0 note-on 1 60 96",   "11 note-off 1 60 96", "12 note-on 1 60 96", // P003
        "23 note-off 1 60 96", "24 note-on 1 60 96",  "35 note-off 1 60 96",
        "36 note-on 1 60 96",  "47 note-off 1 60 96", "47 note-on 1 72 96", // P007 at beat 1
        "69 note-off 1 72 96", "71 note-on 1 72 96",  "93 note-off 1 72 96",
        "94 note-on 1 60 96", // P003 again at beat 2: the chain repeats
    };
    EXPECT_EQ(Output(script), expected);
}

TEST(ChainScenario, AChainSwitchRequestedMidBarPlaysAtTheNextBar)
{
    // Chain "2" plays P004 and sends bank 2 (as "ctrl 0+32"), program 10 and volume 100.
    // It is chosen in block 100, at 2.1 beats; "1 bar" switches at beat 4 (block 189).
    const std::string script = std::string(kTwoPrograms) +
                               "blocks 200\n"
                               "param 12 7     # Chain quantize 1 bar\n"
                               "param 18 2     # Send bank msg ctrl 0+32\n"
                               "chain 2 31 3\nchain 2 21 10\nchain 2 22 2\nchain 2 23 100\n"
                               "param 11 0\n"
                               "at 100 param 11 1\n";
    const std::vector<std::string> expected = {
        "106 note-off 1 60 96", "107 note-on 1 60 96", "118 note-off 1 60 96", "119 note-on 1 60 96",
        "130 note-off 1 60 96", "130 note-on 1 60 96", "141 note-off 1 60 96", "142 note-on 1 60 96",
        "153 note-off 1 60 96", "154 note-on 1 60 96", "165 note-off 1 60 96", "166 note-on 1 60 96",
        "177 note-off 1 60 96", "177 note-on 1 60 96", "188 note-off 1 60 96", //
        "189 cc 1 0 63",        "189 cc 1 32 2",       "189 program 1 10",     "189 cc 1 7 100",
        "189 note-on 1 72 96",
    };
    EXPECT_EQ(From(Output(script), 100), expected);
}

TEST(ChainScenario, TheChainGridDecidesWhenARequestedSwitchPlays)
{
    struct Row
    {
        int quantize;
        std::vector<std::string> fromRequest;
    } rows[] = {
        // "none": in the block of the request; the new program's first note at the next
        // sixteenth (2.25 beats).
        {0,
         {"100 program 1 10", "106 note-off 1 60 96", "107 note-on 1 72 96", "118 note-off 1 72 96",
          "119 note-on 1 72 96", "130 note-off 1 72 96", "130 note-on 1 72 96", "141 note-off 1 72 96",
          "142 note-on 1 72 96"}},
        // "1/4": at beat 3.
        {5,
         {"106 note-off 1 60 96", "107 note-on 1 60 96", "118 note-off 1 60 96", "119 note-on 1 60 96",
          "130 note-off 1 60 96", "130 note-on 1 60 96", "141 note-off 1 60 96", "142 program 1 10",
          "142 note-on 1 72 96"}},
    };
    for (const Row& r : rows)
    {
        const std::string script = std::string(kTwoPrograms) + "blocks 143\nparam 12 " +
                                   std::to_string(r.quantize) +
                                   "\nchain 2 31 3\nchain 2 21 10\nparam 11 0\nat 100 param 11 1\n";
        EXPECT_EQ(From(Output(script), 100), r.fromRequest) << "quantize " << r.quantize;
    }
}

TEST(ChainScenario, NextChainHandsOverAtTheEndOfTheCycleAndBackToTheCaller)
{
    // Chain "1": P003 of 8 sixteenths (2 beats), then Next_Chain "2". Chain "2": P004 of 4
    // sixteenths (1 beat), then Next_Chain "caller". Each sends its own program change.
    // On the "1/4" grid the switch comes with the beat that ends the cycle.
    {
        const std::string script = std::string(kTwoPrograms) +
                                   "blocks 150\nparam 8 2\nparam 40 8\nparam 8 0\n" +
                                   "chain 1 21 1\nchain 1 24 4     # Next_Chain 2\n"
                                   "chain 2 31 3\nchain 2 21 2\nchain 2 24 0     # Next_Chain caller\n"
                                   "param 11 0\n";
        const std::vector<std::string> expected = {
            "0 program 1 1",                                                     //
            "1 note-on 1 60 96",    "12 note-off 1 60 96", "13 note-on 1 60 96", // chain 1
            "24 note-off 1 60 96",  "25 note-on 1 60 96",  "36 note-off 1 60 96",  "37 note-on 1 60 96",
            "48 note-off 1 60 96",  "48 note-on 1 60 96",  "59 note-off 1 60 96",  "60 note-on 1 60 96",
            "71 note-off 1 60 96",  "72 note-on 1 60 96",  "83 note-off 1 60 96",  "84 note-on 1 60 96",
            "95 program 1 2",       "95 note-off 1 60 96", "95 note-on 1 72 96", // chain 2 at beat 2
            "106 note-off 1 72 96", "107 note-on 1 72 96", "118 note-off 1 72 96", "119 note-on 1 72 96",
            "130 note-off 1 72 96", "130 note-on 1 72 96", "141 note-off 1 72 96", "142 program 1 1",
            "142 note-on 1 60 96", // chain 1 at beat 3
        };
        EXPECT_EQ(Output(script), expected);
    }
}

// A chain reached by a switch still held the last slot search of the chain before: the
// hand-over test read it as the end of the new chain's one-beat cycle. With "none" chain "2"
// handed back in the block after it started (on the "1/4" grid the early hand-over waited
// for the beat that ends the cycle anyway).
TEST(ChainScenario, ARegressionAChainReachedByNextChainPlaysItsWholeCycle)
{
    const std::string script = std::string(kTwoPrograms) +
                               "blocks 120\nparam 8 2\nparam 40 8\nparam 8 0\nparam 12 0\n"
                               "chain 1 21 1\nchain 1 24 4\nchain 2 31 3\nchain 2 21 2\nchain 2 24 0\n"
                               "param 11 0\n";
    const std::vector<std::string> expected = {
        "95 program 1 2",      "95 note-off 1 60 96",  "95 note-on 1 72 96",  "106 note-off 1 72 96",
        "107 note-on 1 72 96", "118 note-off 1 72 96", "119 note-on 1 72 96",
    };
    EXPECT_EQ(From(Output(script), 95), expected);
}

TEST(ChainScenario, ARegressionAOneBeatChainHandsOverAtTheEndOfItsBeat)
{
    // Chain "1" is P003 alone, 4 sixteenths, Next_Chain "2". It hands over at beat 1.
    const std::string script = std::string(kTwoPrograms) +
                               "blocks 60\nparam 12 0\nchain 1 24 4\nchain 2 31 3\nchain 2 21 2\n"
                               "param 11 0\n";
    const std::vector<std::string> expected = {
        "1 note-on 1 60 96",   "12 note-off 1 60 96", "13 note-on 1 60 96",  "24 note-off 1 60 96",
        "25 note-on 1 60 96",  "36 note-off 1 60 96", "37 note-on 1 60 96",  "48 program 1 2",
        "48 note-off 1 60 96", "48 note-on 1 72 96",  "59 note-off 1 72 96",
    };
    EXPECT_EQ(Output(script), expected);
}

// The slot search waited for a step of the song's grid, the steps of a slot count from its
// start: after 5 sixteenths (1.25 beats) and 2 eighths the cycle ends at 2.25 beats, between
// two eighths of the song. P004 played its first eighth again there, and P003's second
// sixteenth (2.5 beats) was lost.
TEST(ChainScenario, ARegressionASlotEndingBetweenTheSongsStepsHandsOnAtItsEnd)
{
    const std::string script = "samplerate 48000\nblock 512\nblocks 130\n"
                               "param 8 2\nparam 40 5\nparam 42 4     # P003: 5 x 1/16\n"
                               "param 8 3\nparam 40 2\nparam 42 6     # P004: 2 x 1/8\n"
                               "param 192 1\nparam 193 1              # an octave up\n"
                               "param 8 0\nparam 12 0\nchain 1 31 2\nchain 1 32 3\nparam 11 0\n"
                               "at 0 note 60 100\nat 0 play\n";
    const std::vector<std::string> expected = {
        "83 note-on 1 72 96",   "105 note-off 1 72 96", "106 note-on 1 60 96", // P003 at 2.25
        "117 note-off 1 60 96", "118 note-on 1 60 96",  "129 note-off 1 60 96", "129 note-on 1 60 96",
    };
    EXPECT_EQ(From(Output(script), 83), expected);
}
