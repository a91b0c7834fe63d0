// Pressing, releasing, latching and counting keys.
#include "core/engine/tests/keys_fixture.h"

#include <gtest/gtest.h>

using V = std::vector<int>;

namespace
{

// GoogleTest builds a new object for each test, so each one starts from default parameters and
// empty lists.
struct KeyLists : KeysFixture, ::testing::Test
{
};

} // namespace

TEST_F(KeyLists, APressedKeyEntersHeldAndMemoryKeysAsANewRecord)
{
    Keys_NoteOn(e, 61, 90, 0);
    ASSERT_EQ(e->HeldKeys.count, 1);
    ASSERT_EQ(e->MemoryKeys.count, 1);
    const KeyRecord& k = e->MemoryKeys.keys[0];
    EXPECT_EQ(k.active, 1);
    EXPECT_EQ(k.origNote, 61);
    EXPECT_EQ(k.note, 61);
    EXPECT_EQ(k.velocity, 90);
    EXPECT_EQ(k.channel, 0);
    EXPECT_EQ(k.gate, 0.0f);
    EXPECT_EQ(k.length, 0.0f);
    EXPECT_EQ(k.delay, 0.0f);
    EXPECT_EQ(k.state, uint32_t(KeyState_New));
}

TEST_F(KeyLists, TheLowestAndHighestNoteArePressedAndReleasedLikeAnyOther)
{
    // Note 0 is a real key although a zeroed record holds it too, so the lists must go by count
    // and not by note value.
    press({0, 127, 64});
    EXPECT_EQ(Notes(e->HeldKeys), (V{0, 127, 64}));
    EXPECT_EQ(build(), (V{0, 64, 127}));
    set(Par::OrderAlgorithm, 1);
    EXPECT_EQ(build(), (V{127, 64, 0})); // "by pitch desc." keeps note 0, last
    release(0);
    release(127);
    EXPECT_EQ(Notes(e->HeldKeys), (V{64}));
    EXPECT_EQ(Notes(e->MemoryKeys), (V{64}));
    EXPECT_EQ(build(), (V{64}));
}

TEST_F(KeyLists, AKeyPressedTwiceStaysOnceAndItsMemoryRecordTakesTheNewVelocity)
{
    Keys_NoteOn(e, 60, 50, 0);
    // A key between the two presses of 60 shows that the repeated key keeps its first position
    // instead of moving to the end.
    Keys_NoteOn(e, 64, 60, 0);
    Keys_NoteOn(e, 60, 110, 0);
    EXPECT_EQ(Notes(e->HeldKeys), (V{60, 64}));
    EXPECT_EQ(e->HeldKeys.keys[0].velocity, 50); // a held key is not changed
    EXPECT_EQ(Notes(e->MemoryKeys), (V{60, 64}));
    EXPECT_EQ(e->MemoryKeys.keys[0].velocity, 110);
}

TEST_F(KeyLists, FullListsRefuseFurtherKeysSilently)
{
    for (int n = 40; n < 56; ++n)
        Keys_NoteOn(e, uint8_t(n), 100, 0);
    Keys_NoteOn(e, 80, 100, 0);
    EXPECT_EQ(e->HeldKeys.count, 16);
    EXPECT_EQ(e->MemoryKeys.count, 16);
    EXPECT_EQ(e->MemoryKeys.keys[15].note, 55);
    Keys_NoteOn(e, 40, 7, 0); // with 16 records nothing changes, not even a re-pressed key
    EXPECT_EQ(e->MemoryKeys.keys[0].velocity, 100);
}

TEST_F(KeyLists, RetriggerMarksOnlyKeysOfTheLastPlayListWhenAsked)
{
    press({60});
    // Fills MemoryCopy from the memory keys, which is where Keys_NoteOn must find a key before its
    // last argument can mark it for retriggering.
    Keys_PreparePlayList(e);
    Keys_NoteOn(e, 60, 100, 1);
    EXPECT_EQ(e->MemoryKeys.keys[0].state, uint32_t(KeyState_Retrigger));
    Keys_NoteOn(e, 60, 100, 0);
    EXPECT_EQ(e->MemoryKeys.keys[0].state, uint32_t(KeyState_New));
    Keys_NoteOn(e, 62, 100, 1); // not in MemoryCopy
    EXPECT_EQ(e->MemoryKeys.keys[1].state, uint32_t(KeyState_New));
}

TEST_F(KeyLists, WithLatchANewKeyDropsTheReleasedKeysFirst)
{
    set(Par::Latch, 1);
    press({60, 64});
    Keys_Remove(&e->HeldKeys, 60); // latched: MemoryKeys keeps them
    Keys_Remove(&e->HeldKeys, 64);
    EXPECT_EQ(Notes(e->MemoryKeys), (V{60, 64}));
    // Neither 60 nor 64 is in HeldKeys by now, so both leave the memory before 67 enters.
    press({67});
    EXPECT_EQ(Notes(e->MemoryKeys), (V{67}));
}

TEST_F(KeyLists, WithLatchAndThePedalOnSustainANewKeyKeepsTheLatchedKeys)
{
    set(Par::Latch, 1);
    set(Par::FltSustain, 2);
    press({60, 64});
    // Removing from HeldKeys alone imitates a release under latch; the fixture's release() would
    // take the key out of MemoryKeys as well.
    Keys_Remove(&e->HeldKeys, 60);
    Keys_Remove(&e->HeldKeys, 64);
    press({67});
    EXPECT_EQ(Notes(e->MemoryKeys), (V{60, 64, 67}));
}

TEST_F(KeyLists, ReleaseLatchedKeepsOnlyTheKeysStillHeld)
{
    set(Par::Latch, 1);
    press({60, 62, 64, 65});
    Keys_Remove(&e->HeldKeys, 62);
    Keys_Remove(&e->HeldKeys, 65);
    // Keeps the records whose note is still in HeldKeys: 62 and 65 go, 60 and 64 stay in the order
    // pressed.
    Keys_ReleaseLatched(e);
    EXPECT_EQ(Notes(e->MemoryKeys), (V{60, 64}));
}

TEST_F(KeyLists, RemoveClosesTheGapAndZeroesTheFreedRecord)
{
    KeyList list = MakeList({60, 62, 64});
    Keys_Remove(&list, 99);
    EXPECT_EQ(Notes(list), (V{60, 62, 64}));
    Keys_Remove(&list, 60);
    EXPECT_EQ(Notes(list), (V{62, 64}));
    // The 64 that stood in record 2 has moved to record 1. Its old place lies behind the count,
    // where Notes() does not look, so it is checked directly.
    EXPECT_EQ(list.keys[2].active, 0);
    EXPECT_EQ(list.keys[2].note, 0);
}

TEST_F(KeyLists, CountHeldSkipsReleasedRecords)
{
    press({60, 62, 64});
    e->MemoryKeys.keys[1].state = KeyState_Released;
    // Marking a record released leaves it in the list, whose count is still 3, so that count alone
    // would say one key too many.
    EXPECT_EQ(Keys_CountHeld(e), 2);
}

TEST_F(KeyLists, CompactReleasedKeepsTheOrderOfTheRest)
{
    KeyList list = MakeList({60, 62, 64, 65});
    list.keys[0].state = KeyState_Released;
    list.keys[2].state = KeyState_Released;
    Keys_CompactReleased(&list);
    // 62 moves from record 1 to 0 and 65 from 3 to 1, which leaves records 2 and 3 to be cleared.
    EXPECT_EQ(Notes(list), (V{62, 65}));
    EXPECT_EQ(list.keys[2].active, 0);
    EXPECT_EQ(list.keys[3].active, 0);
}

TEST_F(KeyLists, ClearEmptiesTheListsAndRestartsTheRandomMemory)
{
    press({60, 64, 67});
    Keys_PreparePlayList(e);
    e->LastRandomKey = 2;
    e->RandomRepeat = 2;
    Keys_Clear(e);
    for (const KeyList* list : {&e->HeldKeys, &e->MemoryKeys, &e->MemoryCopy, &e->SortedKeys, &e->PlayList})
    {
        EXPECT_EQ(list->count, 0);
        EXPECT_EQ(list->keys[0].active, 0);
    }
    EXPECT_STREQ(e->Chord.name, "none");
    EXPECT_EQ(e->Chord.index, 0);
    EXPECT_EQ(e->Chord.root, 0);
    EXPECT_EQ(e->LastRandomKey, -1);
    EXPECT_EQ(e->RandomRepeat, 1);
}

TEST_F(KeyLists, ResetZeroesEveryRecordAndStartsTheRandomMemoryAsClearDoes)
{
    e->PlayList.keys[9].active = 1; // behind the count
    Keys_Reset(e);
    EXPECT_EQ(e->PlayList.keys[9].active, 0);
    EXPECT_STREQ(e->Chord.name, "none");
    EXPECT_EQ(e->LastRandomKey, -1);
    EXPECT_EQ(e->RandomRepeat, 1);
}

// Regression: a count byte above 16 (or below 0) made the list operations walk past the
// 16 records of a list.
TEST_F(KeyLists, ADamagedCountNeverReadsPastTheSixteenRecords)
{
    KeyList list = MakeList({70, 60, 65});
    list.count = 100;
    Keys_Sort(&list, 0);
    // The thirteen empty records have note 0, yet ascending order must not put them before 60.
    EXPECT_EQ(list.keys[0].note, 60);
    Keys_Sort(&list, 3);
    Keys_Remove(&list, 60);
    // The count of 100 is taken as 16, and one removal leaves 15.
    EXPECT_EQ(list.count, 15);
    list.count = 120;
    Keys_CompactReleased(&list);
    EXPECT_LE(list.count, 16);
    list.count = -7;
    // With a negative count the calls have just to return without touching records outside the
    // list; no result is compared.
    Keys_Remove(&list, 70);
    Keys_Sort(&list, 1);

    e->MemoryKeys.count = 90;
    // MemoryKeys is empty, but no record is marked released, so all sixteen within the bounded
    // count are counted.
    EXPECT_EQ(Keys_CountHeld(e), 16);
    Keys_NoteOn(e, 50, 100, 1); // a full list takes nothing
    e->MemoryKeys.count = 0;
}

// The worked example at the head of the key-list header.
TEST_F(KeyLists, TheHeaderExampleHoldsAfterThePlayListBuild)
{
    set(Par::OrderAlgorithm, 1);
    press({67, 60, 64});
    release(60);
    Keys_PreparePlayList(e);
    EXPECT_EQ(Notes(e->HeldKeys), (V{67, 64}));
    EXPECT_EQ(Notes(e->MemoryKeys), (V{67, 64}));
    EXPECT_EQ(Notes(e->MemoryCopy), (V{67, 64}));
    // SortedKeys is ascending even under OrderAlgorithm 1, which turns the PlayList to descending.
    EXPECT_EQ(Notes(e->SortedKeys), (V{64, 67}));
    EXPECT_EQ(Notes(e->PlayList), (V{67, 64}));
}
