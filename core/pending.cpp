// Operations whose bodies are still being built. Weak, so the real definition in its own
// file replaces each one; this file goes away once every operation exists.
#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/chain.h"
#include "core/engine/chord.h"
#include "core/engine/clock.h"
#include "core/engine/keys.h"
#include "core/engine/lane.h"
#include "core/engine/midi_in.h"
#include "core/engine/program.h"
#include "core/engine/reactions.h"
#include "core/engine/step_gen.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/rle.h"

#include <cstdio>
#include <cstring>

#define PENDING __attribute__((weak))

PENDING void ArpEngine_UpdateTiming(ArpEngine*) {}
PENDING void ArpEngine_UpdatePosition(ArpEngine*, int32_t) {}
PENDING void ArpEngine_ComputeStep(ArpEngine*) {}
PENDING void ArpEngine_ResetPosition(ArpEngine*) {}
PENDING void ArpEngine_ProcessBlock(ArpEngine*, int32_t) {}
PENDING void ArpEngine_UpdateStepDisplay(ArpEngine*, int8_t) {}
PENDING void Page_Update(ArpEngine*) {}
PENDING void Page_OnStepsChanged(ArpEngine*) {}
PENDING void ArpEngine_GenerateStep(ArpEngine*, KeyRecord*) {}
PENDING int32_t ArpEngine_MapNote(ArpEngine*, int32_t note, int16_t, int32_t) { return note; }
PENDING void ArpEngine_ProcessMidiIn(ArpEngine*, uint8_t, uint8_t, uint8_t, uint8_t) {}

