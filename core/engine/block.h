// The per-block driver and the page bookkeeping.
#pragma once

#include <cstdint>

struct ArpEngine;

// Audio thread, once per block, inside the plug-in's lock.
void ArpEngine_ProcessBlock(ArpEngine* engine, int32_t samples);
void ArpEngine_UpdateStepDisplay(ArpEngine* engine, int8_t step);

// Any thread that edits the program (audio thread for chain program changes).
void Page_Update(ArpEngine* engine);
void Page_OnStepsChanged(ArpEngine* engine);
