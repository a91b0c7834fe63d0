// Lane transforms on one program's lanes. The lane menu's operations (set default, set all,
// transpose, flip) run on the editor's thread; the two reactions to a switch change
// (collapse, clear gate lane) run on the thread that changed the parameter, the audio thread
// included. None allocates.
#pragma once

#include <cstdint>

struct ArpEngine;

void Lane_SetDefault(ArpEngine* engine, int8_t lane, int8_t program);
void Lane_SetAll(ArpEngine* engine, int8_t lane, int8_t program, int8_t value);
// Mask lanes keep at least one value in every step they shift.
void Lane_Transpose(ArpEngine* engine, int8_t lane, int8_t program, int8_t delta);
void Lane_Flip(ArpEngine* engine, int8_t program);
void Lane_CollapsePolyMask(ArpEngine* engine, uint32_t switchIndex);
// Clears the gate lane of the current program only when the last write of its GATE lane
// mode really changed it (hosts resend unchanged values).
void Lane_ClearGateLane(ArpEngine* engine, uint32_t gateLaneMode);

// ArpEngine::GateLaneModeSeen: the program in bits 0..6 and the mode it had before the last
// write of GATE lane mode in bit 7. The store fills it on every write of that parameter, so
// loads and pastes, which write the arrays directly, never leave it stale.
inline uint8_t Lane_EncodeGateMode(int32_t program, int32_t mode)
{
    return uint8_t((program & 0x7F) | ((mode & 1) << 7));
}
