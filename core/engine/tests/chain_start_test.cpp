// A chain chosen, emptied and given a program again while no song plays, then the transport
// started at the song's start: through the block driver, as a host drives it.
#include "core/bank/chain_edit.h"
#include "core/bank/program_edit.h"
#include "core/engine/reactions.h"
#include "core/engine/tests/engine_test_util.h"

#include <gtest/gtest.h>

namespace
{

constexpr int32_t kBlock = 512;
constexpr float kBeatsPerBlock = kBlock / 24000.0f; // 120 BPM at 48 kHz
constexpr int32_t kQuantize_1Bar = 7;
constexpr int32_t kProgram = 3;

// A user's edit: the value stored for the current program and the engine's reaction.
void edit(Engine48k& f, int32_t index, int32_t value)
{
    Param_Set(f.get(), index, f->ActiveProgram, value, 0);
    ArpEngine_OnParamChange(f.get(), index, 1);
}

void chord(Engine48k& f, bool on)
{
    for (int note : {60, 64, 67})
        on ? f.noteOn(note) : f.noteOff(note);
}

// Blocks from the song position `from` for `beats`, the transport playing or not.
void run(Engine48k& f, bool playing, float from, float beats)
{
    f.plug.playing = playing;
    f.plug.position = from;
    for (float b = 0.0f; b < beats; b += kBeatsPerBlock)
    {
        f.block(kBlock);
        if (playing) f.plug.position += kBeatsPerBlock;
    }
}

} // namespace

// The switch to the chain chosen while the transport stood took its restart point from where
// the song had stopped (or from the internal clock that ran for held keys): started at bar 1,
// the chain stayed silent for as many beats as that point lay into the song.
TEST(ChainStart, ARegressionAChainEmptiedAndRefilledWhileStoppedPlaysFromBar1)
{
    enum Before
    {
        SongPlayedAndStopped,
        KeysHeldOnTheInternalClock,
    };
    struct Row
    {
        Before before;
        bool insert; // an initial chain inserted in its place, else initialised
    } rows[] = {{SongPlayedAndStopped, false},
                {SongPlayedAndStopped, true},
                {KeysHeldOnTheInternalClock, false},
                {KeysHeldOnTheInternalClock, true}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "before " << r.before << " insert " << r.insert);
        Engine48k f;
        f.set(Par::ChainRestartOnSwitch, 1);
        f.set(Par::ChainQuantize, kQuantize_1Bar);
        f->ProgParams[kProgram][Par::Steps - Par::PatchVerProg] = 16;
        f->ProgParams[kProgram][Par::Sync - Par::PatchVerProg] = 4; // "1/16"
        f->ChainProgs[0][0] = 1;
        f->ChainProgs[1][0] = 2;
        edit(f, Par::CurChain, 0);

        chord(f, true);
        if (r.before == SongPlayedAndStopped)
        {
            run(f, true, 0.0f, 21.3f);
            chord(f, false);
            run(f, false, 21.3f, 1.0f);
        }
        else
            run(f, false, 0.0f, 21.3f);

        edit(f, Par::CurChain, 1);
        run(f, false, 21.3f, 4.0f); // the internal clock switches at the next bar
        if (r.insert)
            Chain_Insert(f.get(), 1, Edit_Refresh | Edit_Status);
        else
            Chain_Init(f.get(), 1, Edit_Refresh | Edit_Status);
        run(f, false, 21.3f, 0.5f);
        edit(f, Par::ChainProg1, kProgram);
        run(f, false, 21.3f, 0.5f);
        EXPECT_EQ(f->ActiveChain, 1);
        EXPECT_EQ(f->ActiveProgram, kProgram);

        TakeMidi(f.plug);
        f.plug.playing = true;
        f.plug.position = 0.0f;
        if (r.before == SongPlayedAndStopped) chord(f, true);
        f.block(kBlock);
        // Notes the internal clock played may end first.
        const MidiMsg* first = nullptr;
        for (const MidiMsg& m : f.plug.midiOut)
            if ((m.status & 0xF0) == 0x90 && !first) first = &m;
        if (!first)
        {
            ADD_FAILURE() << "no note played";
            continue;
        }
        EXPECT_EQ(first->data1, 60);
        EXPECT_EQ(first->offset, 0);
        EXPECT_EQ(f->Step, 0);
    }
}

// Leaving a chain restarts the pattern at the nearest bar, here the next one: the transport
// stopped before it, where no step had played, and nothing reset the restart point, so the next
// start at bar 1 stayed silent until the song reached it.
TEST(ChainStart, ARegressionAStopBeforeTheRestartPointLeavesNoneBehind)
{
    Engine48k f;
    f.set(Par::ChainRestartOnSwitch, 1);
    f.set(Par::ChainQuantize, kQuantize_1Bar);
    f->ChainProgs[0][0] = 1;
    edit(f, Par::CurChain, 0);
    chord(f, true);
    run(f, true, 0.0f, 10.6f);
    edit(f, Par::CurChain, -1);
    run(f, true, 10.6f, 0.4f);
    ASSERT_EQ(f->ActiveChain, -1);
    ASSERT_EQ(f->Step, -1); // the restart point lies ahead
    chord(f, false);
    run(f, false, 11.0f, 1.0f);

    // The chord comes in once the song plays, so no internal clock runs into the start.
    TakeMidi(f.plug);
    run(f, true, 0.0f, kBeatsPerBlock);
    chord(f, true);
    run(f, true, kBeatsPerBlock, 1.0f);
    const std::vector<Msg> midi = TakeMidi(f.plug);
    ASSERT_FALSE(midi.empty());
    EXPECT_EQ(midi[0], Msg(0x90, 60, 96));
}
