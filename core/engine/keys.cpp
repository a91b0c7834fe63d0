// The engine's key lists: pressing, releasing, latching and counting keys.
#include "core/engine/keys.h"

#include "core/engine/arp_engine.h"
#include "core/engine/key_util.h"
#include "core/params/param_store.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr int32_t kSustainAsSustain = 2; // "Flt: Sustain msg": a new key keeps the latched keys

void zero_list(KeyList* list)
{
    std::memset(static_cast<void*>(list), 0, sizeof *list);
}

// Only the records within the count are wiped, and the bytes after them stay as they are;
// zero_list wipes the whole struct.
void zero_used(KeyList* list)
{
    int32_t n = KeyList_Count(list);
    std::memset(static_cast<void*>(list->keys), 0, sizeof(KeyRecord) * size_t(n));
    list->count = 0;
}

void reset_chord(ChordInfo* chord)
{
    *chord = ChordInfo{};
    std::snprintf(chord->name, sizeof chord->name, "none");
}

// Index of the last record of the list holding this note, -1 none.
int32_t find_last(const KeyList* list, uint8_t note)
{
    // Compares the note to be played, not origNote. The search runs from the end, so among
    // duplicates the latest record is found.
    for (int32_t i = KeyList_Count(list) - 1; i >= 0; --i)
        if (list->keys[i].note == note) return i;
    return -1;
}

} // namespace

void Keys_Reset(ArpEngine* engine)
{
    zero_list(&engine->HeldKeys);
    zero_list(&engine->MemoryKeys);
    zero_list(&engine->MemoryCopy);
    zero_list(&engine->SortedKeys);
    zero_list(&engine->PlayList);
    reset_chord(&engine->Chord);
    // The random picks start as after a clear, so the first pick follows the same rule.
    engine->LastRandomKey = -1;
    engine->RandomRepeat = 1;
}

void Keys_Clear(ArpEngine* engine)
{
    zero_used(&engine->HeldKeys);
    zero_used(&engine->MemoryKeys);
    zero_used(&engine->MemoryCopy);
    zero_used(&engine->SortedKeys);
    zero_used(&engine->PlayList);
    reset_chord(&engine->Chord);
    // No pick equals -1, so with two keys the first pick starts a new run instead of extending an
    // old one.
    engine->LastRandomKey = -1;
    engine->RandomRepeat = 1;
}

void Keys_NoteOn(ArpEngine* engine, uint8_t note, uint8_t velocity, uint32_t checkRetrigger)
{
    KeyRecord key{};
    key.active = 1;
    key.origNote = note;
    key.note = note;
    key.velocity = velocity;
    key.state = KeyState_New;

    const int32_t program = engine->ActiveProgram;
    // Runs before the new key enters HeldKeys: a latched key pressed again is dropped here and
    // appended below as the newest.
    if (Param_Get(engine, Par::Latch, program, 0) != 0 &&
        Param_Get(engine, Par::FltSustain, program, 0) != kSustainAsSustain)
        Keys_ReleaseLatched(engine); // a new key drops the latched keys no longer held

    // MemoryCopy still holds the keys of the last play-list build, so a note just dropped from
    // MemoryKeys still counts as a retrigger.
    if (checkRetrigger == 1 && find_last(&engine->MemoryCopy, note) >= 0) key.state = KeyState_Retrigger;

    KeyList& held = engine->HeldKeys;
    int32_t heldCount = KeyList_Count(&held);
    // A note already held keeps its first record, old velocity included; a 17th key is ignored.
    if (heldCount < kMaxKeys && find_last(&held, note) < 0)
    {
        held.keys[heldCount] = key;
        held.count = int8_t(heldCount + 1);
    }

    KeyList& memory = engine->MemoryKeys;
    int32_t memoryCount = KeyList_Count(&memory);
    // A repeated note takes the new velocity and state but keeps its place in the order. A full
    // list ignores even a repeat.
    if (memoryCount < kMaxKeys)
    {
        int32_t at = find_last(&memory, note);
        if (at >= 0)
        {
            memory.keys[at] = key;
        }
        else
        {
            memory.keys[memoryCount] = key;
            memory.count = int8_t(memoryCount + 1);
        }
    }
}

// Removes one record and keeps the order of the rest: G C E without C moves E to index 1, clears
// index 2 and sets the count to 2.
void Keys_Remove(KeyList* list, uint8_t note)
{
    int32_t at = find_last(list, note);
    if (at < 0) return;
    int32_t n = KeyList_Count(list);
    for (int32_t i = at; i + 1 < n; ++i)
        list->keys[i] = list->keys[i + 1];
    list->keys[n - 1] = KeyRecord{};
    list->count = int8_t(n - 1);
}

void Keys_ReleaseLatched(ArpEngine* engine)
{
    KeyList& memory = engine->MemoryKeys;
    // Walking down is needed because a removal shifts the later records, which have been visited
    // by then.
    for (int32_t i = KeyList_Count(&memory) - 1; i >= 0; --i)
    {
        uint8_t note = memory.keys[i].note;
        if (find_last(&engine->HeldKeys, note) < 0) Keys_Remove(&memory, note);
    }
}

// Counts MemoryKeys by state, so a record kept there as Released is left out.
int8_t Keys_CountHeld(const ArpEngine* engine)
{
    const KeyList& memory = engine->MemoryKeys;
    int8_t held = 0;
    for (int32_t i = 0; i < KeyList_Count(&memory); ++i)
        if (memory.keys[i].state != KeyState_Released) ++held;
    return held;
}

void Keys_CompactReleased(KeyList* list)
{
    // Compacts in place: kept never passes i, so no record is overwritten before it is read.
    int32_t n = KeyList_Count(list);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        const KeyRecord& k = list->keys[i];
        if (k.active && k.state == KeyState_Released) continue;
        list->keys[kept++] = k;
    }
    // The freed slots must be cleared because select_by_mask tests a record's active flag, not the
    // list's count.
    for (int32_t i = kept; i < n; ++i)
        list->keys[i] = KeyRecord{};
    list->count = int8_t(kept);
}
