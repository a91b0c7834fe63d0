// Chains end to end through the driver's scripts: programs played one after another, a
// switch on the chain grid and a hand-over by Next_Chain, with the MIDI messages the chains
// send. 120 BPM at 48 kHz in 512-sample blocks: a beat is 24000 samples; with the transport
// started in block 1, beat b begins at sample 512 + 24000 b (block+sample: beat 1 at 47+448,
// beat 2 at 94+384, beat 3 at 141+320, beat 4 at 188+256).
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
    // Sixteenths of 5400 samples, eighths of 10800.
    const std::vector<std::string> expected = {
        "0 program 1 10",                                                               //
        "0 note-on 1 60 96",       "10+280 note-off 1 60 96", "11+368 note-on 1 60 96", // P003
        "22+136 note-off 1 60 96", "23+224 note-on 1 60 96",  "33+504 note-off 1 60 96",
        "35+80 note-on 1 60 96",   "45+360 note-off 1 60 96", "46+448 note-on 1 72 96", // P007 at beat 1
        "67+496 note-off 1 72 96", "70+160 note-on 1 72 96",  "91+208 note-off 1 72 96",
        "93+384 note-on 1 60 96", // P003 again at beat 2: the chain repeats
    };
    EXPECT_EQ(Output(script), expected);
}

TEST(ChainScenario, AChainSwitchRequestedMidBarPlaysAtTheNextBar)
{
    // Chain "2" plays P004 and sends bank 2 (as "ctrl 0+32"), program 10 and volume 100.
    // It is chosen in block 100, at 2.1 beats; "1 bar" switches at beat 4 (188+256).
    const std::string script = std::string(kTwoPrograms) +
                               "blocks 200\n"
                               "param 12 7     # Chain quantize 1 bar\n"
                               "param 18 2     # Send bank msg ctrl 0+32\n"
                               "chain 2 31 3\nchain 2 21 10\nchain 2 22 2\nchain 2 23 100\n"
                               "param 11 0\n"
                               "at 100 param 11 1\n";
    const std::vector<std::string> expected = {
        "105+152 note-off 1 60 96", "106+240 note-on 1 60 96",  "117+8 note-off 1 60 96",
        "118+96 note-on 1 60 96",   "128+376 note-off 1 60 96", "129+464 note-on 1 60 96",
        "140+232 note-off 1 60 96", "141+320 note-on 1 60 96",  "152+88 note-off 1 60 96",
        "153+176 note-on 1 60 96",  "163+456 note-off 1 60 96", "165+32 note-on 1 60 96",
        "175+312 note-off 1 60 96", "176+400 note-on 1 60 96",  "187+168 note-off 1 60 96", //
        "188+256 cc 1 0 63",        "188+256 cc 1 32 2",        "188+256 program 1 10",
        "188+256 cc 1 7 100",       "188+256 note-on 1 72 96",
        "199+24 note-off 1 72 96", // inside the run's 200 blocks now that it ends at its own sample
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
         {"100 program 1 10", "105+152 note-off 1 60 96", "106+240 note-on 1 72 96", "117+8 note-off 1 72 96",
          "118+96 note-on 1 72 96", "128+376 note-off 1 72 96", "129+464 note-on 1 72 96",
          "140+232 note-off 1 72 96", "141+320 note-on 1 72 96"}},
        // "1/4": at beat 3.
        {5,
         {"105+152 note-off 1 60 96", "106+240 note-on 1 60 96", "117+8 note-off 1 60 96",
          "118+96 note-on 1 60 96", "128+376 note-off 1 60 96", "129+464 note-on 1 60 96",
          "140+232 note-off 1 60 96", "141+320 program 1 10", "141+320 note-on 1 72 96"}},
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
        // The last note of chain 1 ends (93+296) before the hand-over's program change.
        const std::vector<std::string> expected = {
            "0 program 1 1", //
            "1 note-on 1 60 96",
            "11+280 note-off 1 60 96",
            "12+368 note-on 1 60 96", // chain 1
            "23+136 note-off 1 60 96",
            "24+224 note-on 1 60 96",
            "34+504 note-off 1 60 96",
            "36+80 note-on 1 60 96",
            "46+360 note-off 1 60 96",
            "47+448 note-on 1 60 96",
            "58+216 note-off 1 60 96",
            "59+304 note-on 1 60 96",
            "70+72 note-off 1 60 96",
            "71+160 note-on 1 60 96",
            "81+440 note-off 1 60 96",
            "83+16 note-on 1 60 96",
            "93+296 note-off 1 60 96",
            "94+384 program 1 2",
            "94+384 note-on 1 72 96", // chain 2 at beat 2
            "105+152 note-off 1 72 96",
            "106+240 note-on 1 72 96",
            "117+8 note-off 1 72 96",
            "118+96 note-on 1 72 96",
            "128+376 note-off 1 72 96",
            "129+464 note-on 1 72 96",
            "140+232 note-off 1 72 96",
            "141+320 program 1 1",
            "141+320 note-on 1 60 96", // chain 1 at beat 3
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
        "93+296 note-off 1 60 96",  "94+384 program 1 2",      "94+384 note-on 1 72 96",
        "105+152 note-off 1 72 96", "106+240 note-on 1 72 96", "117+8 note-off 1 72 96",
        "118+96 note-on 1 72 96",
    };
    EXPECT_EQ(From(Output(script), 93), expected);
}

TEST(ChainScenario, ARegressionAOneBeatChainHandsOverAtTheEndOfItsBeat)
{
    // Chain "1" is P003 alone, 4 sixteenths, Next_Chain "2". It hands over at beat 1.
    const std::string script = std::string(kTwoPrograms) +
                               "blocks 60\nparam 12 0\nchain 1 24 4\nchain 2 31 3\nchain 2 21 2\n"
                               "param 11 0\n";
    const std::vector<std::string> expected = {
        "1 note-on 1 60 96",       "11+280 note-off 1 60 96", "12+368 note-on 1 60 96",
        "23+136 note-off 1 60 96", "24+224 note-on 1 60 96",  "34+504 note-off 1 60 96",
        "36+80 note-on 1 60 96",   "46+360 note-off 1 60 96", "47+448 program 1 2",
        "47+448 note-on 1 72 96",  "58+216 note-off 1 72 96", "59+304 note-on 1 72 96",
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
        "82+16 note-on 1 72 96",   "103+64 note-off 1 72 96", "105+240 note-on 1 60 96", // P003 at 2.25
        "116+8 note-off 1 60 96",  "117+96 note-on 1 60 96",  "127+376 note-off 1 60 96",
        "128+464 note-on 1 60 96",
    };
    EXPECT_EQ(From(Output(script), 82), expected);
}
