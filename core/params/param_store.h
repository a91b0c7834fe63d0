// The parameter store: the one way to read and write values by index. It maps an
// index onto the engine's storage arrays or the process-wide Settings record.
//
// Every write is one byte (32 bits for 951..955) and the store takes no lock:
// readers on other threads see the old or the new value. Any thread.
#pragma once

#include <cstdint>

struct ArpEngine;

struct ParamRange
{
    int16_t min;
    int16_t max;
    int16_t first; // first shown value, counted from the definition's min
    int16_t rows;
    int16_t values;
    int16_t step;
};

// bitMode 1: a bit-mask lane reads min + its highest set bit (0 for an empty mask);
// bitMode 0: the raw mask.
int32_t Param_Get(const ArpEngine* engine, int32_t index, int32_t program, int32_t bitMode);

// The single write path: clamps, turns a value into its bit when indexToBit is 1,
// rounds coarse velocity. Writes of 0 (PatchVer) and 39 (PatchVerProg) are ignored. Each
// write that changes a stored byte counts in ArpEngine::StoreChanges.
void Param_Set(ArpEngine* engine, int32_t index, int32_t program, int32_t value, int32_t indexToBit);

// The coarse velocity grid a velocity step is rounded to while fine adjustment is off:
// 0..7 -> 0, 8..23 -> 16, .., 120..127 -> 127.
int32_t Param_CoarseVelocity(int32_t v);

// Where the stored byte of index lives for program; nullptr for an index stored elsewhere
// (the settings) or nowhere.
const int8_t* Param_StoredByte(const ArpEngine* engine, int32_t index, int32_t program);

// The matrix editor's click on row k of a lane step of the current program.
void Param_ToggleBit(ArpEngine* engine, int32_t index, int32_t k);

// True for a bit-mask lane step of a lane whose polyphonic switch is on in program: the
// step may hold several bits, and the host sees its raw mask (param_host.h).
bool Param_IsPolyphonicStep(const ArpEngine* engine, int32_t index, int32_t program);

void Param_GetRange(const ArpEngine* engine, int32_t index, ParamRange* out);
