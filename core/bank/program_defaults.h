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
// lanes and a name "Program NN" (of its place, or of the place an insert or delete moved it
// from). The editor asks before destroying anything else. Under the plug-in's lock.
bool Program_IsInitial(const ArpEngine* engine, int32_t program);
// prefix ("Program ", "Chain ") and place + 1 in at least two digits, and its terminator;
// nothing behind it. Any thread.
void DefaultName_Write(char* name, const char* prefix, int32_t place);
// The place (0 .. places - 1) whose initial name the stored name is: prefix ("Program ",
// "Chain ") and the place + 1 in at least two digits; -1 for any other name. A stored name
// may fill its 48 bytes without a terminator. Any thread.
int32_t DefaultName_Place(const char* stored, const char* prefix, int32_t places);
// The byte an initialisation writes into every step of the lane, as the engine's ranges
// are now. Under the plug-in's lock.
int8_t Lane_DefaultByte(const ArpEngine* engine, int32_t lane);
// Whether steps firstStep .. firstStep + count - 1 of all six lanes of program p hold those
// bytes. Under the plug-in's lock.
bool Lanes_HoldDefaults(const ArpEngine* engine, int32_t program, int32_t firstStep, int32_t count);
// Whether all 64 steps of the lane of program p hold that byte; false for a lane or program
// outside the bank. Under the plug-in's lock.
bool Lane_HoldsDefault(const ArpEngine* engine, int32_t program, int32_t lane);
