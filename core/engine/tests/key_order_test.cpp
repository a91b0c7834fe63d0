// The play list: order algorithms, chord orders, rotation, input range wrap, substitutes.
#include "core/engine/program.h"
#include "core/engine/tests/keys_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using V = std::vector<int>;

namespace
{

// Fixture of the tests below. The keys are pressed through the key input, a parameter is set where
// needed, and build() makes the play list and hands back its notes for comparison.
struct PlayList : KeysFixture, ::testing::Test
{
    // Pressed in this order: 64 (velocity 100), 60 (80), 67 (120), 62 (80).
    void pressFixedSet()
    {
        // Pitch, pressing order and velocity each rank these keys in their own way, and 60 and 62
        // share velocity 80 so that the velocity orders also have a tie to settle. The expected
        // lists of OrderAlgorithms depend on this exact order and these velocities.
        Keys_NoteOn(e, 64, 100, 0);
        Keys_NoteOn(e, 60, 80, 0);
        Keys_NoteOn(e, 67, 120, 0);
        Keys_NoteOn(e, 62, 80, 0);
    }
};

// One value of OrderAlgorithm and the play list it must make of the keys from pressFixedSet().
struct OrderCase
{
    int algorithm;
    V notes;
};

struct OrderAlgorithms : PlayList, ::testing::WithParamInterface<OrderCase>
{
};

} // namespace

TEST_P(OrderAlgorithms, OrderTheFixedSetOfKeys)
{
    set(Par::OrderAlgorithm, GetParam().algorithm);
    pressFixedSet();
    EXPECT_EQ(build(), GetParam().notes);
    // The play list follows the algorithm, while SortedKeys stays in pitch order under each of
    // them, so code that needs the keys by pitch can read it whatever the program's setting.
    EXPECT_EQ(Notes(e->SortedKeys), (V{60, 62, 64, 67})); // always by pitch
}

// Falling velocity is not the rising list reversed. The velocities run 120, 100, 80, 80, and the
// tied keys keep their pressing order, 60 before 62; a plain reversal would end in 62, 60. Cases
// 0, 4, 6 and 7 give the same list for this set, and the tests below use other keys to tell them
// apart.
INSTANTIATE_TEST_SUITE_P(EveryAlgorithm, OrderAlgorithms,
                         ::testing::Values(OrderCase{0, {60, 62, 64, 67}},   // by pitch
                                           OrderCase{1, {67, 64, 62, 60}},   // by pitch desc.
                                           OrderCase{2, {64, 60, 67, 62}},   // as played
                                           OrderCase{3, {62, 67, 60, 64}},   // as played desc.
                                           OrderCase{4, {60, 62, 64, 67}},   // by velocity: 80 80 100 120
                                           OrderCase{5, {67, 64, 60, 62}},   // by velocity desc.
                                           OrderCase{6, {60, 62, 64, 67}},   // chord "add2" from 60
                                           OrderCase{7, {60, 62, 64, 67}})); // chord, as played

TEST_F(PlayList, EqualVelocitiesKeepTheOrderOfPressing)
{
    set(Par::OrderAlgorithm, 4);
    // Keys 70 and 60 tie at velocity 80. Pressing order puts 70 first; a tie settled by pitch
    // would give 60, 70, 50. This needs a stable sort.
    Keys_NoteOn(e, 70, 80, 0);
    Keys_NoteOn(e, 50, 100, 0);
    Keys_NoteOn(e, 60, 80, 0);
    EXPECT_EQ(build(), (V{70, 60, 50}));
}

TEST_F(PlayList, SortingDropsInactiveRecordsAndKeepsTheCount)
{
    KeyList list = MakeList({64, 60, 67});
    // The record of note 60 is switched off in the middle of the list. Sorting moves it behind the
    // active ones but count stays 3, so count alone does not tell how many active keys a sorted
    // list holds.
    list.keys[1].active = 0;
    Keys_Sort(&list, 0);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.keys[0].note, 64);
    EXPECT_EQ(list.keys[1].note, 67);
    EXPECT_EQ(list.keys[2].active, 0);
}

TEST_F(PlayList, AnOrderByteOutsideTheTableLeavesTheKeysAsPlayed)
{
    // Values past either end of the table must not pick an algorithm: 99 and -3 both give the
    // pressing order, the same list as algorithm 2. The second build uses the keys still held from
    // the first.
    poke(Par::OrderAlgorithm, 99);
    pressFixedSet();
    EXPECT_EQ(build(), (V{64, 60, 67, 62}));
    poke(Par::OrderAlgorithm, -3);
    EXPECT_EQ(build(), (V{64, 60, 67, 62}));
}

TEST_F(PlayList, ReleasedKeysLeaveThePlayListButStayInTheMemoryCopy)
{
    press({60, 64, 67});
    // Index 1 is note 64, because the memory holds the keys as they were pressed. Only its state
    // changes and the record stays in MemoryKeys, so the build itself has to leave it out of the
    // play list while still copying it.
    e->MemoryKeys.keys[1].state = KeyState_Released;
    EXPECT_EQ(build(), (V{60, 67}));
    EXPECT_EQ(Notes(e->MemoryCopy), (V{60, 64, 67}));
}

TEST_F(PlayList, ChordNormalizedBuildsTheShapeFromTheRootWithItsAddedNotes)
{
    set(Par::OrderAlgorithm, 6);
    // Two keys are enough to find a shape, and the play list gets all of its notes: 67 is played
    // although nobody pressed it.
    press({60, 64});
    EXPECT_EQ(build(), (V{60, 64, 67}));
    Keys_Clear(e);
    // The pressed keys are replaced by the shape rather than added to it. The list is 64 plus 0,
    // 2, 4 and 9, so 62 and 71 are gone, and 68 and 73 are new.
    press({71, 62, 66, 64});
    EXPECT_EQ(build(), (V{64, 66, 68, 73})); // "9sus2" on E
}

TEST_F(PlayList, ChordAsPlayedFoldsFarKeysIntoTheOctaveOfTheRoot)
{
    set(Par::OrderAlgorithm, 7);
    // The lowest key, 48, is the root. 64 and 67 lie more than an octave above it and come down by
    // 12 to 52 and 55, and no note is added.
    press({67, 48, 64});
    EXPECT_EQ(build(), (V{48, 52, 55}));
}

TEST_F(PlayList, ChordOrdersCopyTheKeysWhenNoShapeMatches)
{
    for (int order : {6, 7})
    {
        set(Par::OrderAlgorithm, order);
        // Without the clear, the second pass would press its keys on top of those of the first.
        // Both orders fall back to pitch order here, even the one named "as played", since 61 was
        // pressed before 60.
        Keys_Clear(e);
        press({61, 60});
        EXPECT_EQ(build(), (V{60, 61})) << "order " << order;
    }
}

// Keys pressed, the RotateInputKeys value, and the play list expected from them.
struct RotationCase
{
    V notes;
    int rotation;
    V expected;
};

struct Rotation : PlayList, ::testing::WithParamInterface<RotationCase>
{
};

TEST_P(Rotation, RotatesThePlayListByOctaves)
{
    set(Par::RotateInputKeys, GetParam().rotation);
    press(GetParam().notes);
    EXPECT_EQ(build(), GetParam().expected);
    // Rotation rewrites origNote together with note, so a rotated key counts as received at its
    // new pitch. The input range wrap differs: it changes note alone.
    for (int i = 0; i < e->PlayList.count; ++i)
        EXPECT_EQ(e->PlayList.keys[i].origNote, e->PlayList.keys[i].note);
}

// Each step up takes the first key, raises it by 12 and puts it last; each step down takes the
// last key, lowers it by 12 and puts it first. With {60, 64} and 9 steps, 60 moves five times to
// 120 and 64 four times to 112. A key whose new pitch would be no note still changes its place:
// {120, 127} becomes {127, 120}.
INSTANTIATE_TEST_SUITE_P(Cases, Rotation,
                         ::testing::Values(RotationCase{{60, 64, 67}, 1, {64, 67, 72}},
                                           RotationCase{{60, 64, 67}, -1, {55, 60, 64}},
                                           RotationCase{{60, 64, 67}, 2, {67, 72, 76}},
                                           RotationCase{{60, 64, 67}, -2, {52, 55, 60}},
                                           RotationCase{{60, 64}, 9, {112, 120}}, // +48, then +60
                                           RotationCase{{60}, 1, {60}},           // a single key stays
                                           RotationCase{{60}, -2, {36}},          // moved down by two octaves
                                           RotationCase{
                                               {120, 127}, 1, {127, 120}}, // 132 is no note: keeps its pitch
                                           RotationCase{{0, 5}, -1, {5, 0}}, // -7 is no note: keeps its pitch
                                           RotationCase{{60, 64, 67}, 3, {72, 76, 79}}));

// Regression: a key rotated down to exactly note 0 kept its pitch, although note 0 is a
// note like any other (the upward rotation accepts note 127).
TEST_F(PlayList, RotatingAKeyDownToNoteZeroPlaysNoteZero)
{
    set(Par::RotateInputKeys, -1);
    // The top key is taken: 12 - 12 = 0, which goes to the front, before 5.
    press({5, 12});
    EXPECT_EQ(build(), (V{0, 5}));
}

TEST_F(PlayList, ARotationByteOutsideItsRangeIsBounded)
{
    // 100 acts as 9 and -100 as -9. Downwards, 64 moves five times to 4 and 60 four times to 12.
    poke(Par::RotateInputKeys, 100);
    press({60, 64});
    EXPECT_EQ(build(), (V{112, 120})); // as +9
    poke(Par::RotateInputKeys, -100);
    EXPECT_EQ(build(), (V{4, 12})); // as -9
}

// The range's two ends, the note pressed and the note the play list must hold.
struct WrapCase
{
    int low, high, note, expected;
};

struct InputRangeWrap : PlayList, ::testing::WithParamInterface<WrapCase>
{
};

TEST_P(InputRangeWrap, FoldsNotesIntoTheRange)
{
    set(Par::InputWrapLow, GetParam().low);
    set(Par::InputWrapHigh, GetParam().high);
    press({GetParam().note});
    EXPECT_EQ(build(), (V{GetParam().expected}));
    EXPECT_EQ(e->PlayList.keys[0].origNote, GetParam().note); // the received note is kept
}

// Notes move by whole octaves until they lie in the range: 80 becomes 68 in 60..71. A range
// narrower than an octave can be jumped over, and then the note takes the end it lay beyond: 67
// would go to 55, below 60..64, and becomes 64; 58 would go to 70 and becomes 60.
INSTANTIATE_TEST_SUITE_P(Cases, InputRangeWrap,
                         ::testing::Values(WrapCase{0, 127, 0, 0}, WrapCase{0, 127, 127, 127},
                                           WrapCase{60, 71, 48, 60}, WrapCase{60, 71, 59, 71},
                                           WrapCase{60, 71, 80, 68}, WrapCase{60, 71, 72, 60},
                                           WrapCase{60, 64, 67, 64}, // one octave down is below the range
                                           WrapCase{60, 64, 50, 62}, WrapCase{60, 64, 58, 60},
                                           WrapCase{70, 60, 65, 60})); // low above high ends at high

TEST_F(PlayList, InputWrapBytesOutsideTheNoteRangeAreBounded)
{
    // Both ends are bounded to 0, which leaves a range of one note. No octave of 64 reaches it (64
    // - 60 = 4), so the result comes from the end of the range.
    poke(Par::InputWrapLow, -50);
    poke(Par::InputWrapHigh, -1); // 255 as a byte; bounded to note 0
    press({64});
    EXPECT_EQ(build(), (V{0}));
}

// In the rows below, octave 0 leaves the added keys at their pitch, 1 lowers them by 12 and 2
// raises them by 12.
struct FillCase
{
    int mode, octave;
    V keys;
    V expected;
};

struct MissingKeys : PlayList, ::testing::WithParamInterface<FillCase>
{
};

TEST_P(MissingKeys, FillThePlayListUpToFiveKeys)
{
    set(Par::MissingKeySubst, GetParam().mode);
    set(Par::MissingKeyOctave, GetParam().octave);
    set(Par::OrderAlgorithm, 2);
    // Algorithm 2 keeps the keys as listed in the row, so the expected lists show the filling
    // alone.
    press(GetParam().keys);
    EXPECT_EQ(build(), GetParam().expected);
}

// The octave moves only the added keys: {60, 64, 67} with octave 1 repeats 60 and 64 as 48 and 52,
// and the pressed three stay. The fixed key row expects 64 without setting FixedKey, so it relies
// on the value the fixture starts with.
INSTANTIATE_TEST_SUITE_P(
    EveryMode, MissingKeys,
    ::testing::Values(FillCase{0, 0, {60, 64}, {60, 64}},                     // don't play
                      FillCase{1, 0, {60, 64}, {60, 64, 60, 64, 60}},         // cyclic
                      FillCase{1, 2, {60, 64}, {60, 64, 72, 76, 72}},         // cyclic, +1 octave
                      FillCase{1, 1, {60, 64, 67}, {60, 64, 67, 48, 52}},     // cyclic, -1 octave
                      FillCase{2, 0, {60, 64}, {60, 64, 60, 60, 60}},         // first key
                      FillCase{3, 0, {60, 64}, {60, 64, 64, 64, 64}},         // last key
                      FillCase{3, 1, {60, 64, 67, 70}, {60, 64, 67, 70, 58}}, // last key, -1 octave
                      FillCase{4, 0, {60, 62}, {60, 62, 64, 64, 64}},         // fixed key (64)
                      FillCase{
                          1, 0, {60, 62, 64, 65, 67}, {60, 62, 64, 65, 67}}, // five keys: nothing to fill
                      FillCase{1, 0, {60, 62, 64, 65, 67, 69}, {60, 62, 64, 65, 67}}, // cut to five
                      FillCase{1, 0, {}, {}}));                                       // nothing to repeat

TEST_F(PlayList, FixedKeySubstitutesCarryVelocity96)
{
    set(Par::MissingKeySubst, 4);
    set(Par::FixedKey, 70);
    // Velocity 30 differs from 96, so a substitute that copied the pressed key's velocity would
    // show. Its origNote is 0, as it stands for no received key.
    press({60}, 30);
    build();
    EXPECT_EQ(Velocities(e->PlayList), (V{30, 96, 96, 96, 96}));
    EXPECT_EQ(e->PlayList.keys[1].origNote, 0);
}

// With no key held the five records are filled and marked active, yet count stays 0. Code that
// walks this list must go by count; going by the active flag it would find five keys to play.
TEST_F(PlayList, FixedKeyOnAnEmptyListKeepsCountZeroWithFiveActiveRecords)
{
    set(Par::MissingKeySubst, 4);
    EXPECT_EQ(build(), V{});
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(e->PlayList.keys[i].active, 1);
        EXPECT_EQ(e->PlayList.keys[i].note, 64);
        EXPECT_EQ(e->PlayList.keys[i].velocity, 96);
    }
    EXPECT_EQ(e->PlayList.keys[5].active, 0);
}

TEST_F(PlayList, ACutListKeepsItsFurtherRecordsInPlace)
{
    set(Par::MissingKeySubst, 1);
    // Eight keys in pitch order put 72 at index 7. The cut only lowers count to 5 and leaves the
    // records behind it as they were, so a record past count may still be active.
    press({67, 60, 62, 64, 65, 69, 71, 72});
    EXPECT_EQ(build(), (V{60, 62, 64, 65, 67}));
    EXPECT_EQ(e->MemoryCopy.count, 8);
    EXPECT_EQ(e->PlayList.keys[7].note, 72);
}

TEST_F(PlayList, MissingKeyBytesOutsideTheirTablesAreBounded)
{
    poke(Par::MissingKeySubst, 50);
    press({60, 64});
    EXPECT_EQ(build(), (V{60, 64})); // no such mode: no substitutes
    poke(Par::MissingKeySubst, 4);
    poke(Par::FixedKey, -100);
    poke(Par::MissingKeyOctave, 77);
    // FixedKey -100 is bounded to note 0, and the octave value 77 adds no shift to it.
    EXPECT_EQ(build(), (V{60, 64, 0, 0, 0}));
}

TEST_F(PlayList, ASubstituteBelowNoteZeroIsFoldedUpByOctaves)
{
    set(Par::MissingKeySubst, 2);
    set(Par::MissingKeyOctave, 1);
    // 5 - 12 = -7 is raised by an octave back to 5.
    press({5});
    EXPECT_EQ(build(), (V{5, 5, 5, 5, 5}));
    Keys_Clear(e);
    set(Par::MissingKeyOctave, 2);
    press({127});
    EXPECT_EQ(build(), (V{127, 139, 139, 139, 139})); // the output stage folds these back
}

TEST_F(PlayList, ThePipelineRotatesThenWrapsThenFills)
{
    set(Par::RotateInputKeys, 1);
    set(Par::InputWrapLow, 60);
    set(Par::InputWrapHigh, 71);
    set(Par::MissingKeySubst, 1);
    // The order of the stages shows in the result. Wrapping first would leave 60, 64, 67 as they
    // are, and the rotation would then put 72 outside the range of 60..71.
    press({60, 64, 67});
    // rotated 64 67 72, wrapped 64 67 60, then cyclic
    EXPECT_EQ(build(), (V{64, 67, 60, 64, 67}));
}

namespace
{

// Everything a build makes, field by field.
std::vector<std::vector<float>> Made(const ArpEngine* e)
{
    std::vector<std::vector<float>> out;
    for (const KeyList* list : {&e->MemoryCopy, &e->SortedKeys, &e->PlayList})
    {
        out.push_back({float(list->count)});
        // All records of the array are compared, not just the first count of them, because a build
        // also leaves contents behind the count that must match.
        for (const KeyRecord& k : list->keys)
            out.push_back({float(k.active), float(k.origNote), float(k.note), float(k.velocity),
                           float(k.channel), k.gate, k.length, k.delay, float(k.state)});
    }
    // strnlen keeps to the size of the array, so a name that fills it without a terminator is not
    // read past its end.
    out.push_back({float(e->Chord.root), float(e->Chord.score), float(e->Chord.index),
                   float(std::string(e->Chord.name, strnlen(e->Chord.name, sizeof e->Chord.name)).size())});
    return out;
}

// One way to alter the engine between two builds. The change is a plain function pointer, so the
// lambdas below cannot capture and reach everything through the fixture they are given.
struct RebuildCase
{
    // Becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores only.
    const char* name;
    void (*change)(KeysFixture&);
    bool changesList; // the play list after it differs from the one before
};

struct Rebuilds : PlayList, ::testing::WithParamInterface<RebuildCase>
{
};

} // namespace

// A build asked for again gives what a first build of the same keys and settings gives,
// whatever changed in between and by whichever path.
TEST_P(Rebuilds, ASecondBuildMakesWhatAFirstBuildOfTheSameStateMakes)
{
    set(Par::MissingKeySubst, 1);
    press({60, 64, 67});
    const V before = build();
    GetParam().change(*this);

    // The copy is taken after the change but before e builds again, so both start from the same
    // state. Clearing valid makes the copy build in full, while e may still reuse what it
    // remembers of its last build.
    auto fresh = std::make_unique<ArpEngine>(*e);
    fresh->LastPlayListBuild.valid = 0;
    Keys_PreparePlayList(fresh.get());
    Keys_PreparePlayList(e);
    EXPECT_EQ(Made(e), Made(fresh.get()));
    // Guards the cases themselves: a change meant to matter that left the list alone would make
    // the comparison above prove nothing.
    if (GetParam().changesList)
        EXPECT_NE(Notes(e->PlayList), before);
    else
        EXPECT_EQ(Notes(e->PlayList), before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryChange, Rebuilds,
    ::testing::Values(
        RebuildCase{"Nothing", [](KeysFixture&) {}, false},
        RebuildCase{"AKeyPressed", [](KeysFixture& k) { k.press({62}); }, true},
        RebuildCase{"AKeyReleased", [](KeysFixture& k) { k.release(64); }, true},
        RebuildCase{"TheOrderSet", [](KeysFixture& k) { k.set(Par::OrderAlgorithm, 1); }, true},
        RebuildCase{"TheOrderStoredPastTheStore", [](KeysFixture& k) { k.poke(Par::OrderAlgorithm, 1); },
                    true},
        RebuildCase{"TheRotationStored", [](KeysFixture& k) { k.poke(Par::RotateInputKeys, 1); }, true},
        RebuildCase{"TheWrapStored", [](KeysFixture& k) { k.poke(Par::InputWrapHigh, 62); }, true},
        RebuildCase{"TheSubstituteStored", [](KeysFixture& k) { k.poke(Par::MissingKeySubst, 3); }, true},
        RebuildCase{"TheSubstituteOctaveStored", [](KeysFixture& k) { k.poke(Par::MissingKeyOctave, 2); },
                    true},
        RebuildCase{"TheFixedKeyStored",
                    [](KeysFixture& k)
                    {
                        // The mode is switched and built first, so that FixedKey is the only thing
                        // that differs at the compared build. Otherwise the new mode alone would
                        // already call for a rebuild.
                        k.poke(Par::MissingKeySubst, 4);
                        k.build();
                        k.poke(Par::FixedKey, 50);
                    },
                    true},
        RebuildCase{"AnotherProgramWithAnotherOrder",
                    [](KeysFixture& k)
                    {
                        // Program 1 becomes a copy of program 0 with only its order changed, so a
                        // difference in the list comes from that one byte. Program parameters are
                        // indexed from PatchVerProg, hence the subtraction.
                        std::memcpy(k.e->ProgParams[1], k.e->ProgParams[0], kProgParamCount);
                        k.e->ProgParams[1][Par::OrderAlgorithm - Par::PatchVerProg] = 1;
                        Program_Select(k.e, 1, 0);
                    },
                    true},
        RebuildCase{"ThePlayListEmptiedElsewhere", [](KeysFixture& k) { k.e->PlayList = KeyList{}; }, false},
        RebuildCase{"TheSortedKeysEmptiedElsewhere", [](KeysFixture& k) { k.e->SortedKeys = KeyList{}; },
                    false},
        RebuildCase{"TheChordResetElsewhere", [](KeysFixture& k) { k.e->Chord = ChordInfo{}; }, false}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });
