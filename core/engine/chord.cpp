// Chord recognition over the pitch-sorted keys, and the play lists built from a chord.
#include "core/engine/chord.h"

#include "core/engine/arp_engine.h"
#include "core/engine/key_util.h"

#include <cstdio>
#include <cstring>

namespace
{

// Returns null for -1 and for an index past the table, so callers need only one test for "no
// chord".
const ChordDef* chord_row(const ChordInfo* chord)
{
    return chord->index >= 0 && chord->index < kChordCount ? &kChordTable[chord->index] : nullptr;
}

// The pitch classes of all keys, as intervals above the base note.
uint16_t interval_set(const KeyList* keys, int32_t n, int32_t base)
{
    uint16_t set = 0;
    // Adding 12 before the second modulo keeps keys below the base in 0..11: note 60 over base 64
    // gives -4, then 8.
    for (int32_t j = 0; j < n; ++j)
        if (keys->keys[j].active)
            set = uint16_t(set | (1u << (((keys->keys[j].note - base) % 12 + 12) % 12)));
    return set;
}

void append(KeyList* out, int32_t note, uint8_t velocity)
{
    // Notes past kMaxKeys are dropped, so a full list keeps its earliest ones.
    if (out->count >= kMaxKeys) return;
    KeyRecord& key = out->keys[out->count++];
    key.active = 1;
    key.note = Key_StoreNote(note);
    key.velocity = velocity;
}

} // namespace

// Tries each active key as the base of every shape and keeps the best score. E G C (64, 67, 72)
// first matches "m" on 64 with 20, then "Maj" on 72 with 30, so the root is 72.
void Chord_Detect(ChordInfo* chord, const KeyList* sorted, int8_t count)
{
    chord->score = 0;
    chord->index = -1;
    chord->name[0] = 0;
    const int32_t n = Key_Clamp(count, 0, kMaxKeys);
    if (n == 0)
    {
        std::snprintf(chord->name, sizeof chord->name, "none");
        return;
    }
    int32_t lowest = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        const KeyRecord& key = sorted->keys[i];
        if (!key.active) continue;
        if (lowest < 0) lowest = i;
        const uint16_t set = interval_set(sorted, n, key.note);
        for (int32_t row = 0; row < kChordCount; ++row)
        {
            const ChordDef& def = kChordTable[row];
            if (!def.anyInversion && i != lowest) continue;
            // A subset test: extra held notes don't prevent a match. On equal scores the lower
            // base key stays.
            if ((set & def.intervalMask) != def.intervalMask || def.score <= chord->score) continue;
            chord->index = int16_t(row);
            // The root can differ from the base: C D E A from 60 matches the second "9sus2" row,
            // whose offset 2 makes D (62) the root.
            chord->root = uint8_t(key.note + def.rootOffset);
            chord->score = def.score;
            std::memcpy(chord->name, def.name, sizeof chord->name);
        }
    }
    // With no shape matched the index stays -1 and the name empty, so the display shows just this
    // key.
    if (chord->index < 0 && lowest >= 0) chord->root = sorted->keys[lowest].note;
}

// out must not be the same list as sorted, since it is cleared before sorted is read.
void Chord_BuildKeys(const ChordInfo* chord, const KeyList* sorted, uint8_t normalized, KeyList* out)
{
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    const int32_t n = KeyList_Count(sorted);
    const ChordDef* def = chord_row(chord);
    if (!def || n == 0)
    {
        for (int32_t i = 0; i < n && i < 5; ++i)
        {
            if (!sorted->keys[i].active) continue;
            out->keys[i] = sorted->keys[i];
            ++out->count;
        }
        return;
    }
    const int32_t root = chord->root;
    if (normalized == 1)
    {
        // The chord's own intervals from the root, then its added notes.
        int32_t last = 0;
        for (int32_t t = 0; t < 12; ++t)
        {
            if (!(def->intervalMask & (1 << t))) continue;
            // Velocities are borrowed by interval number, not by matching pitch: with three keys,
            // intervals 0, 4 and 7 use keys 0, 1 and 1.
            append(out, root + t, sorted->keys[t % n].velocity);
            last = t;
        }
        const uint8_t velocity = sorted->keys[last % n].velocity;
        if (def->added1) append(out, root + def->added1, velocity);
        if (def->added2) append(out, root + def->added2, velocity);
        return;
    }
    // As played: keys within an octave of the root keep their pitch, the others fold into
    // the octave above (or below) the root.
    for (int32_t j = 0; j < n; ++j)
    {
        const KeyRecord& key = sorted->keys[j];
        if (!key.active) continue;
        const int32_t d = key.note - root;
        // The remainder keeps the sign of d: 16 becomes 4, -15 becomes -3 (mask bit 9). A key
        // exactly an octave away lands on the root, and duplicates are kept.
        const int32_t r = d - 12 * (d / 12);
        if (def->intervalMask & (1 << ((r + 12) % 12))) append(out, root + r, key.velocity);
    }
}

void Chord_GetDisplayName(const ArpEngine* engine, char* out)
{
    const ChordInfo& chord = engine->Chord;
    char name[sizeof chord.name + 1] = {};
    std::memcpy(name, chord.name, sizeof chord.name); // a damaged name still ends here
    if (std::strcmp(name, "none") == 0)
        std::snprintf(out, kMonitorTextLength, " -");
    else
        std::snprintf(out, kMonitorTextLength, "%s %s", kKeyNames[chord.root % 12], name);
}
