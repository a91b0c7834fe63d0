// Value-name lists of the enumerated parameters and the note names.
#pragma once

#include <cstdint>

constexpr int32_t kValueListCount = 46;
constexpr int32_t kValueListEntries = 32;
constexpr int32_t kNoteNameCount = 152;

// Entry of a value list; "" for an empty entry or an id/entry out of range. Any thread.
const char* ValueList_Get(int32_t list, int32_t entry);

// Entry n of the note-name table: pitch class of n % 12, octave n / 12 - 2. "" out of range.
const char* NoteName_Get(int32_t entry);

// The name of a MIDI note under the current octave numbering (the Settings value of 953).
const char* NoteName_ForNote(int32_t note);
