// Lane transforms on one program's lanes.
#pragma once

#include <cstdint>

struct ArpEngine;

void Lane_SetDefault(ArpEngine* engine, int8_t lane, int8_t program);
void Lane_SetAll(ArpEngine* engine, int8_t lane, int8_t program, int8_t value);
void Lane_Transpose(ArpEngine* engine, int8_t lane, int8_t program, int8_t delta);
void Lane_Flip(ArpEngine* engine, int8_t program);
void Lane_CollapsePolyMask(ArpEngine* engine, uint32_t switchIndex);
void Lane_ClearGateLane(ArpEngine* engine, uint32_t gateLaneMode);
