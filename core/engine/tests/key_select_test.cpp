// The keys a step plays: step types, key-select bits, random picks and octaves.
#include "core/engine/crt_random.h"
#include "core/engine/tests/keys_fixture.h"

#include <gtest/gtest.h>

using V = std::vector<int>;

namespace
{

// Bits 0 to 6 of a step's key-select mask: kFix asks for the step's fixed key, kRt for the root of
// the chord, and kK1 to kK5 for records 0 to 4 of the play list.
constexpr int16_t kFix = 1 << 0, kRt = 1 << 1, kK1 = 1 << 2, kK2 = 1 << 3, kK3 = 1 << 4, kK4 = 1 << 5,
                  kK5 = 1 << 6;
constexpr int16_t Octave(int o)
{
    // Maps octaves -3 to 3 onto bits 0 to 6: Octave(-3) is 1, Octave(0) is 8 and Octave(3) is 64.
    // Anything below -3 would shift by a negative count, which is undefined.
    return int16_t(1 << (o + 3));
}

struct StepKeys : KeysFixture, ::testing::Test
{
    KeyRecord out[kMaxKeys];

    StepSettings step(uint32_t type, int16_t keyMask, int16_t octaveMask = Octave(0))
    {
        StepSettings s{};
        s.fixedKey = 50;
        s.stepType = type;
        s.keySelectMask = keyMask;
        s.octaveMask = octaveMask;
        s.channel = 3;
        return s;
    }

    V select(const StepSettings& s)
    {
        Keys_SelectForStep(e, &s, out);
        V notes;
        // The result has no count and ends at the first inactive record; a full one has no such
        // record, so the kMaxKeys bound ends the loop then.
        for (int i = 0; i < kMaxKeys && out[i].active; ++i)
            notes.push_back(out[i].note);
        return notes;
    }

    int pickRandom()
    {
        // Record 0 is read without a check that it is active, so keys must have been pressed and
        // build() run before.
        select(step(StepType_Random, 0));
        return out[0].note;
    }
};

struct MaskCase
{
    int16_t mask;
    V notes;
};

struct KeySelectBits : StepKeys, ::testing::WithParamInterface<MaskCase>
{
};

} // namespace

TEST_P(KeySelectBits, PickPlayListRecordsInBitOrder)
{
    press({60, 62, 64, 65, 67, 69});
    build();
    EXPECT_EQ(select(step(StepType_Normal, GetParam().mask)), GetParam().notes);
}

// Records follow bit order rather than pitch: Fix, Rt and K1 give 50, 62, 60. K2 and K4 are
// records 1 and 3 of the sorted keys, hence 62 and 65.
INSTANTIATE_TEST_SUITE_P(
    Masks, KeySelectBits,
    ::testing::Values(MaskCase{kK1, {60}}, MaskCase{kK5, {67}}, MaskCase{int16_t(kK2 | kK4), {62, 65}},
                      MaskCase{int16_t(kFix | kRt | kK1), {50, 62, 60}}, // root: "D min11"
                      MaskCase{int16_t(1 << 7), {}},                     // selects nothing
                      MaskCase{0, {}}));

TEST_F(StepKeys, FixAndRootRecordsCarryNoVelocityAndTheStepChannel)
{
    press({64, 67, 72});
    build(); // "Maj" with root 72
    EXPECT_EQ(select(step(StepType_Tie, int16_t(kFix | kRt))), (V{50, 72}));
    EXPECT_EQ(out[0].velocity, 0);
    EXPECT_EQ(out[1].velocity, 0);
    EXPECT_EQ(out[0].channel, 3);
    EXPECT_EQ(out[1].channel, 3);
}

TEST_F(StepKeys, KeysThatAreNotThereSelectNothing)
{
    press({60, 64});
    build();
    EXPECT_EQ(select(step(StepType_Normal, int16_t(kK1 | kK3 | kK5))), (V{60}));
}

TEST_F(StepKeys, ANormalStepWithOnlyFixPlaysTheFixedKeyWithNoKeysHeld)
{
    build();
    // The mask must be Fix alone: with no keys held, one more key bit silences the fixed key too,
    // as does a Tie or Chord step.
    EXPECT_EQ(select(step(StepType_Normal, kFix)), (V{50}));
    EXPECT_EQ(select(step(StepType_Normal, int16_t(kFix | kK1))), V{});
    EXPECT_EQ(select(step(StepType_Tie, kFix)), V{});
    EXPECT_EQ(select(step(StepType_Chord, kFix)), V{});
}

TEST_F(StepKeys, AFixedKeyAboveTheNoteRangeIsBounded)
{
    StepSettings s = step(StepType_Normal, kFix);
    s.fixedKey = 200;
    EXPECT_EQ(select(s), (V{127}));
}

TEST_F(StepKeys, ThruCopiesTheHeldKeysWithoutOctaves)
{
    set(Par::ArpMode, 2);
    press({60, 64});
    build();
    // Octave(2) would turn the notes into 84 and 88 if it were applied.
    EXPECT_EQ(select(step(StepType_Off, 0, Octave(2))), (V{60, 64}));
    EXPECT_EQ(out[1].channel, 3);
    set(Par::ArpMode, 1);
    set(Par::Steps, 0);
    EXPECT_EQ(select(step(StepType_Off, 0, Octave(2))), (V{60, 64}));
}

TEST_F(StepKeys, AChordStepPlaysEveryHeldKeyEvenBeyondTheFiveOfTheList)
{
    set(Par::MissingKeySubst, 1);
    press({60, 62, 64, 65, 67, 69, 71, 72});
    build();
    ASSERT_EQ(e->PlayList.count, 5);
    EXPECT_EQ(select(step(StepType_Chord, 0)), (V{60, 62, 64, 65, 67, 69, 71, 72}));
    EXPECT_EQ(select(step(StepType_Chord, 0, Octave(-1))), (V{48, 50, 52, 53, 55, 57, 59, 60}));
}

TEST_F(StepKeys, OctaveBitsAddToEveryRecord)
{
    press({60, 64});
    build();
    EXPECT_EQ(select(step(StepType_Normal, int16_t(kK1 | kK2), Octave(1))), (V{72, 76}));
    EXPECT_EQ(select(step(StepType_Normal, kK1, Octave(-3))), (V{24}));
    // Without polyOctave the bits are summed: 12 + 24 semitones lift 60 to 96.
    EXPECT_EQ(select(step(StepType_Normal, kK1, int16_t(Octave(1) | Octave(2)))), (V{96}));
    EXPECT_EQ(select(step(StepType_Normal, kK1, int16_t(1 << 7))), (V{60})); // no such octave
}

TEST_F(StepKeys, TheLowestAndHighestNotesLeaveTheRangeOnlyUpward)
{
    press({0, 127});
    build();
    EXPECT_EQ(select(step(StepType_Normal, int16_t(kK1 | kK2))), (V{0, 127}));
    // Above 127 the field holds the note for the output stage to fold back; below 0 it is
    // folded up here by whole octaves.
    EXPECT_EQ(select(step(StepType_Normal, kK2, Octave(3))), (V{163}));
    EXPECT_EQ(select(step(StepType_Normal, kK1, Octave(-1))), (V{0}));
}

TEST_F(StepKeys, PolyphonicOctaveRepeatsTheFirstKeyInEveryOctave)
{
    press({60, 64});
    build();
    StepSettings s = step(StepType_Normal, int16_t(kK1 | kK2), int16_t(Octave(-1) | Octave(1)));
    s.polyOctave = 1;
    // Record 0 takes the lowest octave, 60 - 12 = 48; the second key stays at 64; the copy for the
    // other octave, 60 + 12 = 72, is appended behind them.
    EXPECT_EQ(select(s), (V{48, 64, 72}));
    EXPECT_EQ(out[2].channel, 3);
}

TEST_F(StepKeys, PolyphonicOctaveNeverWritesMoreThanSixteenRecords)
{
    press({40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55});
    build();
    StepSettings s = step(StepType_Chord, 0, 0x7F);
    s.polyOctave = 1;
    V notes = select(s);
    // The sixteen chord keys already fill the output, so the copies for the other six octaves find
    // no room.
    EXPECT_EQ(notes.size(), 16u);
    EXPECT_EQ(notes[0], 40 - 36);
}

TEST_F(StepKeys, RandomWithOneKeyPlaysIt)
{
    press({60});
    build();
    EXPECT_EQ(pickRandom(), 60);
    EXPECT_EQ(out[0].channel, 3);
    EXPECT_EQ(e->RandomRepeat, 1);
}

TEST_F(StepKeys, RandomWithTwoKeysNeverPicksTheSameKeyThreeTimesInARow)
{
    Crt_SeedRandom(1234);
    press({60, 64});
    build();
    int last = -1, run = 0, seen60 = 0;
    for (int i = 0; i < 2000; ++i)
    {
        int note = pickRandom();
        run = note == last ? run + 1 : 1;
        last = note;
        seen60 += note == 60;
        // The first pick differs from last = -1 and starts a run of 1, so two in a row pass and a
        // third fails.
        ASSERT_LT(run, 3) << "pick " << i;
    }
    // Any three picks in a row must contain both notes, so 2000 picks hold 60 at least 666 times.
    EXPECT_GT(seen60, 500);
}

TEST_F(StepKeys, RandomWithThreeOrMoreKeysNeverPicksTheSameKeyTwiceInARow)
{
    Crt_SeedRandom(99);
    press({60, 62, 64, 65});
    build();
    int last = -1;
    bool seen[128] = {};
    for (int i = 0; i < 2000; ++i)
    {
        int note = pickRandom();
        ASSERT_NE(note, last) << "pick " << i;
        last = note;
        seen[note] = true;
    }
    EXPECT_TRUE(seen[60] && seen[62] && seen[64] && seen[65]);
}

TEST_F(StepKeys, TheFirstRandomPickAfterAClearNeverTakesTheFirstKey)
{
    for (uint32_t seed = 1; seed < 200; ++seed)
    {
        Crt_SeedRandom(seed);
        // Puts the random memory back to its start and empties the lists, so the keys must be
        // pressed and built again for each seed.
        Keys_Clear(e);
        press({60, 62, 64});
        build();
        ASSERT_NE(pickRandom(), 60) << "seed " << seed;
    }
}

TEST_F(StepKeys, RandomWithNoKeysPlaysNothing)
{
    set(Par::MissingKeySubst, 4);
    build(); // active fixed-key records, count 0
    // The pick has to go by the list's count, since the active flags alone would suggest there are
    // keys to play.
    EXPECT_EQ(select(step(StepType_Random, 0)), V{});
}
