// The block driver in time: every message at the sample its step, note end or input event
// falls on, input acting at its own sample, and a host's pre-roll before the song's start.
#include "core/engine/engine_params.h"
#include "core/engine/tests/engine_test_util.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{

using Timed = std::tuple<int64_t, int, int>; // sample, status, note

// 48 kHz, 120 BPM: 24000 samples a beat, 6000 a sixteenth. The host's transport follows the
// samples played, from `start` (negative: a pre-roll before the song's start).
struct TimedRun : Engine48k
{
    int64_t now = 0;
    int64_t start = 0;
    std::vector<Timed> out;

    explicit TimedRun(int64_t from = 0, bool playing = true) : now(from), start(from)
    {
        plug.playing = playing;
    }

    void take()
    {
        for (const MidiMsg& m : plug.midiOut)
            out.emplace_back(now + m.offset, m.status & 0xF0, m.data1);
        plug.midiOut.clear();
    }
    // One block: the position of its first sample, then keys pressed at offsets within it.
    void play(int32_t samples, std::vector<std::pair<int32_t, int>> keys = {})
    {
        plug.position = float(double(now) / 24000.0);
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
};

// C E G, four steps k1 k2 k3 k1.
void FourSteps(TimedRun& r)
{
    r.set(Par::Steps, 4);
    for (int s = 0; s < 4; ++s)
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

} // namespace
