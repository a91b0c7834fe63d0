// Bank and program editing. UI thread (and plug-in construction). flags: bit 0 refresh,
// bit 2 status text.
#pragma once

#include <cstdint>

struct ArpEngine;

enum EditFlags : uint8_t
{
    Edit_Refresh = 1,
    Edit_Status = 4,
};

void Bank_Init(ArpEngine* engine, uint8_t flags);
void Program_Copy(ArpEngine* engine, int8_t program);
void Program_Cut(ArpEngine* engine, int8_t program);
void Program_Paste(ArpEngine* engine, int8_t target);
void Program_Insert(ArpEngine* engine, int8_t position, uint8_t flags);
void Program_Delete(ArpEngine* engine, int8_t program, uint8_t flags);
void Program_Init(ArpEngine* engine, int8_t program, uint8_t resetGlobals, uint8_t flags);
void Program_CopyFrom(ArpEngine* engine, int8_t target, int8_t source, const ArpEngine* sourceEngine);
void Program_Swap(ArpEngine* engine, int16_t programA, int16_t programB);
