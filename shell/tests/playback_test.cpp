// The engine through the VST3 interfaces: a held chord over the host's transport or the
// internal clock, and identical output from a restored state.
#include "shell_fixture.h"

#include "core/params/param_def.h"

#include <map>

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
