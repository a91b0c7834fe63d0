// A chain chosen, emptied from the menu and given a program with the editor while the host's
// transport stands, then played from bar 1: through the plug-in as a DAW drives it.
#include "editor_requests_fixture.h"

#include "core/params/param_def.h"
#include "editor/infra/edit_sequence.h"

using namespace shelltest;

namespace
{

constexpr double kRate = 48000.0;
constexpr double kTempo = 120.0;
constexpr int32 kBlock = 512;

// The blocks a host sends from the song position `beat` on for `beats`, the chord starting
// in the first when asked.
std::vector<Event> Song(EditorRequests& f, double beat, double beats, bool playing, bool chord)
{
    std::vector<Event> out;
    const double perBlock = kBlock / kRate * kTempo / 60.0;
    for (double b = 0.0; b < beats; b += perBlock)
    {
        ProcessContext c = host::Transport(kRate, kTempo, beat + (playing ? b : 0.0), playing);
        host::EventList in;
        if (chord && b == 0.0)
            for (int16 pitch : {60, 64, 67})
                in.NoteOn(0, 0, pitch, 0.8f);
        for (const Event& e : f.Process(kBlock, &in, &c))
            out.push_back(e);
    }
    return out;
}

} // namespace

// The chain chosen while the transport stood switched with the song position where the
// transport had stopped as its restart point: from bar 1 it stayed silent until the song
// reached that point.
TEST_F(EditorRequests, ARegressionAChainEmptiedAndRefilledWhileStoppedPlaysFromBar1OnItsSample)
{
    struct Row
    {
        bool insert; // "Insert initial", else "Initialize"
        int32_t chain;
    } rows[] = {{false, 1}, {true, 1}, {false, 4}};
    Start();
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "insert " << r.insert << " chain " << r.chain + 1);
        Param_ApplyGuiEdit(engine(), Par::CurChain, 0, 0);
        Song(*this, 0.0, 2.0, false, false);
        Song(*this, 0.0, 28.0, true, true);
        Song(*this, 28.0, 1.0, false, false);

        Param_ApplyGuiEdit(engine(), Par::CurChain, r.chain, 0);
        Song(*this, 28.0, 0.5, false, false);
        r.insert ? plug->Chain_Insert(r.chain, 0) : plug->Chain_Init(r.chain, 0);
        Song(*this, 28.0, 0.5, false, false);
        Param_ApplyGuiEdit(engine(), Par::ChainProg1, 0, 0); // one wheel notch: "1"
        Song(*this, 28.0, 0.5, false, false);

        // Bar 1's first block: its first event is the chain's first note, at its first sample.
        const std::vector<Event> played = Song(*this, 0.0, kBlock / kRate * kTempo / 60.0, true, true);
        if (played.empty())
        {
            ADD_FAILURE() << "nothing played at bar 1";
            continue;
        }
        EXPECT_EQ(played[0].type, Event::kNoteOnEvent);
        EXPECT_EQ(played[0].sampleOffset, 0);
        EXPECT_EQ(played[0].noteOn.pitch, 60);
    }
}
