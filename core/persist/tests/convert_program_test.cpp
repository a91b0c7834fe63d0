/*
 * Builds old program records byte by byte, converts them and compares the bytes that come out. The
 * ConvertProgramStep tests call one step on a source chunk and look at a separate destination
 * chunk, which the step fills from byte 0 wherever the record stood in the source. The
 * ConvertProgram tests hand one chunk and a position to Convert_Program, which goes by the version
 * byte and either replaces the chunk's contents and sets the position to 0, or leaves both alone.
 * Versions 8 to 15 have fixed offsets; from 16 on the fields sit in tagged records that
 * WalkProgram finds.
 */
#include "core/persist/convert.h"
#include "core/persist/convert_steps.h"
#include "core/persist/tests/v17_records.h"

#include <gtest/gtest.h>

namespace
{
// Chunk bytes are unsigned, so 0xFF has to become -1 before it can equal an expected value written
// as a negative number.
int8_t S(uint8_t b)
{
    return int8_t(b);
}

// Runs one program step on a record placed at position and returns the destination.
template <typename Step>
std::unique_ptr<BankChunk> RunStep(Step step, const Bytes& record, int32_t position = 0)
{
    auto source = ChunkOf(record, position);
    auto out = EmptyChunk();
    step(out.get(), source.get(), position);
    return out;
}

// Parameter indices count on from PatchVerProg, whose own offset is 0, the version byte. The
// result is an offset into an untagged record and equally into the prgp block of a tagged one,
// where the start of the block must be added.
int32_t Untagged(int32_t index)
{
    return index - Par::PatchVerProg;
}
// Holds from version 10 on: six lanes of 64 bytes fill 89 to 472, so lane 5, step 63 is 89 + 320 +
// 63 = 472. Version 9 has its lanes 64 bytes earlier, from 25.
int32_t LaneAt(int32_t lane, int32_t step)
{
    return 89 + 64 * lane + step;
}
} // namespace

TEST(ConvertProgramStep, EightToNineMovesParametersFiveLanesAndTheName)
{
    V8Record r;
    r.param(Par::Steps) = 16;
    r.param(Par::PatternShift) = 5; // the last of the 23 parameters
    r.lane(0, 0) = 3;
    r.lane(4, 63) = 100;
    r.name("Arp One", 7);
    // The filler makes a read from the wrong place visible: a field taken from offset 0 instead of
    // 576 would come out as 0xEE.
    Bytes bank(576, 0xEE); // the record read is the second one
    Append(bank, r.b);
    auto source = ChunkOf(bank);
    auto out = EmptyChunk();
    ConvertProgram_V8toV9(out.get(), source.get(), 576);

    ASSERT_EQ(out->length, 585);
    EXPECT_EQ(out->data[0], 9);
    EXPECT_EQ(out->data[1], 16);
    EXPECT_EQ(out->data[23], 5);
    EXPECT_EQ(out->data[24], 0);
    EXPECT_EQ(out->data[25 + 0], 3);
    EXPECT_EQ(out->data[25 + 64 * 4 + 63], 100);
    for (int i = 345; i < 537; i++)
        ASSERT_EQ(out->data[i], 0) << "sixth lane and reserved bytes start empty, byte " << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(out->data + 537), "Arp One");
}

TEST(ConvertProgramStep, EightToNineEndsTheNameAtItsStoredLength)
{
    struct Case
    {
        uint8_t length;
        int32_t terminatorAt;
    };
    // 200 is negative as a signed byte: the name is still cut at 47, never read outside it.
    for (Case c : {Case{60, 47}, Case{5, 5}, Case{47, 47}, Case{0, 0}, Case{200, 47}})
    {
        V8Record r;
        r.name("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", c.length); // 52: past the field
        auto out = RunStep(ConvertProgram_V8toV9, r.b);
        const uint8_t* name = out->data + 537;
        EXPECT_EQ(name[c.terminatorAt], 0) << "length " << int(c.length);
        // The terminator has to be the first zero as well; the check above would also pass for a
        // name cut short earlier.
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(name)), size_t(c.terminatorAt));
        if (c.terminatorAt == 5)
        {
            // F at index 5 gives way to the terminator while G at 6 stays, so the length cuts the
            // text and not the copying.
            EXPECT_EQ(name[6], 'G') << "the bytes behind the terminator are kept";
        }
    }
}

TEST(ConvertProgramStep, NineToTenAddsTheInputWrapRangeAndMovesTheLanes)
{
    UntaggedProgram r(9);
    r.b[1] = 16;
    r.b[23] = 4;
    r.b[24] = 77; // not carried over
    r.lane(0, 0) = 2;
    r.lane(5, 63) = 9;
    // The lanes move up by 64 bytes. If the copy ran on past the sixth lane, this byte would land
    // at 409 + 64 = 473, where the loop below expects 0.
    r.b[409] = 55; // reserved
    r.name("Nine");
    auto out = RunStep(ConvertProgram_V9toV10, r.b);
    ASSERT_EQ(out->length, 585);
    EXPECT_EQ(out->data[0], 10);
    EXPECT_EQ(out->data[1], 16);
    EXPECT_EQ(out->data[23], 4);
    EXPECT_EQ(out->data[Untagged(Par::InputWrapLow)], 0);
    EXPECT_EQ(out->data[Untagged(Par::InputWrapHigh)], 127);
    for (int i = 26; i < 89; i++)
        ASSERT_EQ(out->data[i], 0) << i;
    EXPECT_EQ(out->data[LaneAt(0, 0)], 2);
    EXPECT_EQ(out->data[LaneAt(5, 63)], 9);
    for (int i = 473; i < 537; i++)
        ASSERT_EQ(out->data[i], 0) << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(out->data + 537), "Nine");
}

TEST(ConvertProgramStep, TenToElevenRenumbersOrderAlgorithmsAndForceScale)
{
    struct Case
    {
        int8_t before, after;
    };
    // 0 and 1 change places with 2 and 3, and the values tried outside 0 to 3 pass through. Each
    // value is mapped once: a 0 that became 2 must not run on through the rule for 2 and end as 0
    // again.
    for (Case c : {Case{0, 2}, Case{1, 3}, Case{2, 0}, Case{3, 1}, Case{4, 4}, Case{-1, -1}})
    {
        UntaggedProgram r(10);
        r.param(Par::OrderAlgorithm) = uint8_t(c.before);
        auto out = RunStep(ConvertProgram_V10toV11, r.b);
        EXPECT_EQ(S(out->data[Untagged(Par::OrderAlgorithm)]), c.after) << int(c.before);
    }
    // A positive value goes up by one, 5 to 6, while zero and negative ones stay. Key and scale
    // follow the same rule and so share the value; the mode is cleared, here from 3.
    for (Case c : {Case{0, 0}, Case{5, 6}, Case{-2, -2}})
    {
        UntaggedProgram r(10);
        r.param(Par::ForceScaleKey) = uint8_t(c.before);
        r.param(Par::ForceScaleScale) = uint8_t(c.before);
        r.param(Par::ForceScaleMode) = 3;
        r.b[30] = 9; // parameters behind 64 start empty
        r.name("Ten");
        auto out = RunStep(ConvertProgram_V10toV11, r.b);
        EXPECT_EQ(out->data[0], 11);
        EXPECT_EQ(S(out->data[Untagged(Par::ForceScaleKey)]), c.after);
        EXPECT_EQ(S(out->data[Untagged(Par::ForceScaleScale)]), c.after);
        EXPECT_EQ(out->data[Untagged(Par::ForceScaleMode)], 0);
        EXPECT_EQ(out->data[30], 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(out->data + 537), "Ten");
    }
}

TEST(ConvertProgramStep, TenToElevenReadsTheOldKeySelectWhenItChangesStepTypes)
{
    struct Case
    {
        int8_t type, key, typeAfter, keyAfter;
    };
    // The new type depends on the old key: type 1 with key 6 becomes type 4, but with key 5 it
    // stays 1. Were the key rewritten to 1 before the type is decided, the first case would keep
    // type 1.
    const Case cases[] = {{1, 6, 4, 1}, {1, 5, 1, 5}, {2, 6, 2, 1}, {0, 0, 0, 0}};
    UntaggedProgram r(10);
    for (int s = 0; s < 4; s++)
    {
        r.lane(Lane_StepType, s) = uint8_t(cases[s].type);
        r.lane(Lane_KeySelect, s) = uint8_t(cases[s].key);
    }
    auto out = RunStep(ConvertProgram_V10toV11, r.b);
    for (int s = 0; s < 4; s++)
    {
        EXPECT_EQ(S(out->data[LaneAt(Lane_StepType, s)]), cases[s].typeAfter) << "step " << s;
        EXPECT_EQ(S(out->data[LaneAt(Lane_KeySelect, s)]), cases[s].keyAfter) << "step " << s;
    }
}

TEST(ConvertProgramStep, ElevenToTwelveChangesOnlyTheVersion)
{
    UntaggedProgram r(11);
    // 7 is odd, so the pattern repeats only after 256 bytes and a copy shifted by fewer would
    // differ. The last byte, 584, holds 248, so even a terminator put into the name would be
    // noticed.
    for (int i = 1; i < 585; i++)
        r.b[i] = uint8_t(i * 7);
    auto out = RunStep(ConvertProgram_V11toV12, r.b);
    Bytes expected = r.b;
    expected[0] = 12;
    EXPECT_EQ(BytesOf(*out, 0, out->length), expected);
}

TEST(ConvertProgramStep, TwelveToThirteenTurnsOctaveStepsIntoMasks)
{
    struct Case
    {
        // The bit is the octave plus 3: -3 gives 1 << 0 = 1, 0 gives 8, and 4 gives 1 << 7 = 128,
        // which reads as -128 in a signed byte.
        int8_t octave, mask;
    };
    // Values the mask cannot hold, too high or too low, give the mask 8.
    const Case cases[] = {{-3, 1}, {0, 8}, {3, 64}, {4, int8_t(-128)}, {5, 8}, {-4, 8}};
    UntaggedProgram r(12);
    r.param(Par::PolyOctave) = 1;
    r.lane(Lane_KeySelect, 0) = 3;
    for (int s = 0; s < 6; s++)
        r.lane(Lane_Octave, s) = uint8_t(cases[s].octave);
    auto out = RunStep(ConvertProgram_V12toV13, r.b);
    EXPECT_EQ(out->data[0], 13);
    EXPECT_EQ(out->data[Untagged(Par::PolyOctave)], 0);
    for (int s = 0; s < 6; s++)
        EXPECT_EQ(S(out->data[LaneAt(Lane_Octave, s)]), cases[s].mask) << int(cases[s].octave);
    // Step 10 was not set above, so it holds octave 0 and must still become 8: a 0 left in the
    // lane would be a mask without any octave.
    EXPECT_EQ(out->data[LaneAt(Lane_Octave, 10)], 8) << "octave 0";
    EXPECT_EQ(out->data[LaneAt(Lane_KeySelect, 0)], 3) << "other lanes stay";
}

TEST(ConvertProgramStep, ThirteenToFourteenTurnsKeySelectStepsIntoMasks)
{
    struct Case
    {
        int8_t key, mask;
    };
    // The bit is the key plus 1: -1 gives 1, 0 gives 2 and 5 gives 1 << 6 = 64. Keys 7 and -2 fall
    // back to 8, which is also the mask of key 2.
    const Case cases[] = {{-1, 1}, {0, 2}, {5, 64}, {7, 8}, {-2, 8}};
    UntaggedProgram r(13);
    r.param(Par::PolyKeySelect) = 1;
    r.lane(Lane_Octave, 0) = 8;
    for (int s = 0; s < 5; s++)
        r.lane(Lane_KeySelect, s) = uint8_t(cases[s].key);
    auto out = RunStep(ConvertProgram_V13toV14, r.b);
    EXPECT_EQ(out->data[0], 14);
    EXPECT_EQ(out->data[Untagged(Par::PolyKeySelect)], 0);
    for (int s = 0; s < 5; s++)
        EXPECT_EQ(S(out->data[LaneAt(Lane_KeySelect, s)]), cases[s].mask) << int(cases[s].key);
    EXPECT_EQ(out->data[LaneAt(Lane_Octave, 0)], 8);
}

TEST(ConvertProgramStep, FourteenToFifteenRenumbersSyncsAndScales)
{
    struct Case
    {
        int8_t scale, after;
    };
    // Scale 3 moves to 6, and scales 4, 5 and 6 each move down by one to close the gap, while 2
    // and 7 stay. Sync goes from 3 to 4 in each round.
    for (Case c : {Case{2, 2}, Case{3, 6}, Case{4, 3}, Case{5, 4}, Case{6, 5}, Case{7, 7}})
    {
        UntaggedProgram r(14);
        r.param(Par::Sync) = 3;
        r.param(Par::ForceScaleScale) = uint8_t(c.scale);
        auto out = RunStep(ConvertProgram_V14toV15, r.b);
        EXPECT_EQ(out->data[0], 15);
        EXPECT_EQ(out->data[Untagged(Par::Sync)], 4);
        EXPECT_EQ(S(out->data[Untagged(Par::ForceScaleScale)]), c.after) << int(c.scale);
    }
}

TEST(ConvertProgramStep, FifteenToSixteenWritesTheFirstTaggedRecord)
{
    UntaggedProgram r(15);
    r.param(Par::Steps) = 32;
    r.param(Par::RandomVelocity) = 5;
    r.param(Par::RandomGate) = 6;
    r.param(Par::RandomStart) = 7;
    r.b[42] = 99; // parameter 81 and behind are dropped
    r.lane(0, 1) = 4;
    r.lane(5, 62) = 70;
    r.name("Fifteen");
    auto out = RunStep(ConvertProgram_V15toV16, r.b);
    // The total is 8 bytes of prog header, 8 + 42 for prgp, 8 + 48 for pgnm and 6 * (8 + 64) for
    // the lanes: 8 + 50 + 56 + 432 = 546. Byte 42 is thus the first one that no longer fits the
    // block.
    ASSERT_EQ(out->length, 546);
    V17Program p = WalkProgram(*out, 0);
    EXPECT_EQ(out->data[p.block], 16);
    EXPECT_EQ(out->data[p.block + Untagged(Par::Steps)], 32);
    EXPECT_EQ(out->data[p.block + Untagged(Par::RandomVelocity)], 0);
    EXPECT_EQ(out->data[p.block + Untagged(Par::RandomGate)], 0);
    EXPECT_EQ(out->data[p.block + Untagged(Par::RandomStart)], 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(out->data + p.name), "Fifteen");
    EXPECT_EQ(out->data[p.lanes[0] + 1], 4);
    EXPECT_EQ(out->data[p.lanes[5] + 62], 70);
    // 99 occurs in no tag, length or name of this record, so finding it can only mean that byte 42
    // was carried over.
    for (int i = 0; i < 546; i++)
        ASSERT_NE(out->data[i], 99) << "dropped parameter carried at " << i;
}

TEST(ConvertProgramStep, FifteenToSixteenSplitsMissingKeyIntoSubstituteAndOctave)
{
    struct Case
    {
        int8_t before, substitute, octave;
    };
    // Old values 4, 5 and 6 become substitute 2 with octaves 0, 2 and 1; of 0, 1 and 3, which
    // become substitute 1, only 3 gives octave 1. No case expects the 9 stored below, so the old
    // octave is overwritten each time.
    for (Case c : {Case{5, 2, 2}, Case{6, 2, 1}, Case{4, 2, 0}, Case{0, 1, 0}, Case{1, 1, 0}, Case{3, 1, 1}})
    {
        UntaggedProgram r(15);
        r.param(Par::MissingKeySubst) = uint8_t(c.before);
        r.param(Par::MissingKeyOctave) = 9;
        auto out = RunStep(ConvertProgram_V15toV16, r.b);
        V17Program p = WalkProgram(*out, 0);
        EXPECT_EQ(S(out->data[p.block + Untagged(Par::MissingKeySubst)]), c.substitute) << int(c.before);
        EXPECT_EQ(S(out->data[p.block + Untagged(Par::MissingKeyOctave)]), c.octave) << int(c.before);
    }
}

TEST(ConvertProgramStep, SixteenToSeventeenCopiesTheRecordsWithTheNewVersion)
{
    V16Program v;
    v.param(Par::Swing) = -40;
    v.name[0] = 'X';
    v.lanes[3][7] = 4;
    Bytes record = v.bytes();
    // Appended after the prog header was written, so the source still states 538 bytes. The step
    // goes on by tags and has to state the larger sum, 538 + 18 = 556, in its own header.
    Append(record, Record("stpz", Bytes(10, 1))); // another "stp" record is copied as well
    Append(record, Record("prog", Bytes(3, 2)));  // the next record ends this one
    auto out = RunStep(ConvertProgram_V16toV17, record);
    ASSERT_EQ(out->length, 546 + 18);
    EXPECT_EQ(TagAt(*out, 0), "prog");
    EXPECT_EQ(LengthAt(*out, 0), 538 + 18);
    Bytes expected = v.bytes();
    expected[16] = 17;
    Append(expected, Record("stpz", Bytes(10, 1)));
    Bytes got = BytesOf(*out, 8, out->length - 8);
    EXPECT_EQ(got, Bytes(expected.begin() + 8, expected.end()));
}

TEST(ConvertProgramStep, SixteenToSeventeenKeepsTheStatedLengthOfTheBlock)
{
    Bytes inner = Record("prgp", Bytes{16, 1, 2});
    Append(inner, Record("pgnm", Bytes(48, 'n')));
    auto out = RunStep(ConvertProgram_V16toV17, Record("prog", inner));
    // The block has 3 bytes instead of the usual 42. The step takes the length from the record, so
    // pgnm starts at 16 + 3 = 19.
    EXPECT_EQ(LengthAt(*out, 8), 3);
    EXPECT_EQ(BytesOf(*out, 16, 3), (Bytes{17, 1, 2}));
    EXPECT_EQ(TagAt(*out, 19), "pgnm");
}

TEST(ConvertProgramStep, SixteenToSeventeenLeavesARecordUnfinishedWhenATagIsMissingOrOverlong)
{
    auto none = RunStep(ConvertProgram_V16toV17, Record("prgp", Bytes(42, 0)));
    EXPECT_EQ(none->length, 0) << "no prog: nothing written";

    Bytes noName = Record("prgp", Bytes(42, 16));
    Append(noName, Record("stp0", Bytes(64, 0)));
    auto unfinished = RunStep(ConvertProgram_V16toV17, Record("prog", noName));
    EXPECT_EQ(unfinished->length, 8 + 50) << "prog and prgp, then the missing pgnm ends it";
    EXPECT_EQ(TagAt(*unfinished, 58), std::string(4, '\0'));

    // A block stating more bytes than the chunk holds is not copied past the chunk's end.
    Bytes overlong;
    PutTag(overlong, "prog");
    Put32(overlong, 538);
    PutTag(overlong, "prgp");
    // Added to the block's start at 16, this length gives 0x80000000, one more than an int32_t can
    // hold, so a bound check that forms the sum would overflow.
    Put32(overlong, 0x7FFFFFF0);
    overlong.push_back(16);
    auto cut = RunStep(ConvertProgram_V16toV17, overlong);
    EXPECT_EQ(cut->length, 8);
}

TEST(ConvertProgram, LeavesAVersion17RecordWhereItIs)
{
    V16Program v;
    v.block[0] = 17;
    Bytes record = v.bytes();
    auto chunk = ChunkOf(record, 60);
    int32_t position = 60;
    Convert_Program(chunk.get(), &position);
    EXPECT_EQ(position, 60);
    EXPECT_EQ(chunk->length, 606);
    EXPECT_EQ(BytesOf(*chunk, 60, 546), record);
}

TEST(ConvertProgram, LeavesUnknownVersionsAlone)
{
    // 7 and 18 lie just outside the convertible and current versions, 8 to 17; 0 and -9 stand for
    // an empty and a negative version byte.
    for (int8_t version : {int8_t(7), int8_t(18), int8_t(0), int8_t(-9)})
    {
        UntaggedProgram r(version);
        r.b[5] = 33;
        auto chunk = ChunkOf(r.b, 60);
        int32_t position = 60;
        Convert_Program(chunk.get(), &position);
        EXPECT_EQ(position, 60);
        EXPECT_EQ(BytesOf(*chunk, 60, 585), r.b) << int(version);
    }
}

TEST(ConvertProgram, AFourteenRecordOfAProgramFileBecomesOneRecordAtTheStart)
{
    UntaggedProgram r(14);
    r.param(Par::Sync) = 5;
    r.param(Par::ForceScaleScale) = 4;
    r.param(Par::MissingKeySubst) = 5;
    r.param(Par::Steps) = 48;
    r.lane(Lane_Octave, 3) = 2;
    r.lane(Lane_Velocity, 63) = 101;
    r.name("From a file");
    Bytes file(60, 0xAB); // a preset-file header in front
    Append(file, r.b);
    auto chunk = ChunkOf(file);
    int32_t position = 60;
    Convert_Program(chunk.get(), &position);

    EXPECT_EQ(position, 0);
    ASSERT_EQ(chunk->length, 546);
    V17Program p = WalkProgram(*chunk, 0);
    EXPECT_EQ(chunk->data[p.block], 17);
    EXPECT_EQ(chunk->data[p.block + Untagged(Par::Sync)], 6);
    EXPECT_EQ(chunk->data[p.block + Untagged(Par::ForceScaleScale)], 3);
    EXPECT_EQ(chunk->data[p.block + Untagged(Par::MissingKeySubst)], 2);
    EXPECT_EQ(chunk->data[p.block + Untagged(Par::MissingKeyOctave)], 2);
    EXPECT_EQ(chunk->data[p.block + Untagged(Par::Steps)], 48);
    EXPECT_EQ(chunk->data[p.lanes[Lane_Octave] + 3], 2) << "already a mask in version 14";
    EXPECT_EQ(chunk->data[p.lanes[Lane_Velocity] + 63], 101);
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk->data + p.name), "From a file");
    // The file held 60 + 585 = 645 bytes and the new record is shorter, so bytes 546 to 644 would
    // keep old data if the chunk were not cleared.
    for (int i = 546; i < kBankChunkCapacity; i++)
        ASSERT_EQ(chunk->data[i], 0) << "the old bytes are gone, byte " << i;
}

TEST(ConvertProgram, AVersion8RecordPassesEveryStep)
{
    V8Record r;
    r.param(Par::OrderAlgorithm) = 0;
    r.param(Par::Sync) = 2;
    r.param(Par::ForceScaleScale) = 3;
    r.lane(Lane_Octave, 0) = uint8_t(-1);
    // Two steps act on this key: 10 to 11 makes it 1 and, because it was 6, turns the type 1 below
    // into 4; 13 to 14 then makes key 1 the mask 1 << 2 = 4.
    r.lane(Lane_KeySelect, 0) = 6;
    r.lane(Lane_StepType, 0) = 1;
    r.name("Old one", 7);
    auto chunk = ChunkOf(r.b);
    int32_t position = 0;
    Convert_Program(chunk.get(), &position);

    ASSERT_EQ(chunk->length, 546);
    V17Program p = WalkProgram(*chunk, 0);
    const uint8_t* block = chunk->data + p.block;
    EXPECT_EQ(block[0], 17);
    EXPECT_EQ(block[Untagged(Par::OrderAlgorithm)], 2);
    EXPECT_EQ(block[Untagged(Par::Sync)], 3);
    EXPECT_EQ(block[Untagged(Par::ForceScaleScale)], 3) << "raised to 4, then renumbered";
    EXPECT_EQ(block[Untagged(Par::InputWrapHigh)], 127);
    EXPECT_EQ(block[Untagged(Par::MissingKeySubst)], 1);
    EXPECT_EQ(chunk->data[p.lanes[Lane_Octave] + 0], 4) << "octave -1";
    EXPECT_EQ(chunk->data[p.lanes[Lane_Octave] + 1], 8) << "octave 0";
    EXPECT_EQ(chunk->data[p.lanes[Lane_StepType] + 0], 4);
    EXPECT_EQ(chunk->data[p.lanes[Lane_KeySelect] + 0], 4) << "old 6 became key 1";
    EXPECT_EQ(chunk->data[p.lanes[Lane_KeySelect] + 1], 2) << "old 0";
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk->data + p.name), "Old one");
}

TEST(ConvertProgram, ATruncatedRecordReadsNothingBehindItsBytes)
{
    UntaggedProgram r(15);
    r.param(Par::Steps) = 12;
    r.name("lost");
    // The cut falls into lane 3, which covers 281 to 344: its first 19 steps are there, while its
    // other steps, lanes 4 and 5 and the name at 537 are missing.
    Bytes cut(r.b.begin(), r.b.begin() + 300);
    auto chunk = ChunkOf(cut);
    std::memset(chunk->data + 300, 0x55, kBankChunkCapacity - 300); // stale bytes behind the length
    int32_t position = 0;
    Convert_Program(chunk.get(), &position);

    ASSERT_EQ(chunk->length, 546);
    V17Program p = WalkProgram(*chunk, 0);
    EXPECT_EQ(chunk->data[p.block + Untagged(Par::Steps)], 12);
    EXPECT_EQ(chunk->data[p.name], 0) << "a name behind the end is taken as empty";
    EXPECT_EQ(chunk->data[p.lanes[5] + 63], 0);
    for (int i = 0; i < 546; i++)
        ASSERT_NE(chunk->data[i], 0x55) << "read behind the chunk's bytes at " << i;
}

TEST(ConvertProgram, ARecordAtTheEndOfTheBufferStaysInside)
{
    // An untagged version 9 in the last byte: converted from zeros behind it.
    auto last = EmptyChunk();
    last->length = kBankChunkCapacity;
    last->data[kBankChunkCapacity - 1] = 9;
    int32_t position = kBankChunkCapacity - 1;
    Convert_Program(last.get(), &position);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(last->length, 546);

    // A version-16 "prog" whose block lies behind the buffer: the record stays unfinished.
    auto tagged = EmptyChunk();
    tagged->length = kBankChunkCapacity;
    std::memcpy(tagged->data + kBankChunkCapacity - 20, "prog", 4);
    // In a tagged record the version is 16 bytes behind the start of the prog tag, past two 8-byte
    // headers: -20 + 16 = -4, still inside the buffer. There is no prgp tag in between, so only
    // the 8 bytes of the prog header are written.
    tagged->data[kBankChunkCapacity - 4] = 16;
    position = kBankChunkCapacity - 20;
    Convert_Program(tagged.get(), &position);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(tagged->length, 8);

    // Positions outside the buffer find no version.
    for (int32_t at : {kBankChunkCapacity, -5, -1000000})
    {
        auto chunk = EmptyChunk();
        position = at;
        Convert_Program(chunk.get(), &position);
        EXPECT_EQ(position, at);
        EXPECT_EQ(chunk->length, 0);
    }
}
