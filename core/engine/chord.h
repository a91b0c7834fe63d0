// Chord recognition against a table of chord shapes, and the scales of force-to-scale.
#pragma once

#include <cstdint>

struct ArpEngine;
struct KeyList;

struct ChordInfo
{
    char name[10]; // "none" with no keys, empty when no shape matched
    uint8_t root;
    uint8_t score;
    int16_t index; // chord table row, -1 none
};

struct ChordDef
{
    char name[10];
    uint16_t anyInversion;
    uint16_t intervalMask;
    uint8_t rootOffset;
    uint8_t score;
    uint8_t added1;
    uint8_t added2;
    uint8_t scale[7];
    uint8_t degreeCount;
};

struct ScaleDef
{
    uint8_t offsets[7];
    uint8_t count;
};

constexpr int32_t kChordCount = 35;
constexpr int32_t kScaleCount = 13;

extern const ChordDef kChordTable[kChordCount];
extern const ScaleDef kScaleTable[kScaleCount];
extern const char kKeyNames[12][4];

// Audio thread (play-list build).
void Chord_Detect(ChordInfo* chord, const KeyList* sorted, int8_t count);
void Chord_BuildKeys(const ChordInfo* chord, const KeyList* sorted, uint8_t normalized, KeyList* out);

// UI thread (monitor text); out holds at least 32 characters.
void Chord_GetDisplayName(const ArpEngine* engine, char* out);
