// Step generation and note mapping. Audio thread.
#pragma once

#include "core/engine/key_list.h"

#include <cstdint>

struct ArpEngine;

void ArpEngine_GenerateStep(ArpEngine* engine, KeyRecord* out);
int32_t ArpEngine_MapNote(ArpEngine* engine, int32_t note, int16_t scaleStep, int32_t force);
