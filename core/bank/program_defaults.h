// The initial program: every program value and lane step at its default and the name
// "Program NN". Editing and loading fill programs with it; a bank holds 128 of them, so the
// stored form of each default is worked out once per process and copied, not written value
// by value through the parameter store (the result is the same, byte for byte).
#pragma once

#include <cstdint>

struct ArpEngine;

// Program p's values, lanes and name to their defaults; resetGlobals also sets the
// bank-wide values (and the current chain's) through the store, as an edit from the menu
// does. Bytes of the program's block that belong to bank-wide values and the name's bytes
// behind its terminator stay as they were. Never while processing runs.
void Program_WriteDefaults(ArpEngine* engine, int32_t program, bool resetGlobals);

// "Program NN" (at least two digits) and its terminator; nothing behind it. Any thread.
void Program_WriteDefaultName(char* name, int32_t program);

// Whether the program still holds what its initialisation writes: its values, its six
// lanes and its name (up to the terminator). The editor asks before destroying anything
// else. Under the plug-in's lock.
bool Program_IsInitial(const ArpEngine* engine, int32_t program);
// The byte an initialisation writes into every step of the lane, as the engine's ranges
// are now. Under the plug-in's lock.
int8_t Lane_DefaultByte(const ArpEngine* engine, int32_t lane);
