// Clock and step timing. Audio thread, called by the block driver.
#pragma once

#include <cstdint>

struct ArpEngine;

void ArpEngine_UpdateTiming(ArpEngine* engine);
void ArpEngine_UpdatePosition(ArpEngine* engine, int32_t samples);
void ArpEngine_ComputeStep(ArpEngine* engine);
void ArpEngine_ResetPosition(ArpEngine* engine);
