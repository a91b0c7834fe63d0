/*
 * Checks the path of a value from the caller or the host into the engine's storage and back.
 * Writes are clamped or rounded by the parameter's range, then land in the bank, program, chain or
 * settings storage that the index selects; reads return the stored form or, for mask lanes, the
 * value behind the bit. Host tests send the same values through the 0..1 scale. Each test builds
 * its own engine, but the settings are shared by the process and have to be put back.
 */
#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "core/params/settings.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

namespace
{

// With bitMode 0 a mask lane gives its raw mask, with 1 the value of its lowest set bit.
int32_t stored(ArpEngine* e, int32_t index, int32_t bitMode = 0) { return Param_Get(e, index, e->ActiveProgram, bitMode); }

// The default indexToBit of 1 turns a value into its bit on mask lanes; 0 stores the number as a
// raw mask.
void set(ArpEngine* e, int32_t index, int32_t value, int32_t indexToBit = 1)
{
    Param_Set(e, index, e->ActiveProgram, value, indexToBit);
}

} // namespace

TEST(ParamStore, WritesAreClampedToTheRange)
{
    EngineFixture f;
    struct Row
    {
        int32_t index, written, expected;
    } rows[] = {
        {Par::Gate, 200, 125}, {Par::Gate, 0, 1},       {Par::Swing, -5, -5},
        {Par::Swing, -90, -50}, {Par::Steps, 65, 64},   {Par::MidiInChannel, -7, -1},
    };
    for (const Row& r : rows)
    {
        set(f.get(), r.index, r.written);
        EXPECT_EQ(stored(f.get(), r.index), r.expected) << r.index << " <- " << r.written;
    }
}

TEST(ParamStore, NumProgramsAlwaysReadsItsMaximum)
{
    EngineFixture f;
    set(f.get(), Par::NumPrograms, 130);
    // 130 is clamped to 120 on the way in. The 50 below is stored as written, yet the read still
    // answers 120, so only the array shows what was kept.
    EXPECT_EQ(f->BankParams[Par::NumPrograms], 120);
    set(f.get(), Par::NumPrograms, 50);
    EXPECT_EQ(f->BankParams[Par::NumPrograms], 50);
    EXPECT_EQ(stored(f.get(), Par::NumPrograms), 120);
}

TEST(ParamStore, ChainValuesNeedACurrentChain)
{
    EngineFixture f;
    // Without a current chain the write has no target: it must be dropped, and the read gives -1,
    // the empty slot.
    f->ActiveChain = -1;
    set(f.get(), Par::ChainProg1 + 1, 5);
    EXPECT_EQ(stored(f.get(), Par::ChainProg1 + 1), -1);
    for (int c = 0; c < kChainCount; ++c)
        EXPECT_EQ(f->ChainProgs[c][1], -1); // every slot still empty

    f->ActiveChain = 3;
    set(f.get(), Par::ChainProg1 + 1, 5);
    EXPECT_EQ(f->ChainProgs[3][1], 5);
    EXPECT_EQ(stored(f.get(), Par::ChainProg1 + 1), 5);
}

TEST(ParamStore, ChainOutsideTheBankMeansNoChain)
{
    EngineFixture f;
    // 16 is the first index past the last chain; the negative values differ from the usual -1 for
    // no chain and must be treated alike.
    for (int32_t chain : {16, 100, -2, -130})
    {
        f->ActiveChain = chain;
        set(f.get(), Par::SendVolume, 100);
        set(f.get(), Par::ChainProg1, 7);
        EXPECT_EQ(stored(f.get(), Par::SendVolume), -1) << chain;
    }
}

TEST(ParamStore, IndicesWithoutStorageReadZeroAndIgnoreWrites)
{
    EngineFixture f;
    // Marks the first slot of both arrays, so a write that wrongly falls through to offset 0 shows
    // up.
    f->BankParams[0] = 11;
    f->ProgParams[0][0] = 12;
    for (int32_t index : {0, 39, 25, 100, 110, 120, 600, 950})
        set(f.get(), index, 3);
    EXPECT_EQ(f->BankParams[0], 11);
    EXPECT_EQ(f->ProgParams[0][0], 12);
    for (int32_t index : {25, 100, 110, 950})
        EXPECT_EQ(stored(f.get(), index), 0) << index;
}

TEST(ParamStore, ProgramValuesArePerProgramAndOthersPerBank)
{
    EngineFixture f;
    // Read before program 5 is written, to prove afterwards that program 4 kept its value.
    const int32_t stepsOf4 = Param_Get(f.get(), Par::Steps, 4, 0);
    Param_Set(f.get(), Par::Steps, 5, 12, 1);
    EXPECT_EQ(f->ProgParams[5][Par::Steps - Par::PatchVerProg], 12);
    EXPECT_NE(stepsOf4, 12);
    EXPECT_EQ(Param_Get(f.get(), Par::Steps, 4, 0), stepsOf4);
    Param_Set(f.get(), Par::Latch, 5, 1, 1); // group 2: once per bank
    EXPECT_EQ(f->BankProgParams[Par::Latch - Par::PatchVerProg], 1);
    EXPECT_EQ(Param_Get(f.get(), Par::Latch, 9, 0), 1);
}

TEST(ParamStore, ProgramOutsideTheBankIsNeverIndexed)
{
    EngineFixture f;
    // 128 is one past the last program and -1 one before the first; the writes are dropped and the
    // reads give 0.
    Param_Set(f.get(), Par::Steps, 128, 12, 1);
    Param_Set(f.get(), Lane_StepIndex(Lane_Velocity, 0), -1, 12, 1);
    EXPECT_EQ(Param_Get(f.get(), Par::Steps, 128, 0), 0);
    EXPECT_EQ(Param_Get(f.get(), Lane_StepIndex(Lane_Velocity, 0), 500, 0), 0);
}

TEST(ParamStore, CoarseVelocityRoundsToNineValues)
{
    EngineFixture f;
    f->BankParams[Par::FineVelocity] = 0;
    const int32_t step = Lane_StepIndex(Lane_Velocity, 2);
    struct Row
    {
        int32_t written, expected;
    } rows[] = {{100, 96}, {124, 127}, {7, 0}, {8, 16}, {23, 16}, {119, 112}, {120, 127}};
    // Coarse mode rounds to the nearest multiple of 16, ties upward, and caps the top at 127. 100
    // gives 96, 8 gives 16, 119 gives 112, and 120 would give 128 and so becomes 127.
    for (const Row& r : rows)
    {
        set(f.get(), step, r.written);
        EXPECT_EQ(stored(f.get(), step), r.expected) << r.written;
    }
    f->BankParams[Par::FineVelocity] = 1;
    set(f.get(), step, 100);
    EXPECT_EQ(stored(f.get(), step), 100);
}

TEST(ParamStore, BitMaskLanesStoreOneBitPerValue)
{
    EngineFixture f;
    const int32_t octave = Lane_StepIndex(Lane_Octave, 0);
    set(f.get(), octave, 1);
    // Bit k stands for min + k. The octave minimum is -3, so value 1 is bit 4, mask 16.
    EXPECT_EQ(stored(f.get(), octave, 0), 16);
    EXPECT_EQ(stored(f.get(), octave, 1), 1);

    const int32_t keySel = Lane_StepIndex(Lane_KeySelect, 0);
    set(f.get(), keySel, (1 << 1) | (1 << 3), 0);
    // Bits 1 and 3 are set; the value form follows the lowest one and gives 2. An empty mask reads
    // 0.
    EXPECT_EQ(stored(f.get(), keySel, 1), 2);
    set(f.get(), keySel, 0, 0);
    EXPECT_EQ(stored(f.get(), keySel, 1), 0);
}

TEST(ParamStore, ToggleBitSingleChoiceAndPolyphonic)
{
    EngineFixture f;
    const int32_t octave = Lane_StepIndex(Lane_Octave, 0);
    set(f.get(), octave, 1 << 3, 0);
    // In single-choice mode a toggle replaces the whole mask. The second 5 hits the row already
    // set and must not clear it.
    for (int32_t k : {0, 5, 5, 2})
    {
        Param_ToggleBit(f.get(), octave, k);
        EXPECT_EQ(stored(f.get(), octave), 1 << k);
    }

    set(f.get(), Par::PolyOctave, 1);
    // The loop left bit 2 set; polyphonic mode adds bit 4 instead of replacing it.
    Param_ToggleBit(f.get(), octave, 4);
    EXPECT_EQ(stored(f.get(), octave), (1 << 2) | (1 << 4));
    Param_ToggleBit(f.get(), octave, 2);
    Param_ToggleBit(f.get(), octave, 4); // the last set row stays
    EXPECT_EQ(stored(f.get(), octave), 1 << 4);
    // The octave lane has seven rows, 0..6, so row 9 changes nothing.
    Param_ToggleBit(f.get(), octave, 9);
    EXPECT_EQ(stored(f.get(), octave), 1 << 4);

    const int32_t scale = Lane_StepIndex(Lane_ScaleStep, 1);
    // The minimum is -12, so row 14 stores 2.
    Param_ToggleBit(f.get(), scale, 14); // plain lanes: row k is min + k
    EXPECT_EQ(stored(f.get(), scale), 2);
}

TEST(ParamStore, SettingsAreThirtyTwoBitFields)
{
    EngineFixture f;
    // The settings outlive the engine fixture, so the record is copied here and restored at the
    // end for the other tests.
    const Settings saved = g_Settings;
    set(f.get(), Par::GuiScale, 2);
    EXPECT_EQ(g_Settings.gui_size, 2);
    EXPECT_EQ(stored(f.get(), Par::GuiScale), 2);
    set(f.get(), Par::OctNumbering, 9);
    EXPECT_EQ(g_Settings.octave_numbering, 2);
    g_Settings = saved;
}

// The engine's Cur_Chain range with one chain is -1..0; its maximum of 0 was taken for "no
// parameter": nothing could be stored and the host read 0 for both values.
TEST(ParamStore, ARegressionWithOneChainCurChainStoresAndRoundTripsBothValues)
{
    EngineFixture f;
    f->BankParams[Par::NumChains] = 1;
    for (int32_t v : {0, -1})
    {
        set(f.get(), Par::CurChain, v);
        EXPECT_EQ(stored(f.get(), Par::CurChain), v);
        const double x = Param_GetNormalizedForHost(f.get(), Par::CurChain);
        // The host gets the middle of the value's slot: with two values, -1 becomes 0.25 and 0
        // becomes 0.75.
        EXPECT_DOUBLE_EQ(x, (v + 1 + 0.5) / 2.0);
        EXPECT_EQ(Param_HostToPlain(f.get(), Par::CurChain, x), v);
        set(f.get(), Par::CurChain, v == 0 ? -1 : 0);
        // The other value was stored just before, so only a working host write can bring v back.
        Param_SetFromHost(f.get(), Par::CurChain, x);
        EXPECT_EQ(stored(f.get(), Par::CurChain), v);
    }
}

TEST(ParamStore, HostNormalisationRoundTripsEveryValue)
{
    EngineFixture f;
    // Opens the full range of Cur_Chain, which otherwise ends at the chain count minus one.
    f->BankParams[Par::NumChains] = 16;
    for (int32_t index = 0; index <= Par::HostLast; ++index)
    {
        const ParamDef& d = Param_GetDef(index);
        if (d.max < 1 || index == Par::PatchVer || index == Par::PatchVerProg)
            continue;
        if ((index >= Par::MetaChain1 && index < Par::MetaChain1 + 8) || index >= Par::NumMetaChains)
            continue; // defined, but without storage
        const ParamDef dx = Param_GetDefEx(f.get(), index);
        // The engine's step is used, so that a coarse lane is only given values near its own grid.
        for (int32_t v = dx.min; v <= dx.max; v += dx.step)
        {
            set(f.get(), index, v);
            // Taken after the write, because rounding may have changed v: a coarse 112 + 16 steps
            // aside, the round trip has to preserve what was stored.
            int32_t before = stored(f.get(), index, 1);
            const double x = Param_GetNormalizedForHost(f.get(), index);
            // Slot middles never touch 0 or 1, which leaves room for rounding at both ends.
            EXPECT_GT(x, 0.0) << index << " = " << v;
            EXPECT_LT(x, 1.0);
            Param_SetFromHost(f.get(), index, x);
            ASSERT_EQ(stored(f.get(), index, 1), before) << index << " = " << v;
        }
    }
}

TEST(ParamStore, HostEdgeValues)
{
    EngineFixture f;
    // Sync has 13 values, so 1.0 * 13 would be 13, one too many; it is held at 12.
    Param_SetFromHost(f.get(), Par::Sync, 1.0f);
    EXPECT_EQ(stored(f.get(), Par::Sync), 12);
    EXPECT_DOUBLE_EQ(Param_GetNormalizedForHost(f.get(), Par::Sync), 12.5 / 13.0);
    Param_SetFromHost(f.get(), Par::Sync, 0.0f);
    EXPECT_EQ(stored(f.get(), Par::Sync), 0);
    // A host value out of range or not a number is clamped, never converted blindly.
    Param_SetFromHost(f.get(), Par::Sync, 7.5f);
    EXPECT_EQ(stored(f.get(), Par::Sync), 12);
    // NaN fails ordinary range comparisons, so it needs handling of its own; it ends at the
    // minimum.
    Param_SetFromHost(f.get(), Par::Sync, __builtin_nan(""));
    EXPECT_EQ(stored(f.get(), Par::Sync), 0);
    Param_SetFromHost(f.get(), Par::Sync, -3.0f);
    EXPECT_EQ(stored(f.get(), Par::Sync), 0);
}

TEST(ParamStore, DefinitionsWithoutStorageStayInsideTheHostRange)
{
    EngineFixture f;
    // Num. meta-chains reads 0 below its minimum of 1.
    EXPECT_EQ(stored(f.get(), Par::NumMetaChains), 0);
    for (int32_t index : {int32_t(Par::NumMetaChains), int32_t(Par::RefLoopBeats)})
    {
        const ParamDef& d = Param_GetDef(index);
        // A stored 0 below the minimum counts as the first slot. Ref loop beats, 4..64, has 61
        // values and gives 0.5 / 61 instead of a negative number.
        EXPECT_DOUBLE_EQ(Param_GetNormalizedForHost(f.get(), index), 0.5 / (d.max - d.min + 1)) << index;
    }
}

TEST(ParamStore, PolyphonicMaskGoesToTheHostRaw)
{
    EngineFixture f;
    set(f.get(), Par::PolyKeySelect, 1);
    const int32_t keySel = Lane_StepIndex(Lane_KeySelect, 7);
    // 0.1 * 128 is 12.8, cut to the mask 12, bits 2 and 3. Were it taken as a single row, the
    // second key would be lost.
    Param_SetFromHost(f.get(), keySel, 0.1f);
    EXPECT_EQ(stored(f.get(), keySel), 12);
    EXPECT_DOUBLE_EQ(Param_GetNormalizedForHost(f.get(), keySel), 12.5 / 128.0);
}

TEST(ParamStore, MatrixRowsOfALane)
{
    EngineFixture f;
    ParamRange r;
    f->BankParams[Par::SemitoneRange] = 2;
    Param_GetRange(f.get(), Lane_StepIndex(Lane_ScaleStep, 0), &r);
    EXPECT_EQ(r.min, -7);
    EXPECT_EQ(r.max, 7);
    // The first row is the offset from the definition's minimum: -7 - (-12) = 5. With range 3,
    // 0..+7, it is 0 - (-12) = 12 and 8 rows remain.
    EXPECT_EQ(r.first, 5);
    EXPECT_EQ(r.rows, 15);

    f->BankParams[Par::SemitoneRange] = 3;
    Param_GetRange(f.get(), Lane_StepIndex(Lane_ScaleStep, 0), &r);
    EXPECT_EQ(r.first, 12);
    EXPECT_EQ(r.rows, 8);

    Param_GetRange(f.get(), Lane_StepIndex(Lane_Velocity, 0), &r);
    // Coarse velocity shows nine rows, 0 to 127 in steps of 16, while the host scale keeps all 128
    // values.
    EXPECT_EQ(r.rows, 9);
    EXPECT_EQ(r.step, 16);
    EXPECT_EQ(r.values, 128);
}
