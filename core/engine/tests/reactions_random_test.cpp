// Random parameter changes, chain selections and raw bank bytes (as a loaded bank may
// hold them) against the selection, chain and reaction operations: no access outside
// the engine's arrays (the sanitizer build watches), valid MIDI out, sane state.
#include "core/engine/chain.h"
#include "core/engine/program.h"
#include "core/engine/reactions.h"
#include "core/engine/tests/chains_fixture.h"
#include "core/params/settings.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// The ASSERT macros return from this helper alone, so the caller has to ask HasFatalFailure to
// stop. Each check carries the iteration number, which leads back to the failing step of the
// seeded run. A message needs a status of 0x80 or above, data bytes below 0x80, and offset 0.
void expect_sane(ArpEngine* e, const FakePlug& plug, int iteration)
{
    ASSERT_GE(e->ActiveProgram, 0) << iteration;
    ASSERT_LT(e->ActiveProgram, kProgramCount) << iteration;
    ASSERT_EQ(e->CurProgParams, e->ProgParams[e->ActiveProgram]) << iteration;
    ASSERT_GE(e->PatternShiftAcc, -8) << iteration;
    ASSERT_LE(e->PatternShiftAcc, 8) << iteration;
    ASSERT_GE(e->ChainSlot, -1) << iteration;
    ASSERT_LT(e->ChainSlot, kChainSlots) << iteration;
    for (const MidiMsg& m : plug.midiOut)
    {
        ASSERT_GE(m.status, 0x80) << iteration;
        ASSERT_LT(m.data1, 0x80) << iteration;
        ASSERT_LT(m.data2, 0x80) << iteration;
        ASSERT_EQ(m.offset, 0) << iteration;
    }
}

} // namespace

TEST(ChainsRandom, RandomChangesAndBankBytesStayInsideTheEngine)
{
    Settings saved = g_Settings;
    // The fixed seed keeps the sequence of operations the same between runs, so a failure can be
    // repeated.
    std::mt19937 rng(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    ChainsFixture f;
    ArpEngine* e = f.get();
    for (int i = 0; i < 20000; ++i)
    {
        switch (pick(0, 9))
        {
        case 0: // a raw byte where a loaded bank keeps chain and program values
        {
            // Written straight into the arrays, past the range checks of Param_Set. The operations
            // that read these values later must cope with any of the 256 byte values.
            int8_t b = int8_t(pick(-128, 127));
            switch (pick(0, 3))
            {
            case 0:
                e->BankParams[pick(1, 19)] = b;
                break;
            case 1:
                e->ChainParams[pick(0, kChainCount - 1)][pick(0, 4)] = b;
                break;
            case 2:
                e->ChainProgs[pick(0, kChainCount - 1)][pick(0, kChainSlots - 1)] = b;
                break;
            default:
                e->ProgParams[pick(0, kProgramCount - 1)][pick(1, kProgParamCount - 1)] = b;
                break;
            }
            break;
        }
        case 1:
            Chain_Switch(e, int8_t(pick(-128, 127)));
            break;
        case 2:
            Chain_OnSelect(e);
            break;
        case 3:
            e->Running = uint8_t(pick(0, 1));
            e->StepsPerBeat = float(pick(1, 16));
            // The old position is kept before a new one from -1.0 to 100.0 is drawn in quarter
            // steps. Positions can therefore jump backwards, stand still or lie before the song
            // start.
            e->PrevPos = e->Pos;
            e->Pos = float(pick(-4, 400)) / 4.0f;
            e->ChainSlotSearch = uint8_t(pick(0, 1));
            Chain_FindSlot(e);
            break;
        case 4:
            Chain_AdvanceProgram(e);
            break;
        case 5:
            Chain_ApplyNextChain(e);
            break;
        case 6:
            // The range reaches well beyond the bank on both sides, so the limiting of the program
            // number is tried as well.
            Program_Select(e, int16_t(pick(-300, 300)), uint8_t(pick(0, 3)));
            break;
        case 7:
            Program_PatternShift(e, int8_t(pick(-128, 127)));
            break;
        case 8:
            Page_Step(e, int8_t(pick(-3, 3)));
            break;
        default:
        {
            // One draw in six takes an index from -10 to 1200, which includes invalid ones; the
            // rest stay in 1..127, where a change is more likely to cause a reaction.
            int32_t index = pick(0, 5) == 0 ? pick(-10, 1200) : pick(1, 127);
            // The editor settings are process-wide; keep their values in range here.
            if (index >= Par::GuiSkin && index <= Par::DummyOutsVst3) break;
            // Values from -200 to 200 go beyond what an int8_t holds. The reaction is called
            // whether or not the store accepted the value, so it must also cope with a refused
            // change.
            Param_Set(e, index, e->ActiveProgram, pick(-200, 200), pick(0, 1));
            ArpEngine_OnParamChange(e, index, 1);
            break;
        }
        }
        expect_sane(e, f.plug, i);
        // Leaves the loop and not the test, so that the settings below are still restored after a
        // failure.
        if (HasFatalFailure()) break;
        // Without this the record would grow through all 20000 rounds, and each check would go
        // over old messages again.
        f.plug.clear();
    }
    g_Settings = saved;
}
