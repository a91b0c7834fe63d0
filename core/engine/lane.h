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
// Clears the gate lane of the current program only when its mode really changed since the
// mode was last seen for that program.
void Lane_ClearGateLane(ArpEngine* engine, uint32_t gateLaneMode);
// Records the current program's gate lane mode as seen; call whenever the current program
// changes or a bank is loaded, so the next mode change of that program is recognised.
// The thread that changed the program.
void Lane_NoteGateLaneMode(ArpEngine* engine);
