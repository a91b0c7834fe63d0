// The block driver in time: every message at the sample its step, note end or input event
// falls on, input acting at its own sample, and a host's pre-roll before the song's start.
#include "core/engine/engine_params.h"
#include "core/engine/reactions.h"
#include "core/engine/tests/engine_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace
{

using Timed = std::tuple<int64_t, int, int>; // sample, status, note

// 48 kHz, 120 BPM: 24000 samples a beat, 6000 a sixteenth. The host's transport follows the
// samples played, from `start` (negative: a pre-roll before the song's start); it gives its
// song position in samples and in beats, those rounded down to its tick when it has one.
struct TimedRun : Engine48k
{
    int64_t now = 0;
    int64_t start = 0;
    int ticks = 0;             // a quarter note's ticks; 0: exact positions
    bool countsSamples = true; // false: a host that gives no sample position
    std::vector<Timed> out;

    explicit TimedRun(int64_t from = 0, bool playing = true) : now(from), start(from)
    {
        plug.playing = playing;
    }

    void take(int64_t at)
    {
        for (const MidiMsg& m : plug.midiOut)
            out.emplace_back(at + m.offset, m.status & 0xF0, m.data1);
        plug.midiOut.clear();
    }
    void take() { take(now); }
    void transportAt(int64_t sample)
    {
        const double beats = double(sample) / 24000.0;
        plug.position = float(ticks ? std::floor(beats * ticks) / ticks : beats);
        plug.samplePosition = countsSamples ? sample : kNoSamplePosition;
    }
    // Blocks with the transport stopped before it plays from `now`, as a host runs them to
    // fill its latency: the chord's keys at the first one's start. What they send is timed
    // before `now`.
    void stoppedBlocks(int32_t samples, int count, std::vector<int> keys)
    {
        const bool playing = plug.playing;
        plug.playing = false;
        for (int b = 0; b < count; ++b)
        {
            transportAt(now);
            ArpEngine_StartBlock(get(), samples);
            for (int note : b == 0 ? keys : std::vector<int>{})
                noteOn(note);
            ArpEngine_FinishBlock(get());
            take(now - int64_t(count - b) * samples);
        }
        plug.playing = playing;
    }
    // One block: the position of its first sample, then keys pressed at offsets within it.
    void play(int32_t samples, std::vector<std::pair<int32_t, int>> keys = {})
    {
        transportAt(now);
        ArpEngine_StartBlock(get(), samples);
        for (const auto& [offset, note] : keys)
        {
            ArpEngine_AdvanceTo(get(), offset);
            noteOn(note);
        }
        ArpEngine_FinishBlock(get());
        take();
        now += samples;
    }
    std::vector<int64_t> noteOns() const
    {
        std::vector<int64_t> at;
        for (const auto& [t, status, note] : out)
            if (status == 0x90) at.push_back(t);
        return at;
    }
    // The first note-on sent from out[first] on: its sample, note and the sample of its
    // note-off; {-1, 0, -1} for none.
    std::tuple<int64_t, int, int64_t> firstNote(size_t first) const
    {
        for (size_t i = first; i < out.size(); ++i)
        {
            const auto& [t, status, note] = out[i];
            if (status != 0x90) continue;
            for (size_t k = i + 1; k < out.size(); ++k)
                if (std::get<1>(out[k]) == 0x80 && std::get<2>(out[k]) == note)
                    return {t, note, std::get<0>(out[k])};
            return {t, note, -1};
        }
        return {-1, 0, -1};
    }
};

// C E G, four steps k1 k2 k3 k1.
void FourSteps(TimedRun& r)
{
    r.set(Par::Steps, 4);
    for (int s = 0; s < 4; ++s)
        r.lane(Lane_KeySelect, s, 1 + s % 3);
}

// C E G, sixteen steps k1 k2 k3 k1 ...: step 0 plays C, step 1 E, step 8 (beat 2) G, step 9 C.
void SixteenSteps(TimedRun& r)
{
    r.set(Par::Steps, 16);
    for (int s = 0; s < 16; ++s)
        r.lane(Lane_KeySelect, s, 1 + s % 3);
}

TEST(BlockTiming, StepsAndNoteEndsInsideOneLargeBlockGoOutAtTheirOwnSamples)
{
    TimedRun r;
    FourSteps(r);
    r.play(8192, {{0, 60}, {0, 64}, {0, 67}});
    r.play(8192);
    r.play(8192);
    const std::vector<Timed> expected = {
        {0, 0x90, 60},     {5400, 0x80, 60},  {6000, 0x90, 64},  {11400, 0x80, 64}, {12000, 0x90, 67},
        {17400, 0x80, 67}, {18000, 0x90, 60}, {23400, 0x80, 60}, {24000, 0x90, 60},
    };
    EXPECT_EQ(r.out, expected);
}

TEST(BlockTiming, AKeyPressedMidBlockRestartsThePatternAtItsOwnSample)
{
    TimedRun r(24000); // beat 1
    FourSteps(r);
    r.set(Par::RestartOn, RestartOn_Key);
    r.set(Par::InputQuantize, 0);
    r.play(512);
    r.play(512, {{300, 60}, {300, 64}, {300, 67}});
    r.play(8192);
    const std::vector<int64_t> expected = {24512 + 300, 24512 + 300 + 6000};
    EXPECT_EQ(r.noteOns(), expected);
}

TEST(BlockTiming, InputQuantizeRaisesAKeyRestartFromTheKeysOwnSample)
{
    // A block from 4800 samples (0.2 beats); the "1/16" grid line at 6000 lies at offset 1200.
    const std::pair<int32_t, int64_t> cases[] = {
        {1100, 6000},  // just before the line: the pattern starts on it
        {1300, 12000}, // just after it: at the next line
    };
    for (const auto& [offset, first] : cases)
    {
        TimedRun r(4800);
        FourSteps(r);
        r.set(Par::RestartOn, RestartOn_Key);
        r.set(Par::InputQuantize, 1);
        r.play(4096, {{offset, 60}});
        r.play(4096);
        r.play(4096);
        ASSERT_FALSE(r.noteOns().empty()) << offset;
        EXPECT_EQ(r.noteOns().front(), first) << offset;
    }
}

TEST(BlockTiming, PassedThruNotesGoOutAtTheSamplesOfTheirKeys)
{
    struct Key
    {
        int32_t offset;
        int status, note;
    };
    struct Case
    {
        const char* what;
        std::vector<Key> keys;
        std::vector<Timed> expected;
    } cases[] = {
        {"in order", {{123, 0x90, 40}, {400, 0x80, 40}}, {{123, 0x90, 40}, {400, 0x80, 40}}},
        // Out of order where the driver stands; past the block at its last sample.
        {"out of order and past the block",
         {{300, 0x90, 40}, {100, 0x90, 41}, {9999, 0x90, 42}},
         {{300, 0x90, 40}, {300, 0x90, 41}, {511, 0x90, 42}}},
    };
    for (const Case& c : cases)
    {
        TimedRun r(0, false);
        r.set(Par::InputRangeLow, 48);
        r.set(Par::InputRangeMode, kInputRangePassThru);
        ArpEngine_StartBlock(r.get(), 512);
        for (const Key& k : c.keys)
        {
            ArpEngine_AdvanceTo(r.get(), k.offset);
            ArpEngine_ProcessMidiIn(r.get(), uint8_t(k.status), 0, uint8_t(k.note), 100);
        }
        ArpEngine_FinishBlock(r.get());
        r.take();
        EXPECT_EQ(r.out, c.expected) << c.what;
    }
}

// A host's pre-roll: the transport plays at negative positions before the song's start. The
// step at beat 0 was dropped: the input grid's line at 0, reached from below, did not count
// (a truncation made -0.1 and 0.1 one cell), so the play list was built only at the next
// sixteenth; and a restart asked for in the pre-roll started the pattern there.
TEST(BlockTiming, ARegressionAPreRollNoLongerDropsTheStepAtBeatZero)
{
    struct Case
    {
        const char* what;
        int restartOn;
        bool chordInPreRoll;
    } cases[] = {
        {"beat 0, chord at 0", RestartOn_Beat0, false},
        {"beat 0, chord in the pre-roll", RestartOn_Beat0, true},
        {"play, chord at 0", RestartOn_Play, false},
        {"play, chord in the pre-roll", RestartOn_Play, true},
        {"key, chord at 0", RestartOn_Key, false},
        {"key, chord in the pre-roll", RestartOn_Key, true},
        {"1st key, chord at 0", RestartOn_FirstKey, false},
        {"1st key, chord in the pre-roll", RestartOn_FirstKey, true},
    };
    for (const Case& c : cases)
        for (int32_t preroll : {1, 2, 10})
        {
            TimedRun r(-int64_t(preroll) * 512);
            FourSteps(r);
            r.set(Par::RestartOn, c.restartOn);
            for (int b = 0; b < preroll; ++b)
                if (c.chordInPreRoll && b == preroll - 1)
                    r.play(512, {{100, 60}, {100, 64}, {100, 67}});
                else
                    r.play(512);
            if (!c.chordInPreRoll) r.play(512, {{0, 60}, {0, 64}, {0, 67}});
            while (r.now < 24512)
                r.play(512);
            const std::vector<int64_t> expected = {0, 6000, 12000, 18000, 24000};
            EXPECT_EQ(r.noteOns(), expected) << c.what << ", pre-roll " << preroll;
        }
}

TEST(BlockTiming, ARegressionUnderFirstKeyTheRestartGridLineIsTheFirstStep)
{
    // Under "1st key" a restart raised to the next sixteenth waits at a position just below 0:
    // the restart built no play list and the line at 0, reached from below, did not count, so
    // the first step played from an empty list.
    TimedRun r(24000 + 1000);
    FourSteps(r);
    r.set(Par::RestartOn, RestartOn_FirstKey);
    r.play(512, {{0, 60}});
    for (int b = 0; b < 20; ++b)
        r.play(512);
    ASSERT_FALSE(r.noteOns().empty());
    EXPECT_EQ(r.noteOns().front(), 24000 + 6000);
}

// A host that compensates latency runs blocks with its transport stopped (the chord's keys
// come in one, at its start) and starts playing a little past the song position it started
// from. The step there was lost: the stopped blocks had taken it as the internal clock's, so
// the transport's start brought no new step. Less than half the step past its start it plays
// at once, ending where it would have ended (the default gate, 90 %: 5400 samples after the
// step's start); later it is skipped.
// The first note from the transport's start at `start`, after two stopped blocks that carry
// the chord.
std::tuple<int64_t, int, int64_t> FirstNoteAfterALatencyStart(TimedRun& r, int32_t block)
{
    r.stoppedBlocks(block, 2, {60, 64, 67});
    const size_t playing = r.out.size();
    const int64_t until = r.now + 12000;
    while (r.now < until)
        r.play(block);
    return r.firstNote(playing);
}

TEST(BlockTiming, ARegressionATransportStartJustPastAStepPlaysThatStepAtOnce)
{
    struct Case
    {
        int64_t start; // samples past the step at beat 0
        std::tuple<int64_t, int, int64_t> first;
    } cases[] = {
        {-272, {0, 60, 5400}}, // a count-in uses up nothing
        {0, {0, 60, 5400}},       {272, {272, 60, 5400}},
        {2048, {2048, 60, 5400}}, {3500, {6000, 64, 11400}}, // past half the step: the next step is the first
    };
    for (const Case& c : cases)
        for (int32_t block : {64, 256, 1024})
        {
            TimedRun r(c.start);
            SixteenSteps(r);
            EXPECT_EQ(FirstNoteAfterALatencyStart(r, block), c.first)
                << "start " << c.start << ", blocks of " << block;
        }
}

// Half of the step's own length: a swung step is longer or shorter. The length left is what
// the note had from the step's start, a gate above 100 % included. A chain's slot starting at
// the step plays its own program's step.
TEST(BlockTiming, AStepCaughtUpAtTheStartKeepsItsSwungStartItsGateAndItsChainSlot)
{
    struct Case
    {
        const char* what;
        int swing, gate;
        bool chain; // slot 1: these steps; slot 2, from beat 1: G C E G
        int64_t start;
        std::tuple<int64_t, int, int64_t> first;
    } cases[] = {
        {"swing +50, a pair's first step (9000 samples)", 50, 90, false, 3500, {3500, 60, 5400}},
        {"swing +50, a pair's second step (3000 samples)", 50, 90, false, 9272, {9272, 64, 14400}},
        {"swing +50, past half the second step", 50, 90, false, 10600, {12000, 67, 17400}},
        {"gate 125 %", 0, 125, false, 2048, {2048, 60, 7500}},
        {"a chain's second slot", 0, 90, true, 24272, {24272, 67, 29400}},
        {"past half the first step of a chain's second slot", 0, 90, true, 27500, {30000, 60, 35400}},
    };
    for (const Case& c : cases)
        for (int32_t block : {64, 1024})
        {
            TimedRun r(c.start);
            FourSteps(r);
            r.set(Par::Swing, c.swing);
            r.set(Par::Gate, c.gate);
            if (c.chain)
            {
                for (int s = 0; s < 4; ++s)
                    Param_Set(r.get(), Lane_StepIndex(Lane_KeySelect, s), 1, 1 + (s + 2) % 3, 1);
                Param_Set(r.get(), Par::Steps, 1, 4, 1);
                r->ChainProgs[0][0] = 0;
                r->ChainProgs[0][1] = 1;
                r.set(Par::ChainQuantize, 0);
                r.set(Par::CurChain, 0);
                ArpEngine_OnParamChange(r.get(), Par::CurChain, 1);
            }
            EXPECT_EQ(FirstNoteAfterALatencyStart(r, block), c.first) << c.what << ", blocks of " << block;
        }
}

// With the keys held before the start, "key" and "1st key" follow the song as "beat 0" does;
// "play" restarts the pattern at the start raised to the input grid, where its first step
// plays.
TEST(BlockTiming, EveryRestartModeTakesAStartJustPastAStepAfterStoppedBlocks)
{
    struct Case
    {
        int restartOn;
        std::tuple<int64_t, int, int64_t> first;
    } cases[] = {
        {RestartOn_Beat0, {272, 60, 5400}},
        {RestartOn_Key, {272, 60, 5400}},
        {RestartOn_FirstKey, {272, 60, 5400}},
        {RestartOn_Play, {6000, 60, 11400}},
    };
    for (const Case& c : cases)
        for (int32_t block : {64, 1024})
        {
            TimedRun r(272);
            SixteenSteps(r);
            r.set(Par::RestartOn, c.restartOn);
            EXPECT_EQ(FirstNoteAfterALatencyStart(r, block), c.first)
                << c.restartOn << ", blocks of " << block;
        }
}

// Under "key" without an input grid the pattern counts from the key's own sample, also when
// the key comes with the transport's first block from a host that rounds its musical
// position: the steps followed the rounded position, up to a tick off the key.
TEST(BlockTiming, AKeyRestartOnATickRoundedHostCountsFromTheKeysOwnSample)
{
    for (int32_t block : {64, 1024})
    {
        TimedRun r(25005); // 2000.4 ticks of 1920 a quarter note
        r.ticks = 1920;
        FourSteps(r);
        r.set(Par::RestartOn, RestartOn_Key);
        r.set(Par::InputQuantize, 0);
        r.play(block, {{0, 60}, {0, 64}, {0, 67}});
        while (r.now < 25005 + 3 * 6000 + block)
            r.play(block);
        const std::vector<int64_t> expected = {25005, 31005, 37005, 43005};
        EXPECT_EQ(r.noteOns(), expected) << "blocks of " << block;
    }
}

// A loop back to bar 1 and a relocation to beat 2 behave alike: the host's next block starts
// there, a few samples past the step or half a step and more.
TEST(BlockTiming, ALoopOrARelocationJustPastAStepPlaysThatStepAtOnce)
{
    struct Case
    {
        const char* what;
        int64_t to, past;
        std::tuple<int64_t, int, int64_t> first;
    } cases[] = {
        {"loop to bar 1", 0, 0, {0, 60, 5400}},
        {"loop to bar 1", 0, 272, {272, 60, 5400}},
        {"loop to bar 1", 0, 2048, {2048, 60, 5400}},
        {"loop to bar 1", 0, 3500, {6000, 64, 11400}},
        {"relocation to beat 2", 48000, 0, {48000, 67, 53400}},
        {"relocation to beat 2", 48000, 100, {48100, 67, 53400}},
        {"relocation to beat 2", 48000, 2048, {50048, 67, 53400}},
        {"relocation to beat 2", 48000, 3500, {54000, 60, 59400}},
    };
    for (const Case& c : cases)
        for (int32_t block : {64, 256, 1024})
        {
            TimedRun r;
            SixteenSteps(r);
            r.play(block, {{0, 60}, {0, 64}, {0, 67}});
            while (r.now + block <= 97000) // past the bar, inside a step
                r.play(block);
            const size_t jumped = r.out.size();
            r.now = c.to + c.past;
            while (r.now < c.to + 12000)
                r.play(block);
            EXPECT_EQ(r.firstNote(jumped), c.first) << c.what << " + " << c.past << ", blocks of " << block;
        }
}

// The host's musical position is rounded to its tick (at 1920 a quarter note 12.5 samples
// here) while its sample count runs on exactly. The steps followed the rounding, up to 6
// samples off the grid; carried by the samples they keep it, whatever the rounding, and play
// what a host with exact positions plays. A host that counts no samples keeps its place too.
TEST(BlockTiming, ARegressionATickRoundedHostPositionNoLongerMovesTheSteps)
{
    const auto run = [](int ticks, bool countsSamples, int32_t block)
    {
        TimedRun r(272);
        r.ticks = ticks;
        r.countsSamples = countsSamples;
        SixteenSteps(r);
        r.stoppedBlocks(block, 2, {60, 64, 67});
        const size_t playing = r.out.size();
        while (r.now < 4 * 24000)
            r.play(block);
        return std::vector<Timed>(r.out.begin() + std::ptrdiff_t(playing), r.out.end());
    };
    for (int32_t block : {64, 256, 1024})
    {
        const std::vector<Timed> exact = run(0, true, block);
        ASSERT_GE(exact.size(), 30u);
        for (const auto& [t, status, note] : exact)
        {
            if (status == 0x90 && t != 272)
            {
                EXPECT_EQ(t % 6000, 0) << "a step off the grid at " << t;
            }
        }
        for (int ticks : {960, 1920})
            EXPECT_EQ(run(ticks, true, block), exact) << ticks << " ticks, blocks of " << block;
        EXPECT_EQ(run(0, false, block), exact) << "no sample count, blocks of " << block;
    }
}

} // namespace
