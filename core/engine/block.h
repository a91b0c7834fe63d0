// The per-block driver and the page bookkeeping.
//
// A note's life in SoundingNotes: merged from the step's notes (state new or retrigger),
// started once its start delay has run out (sounding), counted down by each block,
// released when its length is over or all notes go off, and its note-off sent in the
// same block. Every message goes out at the start of the block in which it falls due.
#pragma once

#include <cstdint>

struct ArpEngine;

// Audio thread, once per block, inside the plug-in's lock.
void ArpEngine_ProcessBlock(ArpEngine* engine, int32_t samples);
// The step and page LEDs, page following, page bookkeeping and chain position. Audio thread.
void ArpEngine_UpdateStepDisplay(ArpEngine* engine, int8_t step);

// Any thread that edits the program (audio thread for chain program changes).
void Page_Update(ArpEngine* engine);
void Page_OnStepsChanged(ArpEngine* engine);
