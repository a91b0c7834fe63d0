// Bank and program editing. UI thread (and plug-in construction), never on the audio
// thread (the audio thread may meanwhile play the programs being moved). flags: bit 0
// refresh, bit 2 status text. A program outside 0..127 is refused without touching data.
#pragma once

#include <cstdint>

struct ArpEngine;

enum EditFlags : uint8_t
{
    Edit_Refresh = 1,
    Edit_Status = 4,
};

// Every program, chain and bank-wide value to its default, program 0 current, no chain
// current; with Edit_Status also empties the clipboard. The constructor passes 1.
void Bank_Init(ArpEngine* engine, uint8_t flags);
// Whether the bank's settings (the bank-wide values a user sets: channels, ports, modes,
// filters; not which program, chain, lane or block page is selected) hold their defaults.
// Under the plug-in's lock.
bool Bank_SettingsAreInitial(const ArpEngine* engine);
// Record the program for copying or moving; always posts a status text.
void Program_Copy(ArpEngine* engine, int8_t program);
void Program_Cut(ArpEngine* engine, int8_t program);
// Paste the recorded program at the target, reading the source engine as it is now.
void Program_Paste(ArpEngine* engine, int8_t target);
// Insert an initial program (program 127 is lost) / delete a program (an initial one
// arrives at 127); chain slots and the clipboard's record follow the moved programs.
void Program_Insert(ArpEngine* engine, int8_t position, uint8_t flags);
void Program_Delete(ArpEngine* engine, int8_t program, uint8_t flags);
// The program's values and lanes to their defaults (resetGlobals 1: the bank-wide values
// too) and its name to "Program NN".
void Program_Init(ArpEngine* engine, int8_t program, uint8_t resetGlobals, uint8_t flags);
// Values, lanes and name of one program of sourceEngine (this engine or another); chain
// slots are not touched. Also called by the chunk reader.
void Program_CopyFrom(ArpEngine* engine, int8_t target, int8_t source, const ArpEngine* sourceEngine);
// Exchange two programs and make every chain slot follow them; programB 128 (past the
// last program) moves no data and empties the slots that held programA.
void Program_Swap(ArpEngine* engine, int16_t programA, int16_t programB);
// How many slots of all chains play the program. Under the plug-in's lock.
int32_t Program_ChainSlotCount(const ArpEngine* engine, int32_t program);
