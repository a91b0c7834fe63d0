// Small helpers shared by the key-list, chord and key-selection code. Any thread.
#pragma once

#include "core/engine/key_list.h"

#include <cstdint>

// The count of a list, bounded to its 16 records so a damaged count never reads past them.
inline int32_t KeyList_Count(const KeyList* list)
{
    int32_t n = list->count;
    return n < 0 ? 0 : (n > kMaxKeys ? kMaxKeys : n);
}

// A note computed on the way (octave lane, missing-key octave, chord folding) may leave
// 0..127. The 8-bit note field holds values above 127, and the output stage folds them back
// by octaves; a value below 0 is folded up by whole octaves here, which keeps its pitch
// class and gives the same note the output stage would.
inline uint8_t Key_StoreNote(int32_t note)
{
    while (note < 0)
        note += 12;
    while (note > 255)
        note -= 12;
    return uint8_t(note);
}

inline int32_t Key_Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
