// Step generation and note mapping: the lanes of the current step and the play list
// become the step's notes (pitch, velocity, gate, length and start delay).
#pragma once

#include "core/engine/key_list.h"

#include <cstdint>

struct ArpEngine;

// Fills out (16 records, the list ends at the first inactive one) with the notes of the
// current step. The caller marks out[0] inactive first; a step that plays nothing leaves
// it so. In arpeggio mode a Step outside the pattern (-1: none) plays nothing. Audio thread.
void ArpEngine_GenerateStep(ArpEngine* engine, KeyRecord* out);

// Force to scale (when force is 1), scale-step movement, master transposition and the
// output range wrap. The result is always a MIDI note 0..127. Audio thread.
int32_t ArpEngine_MapNote(ArpEngine* engine, int32_t note, int16_t scaleStep, int32_t force);
