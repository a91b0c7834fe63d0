// Program and page selection, pattern transforms.
#pragma once

#include <cstdint>

struct ArpEngine;

enum ProgramSelectFlags : uint8_t
{
    ProgramSelect_Refresh = 1,
    ProgramSelect_Hook = 2,
};

void Program_Select(ArpEngine* engine, int16_t program, uint8_t flags);
void Page_Select(ArpEngine* engine, int8_t page);
void Page_Step(ArpEngine* engine, int8_t delta);
void Program_SwapSteps(ArpEngine* engine, int8_t stepA, int8_t stepB);
void Program_ShuffleSteps(ArpEngine* engine);
void Program_PatternShift(ArpEngine* engine, int8_t delta);
