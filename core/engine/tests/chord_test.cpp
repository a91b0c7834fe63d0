// Chord recognition, chord-built play lists, and the chord and scale tables.
#include "core/engine/chord.h"
#include "core/engine/tests/keys_fixture.h"
#include "core/params/value_lists.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

using V = std::vector<int>;

namespace
{

// One table row: the held keys, and what Chord_Detect and Chord_GetDisplayName must make of them.
// The root is a full key number, not a pitch class, so the inversion 64 67 72 reports 72.
struct DetectCase
{
    V keys; // ascending
    const char* name;
    int root;
    // Row in kChordTable, or -1 when no shape fits.
    int index;
    // Ten points per interval of the matched shape, so a triad gives 30 and no match gives 0.
    int score;
    const char* text;
};

struct ChordShapes : KeysFixture, ::testing::TestWithParam<DetectCase>
{
};

struct Chords : KeysFixture, ::testing::Test
{
    // Detects into a zeroed record. An empty key list leaves the root untouched, so a reused
    // record could carry an old one over.
    ChordInfo detect(const V& keys)
    {
        KeyList sorted = MakeList(keys);
        ChordInfo chord{};
        Chord_Detect(&chord, &sorted, sorted.count);
        return chord;
    }

    // Runs detection and then the build, as the build needs the chord's row and root. With
    // normalized set the notes come from the table's shape; otherwise the played keys are folded
    // around the root.
    KeyList buildKeys(const V& keys, uint8_t normalized, const V& velocities = {})
    {
        KeyList sorted = MakeList(keys, velocities);
        ChordInfo chord{};
        Chord_Detect(&chord, &sorted, sorted.count);
        KeyList out{};
        // Entry 12 lies past the notes these chords produce, so only clearing the whole list can
        // reset it.
        out.keys[12].active = 1; // cleared before the build
        Chord_BuildKeys(&chord, &sorted, normalized, &out);
        EXPECT_EQ(out.keys[12].active, 0);
        return out;
    }
};

} // namespace

TEST_P(ChordShapes, AreRecognisedWithTheirRootAndText)
{
    const DetectCase& c = GetParam();
    KeyList sorted = MakeList(c.keys);
    // Detection goes into the engine's own record, because Chord_GetDisplayName takes the engine
    // and reads the chord from there.
    Chord_Detect(&e->Chord, &sorted, sorted.count);
    EXPECT_STREQ(e->Chord.name, c.name);
    EXPECT_EQ(e->Chord.root, c.root);
    EXPECT_EQ(e->Chord.index, c.index);
    EXPECT_EQ(e->Chord.score, c.score);
    char text[32];
    Chord_GetDisplayName(e, text);
    EXPECT_STREQ(text, c.text);
}

// Keys are compared by their distance from a base key within one octave: 48 64 67 gives 0 4 7. The
// reported root is the base plus the row's rootOffset, so 62 64 66 71 matches row 22 on base 62
// and, with offset 2, reports 64.
INSTANTIATE_TEST_SUITE_P(
    Table, ChordShapes,
    ::testing::Values(
        DetectCase{{60, 64, 67}, "Maj", 60, 2, 30, "C Maj"},
        DetectCase{{64, 67, 72}, "Maj", 72, 2, 30, "C Maj"}, // first inversion
        DetectCase{{55, 60, 64}, "Maj", 60, 2, 30, "C Maj"}, // second inversion
        DetectCase{{48, 64, 67}, "Maj", 48, 2, 30, "C Maj"}, // spread over octaves
        DetectCase{{60, 64}, "Maj", 60, 0, 20, "C Maj"}, DetectCase{{57, 60, 64}, "m", 57, 3, 30, "A m"},
        DetectCase{{60, 65, 67}, "sus4", 60, 4, 30, "C sus4"},
        DetectCase{{59, 62, 65}, "dim", 59, 6, 30, "B dim"},
        DetectCase{{60, 63, 66, 69}, "dim7", 60, 28, 40, "C dim7"},
        DetectCase{{60, 64, 67, 70}, "7th", 60, 18, 40, "C 7th"}, // beats "Maj"
        DetectCase{{64, 67, 70, 72}, "7th", 72, 18, 40, "C 7th"}, // inverted
        DetectCase{{62, 64, 66, 71}, "9sus2", 64, 22, 40, "E 9sus2"},
        DetectCase{{60, 64, 65, 67, 69, 71}, "Maj13", 60, 34, 60, "C Maj13"},
        DetectCase{{60, 61}, "", 60, -1, 0, "C "}, // no shape: root is the lowest key
        DetectCase{{127}, "", 127, -1, 0, "G "}, DetectCase{{0, 4, 7}, "Maj", 0, 2, 30, "C Maj"},
        DetectCase{{120, 124, 127}, "Maj", 120, 2, 30, "C Maj"}, DetectCase{{}, "none", 0, -1, 0, " -"}));

TEST_F(Chords, CMajorIsRecognisedFromItsThreeKeysInAPlayListBuild)
{
    // The keys arrive unsorted and the test makes no Chord_Detect call of its own; the record is
    // filled on the way to the play list.
    press({67, 60, 64});
    Keys_PreparePlayList(e);
    EXPECT_EQ(e->Chord.index, 2);
    char text[32];
    Chord_GetDisplayName(e, text);
    EXPECT_STREQ(text, "C Maj");
}

TEST_F(Chords, WithNoKeysTheRootIsKept)
{
    KeyList empty{};
    ChordInfo chord{};
    // A non-zero root, so that a reset to zero would show.
    chord.root = 61;
    Chord_Detect(&chord, &empty, 0);
    EXPECT_STREQ(chord.name, "none");
    EXPECT_EQ(chord.root, 61);
    EXPECT_EQ(chord.index, -1);
}

TEST_F(Chords, AtEqualScoresTheLowerBaseKeyWins)
{
    // C E G A: "6th" on C (40) and "min7th" on A (40); C is lower.
    ChordInfo chord = detect({60, 64, 67, 69});
    EXPECT_EQ(chord.index, 19);
    EXPECT_EQ(chord.root, 60);
}

TEST_F(Chords, NormalizedBuildsTheShapeFromTheRootWithKeyVelocities)
{
    KeyList out = buildKeys({60, 64, 65, 71}, 1, {10, 20, 30, 40}); // "Maj 13": 0 4 5 11, adds 7 and 9
    EXPECT_EQ(Notes(out), (V{60, 64, 65, 71, 67, 69}));
    // interval t takes the velocity of key t mod 4; the added notes that of the top interval
    EXPECT_EQ(Velocities(out), (V{10, 10, 20, 40, 40, 40}));
}

TEST_F(Chords, NormalizedAddsTheFifthToATwoKeyShape)
{
    // The row for 0 4 has only two intervals; 67 is added although it is not held.
    EXPECT_EQ(Notes(buildKeys({60, 64}, 1)), (V{60, 64, 67}));
}

TEST_F(Chords, NormalizedStartsFromTheRootIncludingItsOffset)
{
    // The shape 0 2 4 9 is found on base 62 but laid out from the root 64, so the result is two
    // semitones above the played keys.
    EXPECT_EQ(Notes(buildKeys({62, 64, 66, 71}, 1)), (V{64, 66, 68, 73}));
}

TEST_F(Chords, AsPlayedFoldsKeysIntoTheOctavesAroundTheRoot)
{
    // 64 is 16 above the root 48 and folds to 4, giving 52; 67 is 19 above and folds to 7, giving
    // 55.
    EXPECT_EQ(Notes(buildKeys({48, 64, 67}, 0)), (V{48, 52, 55}));
    // Root 72: 64 and 67 lie below it within an octave and keep their pitch.
    EXPECT_EQ(Notes(buildKeys({64, 67, 72}, 0)), (V{64, 67, 72}));
    // Keys an octave apart give the same note twice.
    EXPECT_EQ(Notes(buildKeys({60, 64, 67, 76}, 0)), (V{60, 64, 67, 64}));
}

TEST_F(Chords, BothChordOrdersKeepTheLowestAndHighestNotes)
{
    // Key 0 is a real note, so a zero key number can't mark an empty entry.
    EXPECT_EQ(Notes(buildKeys({0, 4, 7}, 0)), (V{0, 4, 7}));
    EXPECT_EQ(Notes(buildKeys({0, 4, 7}, 1)), (V{0, 4, 7}));
    EXPECT_EQ(Notes(buildKeys({120, 124, 127}, 0)), (V{120, 124, 127}));
}

TEST_F(Chords, WithoutAShapeBothModesCopyUpToFiveKeys)
{
    for (uint8_t mode : {0, 1})
        EXPECT_EQ(Notes(buildKeys({60, 61}, mode)), (V{60, 61}));
    KeyList sorted = MakeList({60, 61, 62, 63, 64, 65, 66});
    ChordInfo none{};
    // A zeroed record would hold index 0, which is a valid row, so "no chord" has to be set
    // explicitly.
    none.index = -1;
    KeyList out{};
    Chord_BuildKeys(&none, &sorted, 1, &out);
    EXPECT_EQ(Notes(out), (V{60, 61, 62, 63, 64}));
}

// Regression: a chord record whose row lies outside the table (a stale or damaged index)
// was read as a table row.
TEST_F(Chords, ARowOutsideTheTableBuildsAsNoChord)
{
    KeyList sorted = MakeList({60, 64, 67});
    // 35 is the first index past the last row, and -7 shows that negative values other than -1
    // must be rejected too.
    for (int16_t index : {int16_t(35), int16_t(300), int16_t(-7)})
    {
        ChordInfo chord{};
        chord.index = index;
        chord.root = 60;
        KeyList out{};
        Chord_BuildKeys(&chord, &sorted, 1, &out);
        EXPECT_EQ(Notes(out), (V{60, 64, 67})) << index;
    }
}

TEST_F(Chords, AnUnterminatedNameStillGivesABoundedText)
{
    std::memset(e->Chord.name, 'X', sizeof e->Chord.name);
    // A root above the MIDI range is still reduced to a pitch class: 200 % 12 is 8, "G#".
    e->Chord.root = 200;
    char text[32];
    Chord_GetDisplayName(e, text);
    EXPECT_EQ(std::string(text), std::string(kKeyNames[200 % 12]) + " XXXXXXXXXX");
}

TEST(ChordTable, EveryRowIsConsistent)
{
    for (int row = 0; row < kChordCount; ++row)
    {
        const ChordDef& d = kChordTable[row];
        SCOPED_TRACE(row);
        EXPECT_NE(std::memchr(d.name, 0, sizeof d.name), nullptr);
        EXPECT_GT(std::strlen(d.name), 0u);
        // Bit n of the mask stands for n semitones above the base, so bit 0 is required and bit 11
        // is the highest. The shape 0 4 7 is 0x91: three bits, score 30.
        EXPECT_TRUE(d.intervalMask & 1);
        EXPECT_LT(d.intervalMask, 1 << 12);
        EXPECT_EQ(d.score, 10 * std::popcount(unsigned(d.intervalMask)));
        EXPECT_LT(d.rootOffset, 12);
        EXPECT_EQ(d.degreeCount, 7);
        EXPECT_EQ(d.scale[0], 0);
        // Neighbouring degrees may be equal here, whereas the offsets in kScaleTable must rise
        // strictly.
        for (int k = 1; k < 7; ++k)
            EXPECT_GE(d.scale[k], d.scale[k - 1]);
    }
    EXPECT_EQ(kChordTable[22].rootOffset, 2);
    EXPECT_EQ(kChordTable[23].added1, 7);
    EXPECT_EQ(kChordTable[23].added2, 9);
    EXPECT_STREQ(kChordTable[34].name, "Maj13");
}

TEST(ScaleTable, RowsFollowTheForceScaleValuesFromMajor)
{
    const struct
    {
        int value;
        int count;
        V offsets;
    } rows[] = {{2, 7, {0, 2, 4, 5, 7, 9, 11}},
                {3, 7, {0, 2, 3, 5, 7, 8, 10}},
                {6, 5, {0, 2, 4, 7, 9}},
                {9, 6, {0, 3, 5, 6, 7, 10}},
                {14, 7, {0, 1, 3, 5, 6, 8, 10}}};
    for (const auto& r : rows)
    {
        // The first two parameter values have no row, so value 2 is row 0 and the value list and
        // the table must stay in the same order.
        const ScaleDef& s = kScaleTable[r.value - 2];
        EXPECT_EQ(s.count, r.count) << ValueList_Get(15, r.value);
        EXPECT_EQ(V(s.offsets, s.offsets + s.count), r.offsets) << ValueList_Get(15, r.value);
    }
    EXPECT_STREQ(ValueList_Get(15, 2 + kScaleCount - 1), "locrian");
    for (const ScaleDef& s : kScaleTable)
    {
        // These checks end the test at once, since the count bounds the reads of offsets below.
        ASSERT_GE(s.count, 1);
        ASSERT_LE(s.count, 7);
        EXPECT_EQ(s.offsets[0], 0);
        for (int k = 1; k < s.count; ++k)
        {
            EXPECT_GT(s.offsets[k], s.offsets[k - 1]);
            EXPECT_LT(s.offsets[k], 12);
        }
    }
}

TEST(KeyNames, NameEveryPitchClass)
{
    const char* expected[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(kKeyNames[i], expected[i]);
}
