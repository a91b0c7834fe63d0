// The play list: the held keys put in the order the arpeggio walks them (order algorithm or
// chord, rotation, input range wrap, substitutes for missing keys).
#include "core/engine/arp_engine.h"
#include "core/engine/chord.h"
#include "core/engine/key_util.h"
#include "core/engine/keys.h"
#include "core/params/param_store.h"

#include <cstring>

namespace
{

enum OrderAlgorithm : int32_t
{
    Order_ByPitch = 0,
    Order_ByPitchDesc = 1,
    Order_AsPlayed = 2,
    Order_AsPlayedDesc = 3,
    Order_ByVelocity = 4,
    Order_ByVelocityDesc = 5,
    Order_ChordNormalized = 6,
    Order_ChordAsPlayed = 7,
};

enum MissingKeySubst : int32_t
{
    Missing_DontPlay = 0,
    Missing_Cyclic = 1,
    Missing_FirstKey = 2,
    Missing_LastKey = 3,
    Missing_FixedKey = 4,
};

constexpr int32_t kFilledKeys = 5; // a substituted play list always has k1..k5
constexpr uint8_t kFixedVelocity = 96;
constexpr int32_t kMaxRotation = 9;

int32_t prog_value(const ArpEngine* engine, int32_t index)
{
    return Param_Get(engine, index, engine->ActiveProgram, 0);
}

// Selection from a snapshot: the first record in list order wins among equal values, so
// equal keys keep the order in which they were pressed.
void select_sort(KeyList* list, bool byVelocity, bool descending)
{
    const KeyList snapshot = *list;
    const int32_t n = KeyList_Count(list);
    bool taken[kMaxKeys] = {};
    int32_t placed = 0;
    for (;;)
    {
        int32_t best = -1;
        int32_t bestValue = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const KeyRecord& k = snapshot.keys[i];
            if (!k.active || taken[i]) continue;
            int32_t value = byVelocity ? k.velocity : k.note;
            if (best < 0 || (descending ? value > bestValue : value < bestValue))
            {
                best = i;
                bestValue = value;
            }
        }
        if (best < 0) break;
        taken[best] = true;
        list->keys[placed++] = snapshot.keys[best];
    }
    for (int32_t i = placed; i < kMaxKeys; ++i)
        list->keys[i] = KeyRecord{};
}

void set_pitch(KeyRecord* key, int32_t note)
{
    key->origNote = uint8_t(note);
    key->note = uint8_t(note);
}

// Positive rotation walks the list forward; keys wrapped past the end go up by octaves.
// Negative rotation walks it backward; keys wrapped past the start go down by octaves.
void rotate(KeyList* list, int32_t r)
{
    const int32_t n = KeyList_Count(list);
    const KeyList snapshot = *list;
    if (r > 0 && n >= 2)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            KeyRecord key = snapshot.keys[(i + r) % n];
            if (i + r >= n)
            {
                int32_t raised = key.note + 12 * ((i + r) / n);
                if (raised < 128) set_pitch(&key, raised);
            }
            list->keys[i] = key;
        }
    }
    else if (r < 0 && n >= 1)
    {
        for (int32_t i = n - 1; i >= 0; --i)
        {
            if (i < -r)
            {
                KeyRecord key = snapshot.keys[(16 * n + r + i) % n];
                int32_t lowered = key.note - 12 * ((n - r - i - 1) / n);
                if (lowered >= 0) set_pitch(&key, lowered);
                list->keys[i] = key;
            }
            else
            {
                list->keys[i] = snapshot.keys[r + i];
            }
        }
    }
}

bool same_bytes(const void* a, const void* b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// Whether building the play list now would make what it holds already: the keys and the
// settings it reads are those of the last build, and nothing it made was changed since.
bool build_unchanged(const ArpEngine* engine)
{
    const PlayListBuild& b = engine->LastPlayListBuild;
    const int32_t p = engine->ActiveProgram;
    return b.valid && b.program == p && p >= 0 && p < kProgramCount &&
           same_bytes(&b.memoryKeys, &engine->MemoryKeys, sizeof(KeyList)) &&
           same_bytes(&b.memoryKeys, &engine->MemoryCopy, sizeof(KeyList)) &&
           same_bytes(&b.playList, &engine->PlayList, sizeof(KeyList)) &&
           same_bytes(&b.sortedKeys, &engine->SortedKeys, sizeof(KeyList)) &&
           same_bytes(&b.chord, &engine->Chord, sizeof(ChordInfo)) &&
           same_bytes(b.programParams, engine->ProgParams[p], kProgParamCount) &&
           same_bytes(b.bankProgramParams, engine->BankProgParams, kProgParamCount);
}

void remember_build(ArpEngine* engine)
{
    PlayListBuild& b = engine->LastPlayListBuild;
    const int32_t p = engine->ActiveProgram;
    b.valid = p >= 0 && p < kProgramCount;
    if (!b.valid) return;
    b.program = p;
    b.memoryKeys = engine->MemoryKeys;
    b.sortedKeys = engine->SortedKeys;
    b.playList = engine->PlayList;
    b.chord = engine->Chord;
    std::memcpy(b.programParams, engine->ProgParams[p], kProgParamCount);
    std::memcpy(b.bankProgramParams, engine->BankProgParams, kProgParamCount);
}

} // namespace

void Keys_Sort(KeyList* list, int32_t orderAlgorithm)
{
    switch (orderAlgorithm)
    {
    case Order_ByPitch:
        select_sort(list, false, false);
        break;
    case Order_ByPitchDesc:
        select_sort(list, false, true);
        break;
    case Order_ByVelocity:
        select_sort(list, true, false);
        break;
    case Order_ByVelocityDesc:
        select_sort(list, true, true);
        break;
    case Order_AsPlayedDesc:
    {
        const int32_t n = KeyList_Count(list);
        for (int32_t i = 0, j = n - 1; i < j; ++i, --j)
        {
            KeyRecord k = list->keys[i];
            list->keys[i] = list->keys[j];
            list->keys[j] = k;
        }
        break;
    }
    default:
        break; // as played; the chord orders are built by Chord_BuildKeys
    }
}

void Keys_PreparePlayList(ArpEngine* engine)
{
    // Each grid line asks for the list again, mostly with nothing changed.
    if (build_unchanged(engine)) return;
    engine->MemoryCopy = engine->MemoryKeys;
    engine->SortedKeys = engine->MemoryKeys;
    Keys_Sort(&engine->SortedKeys, Order_ByPitch);
    engine->PlayList = engine->MemoryKeys;
    Keys_CompactReleased(&engine->PlayList);

    Chord_Detect(&engine->Chord, &engine->SortedKeys, int8_t(KeyList_Count(&engine->SortedKeys)));

    const int32_t order = prog_value(engine, Par::OrderAlgorithm);
    if (order == Order_ChordNormalized)
        Chord_BuildKeys(&engine->Chord, &engine->SortedKeys, 1, &engine->PlayList);
    else if (order == Order_ChordAsPlayed)
        Chord_BuildKeys(&engine->Chord, &engine->SortedKeys, 0, &engine->PlayList);
    else
        Keys_Sort(&engine->PlayList, order);

    const int32_t r = Key_Clamp(prog_value(engine, Par::RotateInputKeys), -kMaxRotation, kMaxRotation);
    if (r != 0) rotate(&engine->PlayList, r);

    Keys_WrapInputRange(engine, &engine->PlayList);
    Keys_FillMissing(engine, &engine->PlayList);
    remember_build(engine);
}

void Keys_WrapInputRange(ArpEngine* engine, KeyList* list)
{
    const int32_t low = Key_Clamp(prog_value(engine, Par::InputWrapLow), 0, 127);
    const int32_t high = Key_Clamp(prog_value(engine, Par::InputWrapHigh), 0, 127);
    for (int32_t i = 0; i < KeyList_Count(list); ++i)
    {
        int32_t note = list->keys[i].note;
        if (note < low)
        {
            note += 12 * ((low - note + 11) / 12);
            if (note > high) note = low;
        }
        if (note > high)
        {
            note -= 12 * ((note - high + 11) / 12);
            if (note < low) note = high;
        }
        list->keys[i].note = uint8_t(note);
    }
}

void Keys_FillMissing(ArpEngine* engine, KeyList* list)
{
    const int32_t mode = prog_value(engine, Par::MissingKeySubst);
    if (mode < Missing_Cyclic || mode > Missing_FixedKey)
        return; // "don't play", or a value no program can hold
    const int32_t n = KeyList_Count(list);
    const bool fill = mode == Missing_FixedKey ? n <= 4 : (n >= 1 && n <= 4);
    if (fill)
    {
        int32_t shift = 0;
        switch (prog_value(engine, Par::MissingKeyOctave))
        {
        case 1:
            shift = -12;
            break;
        case 2:
            shift = 12;
            break;
        default:
            break;
        }
        const uint8_t fixedKey = uint8_t(Key_Clamp(prog_value(engine, Par::FixedKey), 0, 127));
        for (int32_t slot = n; slot < kFilledKeys; ++slot)
        {
            KeyRecord key{};
            switch (mode)
            {
            case Missing_Cyclic:
                key = list->keys[(slot - n) % n];
                break;
            case Missing_FirstKey:
                key = list->keys[0];
                break;
            case Missing_LastKey:
                key = list->keys[n - 1];
                break;
            default:
                key.active = 1;
                key.note = fixedKey;
                key.velocity = kFixedVelocity;
                break;
            }
            key.note = Key_StoreNote(key.note + shift);
            list->keys[slot] = key;
        }
    }
    // An empty list keeps count 0 even with fixed keys filled in: nothing is held to play.
    // A longer list is cut to k1..k5, its further records stay for Chr steps.
    if (n > 0) list->count = kFilledKeys;
}
