// The built bundle played through vst3-check, as a host loads it, against the core driver:
// one script must give the same notes in both, and what the host writes as a MIDI file must
// read back. 120 BPM at 48 kHz in 512-sample blocks: a sixteenth is 6000 samples, so steps
// start at 0, 11+368, 23+224, 35+80 (block+sample); an 80 % gate ends each note 4800
// samples after it started.
#include "tools/vst3-check/tests/smf_reader.h"
#include "tools/vst3-check/tests/tool_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

ToolRun Core(const std::string& scriptPath, const std::string& options = "")
{
    return Run(NIMBREL_CLI_EXE, options + " '" + scriptPath + "'");
}

// C, E, G held over a running transport at 1/16: steps k1 k2 k3 k1 with their own
// velocities. The plug-in starts on the factory bank, the driver on a new one: the script
// sets everything the steps use, so both play from the same program.
const char* kChord = "samplerate 48000\ntempo 120\nblock 512\nblocks 60\n"
                     "param 40 4      # Steps\n"
                     "param 42 4      # Sync 1/16\n"
                     "param 41 80     # Gate 80 %\n"
                     "param 44 0      # Missing key subst.\n"
                     "param 53 0      # Master transpose semi\n"
                     "param 128 0\nparam 129 0\nparam 130 0\nparam 131 0   # scale steps\n"
                     "param 192 0\nparam 193 0\nparam 194 0\nparam 195 0   # octaves\n"
                     "param 320 1\nparam 321 2\nparam 322 3\nparam 323 1   # keys\n"
                     "param 384 112\nparam 385 96\nparam 386 80\nparam 387 64\n"
                     "at 0 note 60 100\nat 0 note 64 90\nat 0 note 67 80\nat 0 play\n"
                     "at 3 cc 1 64\n"
                     "at 40 stop\nat 41 off 60\nat 41 off 64\nat 41 off 67\n";

const std::vector<std::string> kChordNotes = {
    "0 note-on 1 60 112",     "9+192 note-off 1 60 112", "11+368 note-on 1 64 96", "21+48 note-off 1 64 96",
    "23+224 note-on 1 67 80", "32+416 note-off 1 67 80", "35+80 note-on 1 60 64",  "40 note-off 1 60 64",
};

TEST(BundleScript, AChordAtASixteenthPlaysTheSameNotesThroughThePlugInAsThroughTheCore)
{
    const std::string script = WriteFile("chord.nbs", kChord);
    const ToolRun host = Host("--script '" + script + "'");
    const ToolRun core = Core(script);
    ASSERT_EQ(host.exitCode, 0) << host.errors;
    ASSERT_EQ(core.exitCode, 0) << core.errors;
    EXPECT_EQ(Matching(host.lines, " note-"), kChordNotes);
    EXPECT_EQ(Matching(core.lines, " note-"), kChordNotes);
    // The report of the bundle stays out of the run's lines.
    EXPECT_NE(host.errors.find("parameters: 469"), std::string::npos);
    EXPECT_TRUE(Matching(host.lines, "module:").empty());
    std::remove(script.c_str());
}

// As a DAW cuts its blocks: any size, sizes that vary, another rate, a pre-roll before the
// song's start. The plug-in plays what the core plays, and the chord's notes stay where
// they were at every block size and after a pre-roll.
TEST(BundleScript, TheHostsBlockSizesRateAndPreRollPlayAsTheCoreDoes)
{
    const std::string script = WriteFile("blocks.nbs", kChord);
    for (const char* options : {"--block 7", "--block 1000 --vary-blocks 3", "--preroll 2",
                                "--block 512 --vary-blocks 11 --preroll 3", "--rate 96000 --block 100"})
    {
        const ToolRun host = Host(std::string(options) + " --script '" + script + "'");
        const ToolRun core = Core(script, options);
        ASSERT_EQ(host.exitCode, 0) << options << host.errors;
        ASSERT_EQ(core.exitCode, 0) << options << core.errors;
        EXPECT_EQ(Matching(host.lines, " note-"), Matching(core.lines, " note-")) << options;
        if (std::string(options).find("--rate") == std::string::npos)
        {
            EXPECT_EQ(Matching(host.lines, " note-"), kChordNotes) << options;
        }
    }
    std::remove(script.c_str());
}

// As a DAW that makes up for its latency plays it (blocks with the transport stopped, the
// chord in the first; the transport from 272 samples past the song's start) and one that
// rounds its musical position to its tick: the first step sounds at the first playing sample
// (after the note the stopped blocks started, which it retriggers) and ends where it would
// have ended; the rest stay where they were, through the plug-in as through the core.
TEST(BundleScript, ALatencyStartAndTickRoundedPositionsKeepTheChordsNotes)
{
    const std::string script = WriteFile("latency.nbs", kChord);
    std::vector<std::string> late = kChordNotes;
    late[0] = "0+272 note-on 1 60 112";
    late.insert(late.begin(), "0+272 note-off 1 60 112");
    const std::pair<const char*, const std::vector<std::string>*> cases[] = {
        {"--stopped-blocks 2 --start-offset 272 --block 256", &late},
        {"--stopped-blocks 3 --start-offset 272 --block 1024 --ticks 1920", &late},
        {"--start-offset 272 --block 64 --ticks 960", &late},
        {"--ticks 1920 --block 1000 --vary-blocks 3", &kChordNotes},
    };
    for (const auto& [options, expected] : cases)
    {
        const ToolRun host = Host(std::string(options) + " --script '" + script + "'");
        const ToolRun core = Core(script, options);
        ASSERT_EQ(host.exitCode, 0) << options << host.errors;
        ASSERT_EQ(core.exitCode, 0) << options << core.errors;
        EXPECT_EQ(Matching(host.lines, " note-"), Matching(core.lines, " note-")) << options;
        std::vector<std::string> fromTheStart;
        for (const std::string& line : Matching(host.lines, " note-"))
            if (line[0] != '-') fromTheStart.push_back(line);
        // Without stopped blocks the chord comes with the first playing block: nothing to retrigger.
        std::vector<std::string> want = *expected;
        if (std::string(options).find("--stopped-blocks") == std::string::npos && expected == &late)
            want.erase(want.begin());
        EXPECT_EQ(fromTheStart, want) << options;
    }
    std::remove(script.c_str());

    // The built-in chord likewise: the factory's first step, C4 at velocity 112, at 272 samples.
    const ToolRun demo = Host("--play --stopped-blocks 2 --start-offset 272 --ticks 1920 --block 256");
    ASSERT_EQ(demo.exitCode, 0) << demo.errors;
    std::vector<std::string> ons;
    for (const std::string& line : Matching(demo.lines, "note on"))
        if (line.find('-') == std::string::npos) ons.push_back(line);
    ASSERT_FALSE(ons.empty());
    EXPECT_EQ(ons.front(), "    0.011  note on   ch  1  pitch  60  vel 112");
    EXPECT_EQ(Matching(demo.lines, "notes left on: 0").size(), 1u);
}

TEST(BundleScript, TheDemoAfterAPreRollInVaryingBlocksStartsOnTheDownbeatAndEndsEveryNote)
{
    const ToolRun host = Host("--play --preroll 4 --block 1024 --vary-blocks 5");
    ASSERT_EQ(host.exitCode, 0) << host.errors;
    const std::vector<std::string> ons = Matching(host.lines, "note on");
    ASSERT_FALSE(ons.empty());
    EXPECT_EQ(ons.front().substr(0, 9), "    0.000");
    EXPECT_EQ(Matching(host.lines, "notes left on: 0").size(), 1u);
    const ToolRun bad = Host("--play --block 0");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.errors.find("--block takes a number from 1 to 65536"), std::string::npos) << bad.errors;
}

TEST(BundleScript, ControllerInputThePlugInIsNeverGivenIsReportedAsSkipped)
{
    const std::string script =
        WriteFile("skip.nbs", std::string(kChord) + "at 5 program 3\nat 6 bend 0 64 2\n"
                                                    "at 7 aftertouch 50\nat 8 polytouch 60 20\n"
                                                    "param 6 1\nat 9 chain 2 31 5\n");
    const ToolRun host = Host("--script '" + script + "'");
    ASSERT_EQ(host.exitCode, 0) << host.errors;
    EXPECT_EQ(Matching(host.lines, "skipped"),
              (std::vector<std::string>{"skipped param 6 1 (no such parameter)", "3 skipped cc 1 1 64",
                                        "5 skipped program 1 3", "6 skipped bend 2 0 64",
                                        "7 skipped aftertouch 1 50", "8 skipped polytouch 1 60 20",
                                        "9 skipped chain 2 31 5 (no host parameter)"}));
    EXPECT_EQ(Matching(host.lines, " note-"), kChordNotes);
    std::remove(script.c_str());
}

TEST(BundleScript, ParameterSetsPrintTheNameAndTheValueThePlugInHolds)
{
    const std::string script = WriteFile("params.nbs", "blocks 2\nparam 42 4\nat 1 param 40 7\n");
    const ToolRun host = Host("--script '" + script + "'");
    ASSERT_EQ(host.exitCode, 0) << host.errors;
    EXPECT_EQ(host.lines, (std::vector<std::string>{"param Sync = 1/16", "1 param Steps = 7"}));
    std::remove(script.c_str());
}

// Sets that follow a definition another set of the same block switched: the gate lane holding
// channels, the octave lane holding masks. The values land on what the script says, through
// the plug-in as through the core: the first step plays its three octaves on channel 12.
TEST(BundleScript, AChannelOfTheGateLaneAndAMaskOfAPolyphonicLaneLandOnTheirValues)
{
    const std::string script =
        WriteFile("switched.nbs", std::string(kChord) + "param 69 1   # GATE lane mode: channels\n"
                                                        "param 448 12\n"
                                                        "param 65 1   # Polyphonic octave\n"
                                                        "param 192 21 # -3, -1 and +1\n");
    const ToolRun host = Host("--script '" + script + "'");
    const ToolRun core = Core(script);
    ASSERT_EQ(host.exitCode, 0) << host.errors;
    ASSERT_EQ(core.exitCode, 0) << core.errors;
    EXPECT_EQ(Matching(host.lines, "param GateStep_01"),
              (std::vector<std::string>{"param GateStep_01 = 12"}));
    EXPECT_EQ(Matching(host.lines, "param Octave_01").back(), "param Octave_01 = -3,-1,+1");
    const std::vector<std::string> notes = Matching(host.lines, " note-");
    EXPECT_EQ(notes, Matching(core.lines, " note-"));
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(notes.begin(), notes.begin() + 3),
        (std::vector<std::string>{"0 note-on 12 24 112", "0 note-on 12 48 112", "0 note-on 12 72 112"}));
    std::remove(script.c_str());
}

// The notes of a file, checked for pairs: every note on ends, none ends twice.
void ExpectWholeNotes(const SmfFile& f)
{
    int sounding[16][128] = {};
    for (const SmfEvent& e : f.events)
    {
        const uint8_t type = e.status & 0xF0;
        if (type == 0x90 && e.data2 > 0)
            ++sounding[e.status & 15][e.data1];
        else if (type == 0x80 || type == 0x90)
        {
            EXPECT_GT(sounding[e.status & 15][e.data1], 0) << "a note off without its note at " << e.tick;
            sounding[e.status & 15][e.data1] = 0;
        }
    }
    for (auto& channel : sounding)
        for (int n : channel)
            EXPECT_EQ(n, 0) << "a note stays on";
}

SmfFile ReadSmf(const std::string& path)
{
    const std::string text = ReadText(path);
    return Smf_Read(std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(BundleScript, TheMidiFileOfAScriptRunHoldsTheNotesItPrinted)
{
    const std::string script = WriteFile("smf.nbs", kChord);
    const std::string smf = TempPath("chord.mid");
    const ToolRun host = Host("--script '" + script + "' --smf '" + smf + "'");
    ASSERT_EQ(host.exitCode, 0) << host.errors;
    const SmfFile f = ReadSmf(smf);
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.format, 0);
    EXPECT_EQ(f.tracks, 1);
    EXPECT_EQ(f.division, 480);
    ASSERT_GE(f.events.size(), 2u);
    EXPECT_EQ(f.events.front().data1, 0x51);
    EXPECT_EQ(f.events.front().meta, (std::vector<uint8_t>{0x07, 0xA1, 0x20}));
    EXPECT_EQ(f.events.back().data1, 0x2F);
    EXPECT_EQ(f.events.back().tick, 614u); // block 60, the end of the run

    // A sixteenth is 120 ticks, the gate 96; the stop at block 40 is at 409.6 ticks.
    std::vector<std::string> notes;
    for (const SmfEvent& e : f.events)
        if (e.status != 0xFF)
            notes.push_back(std::to_string(e.tick) + ((e.status & 0xF0) == 0x90 ? " on " : " off ") +
                            std::to_string(e.data1) + " " + std::to_string(e.data2));
    EXPECT_EQ(notes,
              (std::vector<std::string>{"0 on 60 112", "96 off 60 112", "120 on 64 96", "216 off 64 96",
                                        "240 on 67 80", "336 off 67 80", "360 on 60 64", "410 off 60 64"}));
    ExpectWholeNotes(f);
    std::remove(script.c_str());
    std::remove(smf.c_str());
}

TEST(BundleScript, TheMidiFileOfTheDemoReadsBackWithEveryNoteEnded)
{
    const std::string smf = TempPath("demo.mid");
    const ToolRun host = Host("--play --smf '" + smf + "'");
    ASSERT_EQ(host.exitCode, 0) << host.errors;
    const SmfFile f = ReadSmf(smf);
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.format, 0);
    EXPECT_EQ(f.division, 480);
    ASSERT_GT(f.events.size(), 10u);
    EXPECT_EQ(f.events.front().meta, (std::vector<uint8_t>{0x07, 0xA1, 0x20}));
    EXPECT_EQ(f.events.back().data1, 0x2F);
    ExpectWholeNotes(f);
    std::remove(smf.c_str());
}

TEST(BundleScript, BadInputIsAnErrorExitWithAReason)
{
    const std::string script = WriteFile("bad.nbs", "tempo 120\nat 3 jump\n");
    const ToolRun bad = Host("--script '" + script + "'");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.errors.find(script + ":2: unknown command 'jump'"), std::string::npos) << bad.errors;

    const std::string good = WriteFile("good.nbs", kChord);
    const ToolRun unwritable = Host("--script '" + good + "' --smf /nonexistent-folder/out.mid");
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.errors.find("cannot create /nonexistent-folder/out.mid"), std::string::npos)
        << unwritable.errors;

    const ToolRun twoRuns = Host("--play --stopped --smf out.mid");
    EXPECT_EQ(twoRuns.exitCode, 2);
    EXPECT_NE(twoRuns.errors.find("--smf writes one run"), std::string::npos) << twoRuns.errors;
    std::remove(script.c_str());
    std::remove(good.c_str());
}

} // namespace
