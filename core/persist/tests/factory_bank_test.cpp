/*
 * Checks that the built-in factory bank unpacks, loads without an error, is written back byte for
 * byte, and offers and plays what the tests demand of it. The data goes from FactoryBankData
 * through RLE_Expand into an FXB image, whose bank chunk starts behind the header;
 * FactoryBank_Load brings the bank into an engine, where Value and LaneValue read it. The last
 * test works out from the stored programs when each slot of a chain is due and compares that with
 * a ChainRun, which plays the chain block by block on a simulated plug-in.
 */
#include "core/engine/block.h"
#include "core/engine/chain.h"
#include "core/engine/clock.h"
#include "core/engine/midi_in.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/factory_bank_data.h"
#include "core/persist/rle.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

std::unique_ptr<BankChunk> ExpandedImage()
{
    auto image = std::make_unique<BankChunk>();
    *image = {};
    EXPECT_TRUE(RLE_Expand(image.get(), FactoryBankData, FactoryBankDataSize));
    return image;
}

// The casts come before the shifts because a uint8_t is promoted to int, where a high first byte
// shifted by 24 would not fit.
uint32_t Be32(const BankChunk& c, int32_t at)
{
    return uint32_t(c.data[at]) << 24 | uint32_t(c.data[at + 1]) << 16 | uint32_t(c.data[at + 2]) << 8 |
           uint32_t(c.data[at + 3]);
}

// Names count from 1 and indices from 0, so the program at index 0 has its initial name if it is
// called "Program 01".
bool IsInitialName(const char* name, int32_t index, const char* kind)
{
    char initial[kNameLength];
    std::snprintf(initial, sizeof initial, "%s %02d", kind, index + 1);
    return std::strcmp(name, initial) == 0;
}

int32_t Value(const ArpEngine* e, int32_t p, int32_t index)
{
    return e->ProgParams[p][index - Par::PatchVerProg];
}
int32_t LaneValue(const ArpEngine* e, int32_t p, int32_t lane, int32_t s)
{
    return e->LaneSteps[p][64 * lane + s];
}

} // namespace

TEST(FactoryBank, ANewEngineHoldsTheFactoryBank)
{
    EngineFixture f;
    FactoryBank_Load(f.get());
    EXPECT_EQ(f->PatchVer_loaded, 17);
    EXPECT_EQ(f->BankLoaded, 1);
    for (int32_t p = 0; p < kProgramCount; ++p)
        EXPECT_GT(std::strlen(f->ProgNames[p]), 0u) << p;
    for (int32_t c = 0; c < kChainCount; ++c)
        EXPECT_GT(std::strlen(f->ChainNames[c]), 0u) << c;
    EXPECT_EQ(f->BankParams[Par::NumChains], 16);
    EXPECT_STREQ(f->ProgNames[0], "Up Sixteenths");
}

TEST(FactoryBank, ReadsWithoutAnError)
{
    EngineFixture f;
    auto image = ExpandedImage();
    // Filled beforehand, so an empty text afterwards proves that the reader cleared it.
    char error[kErrorTextLength] = "x";
    Bank_SetChunk(f.get(), image.get(), kFxbHeaderSize, error);
    EXPECT_STREQ(error, "");
}

TEST(FactoryBank, LoadsUnchanged)
{
    EngineFixture f;
    FactoryBank_Load(f.get());
    auto image = ExpandedImage();
    auto written = std::make_unique<BankChunk>();
    *written = {};
    Bank_GetChunk(f.get(), written.get());
    // Bank_GetChunk writes the bank without the FXB header, so the image is compared from
    // kFxbHeaderSize on.
    ASSERT_EQ(written->length, image->length - kFxbHeaderSize);
    EXPECT_EQ(std::memcmp(written->data, image->data + kFxbHeaderSize, size_t(written->length)), 0);
}

TEST(FactoryBank, IsNotLoadedOverABankAlreadyRead)
{
    EngineFixture f;
    f->BankLoaded = 1;
    std::snprintf(f->ProgNames[0], kNameLength, "Restored");
    FactoryBank_Load(f.get());
    EXPECT_STREQ(f->ProgNames[0], "Restored");
    EXPECT_EQ(f->PatchVer_loaded, 0);
}

TEST(FactoryBank, IsAnFxbImageThatRecodesToItself)
{
    auto image = ExpandedImage();
    ASSERT_EQ(image->length, 71494);
    EXPECT_EQ(std::memcmp(image->data, "CcnK", 4), 0);
    // This size leaves out the first 8 bytes, 71494 - 8 = 71486; the chunk size at 156 leaves out
    // the 160 bytes ahead of the chunk, 71494 - 160 = 71334.
    EXPECT_EQ(Be32(*image, 4), 71486u);
    EXPECT_EQ(std::memcmp(image->data + 8, "FBCh", 4), 0);
    EXPECT_EQ(Be32(*image, 12), 2u);
    EXPECT_EQ(std::memcmp(image->data + 16, "Nmbl", 4), 0);
    EXPECT_EQ(Be32(*image, 20), 20306u);
    EXPECT_EQ(Be32(*image, 24), 128u);
    EXPECT_EQ(Be32(*image, 156), 71334u);
    EXPECT_EQ(std::memcmp(image->data + 160, "bbnk", 4), 0);

    // RLE_Compress gets only a destination and takes its input from the shared RleScratch, so the
    // image must be there before the call.
    RleScratch = *image;
    auto coded = std::make_unique<BankChunk>();
    ASSERT_TRUE(RLE_Compress(coded.get()));
    ASSERT_EQ(coded->length, FactoryBankDataSize);
    EXPECT_EQ(std::memcmp(coded->data, FactoryBankData, size_t(FactoryBankDataSize)), 0);
}

// The factory bank is the first thing a user hears: it must show what the engine can do.
TEST(FactoryBank, ShowsTheEnginesRange)
{
    EngineFixture f;
    FactoryBank_Load(f.get());
    const ArpEngine* e = f.get();

    int32_t designed = 0;
    std::set<int32_t> orders, stepTypes, syncs, keyBits;
    bool swing = false, scaleSteps = false, polyOctave = false, polyKeys = false, velocity = false;
    bool gateLane = false, channelLane = false, octaves = false, fixedKey = false, forced = false;
    int32_t longest = 0, pagesUsed = 0;
    for (int32_t p = 0; p < kProgramCount; ++p)
    {
        // Programs that still bear their initial name do not count, so a feature found only in
        // them cannot satisfy the checks below.
        if (IsInitialName(e->ProgNames[p], p, "Program")) continue;
        ++designed;
        const int32_t steps = Value(e, p, Par::Steps);
        longest = std::max(longest, steps);
        // Rounded up to pages of 16 steps: 16 steps are 1 page, 17 are (17 + 15) / 16 = 2.
        pagesUsed = std::max(pagesUsed, (steps + 15) / 16);
        orders.insert(Value(e, p, Par::OrderAlgorithm));
        syncs.insert(Value(e, p, Par::Sync));
        swing |= Value(e, p, Par::Swing) != 0;
        forced |= Value(e, p, Par::ForceScaleScale) != 0;
        const bool channels = Value(e, p, Par::GateLaneMode) == 1;
        for (int32_t s = 0; s < steps; ++s)
        {
            stepTypes.insert(LaneValue(e, p, Lane_StepType, s));
            const uint8_t keys = uint8_t(LaneValue(e, p, Lane_KeySelect, s));
            const uint8_t octave = uint8_t(LaneValue(e, p, Lane_Octave, s));
            for (int32_t b = 0; b < 7; ++b)
                if (keys & (1 << b)) keyBits.insert(b);
            // keys & (keys - 1) drops the lowest set bit, so it is non-zero from two bits on: 6 &
            // 5 = 4, but 4 & 3 = 0. Several keys count only where the program's poly parameter is
            // on.
            polyKeys |= Value(e, p, Par::PolyKeySelect) && (keys & (keys - 1));
            polyOctave |= Value(e, p, Par::PolyOctave) && (octave & (octave - 1));
            octaves |= octave != 8;
            fixedKey |= (keys & 1) != 0;
            scaleSteps |= forced && LaneValue(e, p, Lane_ScaleStep, s) != 0;
            velocity |= LaneValue(e, p, Lane_Velocity, s) != 96;
            const int32_t gate = LaneValue(e, p, Lane_Gate, s);
            gateLane |= !channels && gate != 0;
            channelLane |= channels && gate > 0;
        }
    }
    EXPECT_GE(designed, 48);
    EXPECT_EQ(orders.size(), 8u) << "every order algorithm";
    EXPECT_EQ(stepTypes.size(), 6u) << "every step type";
    EXPECT_EQ(keyBits.size(), 7u) << "Fix, Rt and k1..k5";
    EXPECT_TRUE(fixedKey && octaves && scaleSteps && polyKeys && polyOctave);
    for (int32_t straight : {2, 4, 6, 8})
        EXPECT_TRUE(syncs.count(straight)) << "straight sync " << straight;
    for (int32_t dotted : {10, 11, 12})
        EXPECT_TRUE(syncs.count(dotted)) << "dotted sync " << dotted;
    for (int32_t triplet : {1, 3, 5, 7})
        EXPECT_TRUE(syncs.count(triplet)) << "triplet sync " << triplet;
    EXPECT_TRUE(swing);
    EXPECT_EQ(longest, 64);
    EXPECT_EQ(pagesUsed, 4);
    EXPECT_TRUE(velocity && gateLane && channelLane);

    int32_t playingChains = 0;
    for (int32_t c = 0; c < kChainCount; ++c)
    {
        int32_t filled = 0;
        for (int32_t s = 0; s < kChainSlots; ++s)
        {
            const int32_t p = e->ChainProgs[c][s];
            // A negative entry is an empty slot.
            if (p < 0) continue;
            ++filled;
            EXPECT_FALSE(IsInitialName(e->ProgNames[p], p, "Program")) << "chain " << c << " slot " << s;
        }
        playingChains += filled >= 2;
    }
    EXPECT_GE(playingChains, 8);
}

namespace
{

// What a chain of the factory bank does when it plays: which chain and program are current
// at each block, the transport running from 0 at 120 BPM with a chord held.
struct ChainRun
{
    struct Sample
    {
        double beat;
        int32_t chain, program;
    };
    std::vector<Sample> samples;

    ChainRun(int32_t chain, double beats)
    {
        EngineFixture f;
        FactoryBank_Load(f.get());
        f.plug.sampleRate = 48000.0f;
        f.plug.tempo = 120.0f;
        // Chain_OnSelect is given no chain number, so the parameter must be set first.
        Param_Set(f.get(), Par::CurChain, f->ActiveProgram, chain, 0);
        Chain_OnSelect(f.get());
        for (uint8_t note : {60, 64, 67})
            ArpEngine_ProcessMidiIn(f.get(), 0x90, 0, note, 100);
        f.plug.playing = true;
        const int32_t block = 512;
        // At 48000 samples per second and 120 BPM a beat is 24000 samples, so a block of 512 moves
        // on by about 0.021 beats.
        for (int64_t at = 0; double(at) / 24000.0 < beats; at += block)
        {
            f.plug.position = float(double(at) / 24000.0);
            ArpEngine_ProcessBlock(f.get(), block);
            f.plug.midiOut.clear();
            // Taken after the block but marked with the beat at its start, so a change inside the
            // block appears up to one block early.
            samples.push_back({double(at) / 24000.0, f->ActiveChain, f->ActiveProgram});
        }
    }

    double firstBeatOf(int32_t chain) const
    {
        for (const Sample& s : samples)
            if (s.chain == chain) return s.beat;
        return -1.0;
    }
    // Returns the first sample at or after the beat, or the last one when the run is shorter. It
    // needs at least one sample, so the run must be longer than 0 beats.
    const Sample& at(double beat) const
    {
        for (const Sample& s : samples)
            if (s.beat >= beat) return s;
        return samples.back();
    }
};

} // namespace

// A chain is heard as a sequence: each slot's program must come in when its time comes,
// and the next chain when the cycle ends (the chain grid is one bar). Regression: a one-step
// program held its chain for good, cycles off the bar line handed over late, and dotted
// programs off their own step grid came in late.
TEST(FactoryBank, EveryChainPlaysEachSlotOnTimeAndHandsOverWhenItsCycleEnds)
{
    EngineFixture f;
    FactoryBank_Load(f.get());
    const ArpEngine* e = f.get();
    ASSERT_EQ(e->BankParams[Par::ChainQuantize], 7) << "1 bar";
    const double late = 0.1; // beats: a few blocks

    for (int32_t c = 0; c < kChainCount; ++c)
    {
        std::vector<std::pair<double, int32_t>> slots; // start beat in the cycle, program
        double cycle = 0.0;
        for (int32_t s = 0; s < kChainSlots; ++s)
        {
            const int32_t p = e->ChainProgs[c][s];
            if (p < 0) continue;
            slots.push_back({cycle, p});
            // Slots follow each other without gaps, and empty ones take no time: 16 steps of a
            // quarter beat would put the next slot 4 beats later.
            cycle += Value(e, p, Par::Steps) * double(Clock_SyncBeats(Value(e, p, Par::Sync)));
        }
        if (slots.size() < 2) continue;
        SCOPED_TRACE(std::string("chain ") + std::to_string(c + 1) + " " + e->ChainNames[c]);

        // The first 4 beats allow for a start that waits for the bar line, and the last 8 leave
        // room to see the next chain come in.
        ChainRun run(c, 4.0 + cycle + 8.0);
        const double start = run.firstBeatOf(c);
        ASSERT_GE(start, 0.0);
        for (const auto& [offset, program] : slots)
        {
            const ChainRun::Sample& s = run.at(start + offset + late);
            EXPECT_EQ(s.chain, c) << "at beat " << offset;
            EXPECT_EQ(s.program, program) << "at beat " << offset;
        }

        const int32_t next = e->ChainParams[c][Par::NextChain - Par::ChainInitFlag];
        if (next < 3) continue; // none or the caller: nothing to hand over to from here
        // remainder measures to the nearest multiple of 4, so 7.99999 gives -0.00001 and passes,
        // where a plain modulo would give almost 4.
        EXPECT_NEAR(std::remainder(cycle, 4.0), 0.0, 1e-4)
            << "a cycle of " << cycle << " beats ends off the bar";
        // Values from 3 on name a chain, 3 being index 0, hence the subtraction.
        EXPECT_EQ(run.at(start + cycle + late).chain, next - 3) << "cycle of " << cycle << " beats";
    }
}
