// The chord shapes the engine recognises, the scales of force-to-scale and the key names.
#include "core/engine/chord.h"

namespace
{

// Interval mask from the semitones above the base that a shape needs.
template <typename... T> constexpr uint16_t iv(T... semitones)
{
    return uint16_t(((1u << semitones) | ...));
}

constexpr uint8_t kAny = 1;
constexpr uint8_t kLowest = 0;

} // namespace

// Later rows win only with a strictly higher score, so the order decides among equals.
const ChordDef kChordTable[kChordCount] = {
    {"Maj", kLowest, iv(0, 4), 0, 20, 7, 0, {0, 2, 4, 5, 7, 9, 11}, 7},
    {"m", kLowest, iv(0, 3), 0, 20, 7, 0, {0, 2, 3, 5, 7, 8, 10}, 7},
    {"Maj", kAny, iv(0, 4, 7), 0, 30, 0, 0, {0, 2, 4, 5, 7, 9, 11}, 7},
    {"m", kAny, iv(0, 3, 7), 0, 30, 0, 0, {0, 2, 3, 5, 7, 8, 10}, 7},
    {"sus4", kLowest, iv(0, 5, 7), 0, 30, 0, 0, {0, 5, 5, 5, 7, 7, 7}, 7},
    {"sus2", kLowest, iv(0, 2, 7), 0, 30, 0, 0, {0, 2, 2, 2, 7, 7, 7}, 7},
    {"dim", kAny, iv(0, 3, 6), 0, 30, 0, 0, {0, 2, 3, 5, 6, 7, 7}, 7},
    {"(b5)", kAny, iv(0, 4, 6), 0, 30, 0, 0, {0, 2, 4, 6, 7, 9, 9}, 7},
    {"aug", kLowest, iv(0, 4, 8), 0, 30, 0, 0, {0, 2, 5, 8, 9, 9, 11}, 7},
    {"add2", kAny, iv(0, 2, 4), 0, 30, 7, 0, {0, 2, 2, 4, 4, 7, 7}, 7},
    {"add2", kAny, iv(0, 2, 4, 7), 0, 40, 0, 0, {0, 2, 2, 4, 4, 7, 7}, 7},
    {"madd2", kAny, iv(0, 2, 3), 0, 30, 0, 0, {0, 2, 2, 3, 3, 7, 7}, 7},
    {"madd2", kAny, iv(0, 2, 3, 7), 0, 40, 0, 0, {0, 2, 2, 3, 3, 7, 7}, 7},
    {"Maj7th", kAny, iv(0, 4, 11), 0, 30, 7, 0, {0, 2, 4, 5, 7, 11, 11}, 7},
    {"Maj7th", kAny, iv(0, 4, 7, 11), 0, 40, 0, 0, {0, 2, 4, 5, 7, 11, 11}, 7},
    {"min7th", kAny, iv(0, 3, 10), 0, 30, 7, 0, {0, 2, 3, 5, 7, 10, 10}, 7},
    {"min7th", kAny, iv(0, 3, 7, 10), 0, 40, 0, 0, {0, 2, 3, 5, 7, 10, 10}, 7},
    {"7th", kAny, iv(0, 4, 10), 0, 30, 7, 0, {0, 2, 4, 7, 7, 9, 9}, 7},
    {"7th", kAny, iv(0, 4, 7, 10), 0, 40, 0, 0, {0, 2, 4, 7, 7, 9, 9}, 7},
    {"6th", kLowest, iv(0, 4, 7, 9), 0, 40, 0, 0, {0, 2, 4, 7, 7, 9, 9}, 7},
    {"7sus4", kLowest, iv(0, 5, 7, 10), 0, 40, 0, 0, {0, 5, 5, 7, 7, 10, 10}, 7},
    {"9sus2", kLowest, iv(0, 2, 7, 10), 0, 40, 0, 0, {0, 2, 4, 7, 7, 10, 10}, 7},
    {"9sus2", kLowest, iv(0, 2, 4, 9), 2, 40, 0, 0, {0, 2, 4, 7, 7, 10, 10}, 7},
    {"Maj 13", kLowest, iv(0, 4, 5, 11), 0, 40, 7, 9, {0, 4, 4, 5, 5, 11, 11}, 7},
    {"min9", kAny, iv(0, 2, 3, 10), 0, 40, 7, 0, {0, 3, 3, 5, 7, 10, 10}, 7},
    {"min9", kAny, iv(0, 2, 3, 7, 10), 0, 50, 0, 0, {0, 3, 3, 5, 7, 10, 10}, 7},
    {"min7Maj", kAny, iv(0, 3, 7, 11), 0, 40, 0, 0, {0, 2, 3, 5, 7, 11, 11}, 7},
    {"add(b5)", kAny, iv(0, 3, 6, 7), 0, 40, 0, 0, {0, 2, 3, 6, 6, 7, 7}, 7},
    {"dim7", kLowest, iv(0, 3, 6, 9), 0, 40, 0, 0, {0, 2, 3, 6, 6, 9, 9}, 7},
    {"6b5", kLowest, iv(0, 4, 6, 9), 0, 40, 0, 0, {0, 2, 4, 6, 6, 9, 9}, 7},
    {"aug6", kLowest, iv(0, 4, 8, 9), 0, 40, 0, 0, {0, 2, 4, 8, 8, 9, 9}, 7},
    {"Maj9", kAny, iv(0, 2, 4, 7, 11), 0, 50, 0, 0, {0, 2, 4, 7, 7, 11, 11}, 7},
    {"Maj11", kAny, iv(0, 4, 5, 7, 11), 0, 50, 0, 0, {0, 2, 4, 5, 7, 9, 11}, 7},
    {"min11", kAny, iv(0, 3, 5, 7, 10), 0, 50, 0, 0, {0, 2, 3, 5, 7, 10, 10}, 7},
    {"Maj13", kAny, iv(0, 4, 5, 7, 9, 11), 0, 60, 0, 0, {0, 2, 4, 5, 7, 9, 11}, 7},
};

// Row k serves value k + 2 of "Force scale: scale"; only the first count offsets are used.
const ScaleDef kScaleTable[kScaleCount] = {
    {{0, 2, 4, 5, 7, 9, 11}, 7},   // Major
    {{0, 2, 3, 5, 7, 8, 10}, 7},   // minor
    {{0, 2, 3, 5, 7, 8, 11}, 7},   // harmonic minor
    {{0, 2, 3, 5, 7, 9, 11}, 7},   // melodic minor
    {{0, 2, 4, 7, 9, 12, 14}, 5},  // pentatonic Major
    {{0, 3, 5, 7, 10, 12, 15}, 5}, // pentatonic minor
    {{0, 2, 5, 7, 10, 12, 14}, 5}, // pentatonic neutral
    {{0, 3, 5, 6, 7, 10, 12}, 6},  // pentatonic blues
    {{0, 2, 3, 5, 7, 9, 10}, 7},   // dorian
    {{0, 1, 3, 5, 7, 8, 10}, 7},   // phrygian
    {{0, 2, 4, 6, 7, 9, 11}, 7},   // lydian
    {{0, 2, 4, 5, 7, 9, 10}, 7},   // mixolydian
    {{0, 1, 3, 5, 6, 8, 10}, 7},   // locrian
};

const char kKeyNames[12][4] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
