// Key lists: fixed arrays of up to 16 key records with a count.
//
// Press G, C, E, then release C (order "by pitch desc.", latch off, no substitutes); the
// lists after the next play-list build:
//   HeldKeys    G C E -> G E   as pressed; a released key leaves at once
//   MemoryKeys  G C E -> G E   what the arpeggio plays from; with latch on, C stays until
//                              latch goes off or (unless the pedal sustains) a key is pressed
//   MemoryCopy  G C E -> G E   MemoryKeys as of the last build
//   SortedKeys  C E G -> E G   ascending pitch, for chord recognition
//   PlayList    G E C -> G E   order algorithm (or chord), rotation, input range wrap, and
//                              substitutes up to five keys when the program asks for them
// Every list holds at most 16 records; nothing is allocated.
#pragma once

#include <cstdint>

constexpr int32_t kMaxKeys = 16;

enum KeyState : uint32_t
{
    KeyState_New = 0,
    KeyState_Retrigger = 1,
    KeyState_Sounding = 2,
    KeyState_Released = 3,
};

struct KeyRecord
{
    uint8_t active;   // 1 = record in use
    uint8_t origNote; // note as received
    uint8_t note;     // note as it will be played
    uint8_t velocity;
    uint8_t channel; // 0..15; above 15 means the MIDI Out Channel parameter
    float gate;      // length in steps
    float length;    // remaining length in samples; kHeldLength while held
    float delay;     // remaining start delay in samples
    uint32_t state;  // KeyState
};

constexpr float kHeldLength = 1e9f;

struct KeyList
{
    KeyRecord keys[kMaxKeys];
    int8_t count;
};

// The settings of the current step that step generation hands to the key selection.
struct StepSettings
{
    uint8_t fixedKey;
    uint8_t polyOctave;
    uint32_t stepType; // 0 Off, 1 Nrm, 2 Rst, 3 Tie, 4 Chr, 5 Rnd
    int16_t keySelectMask;
    int16_t octaveMask;
    int16_t scaleStep;
    uint8_t velocity;
    int16_t gate; // percent of a step
    uint8_t channel;
};

enum StepType : uint32_t
{
    StepType_Off = 0,
    StepType_Normal = 1,
    StepType_Rest = 2,
    StepType_Tie = 3,
    StepType_Chord = 4,
    StepType_Random = 5,
};
