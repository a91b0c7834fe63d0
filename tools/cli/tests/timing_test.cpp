// Where the notes fall in time, whatever blocks a host cuts the run into: the same script
// played in blocks of any size, and at any rate, gives the same messages at the same samples,
// on the pattern's grid; a host's pre-roll before the song's start plays nothing and takes
// nothing from the first bar.
#include "tools/cli/script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

constexpr int32_t kScriptBlock = 64;

struct Timed
{
    int64_t sample;
    std::string message; // "note-on 1 60 96"
};

// The messages of a run with their samples, from lines like "11+368 note-on 1 64 96".
std::vector<Timed> Played(const std::string& script, const ScriptBlocks& blocks)
{
    std::vector<Timed> out;
    std::istringstream lines(Script_RunText(script, blocks));
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find(" = ") != std::string::npos) continue;
        long long block = 0, offset = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%lld+%lld %n", &block, &offset, &used) < 2)
        {
            offset = 0;
            std::sscanf(line.c_str(), "%lld %n", &block, &used);
        }
        out.push_back({block * kScriptBlock + offset, line.substr(size_t(used))});
    }
    return out;
}

std::vector<int64_t> NoteOnSamples(const std::vector<Timed>& played)
{
    std::vector<int64_t> out;
    for (const Timed& t : played)
        if (t.message.compare(0, 7, "note-on") == 0) out.push_back(t.sample);
    return out;
}

// Every message of want in got, each kind (status and data) in the same order, at most one
// sample away.
void ExpectSameWithinASample(const std::vector<Timed>& got, const std::vector<Timed>& want,
                             const std::string& what)
{
    std::map<std::string, std::vector<int64_t>> a, b;
    for (const Timed& t : got)
        a[t.message].push_back(t.sample);
    for (const Timed& t : want)
        b[t.message].push_back(t.sample);
    ASSERT_EQ(a.size(), b.size()) << what;
    for (const auto& [message, samples] : b)
    {
        const std::vector<int64_t>& other = a[message];
        ASSERT_EQ(other.size(), samples.size()) << what << ": " << message;
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_LE(std::llabs(other[i] - samples[i]), 1) << what << ": " << message << " #" << i;
    }
}

// The block of the script at a beat (120 BPM) for a rate.
int32_t At(double beats, double rate)
{
    return int32_t(std::lround(beats * rate / 2.0 / kScriptBlock));
}

// C E G held over a running transport at "1/16" with swing +20 %, eight steps; latched by
// the pedal and the keys let go; a chain switch asked for mid-bar that plays at the next bar
// (a four-step program an octave up); the pedal up drops the latched keys; new keys; the
// transport stopped mid-note.
std::string Scenario(double rate)
{
    std::ostringstream s;
    s << "samplerate " << rate << "\ntempo 120\nblock " << kScriptBlock << "\nblocks " << At(9.0, rate)
      << "\n"
      << "param 8 1\nparam 40 4\nparam 55 20\nparam 51 1\n"
         "param 320 1\nparam 321 2\nparam 322 3\nparam 323 2\n"
         "param 8 0\nparam 40 8\nparam 55 20\n"
         "param 320 1\nparam 321 2\nparam 322 3\nparam 323 2\nparam 324 3\nparam 325 1\nparam 326 2\nparam "
         "327 3\n"
         "param 12 7\nchain 1 31 0\nchain 2 31 1\nparam 11 0\n"
         "at 0 note 60 100\nat 0 note 64 90\nat 0 note 67 80\nat 0 play\n";
    s << "at " << At(1.1, rate) << " cc 64 127\n";
    s << "at " << At(2.3, rate) << " param 11 1\n";
    for (int note : {60, 64, 67})
        s << "at " << At(3.1, rate) << " off " << note << "\n";
    s << "at " << At(5.6, rate) << " cc 64 0\n";
    for (int note : {62, 65, 69})
        s << "at " << At(6.2, rate) << " note " << note << " 100\n";
    s << "at " << At(7.3, rate) << " stop\n";
    for (int note : {62, 65, 69})
        s << "at " << At(7.6, rate) << " off " << note << "\n";
    return s.str();
}

// The block sizes of a host, and sizes that vary from call to call.
std::vector<std::pair<std::string, ScriptBlocks>> HostBlockSizes(ScriptBlocks host = {})
{
    std::vector<std::pair<std::string, ScriptBlocks>> sizes;
    for (int32_t size : {1, 7, 32, 64, 100, 256, 1024, 4096})
    {
        host.size = size;
        sizes.emplace_back("block " + std::to_string(size), host);
    }
    host.size = 8192;
    host.varySeed = 20240611;
    sizes.emplace_back("blocks of 1 .. 8192", host);
    return sizes;
}

// Sixteenths in pairs: the first of each pair on the beat's quarter, the second 1.2 steps
// after it; every note-on from `from` on within a sample of that grid.
void ExpectOnTheSwungGrid(const std::vector<Timed>& played, double rate, int64_t from,
                          const std::string& what)
{
    const double step = rate / 8.0;
    for (int64_t t : NoteOnSamples(played))
    {
        if (t < from) continue;
        const double inPair = std::fmod(double(t), 2.0 * step);
        const double off = std::min({inPair, std::fabs(inPair - 1.2 * step), 2.0 * step - inPair});
        EXPECT_LE(off, 1.0) << what << ": a note-on off the grid at " << t;
    }
}

TEST(Timing, EveryBlockSizeAndRateGivesTheSameEventsAtTheSameSamplesOnTheSwungGrid)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        const std::string script = Scenario(rate);
        const std::vector<Timed> reference = Played(script, {});
        const std::vector<int64_t> ons = NoteOnSamples(reference);
        ASSERT_GE(ons.size(), 20u) << rate;
        ExpectOnTheSwungGrid(reference, rate, 0, "rate " + std::to_string(int(rate)));
        // The switch plays the second chain at the bar (beat 4) to the sample; the latched
        // keys play on after the keys went up, until the pedal is up.
        bool switchedAtTheBar = false, latchedPlay = false, silentAfterThePedal = true;
        for (const Timed& t : reference)
        {
            if (t.message == "note-on 1 72 96" && t.sample == int64_t(2.0 * rate)) switchedAtTheBar = true;
            if (t.message.compare(0, 7, "note-on") == 0 && t.sample > 3.2 * rate / 2 &&
                t.sample < 5.5 * rate / 2)
                latchedPlay = true;
            if (t.message.compare(0, 7, "note-on") == 0 && t.sample > 5.8 * rate / 2 &&
                t.sample < 6.2 * rate / 2)
                silentAfterThePedal = false;
        }
        EXPECT_TRUE(switchedAtTheBar) << rate;
        EXPECT_TRUE(latchedPlay) << rate;
        EXPECT_TRUE(silentAfterThePedal) << rate;

        for (const auto& [what, blocks] : HostBlockSizes())
            ExpectSameWithinASample(Played(script, blocks), reference,
                                    "rate " + std::to_string(int(rate)) + ", " + what);
    }
}

// What the run played from the transport's start on: the notes started there and later, with
// their ends. Stopped blocks before it play on the internal clock, as many steps as their
// size lets pass.
std::vector<Timed> FromTheStart(const std::vector<Timed>& played, int64_t start)
{
    std::vector<Timed> kept;
    std::map<std::string, bool> sounding; // by "1 60", started from the start on
    for (const Timed& t : played)
    {
        const bool on = t.message.compare(0, 8, "note-on ") == 0;
        const bool off = t.message.compare(0, 9, "note-off ") == 0;
        if (!on && !off) continue;
        std::istringstream words(t.message.substr(on ? 8 : 9));
        std::string channel, note;
        words >> channel >> note;
        bool& mine = sounding[channel + " " + note];
        if (on) mine = t.sample >= start;
        if (t.sample >= start && mine) kept.push_back(t);
        if (off) mine = false;
    }
    return kept;
}

// A host that rounds its musical position to its tick, 1/1920 or 1/960 of a quarter note,
// while its sample count runs on exactly; the transport started on the song's start, or as a
// host that makes up for latency starts it: after stopped blocks that carry the chord, 272
// samples past it (where the first step sounds at once). The steps followed the rounding, up
// to half a tick off the grid and changing from block to block.
TEST(Timing, ARegressionATickRoundedHostPositionKeepsEveryStepOnTheGridAtEveryBlockSize)
{
    for (double rate : {44100.0, 48000.0})
    {
        const std::string script = Scenario(rate);
        for (int32_t offset : {0, 272})
        {
            ScriptBlocks exact;
            exact.size = kScriptBlock;
            exact.stoppedBlocks = offset ? 2 : 0;
            exact.startOffset = offset;
            const std::vector<Timed> reference = FromTheStart(Played(script, exact), offset);
            const std::string start =
                "rate " + std::to_string(int(rate)) + ", start + " + std::to_string(offset);
            ASSERT_GE(NoteOnSamples(reference).size(), 20u) << start;
            ExpectOnTheSwungGrid(reference, rate, offset + 1, start);
            for (int32_t ticks : {960, 1920})
            {
                ScriptBlocks host = exact;
                host.ticks = ticks;
                for (const auto& [what, blocks] : HostBlockSizes(host))
                {
                    const std::string run = start + ", " + std::to_string(ticks) + " ticks, " + what;
                    const std::vector<Timed> played = FromTheStart(Played(script, blocks), offset);
                    ExpectOnTheSwungGrid(played, rate, offset + 1, run);
                    ExpectSameWithinASample(played, reference, run);
                }
            }
        }
    }
}

// A bar of sixteen sixteenths of C E G, the transport started at block `play` and the chord
// pressed at block `chord`, 48 kHz.
std::string OneBar(int play, int chord)
{
    std::ostringstream s;
    s << "samplerate 48000\ntempo 120\nblock " << kScriptBlock << "\nblocks " << play + 1600 << "\n";
    for (int step = 0; step < 16; ++step)
        s << "param " << 320 + step << " " << 1 + step % 3 << "\n";
    for (int note : {60, 64, 67})
        s << "at " << chord << " note " << note << " 100\n";
    s << "at " << play << " play\n";
    return s.str();
}

TEST(Timing, APreRollBeforeTheSongsStartTakesNoStepFromTheFirstBar)
{
    struct Case
    {
        const char* what;
        int play, chord; // blocks of the script
    } cases[] = {
        {"the chord held from the song's start", 0, 0},
        {"the chord pressed during the pre-roll", 20, 19},
    };
    for (const Case& c : cases)
        for (int32_t preroll : {1, 2, 10})
            for (uint32_t vary : {0u, 7u})
            {
                // Whole blocks of 64 samples, or blocks of 1 .. 512 that put the song's start
                // inside one.
                ScriptBlocks blocks;
                blocks.size = vary ? 512 : 64;
                blocks.varySeed = vary;
                blocks.preroll = preroll;
                const std::string what = std::string(c.what) + ", pre-roll " + std::to_string(preroll) +
                                         (vary ? " varying blocks" : " blocks");
                std::vector<int64_t> firstBar;
                const int64_t start = int64_t(c.play) * kScriptBlock;
                for (int64_t t : NoteOnSamples(Played(OneBar(c.play, c.chord), blocks)))
                    if (t < start + 96000) firstBar.push_back(t);
                ASSERT_EQ(firstBar.size(), 16u) << what;
                EXPECT_EQ(firstBar[0], start) << what;
                for (size_t k = 0; k < firstBar.size(); ++k)
                    EXPECT_LE(std::llabs(firstBar[k] - (start + int64_t(k) * 6000)), 1)
                        << what << " step " << k;
            }
}

TEST(Timing, ScriptTimesPrintAsTheBlockAndTheSampleInIt)
{
    Script script;
    script.blockSize = 512;
    const std::tuple<int64_t, int32_t, int32_t> cases[] = {
        {0, 0, 0}, {511, 0, 511}, {512, 1, 0}, {6000, 11, 368}, {-1, -1, 511}, {-512, -1, 0}, {-513, -2, 511},
    };
    for (const auto& [sample, block, offset] : cases)
    {
        const ScriptTime t = Script_TimeAt(script, sample);
        EXPECT_EQ(t.block, block) << sample;
        EXPECT_EQ(t.offset, offset) << sample;
    }
}

TEST(Timing, AHostSplitsItsCallsWhereTheTransportOrAParameterChangesButNotForNotes)
{
    std::istringstream in("block 100\nblocks 4\nat 0 play\nat 1 note 60 100\nat 2 param 40 3\nat 3 stop\n");
    Script script;
    std::string error;
    ASSERT_TRUE(Script_Parse(in, "s", &script, &error)) << error;
    ScriptBlocks blocks;
    blocks.size = 150;
    ScriptPlan plan;
    ScriptPlan_Start(&plan, script, blocks);
    std::vector<std::tuple<int64_t, int32_t, bool>> calls;
    for (ScriptCall call; ScriptPlan_Next(&plan, &call);)
        calls.emplace_back(call.start, call.samples, call.playing);
    const std::vector<std::tuple<int64_t, int32_t, bool>> expected = {
        {0, 150, true}, {150, 50, true}, {200, 100, true}, {300, 100, false}};
    EXPECT_EQ(calls, expected);
}

TEST(Timing, HostOptionsAreCheckedAndBadOnesRefusedWithAReason)
{
    struct Case
    {
        const char* name;
        const char* value;
        bool ok;
    } cases[] = {
        {"--block", "7", true},          {"--block", "0", false},         {"--block", "1.5", false},
        {"--block", "65537", false},     {"--vary-blocks", "3", true},    {"--vary-blocks", "x", false},
        {"--rate", "96000", true},       {"--rate", "10", false},         {"--preroll", "2", true},
        {"--preroll", "-1", false},      {"--stopped-blocks", "2", true}, {"--stopped-blocks", "1.5", false},
        {"--start-offset", "272", true}, {"--start-offset", "-1", false}, {"--ticks", "1920", true},
        {"--ticks", "0", false},
    };
    for (const Case& c : cases)
    {
        ScriptBlocks blocks;
        bool ok = true;
        std::string error;
        EXPECT_TRUE(ScriptBlocks_Option(c.name, c.value, &blocks, &ok, &error)) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name << " " << c.value;
        EXPECT_EQ(error.empty(), c.ok) << c.name << " " << c.value;
    }
    ScriptBlocks blocks;
    bool ok = true;
    std::string error;
    EXPECT_FALSE(ScriptBlocks_Option("--play", "", &blocks, &ok, &error));

    // A pre-roll plays before the first play, which the other two start otherwise.
    const std::pair<const char*, const char*> together[][2] = {
        {{"--preroll", "2"}, {"--start-offset", "272"}},
        {{"--stopped-blocks", "2"}, {"--preroll", "2"}},
    };
    for (const auto& options : together)
    {
        ScriptBlocks both;
        bool first = true, second = true;
        std::string reason;
        ScriptBlocks_Option(options[0].first, options[0].second, &both, &first, &reason);
        EXPECT_TRUE(ScriptBlocks_Option(options[1].first, options[1].second, &both, &second, &reason));
        EXPECT_TRUE(first);
        EXPECT_FALSE(second) << options[0].first << " " << options[1].first;
        EXPECT_EQ(reason, "--preroll goes with neither --stopped-blocks nor --start-offset");
    }
}

} // namespace
