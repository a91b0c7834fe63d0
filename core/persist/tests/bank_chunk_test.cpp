/*
 * Checks that a bank or a single program survives being written to a chunk and read back, and that
 * damaged chunks end in the right message with the engine's values in range. FillValidBank fills
 * an engine with seeded random values, Written turns it into bytes, ChunkOf puts bytes into a
 * chunk, and Load reads that chunk into an engine and returns the error text. Tests of bad input
 * either patch a written bank at its fixed offsets or assemble records with ChunkBuilder. Byte
 * equality after a round trip only holds because the filler stays within what the reader accepts
 * unchanged.
 */
#include "core/engine/block.h"
#include "core/engine/engine_params.h"
#include "core/engine/reactions.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/tests/chunk_builder.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// A bank of random values, each one the store could hold, and random bytes where the
// chunk carries bytes no parameter reads (they must survive too).
void FillValidBank(ArpEngine* e, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    auto raw = [&] { return int8_t(pick(-128, 127)); };

    // Starts at 1 because byte 0 is the version, which the writer sets itself. A definition with a
    // maximum below 1 marks a byte without a usable range, so it gets any value.
    for (int32_t i = 1; i < 20; ++i)
    {
        const ParamDef d = Param_GetDefEx(e, i);
        e->BankParams[i] = d.max < 1 ? raw() : int8_t(pick(d.min, d.max));
    }
    e->BankParams[Par::NumPrograms] = 120;
    // Needs NumChains from the loop above. A chain at or beyond the count would be moved to the
    // last chain on loading, and the written bytes would then differ.
    e->BankParams[Par::CurChain] = int8_t(pick(-1, e->BankParams[Par::NumChains] - 1));
    for (int32_t k = 0; k < kProgParamCount; ++k)
    {
        const ParamDef& d = Param_GetDef(Par::PatchVerProg + k);
        // In this block the bytes of program-group parameters are the unread ones, so they are
        // filled raw. The program blocks below use the opposite test on the group.
        bool used = d.max >= 1 && d.group != ParamGroup_Program && k > 0;
        e->BankProgParams[k] = used ? int8_t(pick(d.min, d.max)) : raw();
    }
    for (int32_t c = 0; c < kChainCount; ++c)
    {
        for (int32_t k = 0; k < 5; ++k)
        {
            const ParamDef& d = Param_GetDef(Par::ChainInitFlag + k);
            e->ChainParams[c][k] = int8_t(pick(d.min, d.max));
        }
        for (int32_t s = 0; s < kChainSlots; ++s)
            e->ChainProgs[c][s] = int8_t(pick(-1, 127));
        for (int32_t i = 0; i < kNameLength; ++i)
            e->ChainNames[c][i] = char(pick(1, 127));
        // Guarantees a terminator at a random place. The bytes after it stay random, so a reader
        // or writer that stops at the zero fails the comparison.
        e->ChainNames[c][pick(0, kNameLength - 1)] = 0;
    }
    for (int32_t p = 0; p < kProgramCount; ++p)
    {
        int8_t* block = e->ProgParams[p];
        // Byte 0 is left out: each program record is written with version 17 whatever the engine
        // holds there.
        for (int32_t k = 1; k < kProgParamCount; ++k)
        {
            const ParamDef& d = Param_GetDef(Par::PatchVerProg + k);
            bool used = d.max >= 1 && d.group == ParamGroup_Program;
            block[k] = used ? int8_t(pick(d.min, d.max)) : raw();
        }
        // The gate lane's range depends on this parameter: 0 to 16 when it is 1, the definition's
        // own range otherwise. It is read after the block has been filled, so the steps fit the
        // mode just drawn.
        const bool channels = block[Par::GateLaneMode - Par::PatchVerProg] == 1;
        for (int32_t lane = 0; lane < Lane_Count; ++lane)
        {
            const ParamDef& d = Param_GetDef(Lane_StepIndex(lane, 0));
            for (int32_t s = 0; s < kLaneSteps; ++s)
            {
                int8_t v;
                // Masks use seven bits. A set top bit would be cleared on loading and break the
                // round trip.
                if (d.kind == ParamKind_BitMask)
                    v = int8_t(pick(0, 127));
                else if (lane == Lane_Gate && channels)
                    v = int8_t(pick(0, 16));
                else
                    v = int8_t(pick(d.min, d.max));
                e->LaneSteps[p][kLaneSteps * lane + s] = v;
            }
        }
        for (int32_t i = 0; i < kNameLength; ++i)
            e->ProgNames[p][i] = char(pick(-128, 127));
        e->ProgNames[p][pick(0, kNameLength - 1)] = 0;
    }
}

Bytes Written(ArpEngine* e)
{
    // The writer appends at the chunk's length, so the chunk must start zeroed for the bank to
    // begin at byte 0.
    auto chunk = std::make_unique<BankChunk>();
    *chunk = {};
    Bank_GetChunk(e, chunk.get());
    return Bytes(chunk->data, chunk->data + chunk->length);
}

// Places bytes at offset with zeros in front. The length includes those zeros, as it does for a
// bank behind a file header.
std::unique_ptr<BankChunk> ChunkOf(const Bytes& bytes, int32_t offset = 0)
{
    auto chunk = std::make_unique<BankChunk>();
    *chunk = {};
    std::copy(bytes.begin(), bytes.end(), chunk->data + offset);
    chunk->length = offset + int32_t(bytes.size());
    return chunk;
}

int32_t Le32(const Bytes& b, size_t at)
{
    // Lowest byte first: 9E 16 01 00 gives 0x1169E, or 71326. Widening each byte to unsigned
    // before the shift keeps a top byte of 0x80 or more out of a signed shift.
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}

std::string TagAt(const Bytes& b, size_t at)
{
    return std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

std::string Load(EngineFixture& f, BankChunk* chunk, int32_t position = 0)
{
    // Starts non-empty, so an empty result proves that a successful load cleared the buffer.
    char error[kErrorTextLength] = "untouched";
    Bank_SetChunk(f.get(), chunk, position, error);
    return error;
}

} // namespace

TEST(BankChunkWriter, WritesTheVersion17LayoutRecordByRecord)
{
    EngineFixture f;
    FillValidBank(f.get(), 1);
    // Versions other than 17 in the engine show that the chunk's 17 comes from the writer, and the
    // last two checks show that these bytes were not touched.
    f->BankParams[Par::PatchVer] = 3;
    f->ProgParams[9][0] = 5;
    Bytes b = Written(f.get());

    // 8 bytes of bbnk head, 28 of fixp, 50 of fpgp, 16 chains of 85 and 128 programs of 546 make
    // 71334.
    ASSERT_EQ(b.size(), 71334u);
    EXPECT_EQ(TagAt(b, 0), "bbnk");
    // A record's length leaves out its own tag and length field: 71334 - 8.
    EXPECT_EQ(Le32(b, 4), 71326);
    EXPECT_EQ(TagAt(b, 8), "fixp");
    EXPECT_EQ(Le32(b, 12), 20);
    EXPECT_EQ(b[16], 17) << "the bank version";
    EXPECT_EQ(TagAt(b, 36), "fpgp");
    EXPECT_EQ(Le32(b, 40), 42);
    EXPECT_EQ(std::memcmp(&b[44], f->BankProgParams, 42), 0);
    for (int c = 0; c < kChainCount; ++c)
    {
        // The chains start at 8 + 28 + 50 = 86. Each takes 85 bytes: chnp 8 + 5, chns 8 + 8 and
        // chnn 8 + 48, which puts the later tags at 13 and 29.
        size_t at = 86 + 85 * size_t(c);
        EXPECT_EQ(TagAt(b, at), "chnp");
        EXPECT_EQ(Le32(b, at + 4), 5);
        EXPECT_EQ(std::memcmp(&b[at + 8], f->ChainParams[c], 5), 0);
        EXPECT_EQ(TagAt(b, at + 13), "chns");
        EXPECT_EQ(std::memcmp(&b[at + 21], f->ChainProgs[c], 8), 0);
        EXPECT_EQ(TagAt(b, at + 29), "chnn");
        EXPECT_EQ(Le32(b, at + 33), 48);
        EXPECT_EQ(std::memcmp(&b[at + 37], f->ChainNames[c], 48), 0);
    }
    for (int p = 0; p < kProgramCount; ++p)
    {
        // 86 + 16 * 85 = 1446. A program is its 8-byte head, prgp 8 + 42, pgnm 8 + 48 and six
        // lanes of 8 + 64, together 546.
        size_t at = 1446 + 546 * size_t(p);
        EXPECT_EQ(TagAt(b, at), "prog");
        EXPECT_EQ(Le32(b, at + 4), 538);
        EXPECT_EQ(TagAt(b, at + 8), "prgp");
        EXPECT_EQ(b[at + 16], 17) << "the program version of " << p;
        // Skips the version byte, which is 17 in the chunk and may be anything in the engine, such
        // as the 5 in program 9. That leaves 41 of the 42 bytes.
        EXPECT_EQ(std::memcmp(&b[at + 17], &f->ProgParams[p][1], 41), 0);
        EXPECT_EQ(TagAt(b, at + 58), "pgnm");
        EXPECT_EQ(std::memcmp(&b[at + 66], f->ProgNames[p], 48), 0);
        for (int k = 0; k < 6; ++k)
        {
            // The first lane follows the name at 58 + 8 + 48 = 114, and each next one lies 72
            // bytes on.
            EXPECT_EQ(TagAt(b, at + 114 + 72 * size_t(k)), std::string("stp") + char('0' + k));
            EXPECT_EQ(Le32(b, at + 118 + 72 * size_t(k)), 64);
            EXPECT_EQ(std::memcmp(&b[at + 122 + 72 * size_t(k)], &f->LaneSteps[p][64 * k], 64), 0);
        }
    }
    // Regression: the writer set the engine's own version bytes to 17, so a save on one
    // thread changed the bank another thread read. Saving changes nothing in the bank.
    EXPECT_EQ(f->BankParams[Par::PatchVer], 3);
    EXPECT_EQ(f->ProgParams[9][0], 5);
}

TEST(BankChunkWriter, BehindAnFxbHeaderTheBankLengthCountsOnlyItsOwnRecords)
{
    EngineFixture f;
    f->BankParams[Par::NumPrograms] = 120;
    auto chunk = std::make_unique<BankChunk>();
    *chunk = {};
    // Leaves room for a 160-byte header. The bank's own length must stay 71326, not grow by those
    // 160 bytes.
    chunk->length = 160;
    Bank_GetChunk(f.get(), chunk.get());
    EXPECT_EQ(chunk->length, 160 + 71334);
    Bytes b(chunk->data, chunk->data + chunk->length);
    EXPECT_EQ(TagAt(b, 160), "bbnk");
    EXPECT_EQ(Le32(b, 164), 71326);
}

TEST(BankChunkWriter, NeverWritesPastTheBufferNorMoreThan128Programs)
{
    EngineFixture f;
    // The count in the bank does not steer the writer: all 128 program records are written, so the
    // size stays the same.
    f->BankParams[Par::NumPrograms] = 127; // foreign, left by a failed read
    EXPECT_EQ(Written(f.get()).size(), 71334u);

    auto chunk = std::make_unique<BankChunk>();
    *chunk = {};
    // 40000 + 71334 is far past the 80,000-byte buffer. The writer must stop with the length
    // exactly at the capacity.
    chunk->length = 40000;
    Bank_GetChunk(f.get(), chunk.get());
    EXPECT_EQ(chunk->length, kBankChunkCapacity);
}

TEST(BankChunkRoundTrip, AWrittenBankReadsBackByteForByte)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        EngineFixture a, b;
        FillValidBank(a.get(), seed);
        Bytes first = Written(a.get());
        auto chunk = ChunkOf(first);
        EXPECT_EQ(Load(b, chunk.get()), "");
        EXPECT_EQ(b->PatchVer_loaded, 17);
        EXPECT_EQ(Written(b.get()), first) << "seed " << seed;
        // Equal chunks could still hide data that the writer drops on both sides, so the engines'
        // own arrays are compared too.
        EXPECT_EQ(std::memcmp(a->LaneSteps, b->LaneSteps, sizeof a->LaneSteps), 0);
        EXPECT_EQ(std::memcmp(a->ProgNames, b->ProgNames, sizeof a->ProgNames), 0);
        EXPECT_EQ(b->ActiveProgram, a->BankParams[Par::CurProgram]);
        EXPECT_EQ(b->ActiveChain, a->BankParams[Par::CurChain]);
    }
}

TEST(BankChunkRoundTrip, AProgramBelowChainMinusOneKeepsItsMeaning)
{
    EngineFixture a, b;
    FillValidBank(a.get(), 4);
    // Values below -1 name a program instead of a chain. The reader must neither raise -7 to -1
    // nor ask for a chain switch.
    a->BankParams[Par::CurChain] = -7; // program 5
    Bytes first = Written(a.get());
    auto chunk = ChunkOf(first);
    EXPECT_EQ(Load(b, chunk.get()), "");
    EXPECT_EQ(b->BankParams[Par::CurChain], -7);
    EXPECT_EQ(b->ActiveChain, -7);
    EXPECT_EQ(b->ChainSwitchRequest, 0);
    EXPECT_EQ(Written(b.get()), first);
}

TEST(BankChunkRoundTrip, TheConverterPrefixFormLoadsAsTheBareOne)
{
    EngineFixture a, b;
    FillValidBank(a.get(), 5);
    Bytes bare = Written(a.get());
    // Eight bytes in front of the bbnk tag. The reader has to step over them, and writing the bank
    // again gives the form without them.
    Bytes prefixed = {'t', 'f', 'f', 'p', 0, 0, 1, 0};
    prefixed.insert(prefixed.end(), bare.begin(), bare.end());
    auto chunk = ChunkOf(prefixed);
    EXPECT_EQ(Load(b, chunk.get()), "");
    EXPECT_EQ(b->PatchVer_loaded, 17);
    EXPECT_EQ(Written(b.get()), bare);
}

TEST(BankChunkRoundTrip, ABankBehindAnFxbHeaderLoadsFromItsPosition)
{
    EngineFixture a, b;
    FillValidBank(a.get(), 6);
    Bytes bare = Written(a.get());
    auto chunk = ChunkOf(bare, 160);
    // The position says where the bank starts. The zeros in the first 160 bytes are not looked at
    // as a bank.
    EXPECT_EQ(Load(b, chunk.get(), 160), "");
    EXPECT_EQ(Written(b.get()), bare);
}

TEST(BankChunkReader, LoadingRefreshesTheEditorInOrder)
{
    EngineFixture a, b;
    FillValidBank(a.get(), 7);
    a->BankParams[Par::NumChains] = 8;
    // Chain 3 lies within the 8 chains, so it is kept and a switch is requested, unlike a load
    // that selects a program below -1.
    a->BankParams[Par::CurChain] = 3;
    auto chunk = ChunkOf(Written(a.get()));
    EXPECT_EQ(Load(b, chunk.get()), "");
    EXPECT_EQ(b->BankLoaded, 1);
    EXPECT_EQ(b->ChainSwitchRequest, 1);
    EXPECT_EQ(b->ArpModeSeen, a->BankParams[Par::ArpMode]);
    // The list is compared in call order, so a refresh that is added, lost or moved fails here.
    EXPECT_EQ(b.plug.callNames("GUI_"), (std::vector<std::string>{"GUI_UpdateParam(10)", "GUI_UpdateGlobals",
                                                                  "GUI_UpdateProgram", "GUI_UpdateChains"}));
}

namespace
{

// A bank of 8 chains whose current chain is chain "13".
std::string LoadChainBeyondTheCount(EngineFixture& f)
{
    int8_t fixp[20];
    DefaultFixp(fixp);
    fixp[Par::NumChains] = 8;
    // Index 12 with 8 chains: valid indices are 0 to 7, so the load has to move it to 7.
    fixp[Par::CurChain] = 12;
    ChunkBuilder c;
    c.bankHead(fixp);
    for (int p = 0; p < kProgramCount; ++p)
        c.program("P");
    c.end();
    return Load(f, c.chunk.get());
}

} // namespace

TEST(BankChunkReader, ACurrentChainBeyondTheChainCountBecomesTheLastChain)
{
    EngineFixture f;
    EXPECT_EQ(LoadChainBeyondTheCount(f), "");
    EXPECT_EQ(f->BankParams[Par::CurChain], 7);
    // Correcting the chain brings one editor update more, for parameter 11, than a load whose
    // current chain was already in range.
    EXPECT_EQ(f.plug.callNames("GUI_UpdateParam"),
              (std::vector<std::string>{"GUI_UpdateParam(10)", "GUI_UpdateParam(11)"}));
}

// The chain the load moved to waited for the next block's switch, and the reset of a pattern
// waiting for a key ("Restart On" "key") wrote the chain of the bank over it: with the chain
// count raised before that block, chain "13" played.
TEST(BankChunkReader, ARegressionTheLastChainALoadMovedToStaysWhenTheChainCountRisesBeforeTheNextBlock)
{
    EngineFixture f;
    ASSERT_EQ(LoadChainBeyondTheCount(f), "");
    Param_Set(f.get(), Par::RestartOn, f->ActiveProgram, RestartOn_Key, 0);
    // With 16 chains the bank's index 12 would be in range again. Finding 7 after the block shows
    // that the corrected chain was kept, not the one stored in the bank.
    Param_Set(f.get(), Par::NumChains, f->ActiveProgram, 16, 0);
    ArpEngine_OnParamChange(f.get(), Par::NumChains, 1);
    ArpEngine_ProcessBlock(f.get(), 512);
    EXPECT_EQ(int(f->BankParams[Par::CurChain]), 7);
    EXPECT_EQ(f->ActiveChain, 7);
}

TEST(BankChunkReader, AChunkWithoutChainNamesKeepsTheEnginesNames)
{
    EngineFixture f;
    std::snprintf(f->ChainNames[4], kNameLength, "Mine");
    int8_t fixp[20];
    DefaultFixp(fixp);
    ChunkBuilder c;
    // The false leaves the chain-name records out, so the names already in the engine must stand
    // while programs are still read to the last one.
    c.bankHead(fixp, false);
    for (int p = 0; p < kProgramCount; ++p)
        c.program(std::string("P").append(std::to_string(p)));
    c.end();
    EXPECT_EQ(Load(f, c.chunk.get()), "");
    EXPECT_STREQ(f->ChainNames[4], "Mine");
    EXPECT_STREQ(f->ProgNames[127], "P127");
    EXPECT_EQ(f->ChainProgs[4][0], -1);
}

TEST(BankChunkReader, RecordLengthsDecideHowManyBytesAreTakenExceptForLanes)
{
    struct Row
    {
        const char* what;
        int32_t fixpLength;
        int32_t replaced; // parameters 0 .. replaced - 1 come from the chunk
    } rows[] = {{"a longer fixp skips its excess", 24, 20},
                {"a shorter fixp replaces the first bytes", 10, 10}};
    for (const Row& r : rows)
    {
        EngineFixture f;
        f->BankParams[Par::ChainQuantize] = 3;
        int8_t payload[24];
        // The four bytes past the 20 parameters are 99, so excess that leaked into the engine
        // would stand out from the 1s.
        for (int i = 0; i < 24; ++i)
            payload[i] = int8_t(i < 20 ? 1 : 99);
        payload[0] = 17;
        payload[Par::MidiInChannel] = 4;
        ChunkBuilder c;
        c.begin("bbnk")
            .tag("fixp")
            .u32(uint32_t(r.fixpLength))
            .bytes(payload, r.fixpLength)
            .record("fpgp", 42);
        for (int ch = 0; ch < kChainCount; ++ch)
            c.record("chnp", 5, -1).record("chns", 8, -1);
        // Lane lengths are not read: each lane record carries 64 bytes whatever it says.
        c.begin("prog").record("prgp", 42, 0).record("pgnm", 48, 'x');
        for (int k = 0; k < 6; ++k)
        {
            const char lane[5] = {'s', 't', 'p', char('0' + k), 0};
            c.record(lane, 64, 0, 7);
        }
        c.end().end();
        EXPECT_EQ(Load(f, c.chunk.get()), "") << r.what;
        EXPECT_EQ(f->BankParams[Par::MidiInChannel], 4) << r.what;
        // The engine held 3 before the load. A parameter whose index lies within the replaced
        // bytes becomes 1, and one behind them keeps 3.
        EXPECT_EQ(f->BankParams[Par::ChainQuantize], r.replaced > Par::ChainQuantize ? 1 : 3) << r.what;
    }
}

TEST(BankChunkReader, MissingProgramsAreInitialisedAndNamedByTheirNumbers)
{
    struct Row
    {
        int32_t programs, firstInitial;
    } rows[] = {{100, 100}, {5, 16}, {0, 16}};
    for (const Row& r : rows)
    {
        EngineFixture f;
        for (int p = 0; p < kProgramCount; ++p)
            std::snprintf(f->ProgNames[p], kNameLength, "Old %d", p);
        int8_t fixp[20];
        DefaultFixp(fixp);
        ChunkBuilder c;
        c.bankHead(fixp);
        for (int p = 0; p < r.programs; ++p)
            c.program("New", 1);
        c.end();
        EXPECT_EQ(Load(f, c.chunk.get()), "") << r.programs;
        EXPECT_EQ(f->BankParams[Par::NumPrograms], 120);
        for (int p = r.programs; p < r.firstInitial; ++p)
            EXPECT_EQ(std::string(f->ProgNames[p]), "Old " + std::to_string(p));
        for (int p = r.firstInitial; p < kProgramCount; ++p)
        {
            char name[kNameLength];
            // Names count from 1, so index 100 becomes "Program 101".
            std::snprintf(name, sizeof name, "Program %02d", p + 1);
            EXPECT_STREQ(f->ProgNames[p], name);
            // Initialised programs are all alike, so each is compared with the first of them.
            EXPECT_EQ(std::memcmp(f->ProgParams[p], f->ProgParams[r.firstInitial], kProgParamCount), 0);
            EXPECT_EQ(std::memcmp(f->LaneSteps[p], f->LaneSteps[r.firstInitial], sizeof f->LaneSteps[p]), 0);
        }
    }
}

TEST(BankChunkReader, DataBehindProgram128IsIgnored)
{
    EngineFixture a, b;
    FillValidBank(a.get(), 8);
    Bytes bytes = Written(a.get());
    Bytes extra = Written(a.get()); // a whole second bank behind the first
    // Adds 2730 bytes, which brings the chunk to 74064 and keeps it within the buffer; a whole
    // second bank would not fit.
    bytes.insert(bytes.end(), extra.begin(), extra.begin() + 546 * 5);
    auto chunk = ChunkOf(bytes);
    EXPECT_EQ(Load(b, chunk.get()), "");
    EXPECT_EQ(Written(b.get()), Written(a.get()));
}

TEST(BankChunkReader, ReportsEachMissingRecordByItsTag)
{
    struct Row
    {
        const char* missing;
        std::string expected;
    } rows[] = {
        {"bbnk", "error loading bank:\nBank_SetChunk: Convert_Bank returned 0"},
        {"fixp", "error loading bank:\nBank_SetChunk: fixp chunk not found"},
        {"fpgp", "error loading bank:\nBank_SetChunk: fpgp chunk not found"},
        {"chnp", "error loading bank:\nBank_SetChunk: chnp chunk not found"},
        {"chns", "error loading bank:\nBank_SetChunk: chns chunk not found"},
        {"prgp", "error:\nProgram_SetChunk: prgp, aProgram = 0"},
        {"pgnm", "error:\nProgram_SetChunk: pgnm, aProgram = 0"},
    };
    for (const Row& r : rows)
    {
        EngineFixture f;
        // Renames one tag to XXXX and leaves its payload in place, so the rest of the chunk keeps
        // its layout and only that record goes missing.
        auto named = [&](const char* tag) { return std::strcmp(r.missing, tag) == 0 ? "XXXX" : tag; };
        int8_t fixp[20];
        DefaultFixp(fixp);
        ChunkBuilder c;
        c.begin(named("bbnk")).tag(named("fixp")).u32(20).bytes(fixp, 20).record(named("fpgp"), 42);
        for (int ch = 0; ch < kChainCount; ++ch)
            c.record(named("chnp"), 5, -1).record(named("chns"), 8, -1);
        c.begin("prog").record(named("prgp"), 42).record(named("pgnm"), 48);
        c.end().end();
        EXPECT_EQ(Load(f, c.chunk.get()), r.expected) << r.missing;
        EXPECT_TRUE(f.plug.callNames("GUI_").empty()) << "a failed read refreshes nothing: " << r.missing;
    }
}

TEST(BankChunkReader, AMissingFpgpLeavesTheBankValuesReadAndReportsIt)
{
    EngineFixture f;
    f->BankParams[Par::ChainQuantize] = 2;
    std::snprintf(f->ProgNames[0], kNameLength, "Kept");
    int8_t fixp[20];
    DefaultFixp(fixp);
    fixp[Par::ChainQuantize] = 6;
    ChunkBuilder c;
    // The misspelt fpgp stops the load after fixp. ChainQuantize is therefore already 6, while
    // program 0, which was never reached, keeps its name. BankLoaded is 1 in spite of the error.
    c.begin("bbnk").tag("fixp").u32(20).bytes(fixp, 20).record("fpgX", 42).end();
    EXPECT_EQ(Load(f, c.chunk.get()), "error loading bank:\nBank_SetChunk: fpgp chunk not found");
    EXPECT_EQ(f->BankParams[Par::ChainQuantize], 6);
    EXPECT_STREQ(f->ProgNames[0], "Kept");
    EXPECT_EQ(f->BankLoaded, 1);
    EXPECT_EQ(f->PatchVer_loaded, 17);
}

TEST(BankChunkReader, AWrongLaneTagNamesTheExpectedTagAndTheProgram)
{
    EngineFixture f;
    int8_t fixp[20];
    DefaultFixp(fixp);
    ChunkBuilder c;
    c.bankHead(fixp);
    // Seven good programs take indices 0 to 6, so the broken one is 7, the number the message must
    // give.
    for (int p = 0; p < 7; ++p)
        c.program("Fine");
    // Puts stp4 where stp3 is due. The name record comes before the lanes, which is why "Broken"
    // is already in the engine when the load stops.
    c.program("Broken", 0, "stp4");
    c.end();
    // The text is matched to the character: the lane message has no space after the equals sign,
    // the messages for prgp and pgnm do.
    EXPECT_EQ(Load(f, c.chunk.get()), "error:\nProgram_SetChunk: stp3, aProgram =7");
    EXPECT_STREQ(f->ProgNames[6], "Fine");
    EXPECT_STREQ(f->ProgNames[7], "Broken") << "what was read before the fault stays";
}

// Regression: a failed read left the bytes it had copied raw in the engine.
TEST(BankChunkReader, AFailedReadStillBringsWhatItReadIntoRange)
{
    EngineFixture f;
    int8_t fixp[20];
    DefaultFixp(fixp);
    // 0 lies below the smallest chain count of 1 and 100 above the largest quantize value of 8, so
    // one failed load checks both ends of the range correction.
    fixp[Par::NumChains] = 0;
    fixp[Par::ChainQuantize] = 100;
    ChunkBuilder c;
    c.begin("bbnk").tag("fixp").u32(20).bytes(fixp, 20).end();
    EXPECT_EQ(Load(f, c.chunk.get()), "error loading bank:\nBank_SetChunk: fpgp chunk not found");
    EXPECT_EQ(f->BankParams[Par::NumChains], 1);
    EXPECT_EQ(f->BankParams[Par::ChainQuantize], 8);
}

TEST(BankChunkReader, AnUnknownChunkIsRefusedAndChangesNothingButTheVersion)
{
    EngineFixture a, f;
    FillValidBank(f.get(), 9);
    Bytes before = Written(f.get());
    ChunkBuilder c;
    c.tag("junk").u32(5);
    EXPECT_EQ(Load(f, c.chunk.get()), "error loading bank:\nBank_SetChunk: Convert_Bank returned 0");
    // The loaded version is not part of the written bank, so it can fall to 0 while the bytes
    // before and after still match.
    EXPECT_EQ(f->PatchVer_loaded, 0);
    EXPECT_EQ(Written(f.get()), before);
}

// Regression: raw loaded bytes reached table indices and divisors.
TEST(BankChunkReader, EveryLoadedValueIsBroughtIntoItsRange)
{
    EngineFixture a, f;
    FillValidBank(a.get(), 10);
    Bytes b = Written(a.get());
    // These helpers give a parameter's byte within the written chunk. The offsets are record
    // starts plus 8 for tag and length: fixp at 8 gives 16, fpgp at 36 gives 44.
    auto bankByte = [&](int32_t index) -> uint8_t& { return b[16 + size_t(index)]; };
    auto fpgpByte = [&](int32_t index) -> uint8_t& { return b[44 + size_t(index - Par::PatchVerProg)]; };
    auto chainByte = [&](int c, int k) -> uint8_t& { return b[86 + 85 * size_t(c) + 8 + size_t(k)]; };
    auto slotByte = [&](int c, int s) -> uint8_t& { return b[86 + 85 * size_t(c) + 21 + size_t(s)]; };
    // prgp starts 8 bytes into the program and its payload another 8 on, hence 16. The first
    // lane's payload is at 114 + 8 = 122 and the name at 58 + 8 = 66.
    auto progByte = [&](int p, int32_t index) -> uint8_t&
    { return b[1446 + 546 * size_t(p) + 16 + size_t(index - Par::PatchVerProg)]; };
    auto laneByte = [&](int p, int lane, int s) -> uint8_t&
    { return b[1446 + 546 * size_t(p) + 122 + 72 * size_t(lane) + size_t(s)]; };
    auto nameByte = [&](int p, int i) -> uint8_t& { return b[1446 + 546 * size_t(p) + 66 + size_t(i)]; };

    bankByte(Par::NumChains) = 40;
    // 40 chains are brought down to 16, so index 15 is the last valid chain and must stay as it
    // is.
    bankByte(Par::CurChain) = 15;
    bankByte(Par::CurProgram) = uint8_t(-3);
    // Read as a signed byte, 200 is -56, so it is raised to the minimum 0 instead of lowered to
    // the maximum.
    bankByte(Par::MidiOutChannel) = 200;
    fpgpByte(Par::InputQuantize) = 99;
    fpgpByte(Par::PageSelected) = 9;
    chainByte(2, Par::NextChain - Par::ChainInitFlag) = 77;
    slotByte(3, 1) = uint8_t(-9);
    progByte(0, Par::Sync) = 100;
    progByte(1, Par::Swing) = uint8_t(-100);
    progByte(2, Par::Swing) = 100;
    progByte(3, Par::Steps) = uint8_t(-1);
    progByte(4, Par::Steps) = 65;
    progByte(5, Par::Gate) = 0;
    progByte(6, Par::OrderAlgorithm) = 8;
    // Programs 7 and 8 hold the same step value 20 in different gate lane modes. Mode 1 limits it
    // to 16 and mode 0 to 5, so the reader must know the mode before it corrects the lane.
    progByte(7, Par::GateLaneMode) = 1;
    laneByte(7, Lane_Gate, 3) = 20;
    progByte(8, Par::GateLaneMode) = 0;
    laneByte(8, Lane_Gate, 3) = 20;
    // Masks lose their top bit instead of being clamped: 0x80 becomes 0 and 0xFF becomes 0x7F.
    laneByte(9, Lane_Octave, 0) = 0x80;
    laneByte(9, Lane_KeySelect, 1) = 0xFF;
    laneByte(9, Lane_Velocity, 2) = uint8_t(-5);
    laneByte(9, Lane_StepType, 3) = 9;
    laneByte(9, Lane_ScaleStep, 4) = 13;
    // Fills all 48 bytes without a zero. The reader has to overwrite the last one, which leaves a
    // name of 47 characters.
    for (int i = 0; i < kNameLength; ++i)
        nameByte(10, i) = 'n';

    auto chunk = ChunkOf(b);
    EXPECT_EQ(Load(f, chunk.get()), "");
    struct Row
    {
        const char* what;
        int32_t got, expected;
    } rows[] = {
        {"Num. chains 40", f->BankParams[Par::NumChains], 16},
        {"Cur_Chain 15 of 16 chains", f->BankParams[Par::CurChain], 15},
        {"CurProgram -3", f->BankParams[Par::CurProgram], 0},
        {"the program selected", f->ActiveProgram, 0},
        {"MIDI Out Channel -56", f->BankParams[Par::MidiOutChannel], 0},
        {"Input quantize 99", f->BankProgParams[Par::InputQuantize - Par::PatchVerProg], 8},
        {"Page selected 9", f->BankProgParams[Par::PageSelected - Par::PatchVerProg], 3},
        {"Next_Chain 77", f->ChainParams[2][Par::NextChain - Par::ChainInitFlag], 18},
        {"a slot of -9", f->ChainProgs[3][1], -1},
        {"Sync 100", f->ProgParams[0][Par::Sync - Par::PatchVerProg], 12},
        {"Swing -100", f->ProgParams[1][Par::Swing - Par::PatchVerProg], -50},
        {"Swing 100", f->ProgParams[2][Par::Swing - Par::PatchVerProg], 50},
        {"Steps -1", f->ProgParams[3][Par::Steps - Par::PatchVerProg], 0},
        {"Steps 65", f->ProgParams[4][Par::Steps - Par::PatchVerProg], 64},
        {"Gate 0", f->ProgParams[5][Par::Gate - Par::PatchVerProg], 1},
        {"Order algorithm 8", f->ProgParams[6][Par::OrderAlgorithm - Par::PatchVerProg], 7},
        {"channel 20 in the channel lane", f->LaneSteps[7][64 * Lane_Gate + 3], 16},
        {"gate 20 in the gate lane", f->LaneSteps[8][64 * Lane_Gate + 3], 5},
        {"octave mask 0x80", uint8_t(f->LaneSteps[9][64 * Lane_Octave + 0]), 0},
        {"key-select mask 0xFF", uint8_t(f->LaneSteps[9][64 * Lane_KeySelect + 1]), 0x7F},
        {"velocity -5", f->LaneSteps[9][64 * Lane_Velocity + 2], 0},
        {"step type 9", f->LaneSteps[9][64 * Lane_StepType + 3], 5},
        {"scale step 13", f->LaneSteps[9][64 * Lane_ScaleStep + 4], 12},
        {"a name without terminator", f->ProgNames[10][kNameLength - 1], 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.expected) << r.what;
    EXPECT_EQ(std::strlen(f->ProgNames[10]), 47u);
}

TEST(BankChunkReader, TruncatedAndOversizedChunksEndInAMessageNeverOutsideTheBuffer)
{
    EngineFixture a;
    FillValidBank(a.get(), 11);
    Bytes whole = Written(a.get());
    for (size_t cut = 0; cut < whole.size(); cut += 997)
    {
        EngineFixture f;
        auto chunk = ChunkOf(Bytes(whole.begin(), whole.begin() + long(cut)));
        std::string error = Load(f, chunk.get());
        // The head with all chains ends at 1446, so a shorter chunk must report an error. Past
        // that point a load may succeed with fewer programs, and either outcome is accepted.
        EXPECT_TRUE(!error.empty() || cut > 1446) << cut;
    }
    // Whole at the end of the buffer: every read near the end is bounded.
    for (int32_t offset : {kBankChunkCapacity - 71334, kBankChunkCapacity - 30000, kBankChunkCapacity - 4})
    {
        EngineFixture f;
        auto chunk = std::make_unique<BankChunk>();
        *chunk = {};
        size_t n = std::min(whole.size(), size_t(kBankChunkCapacity - offset));
        std::copy(whole.begin(), whole.begin() + long(n), chunk->data + offset);
        chunk->length = kBankChunkCapacity;
        char error[kErrorTextLength];
        Bank_SetChunk(f.get(), chunk.get(), offset, error);
        if (n == whole.size())
        {
            EXPECT_STREQ(error, "") << offset;
        }
    }
}

TEST(BankChunkReader, HugeAndNegativeRecordLengthsStayInsideTheBuffer)
{
    // As signed 32-bit values the second and third lengths are negative, and adding the first to a
    // position would overflow. 79990 looks possible, but the payload starts at 16 and would end at
    // 80006, past the capacity.
    for (int64_t length : {int64_t(0x7FFFFFFF), int64_t(0x80000000), int64_t(0xFFFFFFF0), int64_t(79990)})
    {
        EngineFixture f;
        int8_t fixp[20];
        DefaultFixp(fixp);
        ChunkBuilder c;
        c.begin("bbnk").tag("fixp").u32(uint32_t(length)).bytes(fixp, 20).record("fpgp", 42).end();
        EXPECT_EQ(Load(f, c.chunk.get()), "error loading bank:\nBank_SetChunk: fpgp chunk not found")
            << length;
    }
}

TEST(ChunkGetBytes, AReadPastTheCapacityGivesZerosAndKeepsThePosition)
{
    auto chunk = std::make_unique<BankChunk>();
    std::memset(chunk->data, 0x5A, sizeof chunk->data);
    uint8_t out[8];
    std::memset(out, 0xEE, sizeof out);
    // The last 8 bytes of the buffer may still be read, and the returned position is then the
    // capacity itself.
    EXPECT_EQ(Chunk_GetBytes(chunk.get(), out, 8, kBankChunkCapacity - 8), kBankChunkCapacity);
    EXPECT_EQ(out[7], 0x5A);
    std::memset(out, 0xEE, sizeof out);
    // One byte further the read would pass the end. The position comes back unchanged, and only
    // the first four bytes of the output are zeroed, so the other four keep their 0xEE.
    EXPECT_EQ(Chunk_GetBytes(chunk.get(), out, 8, kBankChunkCapacity - 7), kBankChunkCapacity - 7);
    EXPECT_EQ((Bytes(out, out + 8)), (Bytes{0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(Chunk_GetBytes(chunk.get(), out, 4, -1), -1);
    // Position plus 4 does not fit in 32 bits, so a bounds check that adds them as int32_t could
    // wrap and let the read through.
    EXPECT_EQ(Chunk_GetBytes(chunk.get(), out, 4, 0x7FFFFFFE), 0x7FFFFFFE);
}

TEST(ProgramChunk, AProgramRecordReadsBackByteForByte)
{
    EngineFixture a, b;
    FillValidBank(a.get(), 12);
    auto chunk = std::make_unique<BankChunk>();
    *chunk = {};
    // The record starts at 60, behind a program file header, and both calls must count positions
    // from the start of the chunk.
    chunk->length = 60;
    Program_GetChunk(a.get(), chunk.get(), 42);
    EXPECT_EQ(chunk->length, 60 + 546);
    Bytes record(chunk->data + 60, chunk->data + chunk->length);

    char error[kErrorTextLength] = "x";
    // Program 42 is read into slot 3. The result is the position behind the record, 606.
    EXPECT_EQ(Program_SetChunk(b.get(), chunk.get(), 3, 60, 1, error), 60 + 546);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(b->ProgParams[3][0], 17) << "the record's format version";
    EXPECT_EQ(std::memcmp(a->ProgParams[42] + 1, b->ProgParams[3] + 1, kProgParamCount - 1), 0);
    EXPECT_EQ(std::memcmp(a->LaneSteps[42], b->LaneSteps[3], sizeof a->LaneSteps[3]), 0);
    EXPECT_EQ(std::memcmp(a->ProgNames[42], b->ProgNames[3], kNameLength), 0);
    EXPECT_EQ(b.plug.callNames("GUI_"), (std::vector<std::string>{"GUI_UpdateProgram"}));

    auto again = std::make_unique<BankChunk>();
    *again = {};
    Program_GetChunk(b.get(), again.get(), 3);
    // The record does not carry its program number, so slot 3 writes the same bytes as program 42
    // did.
    EXPECT_EQ(Bytes(again->data, again->data + again->length), record);
}

TEST(ProgramChunk, ReportsAMissingProgramRecord)
{
    EngineFixture f;
    ChunkBuilder c;
    // There is no prog record around prgp, so the reader must stop at the outer tag and leave the
    // editor alone.
    c.record("prgp", 42);
    char error[kErrorTextLength];
    Program_SetChunk(f.get(), c.chunk.get(), 12, 0, 1, error);
    EXPECT_STREQ(error, "error:\nProgram_SetChunk: prog, aProgram = 12");
    EXPECT_TRUE(f.plug.callNames("GUI_").empty());
    // 128 is one past the last program. The exact text is left open, but the call must report
    // something.
    Program_SetChunk(f.get(), c.chunk.get(), 128, 0, 1, error);
    EXPECT_STRNE(error, "");
}

TEST(ProgramChunk, AProgramOutsideTheBankIsWrittenAsAnEmptyRecord)
{
    EngineFixture f;
    auto chunk = std::make_unique<BankChunk>();
    *chunk = {};
    Program_GetChunk(f.get(), chunk.get(), 300);
    // The record keeps its full 546 bytes even without a program behind it, so a reader still
    // finds each part in its place.
    ASSERT_EQ(chunk->length, 546);
    EXPECT_EQ(chunk->data[16], 17);
    EXPECT_EQ(chunk->data[66], 0) << "an empty name";
}
