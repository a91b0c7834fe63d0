// The engine through the VST3 interfaces: a held chord over the host's transport or the
// internal clock, and identical output from a restored state.
#include "shell_fixture.h"

#include "core/params/param_def.h"

#include <cmath>
#include <map>
#include <tuple>

using namespace shelltest;

namespace
{

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 64;

struct Played
{
    std::vector<std::string> events; // "block+offset on/off channel pitch [velocity]"
    int noteOns = 0;
    int hanging = 0;
    bool offsetsInOrder = true; // each inside its block, none before the one sent before it
};

// Holds C E G for `bars` bars, releases them, and runs on with the transport stopped
// until every note has ended.
Played PlayChord(Plugin& p, bool transportRunning, int bars = 2)
{
    Played result;
    std::map<int, int> sounding;
    const int32 held = int32(bars * 4 * 60.0 / 120.0 * kRate / kBlock);
    for (int32 b = 0; b < held + 400; ++b)
    {
        double beat = b * kBlock / kRate * 2.0;
        ProcessContext c = host::Transport(kRate, 120.0, beat, transportRunning && b < held);
        host::EventList in;
        if (b == 0)
            for (int16 pitch : {60, 64, 67})
                in.NoteOn(0, 0, pitch, 0.8f);
        if (b == held)
            for (int16 pitch : {60, 64, 67})
                in.NoteOff(0, 0, pitch);
        int32 last = 0;
        for (const Event& e : p.Process(kBlock, &in, &c))
        {
            result.offsetsInOrder =
                result.offsetsInOrder && e.sampleOffset >= last && e.sampleOffset < kBlock;
            last = e.sampleOffset;
            char t[64];
            if (e.type == Event::kNoteOnEvent)
            {
                ++result.noteOns;
                sounding[e.noteOn.channel * 128 + e.noteOn.pitch]++;
                std::snprintf(t, sizeof t, "%d+%d on %d %d %d", b, e.sampleOffset, e.noteOn.channel,
                              e.noteOn.pitch, int(e.noteOn.velocity * 127.0f + 0.5f));
            }
            else if (e.type == Event::kNoteOffEvent)
            {
                sounding[e.noteOff.channel * 128 + e.noteOff.pitch] = 0;
                std::snprintf(t, sizeof t, "%d+%d off %d %d", b, e.sampleOffset, e.noteOff.channel,
                              e.noteOff.pitch);
            }
            else
                std::snprintf(t, sizeof t, "%d cc %d %d %d", b, e.midiCCOut.channel,
                              e.midiCCOut.controlNumber, e.midiCCOut.value);
            result.events.push_back(t);
        }
    }
    for (auto& [note, count] : sounding)
        result.hanging += count > 0 ? 1 : 0;
    return result;
}

// The block driver reads the host's sample rate into the engine on every block.
bool EngineRuns(Plugin& p)
{
    ProcessContext c = host::Transport(kRate, 120.0, 0.0, false);
    p.Process(kBlock, nullptr, &c);
    return p.plug->ArpEngine->SampleRate == float(kRate);
}

} // namespace

TEST(Playback, AChordOverARunningTransportPlaysNotesAndLeavesNoneOn)
{
    Plugin p;
    p.Start(kRate, kBlock);
    ASSERT_TRUE(EngineRuns(p));
    Played played = PlayChord(p, true);
    EXPECT_GT(played.noteOns, 0);
    EXPECT_EQ(played.hanging, 0);
    EXPECT_TRUE(played.offsetsInOrder);
}

TEST(Playback, TheInternalClockPlaysWithTheTransportStopped)
{
    Plugin p;
    p.Start(kRate, kBlock);
    ASSERT_TRUE(EngineRuns(p));
    Played played = PlayChord(p, false);
    EXPECT_GT(played.noteOns, 0);
    EXPECT_EQ(played.hanging, 0);
}

TEST(Playback, ARestoredStatePlaysExactlyWhatTheSavedOneDid)
{
    Plugin a, b;
    a.Start(kRate, kBlock);
    b.Start(kRate, kBlock);
    ASSERT_TRUE(EngineRuns(a));
    ASSERT_TRUE(EngineRuns(b));
    // The saved object differs from a new one: the host automated its step length and
    // order algorithm.
    host::ParamChanges changes;
    changes.Add(Par::Sync, 0, 0.5);
    changes.Add(Par::OrderAlgorithm, 0, 0.6);
    a.Process(kBlock, nullptr, nullptr, &changes);
    b.Process(kBlock);
    std::vector<uint8_t> saved = a.SaveState();
    host::MemoryStream in(saved);
    ASSERT_EQ(b.component->setState(&in), kResultOk);
    EXPECT_EQ(b.SaveState(), saved);
    Played fromA = PlayChord(a, true);
    Played fromB = PlayChord(b, true);
    EXPECT_GT(fromA.noteOns, 0);
    EXPECT_EQ(fromA.events, fromB.events);
}

namespace
{

// A DAW's transport, 48 kHz and 120 BPM: the song position in samples exact, in quarter notes
// rounded down to its tick of 1/1920. Holds the notes the plug-in sent, timed in song samples.
struct DawRun
{
    Plugin p;
    int64 now = 0;                                      // song sample of the next block
    std::vector<std::tuple<int64, bool, int, int>> out; // sample, note on, pitch, velocity

    explicit DawRun(int32 block) { p.Start(kRate, block); }
    void Block(int32 samples, bool playing, host::EventList* in = nullptr)
    {
        ProcessContext c =
            host::Transport(kRate, 120.0, std::floor(double(now) / 24000.0 * 1920.0) / 1920.0, playing);
        c.projectTimeSamples = now;
        for (const Event& e : p.Process(samples, in, &c))
        {
            if (e.type == Event::kNoteOnEvent)
                out.emplace_back(now + e.sampleOffset, true, e.noteOn.pitch,
                                 int(e.noteOn.velocity * 127.0f + 0.5f));
            else if (e.type == Event::kNoteOffEvent)
                out.emplace_back(now + e.sampleOffset, false, e.noteOff.pitch, 0);
        }
        if (playing) now += samples;
    }
    // The first note-on sent from out[first] on: sample, pitch, velocity and its note-off's
    // sample (-1 none).
    std::tuple<int64, int, int, int64> FirstNote(size_t first) const
    {
        for (size_t i = first; i < out.size(); ++i)
        {
            const auto& [t, on, pitch, velocity] = out[i];
            if (!on) continue;
            for (size_t k = i + 1; k < out.size(); ++k)
                if (!std::get<1>(out[k]) && std::get<2>(out[k]) == pitch)
                    return {t, pitch, velocity, std::get<0>(out[k])};
            return {t, pitch, velocity, -1};
        }
        return {-1, 0, 0, -1};
    }
};

} // namespace

// The factory's first program (16 sixteenths, gate 80 %: C4 at velocity 112 first, then E4 at
// 80; C5 at 112 on beat 2) with C E G held from the song's start. A DAW that makes up for its
// latency runs two blocks with the transport stopped (the chord comes in the first) and starts
// playing past the song position it started from; or, while playing, loops back to bar 1 or
// relocates to beat 2. Less than half a step past the step's start, the step sounds at the
// first playing sample and ends where it would have ended; later it is skipped.
TEST(Playback, ARegressionAStartOrAJumpJustPastAStepPlaysThatStepAtOnce)
{
    struct Case
    {
        const char* what;
        int64 to, past;
        std::tuple<int64, int, int, int64> first;
    } cases[] = {
        {"start", 0, 0, {0, 60, 112, 4800}},
        {"start", 0, 272, {272, 60, 112, 4800}},
        {"start", 0, 2048, {2048, 60, 112, 4800}},
        {"start", 0, 3500, {6000, 64, 80, 10800}},
        {"loop to bar 1", 0, 272, {272, 60, 112, 4800}},
        {"loop to bar 1", 0, 3500, {6000, 64, 80, 10800}},
        {"relocation to beat 2", 48000, 100, {48100, 72, 112, 52800}},
        {"relocation to beat 2", 48000, 3500, {54000, 76, 80, 58800}},
    };
    for (const Case& c : cases)
        for (int32 block : {64, 256, 1024})
        {
            DawRun run(block);
            host::EventList chord;
            for (int16 pitch : {60, 64, 67})
                chord.NoteOn(0, 0, pitch, 0.8f);
            const bool jumps = c.what[0] != 's';
            run.now = jumps ? 0 : c.to + c.past;
            run.Block(block, false, &chord);
            run.Block(block, false);
            if (jumps)
            {
                while (run.now + block <= 97000) // past the bar, inside a step
                    run.Block(block, true);
                run.now = c.to + c.past;
            }
            const size_t from = run.out.size();
            while (run.now < c.to + 12000)
                run.Block(block, true);
            EXPECT_EQ(run.FirstNote(from), c.first) << c.what << " + " << c.past << ", blocks of " << block;
        }
}

// A host may give only one of its song positions: a musical position while its sample count
// stands at 0, or (its musical position's flag clear) only the sample count. Either carries
// the pattern: the first bar's sixteen steps on the grid, at 64- and 1024-sample blocks.
TEST(Playback, AHostThatGivesOnlyOneOfItsSongPositionsPlaysOnTheGrid)
{
    for (bool samplesOnly : {false, true})
        for (int32 block : {64, 1024})
        {
            Plugin p;
            p.Start(kRate, block);
            host::EventList chord;
            for (int16 pitch : {60, 64, 67})
                chord.NoteOn(0, 0, pitch, 0.8f);
            std::vector<int64> ons;
            for (int64 now = 0; now < 96000; now += block)
            {
                ProcessContext c = host::Transport(kRate, 120.0, double(now) / 24000.0, true);
                c.projectTimeSamples = samplesOnly ? now : 0;
                if (samplesOnly) c.state &= ~ProcessContext::kProjectTimeMusicValid;
                for (const Event& e : p.Process(block, now == 0 ? &chord : nullptr, &c))
                    if (e.type == Event::kNoteOnEvent && now + e.sampleOffset < 96000)
                        ons.push_back(now + e.sampleOffset);
            }
            std::vector<int64> grid;
            for (int64 step = 0; step < 16; ++step)
                grid.push_back(step * 6000);
            EXPECT_EQ(ons, grid) << (samplesOnly ? "samples only" : "musical position only") << ", blocks of "
                                 << block;
        }
}
