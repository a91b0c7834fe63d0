/*
 * Builds banks of versions 7 to 18 as raw bytes, runs them through Convert_Bank or a single
 * ConvertBank step, and checks the bytes left in the chunk. Single steps are called with the
 * position of the bank body and rewrite the chunk in place; Convert_Bank finds the version itself,
 * returns the one it found and moves the position to the converted body. Up to version 15 a body
 * has fixed offsets, computed by the helpers here, while versions 16 and 17 consist of tagged
 * records, which are mostly read back with WalkBank. The last tests feed truncated data and false
 * lengths.
 */
#include "core/persist/convert.h"
#include "core/persist/convert_steps.h"
#include "core/persist/tests/v17_records.h"

#include <gtest/gtest.h>

namespace
{
// Chunk bytes are unsigned, so a stored -1 reads as 255 and would not equal -1 in an EXPECT_EQ;
// this brings the sign back.
int8_t S(uint8_t b)
{
    return int8_t(b);
}

// Turns a Par index into an offset within a program's parameter block, where PatchVerProg is byte
// 0.
int32_t Untagged(int32_t index)
{
    return index - Par::PatchVerProg;
}

// Offsets in an untagged bank body written by a step (behind the 8-byte prefix).
int32_t HeadAt(int32_t i)
{
    return 8 + i;
}
// A chain takes 19 bytes behind the 20 head bytes: 4 switches, 8 program slots and 7 more. Chain
// 3, slot 0 is therefore ChainAt(3, 4) = 8 + 20 + 57 + 4 = 89.
int32_t ChainAt(int32_t c, int32_t i)
{
    return 8 + 20 + 19 * c + i;
}
// 324 is the head and the chains together, 20 + 16 * 19. Program 5 starts at 8 + 324 + 5 * 585 =
// 3257.
int32_t ProgramAt(int32_t p)
{
    return 8 + 324 + 585 * p;
}

// Joins the records without a "tffp" prefix, so a version-8 bank is handed to its step at position
// 0, not at the default 8.
Bytes V8Bank(std::vector<V8Record>& records)
{
    Bytes b;
    for (const V8Record& r : records)
        Append(b, r.b);
    return b;
}

// Runs one bank step on the bank at position.
template <typename Step>
std::unique_ptr<BankChunk> RunStep(Step step, const Bytes& bank, int32_t position = 8)
{
    // The default position fits a body behind the 8-byte prefix; banks built without the prefix
    // need 0. The step works in place, so the returned chunk holds only the result.
    auto chunk = ChunkOf(bank);
    step(chunk.get(), position);
    return chunk;
}

// The smallest bank needed here: "fixp" with version byte 17 and an empty "fpgp", with no chains
// or programs. It is enough where the bank is expected to stay untouched.
Bytes V17Chunk()
{
    V16Bank b;
    b.fixp[0] = 17;
    Bytes body = Record("fixp", b.fixp);
    Append(body, Record("fpgp", Bytes(42, 0)));
    return Record("bbnk", body);
}
} // namespace

TEST(ConvertBank, LeavesAVersion17ChunkAsItIs)
{
    Bytes bank = V17Chunk();
    // A bank may start at the front of the chunk or behind 160 other bytes; in both cases the
    // position must stay where it was.
    for (int32_t at : {0, 160})
    {
        auto chunk = ChunkOf(bank, at);
        int32_t position = at;
        EXPECT_EQ(Convert_Bank(chunk.get(), &position), 17);
        EXPECT_EQ(position, at);
        EXPECT_EQ(BytesOf(*chunk, at, int32_t(bank.size())), bank);
    }
    // With the prefix in front, the bytes still stay the same, but the position has to move on to
    // the "bbnk" record at 8.
    Bytes prefixed = Prefix();
    Append(prefixed, bank);
    auto chunk = ChunkOf(prefixed);
    int32_t position = 0;
    EXPECT_EQ(Convert_Bank(chunk.get(), &position), 17);
    EXPECT_EQ(position, 8);
    EXPECT_EQ(BytesOf(*chunk, 0, int32_t(prefixed.size())), prefixed);
}

// Unconverted versions are still reported, and 0 stands for no version recognised. The position
// moves only when a prefix was skipped and a version found behind it, as for v7.
TEST(ConvertBank, PassesOnVersionsItDoesNotConvert)
{
    struct Case
    {
        Bytes bank;
        int32_t version, position;
    };
    Bytes v18 = V17Chunk();
    // Byte 16 is the version byte: 8 bytes of "bbnk" tag and length, 8 of "fixp" tag and length,
    // then the first payload byte.
    v18[16] = 18;
    Bytes v7 = UntaggedBank(7, 1).bytes();
    Bytes raw7 = UntaggedBank(7, 1).bytes();
    // Without its prefix the version-7 body is no longer recognised, so 0 is expected for it where
    // the prefixed one gives 7.
    raw7.erase(raw7.begin(), raw7.begin() + 8);
    Bytes foreign = {'R', 'I', 'F', 'F', 1, 2, 3, 4};
    UntaggedBank zero(0, 1);
    zero.programs[0].b[0] = 8; // a fallback below 9 is no version
    const Case cases[] = {
        {v18, 18, 0}, {v7, 7, 8}, {raw7, 0, 0}, {foreign, 0, 0}, {zero.bytes(), 0, 0}, {{}, 0, 0},
    };
    for (const Case& c : cases)
    {
        auto chunk = ChunkOf(c.bank);
        int32_t position = 0;
        EXPECT_EQ(Convert_Bank(chunk.get(), &position), c.version);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(BytesOf(*chunk, 0, int32_t(c.bank.size())), c.bank) << "nothing converted";
    }
}

// With 0 in the bank's version byte, the version comes from program 0. The result must be 13 and
// the conversion must start at the 13 to 14 step.
TEST(ConvertBank, AVersionByteZeroTakesTheVersionOfTheFirstProgram)
{
    UntaggedBank bank(0, 64);
    for (UntaggedProgram& p : bank.programs)
        p.b[0] = 13;
    // The 11 to 12 step would lower this to 3, so a 4 at the end proves that conversion did not
    // start too early.
    bank.bank(Par::CurChain) = 4;
    auto chunk = ChunkOf(bank.bytes());
    int32_t position = 0;
    EXPECT_EQ(Convert_Bank(chunk.get(), &position), 13);
    EXPECT_EQ(position, 8);
    V17Bank v = WalkBank(*chunk, 8);
    EXPECT_EQ(chunk->data[v.fixp + Par::PatchVer], 17);
    EXPECT_EQ(chunk->data[v.fixp + Par::CurChain], 4) << "the 11 to 12 step did not run";
    // 64 programs went in; the 14 to 15 step doubles them.
    EXPECT_EQ(v.programs.size(), 128u);
}

// Sizes follow from the layout. Untagged: 8 + 324 + 64 * 585 = 37772, and with 128 programs 75212.
// Version 16: 8 prefix, 8 "bbnk", 28 "fixp", 36 "fpgp", 16 chains of 28 and 128 programs of 546
// make 70416. Version 17 adds one byte per chain, giving 70432.
TEST(ConvertBankStep, EachStepWritesItsVersionsSize)
{
    struct Case
    {
        void (*step)(BankChunk*, int32_t);
        Bytes bank;
        int32_t position, length;
        // 0 marks a tagged result, which has "bbnk" at 8 instead of a version byte.
        int8_t version; // the new version byte, at 8 for untagged bodies
    };
    V16Bank v16;
    std::vector<V8Record> v8(64);
    const Case cases[] = {
        {ConvertBank_V8toV9, V8Bank(v8), 0, 37772, 9},
        {ConvertBank_V9toV10, UntaggedBank(9, 64).bytes(), 8, 37772, 10},
        {ConvertBank_V10toV11, UntaggedBank(10, 64).bytes(), 8, 37772, 11},
        {ConvertBank_V11toV12, UntaggedBank(11, 64).bytes(), 8, 37772, 12},
        {ConvertBank_V12toV13, UntaggedBank(12, 64).bytes(), 8, 37772, 13},
        {ConvertBank_V13toV14, UntaggedBank(13, 64).bytes(), 8, 37772, 14},
        {ConvertBank_V14toV15, UntaggedBank(14, 64).bytes(), 8, 75212, 15},
        {ConvertBank_V15toV16, UntaggedBank(15, 128).bytes(), 8, 70416, 0},
        {ConvertBank_V16toV17, v16.bytes(false), 0, 70432, 0},
    };
    for (const Case& c : cases)
    {
        auto chunk = RunStep(c.step, c.bank, c.position);
        EXPECT_EQ(chunk->length, c.length);
        EXPECT_EQ(TagAt(*chunk, 0), "tffp");
        // The length in the prefix is a fixed 65536 whatever the size of the body, so it can't be
        // used to find the end of the bank.
        EXPECT_EQ(LengthAt(*chunk, 0), 65536);
        if (c.version)
        {
            EXPECT_EQ(chunk->data[8], c.version);
        }
        else
        {
            EXPECT_EQ(TagAt(*chunk, 8), "bbnk");
        }
        // Matters most for 15 to 16, where the body shrinks from 75212 to 70416 bytes and 4796 old
        // bytes have to be cleared.
        for (int32_t i = chunk->length; i < kBankChunkCapacity; i++)
            ASSERT_EQ(chunk->data[i], 0) << "old bytes left behind the new body at " << i;
    }
}

// A version-8 record serves twice: record 5 gives program 5 and also the values of chain 4, since
// chain c is read from record c + 1.
TEST(ConvertBankStep, EightToNineTakesBankValuesFromRecordZeroAndChainsFromTheNext16)
{
    std::vector<V8Record> records(64);
    for (int i = 1; i <= 9; i++)
        records[0].b[i] = uint8_t(10 + i);
    records[0].b[17] = 8;  // Num. chains
    records[0].b[18] = 3;  // Cur_Chain
    records[0].b[20] = 2;  // Chain quantize
    records[0].b[19] = 99; // not read
    // Switches are lowered by one, but a value already negative stays: 0, 1, 5, -2 become -1, 0,
    // 4, -2.
    const int8_t switches[4] = {0, 1, 5, -2};
    for (int i = 0; i < 4; i++)
    {
        records[1].b[80 + i] = uint8_t(switches[i]);
        records[16].b[80 + i] = uint8_t(switches[i]);
    }
    // Slots are copied unchanged here and still count from 1; the 14 to 15 step lowers them later.
    for (int i = 0; i < 8; i++)
    {
        records[1].b[85 + i] = uint8_t(i + 1);
        records[16].b[85 + i] = uint8_t(20 + i);
    }
    // Byte 84 lies between the switches and the slots. A copy starting one byte early would put 77
    // into slot 0, where 1 is expected.
    records[1].b[84] = 77;  // not read
    records[17].b[80] = 66; // record 17 is no chain
    records[5].param(Par::Steps) = 24;
    records[5].name("Five", 4);
    auto chunk = RunStep(ConvertBank_V8toV9, V8Bank(records), 0);

    for (int i = 1; i <= 9; i++)
        EXPECT_EQ(chunk->data[HeadAt(i)], 10 + i);
    EXPECT_EQ(chunk->data[HeadAt(Par::NumChains)], 8);
    EXPECT_EQ(chunk->data[HeadAt(Par::CurChain)], 3);
    EXPECT_EQ(chunk->data[HeadAt(Par::ChainQuantize)], 2);
    // These head bytes have no source in record 0 and must come out as zero.
    for (int i = 13; i < 20; i++)
        EXPECT_EQ(chunk->data[HeadAt(i)], 0) << i;
    // The first and last chain, filled from records 1 and 16, pin down both ends of the record
    // range.
    for (int c : {0, 15})
    {
        const int8_t lowered[4] = {-1, 0, 4, -2};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(S(chunk->data[ChainAt(c, i)]), lowered[i]) << "chain " << c << " switch " << i;
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(chunk->data[ChainAt(c, 4 + i)], c == 0 ? i + 1 : 20 + i);
        for (int i = 12; i < 19; i++)
            EXPECT_EQ(chunk->data[ChainAt(c, i)], 0);
    }
    for (int c = 1; c < 15; c++)
        EXPECT_EQ(chunk->data[ChainAt(c, 0)], 0xFF) << "chain " << c << ": switch 0 lowered to -1";
    EXPECT_EQ(chunk->data[ProgramAt(5)], 9);
    EXPECT_EQ(chunk->data[ProgramAt(5) + 1], 24);
    // The name starts at byte 537 of an untagged program.
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk->data + ProgramAt(5) + 537), "Five");
}

TEST(ConvertBankStep, UntaggedStepsCopyTheHeadAndConvertEveryProgram)
{
    // A step of each kind: the head copied (11 to 12 also lowers Cur_Chain) and all 64
    // programs through their program step.
    struct Case
    {
        void (*step)(BankChunk*, int32_t);
        int8_t version;
        // One byte per program is enough to show that the program step ran on it; the input there
        // is always 6.
        int32_t checkAt; // a byte of every converted program
        int8_t expected; // what the program step makes of the value 6 there
        int8_t curChain; // Cur_Chain 0 afterwards
    };
    // For 13 to 14, key 6 turns into the mask bit 7, which is 128 and reads as -128 in a signed
    // byte.
    const Case cases[] = {
        {ConvertBank_V9toV10, 9, Untagged(Par::InputWrapHigh), 127, 0},
        {ConvertBank_V10toV11, 10, 89 + 64 * Lane_KeySelect, 1, 0},
        {ConvertBank_V11toV12, 11, 89 + 64 * Lane_KeySelect, 6, -1},
        {ConvertBank_V12toV13, 12, 89 + 64 * Lane_Octave, 8, 0},
        {ConvertBank_V13toV14, 13, 89 + 64 * Lane_KeySelect, int8_t(-128), 0},
    };
    for (const Case& c : cases)
    {
        UntaggedBank bank(c.version, 64);
        // Differing values in neighbouring bytes make a shifted copy show up. The loop starts at 1
        // to leave the version byte alone, without which the bank would be of another version.
        for (int i = 1; i < 324; i++)
            bank.head[i] = uint8_t(i);
        // Set after the fill, so that lowering gives exactly -1 in the 11 to 12 step and the other
        // steps show an unchanged 0.
        bank.bank(Par::CurChain) = 0;
        for (UntaggedProgram& p : bank.programs)
            p.b[c.checkAt] = 6;
        auto chunk = RunStep(c.step, bank.bytes());
        // The expected head is the input with just two bytes replaced, so a change to any other
        // head or chain byte fails the comparison.
        Bytes head = bank.head;
        head[0] = uint8_t(c.version + 1);
        head[Par::CurChain] = uint8_t(c.curChain);
        EXPECT_EQ(BytesOf(*chunk, 8, 324), head) << "version " << int(c.version);
        for (int p = 0; p < 64; p++)
        {
            ASSERT_EQ(chunk->data[ProgramAt(p)], c.version + 1);
            ASSERT_EQ(S(chunk->data[ProgramAt(p) + c.checkAt]), c.expected) << "version " << int(c.version);
        }
    }
}

// Only chain bytes 4 to 11, the program slots, change from counting from 1 to counting from 0. The
// new programs 64 to 127 are copies of program 63.
TEST(ConvertBankStep, FourteenToFifteenLowersProgramSlotsAndFillsPrograms64To127)
{
    UntaggedBank bank(14, 64);
    for (int c = 0; c < 16; c++)
        for (int i = 0; i < 19; i++)
            bank.chain(c, i) = uint8_t(i + 1);
    bank.chain(3, 4) = 0; // an empty slot of old
    for (int p = 0; p < 64; p++)
        bank.programs[p].param(Par::Steps) = uint8_t(p);
    bank.programs[63].name("Last");
    auto chunk = RunStep(ConvertBank_V14toV15, bank.bytes());

    for (int c = 0; c < 16; c++)
        for (int i = 0; i < 19; i++)
        {
            // Byte i was filled with i + 1, so a lowered slot holds i and the other bytes keep i +
            // 1. The empty slot 0 becomes -1.
            int8_t expected = int8_t(i >= 4 && i < 12 ? i : i + 1);
            if (c == 3 && i == 4) expected = -1;
            ASSERT_EQ(S(chunk->data[ChainAt(c, i)]), expected) << "chain " << c << " byte " << i;
        }
    for (int p = 0; p < 128; p++)
    {
        ASSERT_EQ(chunk->data[ProgramAt(p)], 15);
        ASSERT_EQ(chunk->data[ProgramAt(p) + 1], p < 64 ? p : 63);
    }
    // Compares a whole program, so the name and lanes must be copied along with the parameters.
    EXPECT_EQ(BytesOf(*chunk, ProgramAt(100), 585), BytesOf(*chunk, ProgramAt(63), 585));
}

// The fixed layout is split into records: chain bytes 0 to 3 go to "chnp" and 4 to 11 to "chns",
// while 12 to 18 are dropped. "fpgp" takes the first 28 bytes of program 0.
TEST(ConvertBankStep, FifteenToSixteenWritesTheFirstTaggedBank)
{
    UntaggedBank bank(15, 128);
    for (int i = 1; i < 20; i++)
        bank.bank(i) = uint8_t(i + 30);
    for (int c = 0; c < 16; c++)
        for (int i = 0; i < 19; i++)
            bank.chain(c, i) = uint8_t(c * 19 + i);
    for (int i = 1; i < 28; i++)
        bank.programs[0].b[i] = uint8_t(100 + i);
    bank.programs[0].b[28] = 55; // not in the 28 bank-wide bytes
    bank.programs[127].name("Top");
    auto chunk = RunStep(ConvertBank_V15toV16, bank.bytes());

    // The record length leaves out the 8-byte prefix and the 8 bytes of the "bbnk" tag and length
    // themselves.
    EXPECT_EQ(LengthAt(*chunk, 8), 70416 - 16);
    // The walker expects version-17 programs: check the chain layout by hand here.
    int32_t at = 16;
    EXPECT_EQ(TagAt(*chunk, at), "fixp");
    EXPECT_EQ(LengthAt(*chunk, at), 20);
    EXPECT_EQ(chunk->data[at + 8], 16);
    for (int i = 1; i < 20; i++)
        EXPECT_EQ(chunk->data[at + 8 + i], i + 30);
    // Each advance is the 8 bytes of tag and length plus the payload: 28 here, then 36, 12 and 16.
    at += 28;
    EXPECT_EQ(TagAt(*chunk, at), "fpgp");
    EXPECT_EQ(LengthAt(*chunk, at), 28);
    Bytes fpgp = BytesOf(*chunk, at + 8, 28);
    EXPECT_EQ(fpgp[0], 15) << "program 0's version byte comes along";
    for (int i = 1; i < 28; i++)
        EXPECT_EQ(fpgp[i], 100 + i);
    at += 36;
    for (int c = 0; c < 16; c++)
    {
        ASSERT_EQ(TagAt(*chunk, at), "chnp");
        ASSERT_EQ(LengthAt(*chunk, at), 4);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(chunk->data[at + 8 + i], uint8_t(c * 19 + i));
        at += 12;
        ASSERT_EQ(TagAt(*chunk, at), "chns");
        ASSERT_EQ(LengthAt(*chunk, at), 8);
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(chunk->data[at + 8 + i], uint8_t(c * 19 + 4 + i));
        at += 16;
    }
    for (int p = 0; p < 128; p++)
    {
        V17Program prog = WalkProgram(*chunk, at);
        ASSERT_EQ(chunk->data[prog.block], 16);
        at = prog.end;
        if (p == 127)
        {
            EXPECT_STREQ(reinterpret_cast<const char*>(chunk->data + prog.name), "Top");
        }
    }
    // The last program must end exactly at the chunk's end, so there is neither a gap nor a
    // trailing record.
    EXPECT_EQ(at, 70416);
}

// Both channels drop by one. The arp mode is derived from the port switches: 0 when the out port
// is 0, otherwise 1 with in port 1 and 2 with the other in ports tried. A negative Cur_Chain
// becomes -1.
TEST(ConvertBankStep, SixteenToSeventeenTranslatesChannelsArpModeAndCurChain)
{
    struct Case
    {
        int8_t inPort, outPort, curChain;
        int8_t arpMode, curChainAfter;
    };
    const Case cases[] = {{0, 1, -3, 2, -1}, {1, 1, -1, 1, -1}, {0, 0, 5, 0, 5}, {2, 1, -2, 2, -1}};
    for (const Case& c : cases)
    {
        V16Bank bank;
        for (int i = 1; i < 20; i++)
            bank.fixp[i] = uint8_t(i);
        bank.fixp[Par::MidiInChannel] = 1;
        bank.fixp[Par::MidiOutChannel] = 0;
        bank.fixp[Par::MidiInPort] = uint8_t(c.inPort);
        bank.fixp[Par::MidiOutPort] = uint8_t(c.outPort);
        // 9 is none of the expected results, so an old arp mode that was merely kept would be
        // noticed.
        bank.fixp[Par::ArpMode] = 9;
        bank.fixp[Par::CurChain] = uint8_t(c.curChain);
        auto chunk = RunStep(ConvertBank_V16toV17, bank.bytes(false), 0);
        V17Bank v = WalkBank(*chunk, 8);
        const uint8_t* fixp = chunk->data + v.fixp;
        EXPECT_EQ(fixp[Par::PatchVer], 17);
        EXPECT_EQ(fixp[Par::MidiInChannel], 0);
        EXPECT_EQ(S(fixp[Par::MidiOutChannel]), -1);
        EXPECT_EQ(S(fixp[Par::MidiInPort]), c.inPort) << "the switches themselves are kept";
        EXPECT_EQ(S(fixp[Par::MidiOutPort]), c.outPort);
        EXPECT_EQ(fixp[Par::ArpMode], c.arpMode);
        EXPECT_EQ(S(fixp[Par::CurChain]), c.curChainAfter);
        // The fill put each byte's own index into it; 10 and 19 show that bytes without a
        // translation are kept.
        EXPECT_EQ(fixp[Par::NumChains], 10);
        EXPECT_EQ(fixp[19], 19);
    }
}

// "chnp" grows from 4 to 5 bytes, and the added byte is 0xFF, -1 for no next chain. "fpgp" keeps
// its 28 bytes instead of being extended.
TEST(ConvertBankStep, SixteenToSeventeenGivesEveryChainANextChainOfNone)
{
    V16Bank bank;
    for (int c = 0; c < 16; c++)
    {
        bank.chnp[c] = {uint8_t(c), 1, 2, 3};
        for (int i = 0; i < 8; i++)
            bank.chns[c][i] = uint8_t(c + i);
    }
    for (int i = 0; i < 28; i++)
        bank.fpgp[i] = uint8_t(i + 1);
    bank.programs[9].param(Par::Gate) = 77;
    bank.programs[9].lanes[5][1] = 3;
    auto chunk = RunStep(ConvertBank_V16toV17, bank.bytes(true), 8);
    V17Bank v = WalkBank(*chunk, 8);
    EXPECT_EQ(v.fpgpLength, 28);
    EXPECT_EQ(BytesOf(*chunk, v.fpgp, 28), bank.fpgp);
    for (int c = 0; c < 16; c++)
    {
        EXPECT_EQ(v.chnpLength[c], 5);
        EXPECT_EQ(BytesOf(*chunk, v.chnp[c], 5), (Bytes{uint8_t(c), 1, 2, 3, 0xFF}));
        EXPECT_EQ(BytesOf(*chunk, v.chns[c], 8), bank.chns[c]);
    }
    ASSERT_EQ(v.programs.size(), 128u);
    EXPECT_EQ(chunk->data[v.programs[9].block], 17);
    EXPECT_EQ(chunk->data[v.programs[9].block + Untagged(Par::Gate)], 77);
    EXPECT_EQ(chunk->data[v.programs[9].lanes[5] + 1], 3);
}

// The walk over the records ends at an unknown tag: records before it are kept, and the programs
// behind it are lost.
TEST(ConvertBankStep, SixteenToSeventeenDropsEverythingBehindAForeignRecord)
{
    V16Bank bank;
    bank.between = Record("xtra", Bytes(6, 1));
    auto chunk = RunStep(ConvertBank_V16toV17, bank.bytes(false), 0);
    V17Bank v = WalkBank(*chunk, 8);
    EXPECT_EQ(v.programs.size(), 0u);
    // Prefix 8, "bbnk" 8, "fixp" 28, "fpgp" 36, then 16 chains of 13 bytes "chnp" and 16 bytes
    // "chns".
    EXPECT_EQ(chunk->length, 8 + 8 + 28 + 36 + 16 * 29);
}

// Records written before the failure stay in the chunk, so its length tells how far the step got:
// 8, 16 or 44.
TEST(ConvertBankStep, SixteenToSeventeenStopsAtAMissingOrOverlongRequiredRecord)
{
    struct Case
    {
        const char* what;
        Bytes bank;
        int32_t length; // what is left: the prefix, and "bbnk" when it was found
    };
    Bytes noBank = Record("xxxx", Bytes(20, 16));
    Bytes noFixp = Record("bbnk", Record("fpgp", Bytes(28, 0)));
    Bytes overlongFixp;
    PutTag(overlongFixp, "bbnk");
    Put32(overlongFixp, 100);
    PutTag(overlongFixp, "fixp");
    // Only one payload byte follows this length, so trusting it would read far behind the data.
    Put32(overlongFixp, 90000);
    overlongFixp.push_back(16);
    Bytes negativeFixp = overlongFixp;
    // Bytes 12 to 15 are the "fixp" length, behind 8 bytes of "bbnk" and the 4-byte tag. All 0xFF
    // reads as -1, which a check against an upper limit alone would let through.
    negativeFixp[12] = negativeFixp[13] = negativeFixp[14] = negativeFixp[15] = 0xFF;
    Bytes fixpOnly = Record("fixp", Bytes(20, 16));
    Bytes noFpgp = Record("bbnk", fixpOnly);
    const Case cases[] = {
        {"no bbnk", noBank, 8},
        {"no fixp", noFixp, 16},
        {"fixp longer than the chunk", overlongFixp, 16},
        {"fixp of negative length", negativeFixp, 16},
        {"no fpgp", noFpgp, 16 + 28},
    };
    for (const Case& c : cases)
    {
        auto chunk = RunStep(ConvertBank_V16toV17, c.bank, 0);
        EXPECT_EQ(chunk->length, c.length) << c.what;
    }
}

TEST(ConvertBankStep, SixteenToSeventeenNeverWritesPastTheBuffer)
{
    // Thousands of chain records, each growing by a byte, would pass the buffer's end.
    Bytes body = Record("fixp", Bytes(20, 16));
    Append(body, Record("fpgp", Bytes(28, 0)));
    // Each record takes 12 bytes here and 13 after the step, so an input that just fits gives an
    // output that can't.
    while (body.size() + 12 < size_t(kBankChunkCapacity - 16))
        Append(body, Record("chnp", Bytes(4, 1)));
    Bytes bank = Record("bbnk", body);
    auto chunk = RunStep(ConvertBank_V16toV17, bank, 0);
    EXPECT_LE(chunk->length, kBankChunkCapacity);
    // Records are written whole or not at all. Output stops when fewer than 13 bytes are free, so
    // the length must lie above the capacity less 13.
    EXPECT_GT(chunk->length, kBankChunkCapacity - 13);
    // The "bbnk" length must cover what was really written, not what the input would have needed.
    EXPECT_EQ(LengthAt(*chunk, 8), chunk->length - 16);
}

// Runs the steps from 12 to 17 in a row and checks values that different steps change. Slot 5
// becomes 4 in 14 to 15 and channel 3 becomes 2 in 16 to 17, while Cur_Chain stays 2 because its
// lowering belongs to the earlier 11 to 12 step.
TEST(ConvertBank, AVersion12BankBehindThePrefixBecomesVersion17)
{
    UntaggedBank bank(12, 64);
    bank.bank(Par::MidiInChannel) = 3;
    bank.bank(Par::CurChain) = 2;
    bank.chain(0, 4) = 5; // program slot, counted from 1 in version 12
    for (int p = 0; p < 64; p++)
    {
        bank.programs[p].param(Par::Steps) = uint8_t(p + 1);
        bank.programs[p].lane(Lane_Octave, 0) = 1;
        bank.programs[p].lane(Lane_KeySelect, 0) = 0;
        bank.programs[p].param(Par::Sync) = 2;
    }
    bank.programs[63].name("Sixty-four");
    auto chunk = ChunkOf(bank.bytes());
    int32_t position = 0;
    EXPECT_EQ(Convert_Bank(chunk.get(), &position), 12);
    EXPECT_EQ(position, 8);
    EXPECT_EQ(chunk->length, 70432);

    V17Bank v = WalkBank(*chunk, 8);
    EXPECT_EQ(chunk->data[v.fixp + Par::PatchVer], 17);
    EXPECT_EQ(chunk->data[v.fixp + Par::MidiInChannel], 2);
    EXPECT_EQ(chunk->data[v.fixp + Par::CurChain], 2);
    EXPECT_EQ(chunk->data[v.chns[0]], 4);
    EXPECT_EQ(chunk->data[v.chnp[0] + 4], 0xFF);
    ASSERT_EQ(v.programs.size(), 128u);
    for (int p = 0; p < 128; p++)
    {
        const uint8_t* block = chunk->data + v.programs[p].block;
        ASSERT_EQ(block[0], 17);
        // Programs 64 to 127 repeat program 63, whose step count is 63 + 1 = 64.
        ASSERT_EQ(block[Untagged(Par::Steps)], p < 64 ? p + 1 : 64);
        ASSERT_EQ(block[Untagged(Par::Sync)], 3);
        ASSERT_EQ(chunk->data[v.programs[p].lanes[Lane_Octave]], 16) << "octave 1 as a mask";
        ASSERT_EQ(chunk->data[v.programs[p].lanes[Lane_KeySelect]], 2) << "key 0 as a mask";
    }
    // 546 bytes is a whole tagged program record, including its tag and length.
    EXPECT_EQ(BytesOf(*chunk, v.programs[100].at, 546), BytesOf(*chunk, v.programs[63].at, 546));
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk->data + v.programs[127].name), "Sixty-four");
}

// The longest path, 8 to 17. Values counted from 1 must be lowered exactly once on the way:
// channel 2 to 1, Cur_Chain 1 to 0 and slot 3 to 2.
TEST(ConvertBank, AVersion8BankPassesEveryStep)
{
    std::vector<V8Record> records(64);
    records[0].b[1] = 2;  // MIDI In Channel, counted from 1
    records[0].b[18] = 1; // Cur_Chain, counted from 1
    records[1].b[85] = 3; // chain 0, slot 0: program 3 counted from 1
    records[2].param(Par::OrderAlgorithm) = 1;
    records[2].name("Two", 3);
    Bytes file(160, 0x11); // behind a bank-file header
    Append(file, V8Bank(records));
    auto chunk = ChunkOf(file);
    int32_t position = 160;
    EXPECT_EQ(Convert_Bank(chunk.get(), &position), 8);
    // The bank was read at 160, but the converted body is written to the front behind a new
    // prefix, so the 160 header bytes are gone and the position must follow.
    EXPECT_EQ(position, 8);

    V17Bank v = WalkBank(*chunk, 8);
    EXPECT_EQ(chunk->data[v.fixp + Par::MidiInChannel], 1);
    EXPECT_EQ(chunk->data[v.fixp + Par::CurChain], 0);
    EXPECT_EQ(chunk->data[v.chns[0]], 2);
    ASSERT_EQ(v.programs.size(), 128u);
    EXPECT_EQ(chunk->data[v.programs[2].block + Untagged(Par::OrderAlgorithm)], 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk->data + v.programs[2].name), "Two");
}

TEST(ConvertBank, AVersion16BankLoadsWithAndWithoutThePrefix)
{
    V16Bank bank;
    bank.programs[0].name[0] = 'A';
    // With or without the prefix at 160, the result has the same length and position.
    for (bool prefix : {false, true})
    {
        auto chunk = ChunkOf(bank.bytes(prefix), 160);
        int32_t position = 160;
        EXPECT_EQ(Convert_Bank(chunk.get(), &position), 16);
        EXPECT_EQ(position, 8);
        EXPECT_EQ(chunk->length, 70432);
        V17Bank v = WalkBank(*chunk, 8);
        EXPECT_EQ(chunk->data[v.programs[0].name], 'A');
    }
}

TEST(ConvertBank, TruncatedOrMislabelledChunksStayInsideTheBuffer)
{
    // Every cut of a version-12 bank converts without reading behind its bytes.
    Bytes full = UntaggedBank(12, 64).bytes();
    // The cuts fall right behind the version byte, inside the chains, inside program 7 and one
    // byte before the end.
    for (size_t cut : {size_t(9), size_t(300), size_t(5000), full.size() - 1})
    {
        Bytes part(full.begin(), full.begin() + long(cut));
        auto chunk = ChunkOf(part);
        // Marks the bytes behind the chunk's length without changing that length. If a step read
        // them, 0x55 would turn up in the output.
        std::memset(chunk->data + cut, 0x55, kBankChunkCapacity - cut);
        int32_t position = 0;
        EXPECT_EQ(Convert_Bank(chunk.get(), &position), 12);
        // Even 9 bytes give a bank of full size, as the missing part is filled up rather than the
        // bank cut short.
        EXPECT_EQ(chunk->length, 70432);
        for (int32_t i = 0; i < chunk->length; i++)
            ASSERT_NE(chunk->data[i], 0x55) << "cut at " << cut << ": read behind the chunk at " << i;
    }
    // Lengths the buffer cannot hold are taken as the whole buffer, a negative one as nothing.
    for (int32_t length : {-1, kBankChunkCapacity + 1, INT32_MAX})
    {
        auto chunk = ChunkOf(UntaggedBank(9, 64).bytes());
        chunk->length = length;
        int32_t position = 0;
        // A negative length leaves nothing to recognise: the version is 0 and the length field
        // itself stays at -1.
        EXPECT_EQ(Convert_Bank(chunk.get(), &position), length < 0 ? 0 : 9);
        EXPECT_EQ(chunk->length, length < 0 ? -1 : 70432);
    }
    // A version-16 body claimed behind the prefix without its records.
    UntaggedBank claimed(16, 1);
    auto chunk = ChunkOf(claimed.bytes());
    int32_t position = 0;
    EXPECT_EQ(Convert_Bank(chunk.get(), &position), 16);
    EXPECT_EQ(chunk->length, 8) << "no bbnk: only the prefix";
}
