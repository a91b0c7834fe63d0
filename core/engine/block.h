// The per-block driver and the page bookkeeping.
//
// A note's life in SoundingNotes: merged from the step's notes (state new or retrigger),
// started once its start delay has run out (sounding), counted down, released when its
// length is over or all notes go off, and its note-off sent at that sample.
//
// The driver walks through the host's block from one point to the next: the block's start
// (where the host's transport is read, unless nothing can have changed since the last
// point), each input event, and every sample where a step, a grid line, a note's start or
// end or the internal clock's stop falls. Every message goes out at the sample offset of the
// point that makes it, so notes are on time whatever the block size; the walk allocates
// nothing and visits at most one point per sample. Where the transport starts or jumps less
// than half a step past a step's start, that step sounds at once with the length it has left
// (as a host that makes up for its latency starts a little late); later it is skipped.
#pragma once

#include <cstdint>

struct ArpEngine;
struct HostTransport;

// One host block, audio thread, inside the plug-in's lock:
//   ArpEngine_StartBlock(engine, samples);
//   for each input event: ArpEngine_AdvanceTo(engine, offset); ArpEngine_ProcessMidiIn(...);
//   ArpEngine_FinishBlock(engine);
// AdvanceTo plays what falls due before the offset; the input then acts at its own sample
// (offsets out of order act where the driver stands, those past the block at its last
// sample). MIDI input given outside a block acts at the next block's start.
// host: the transport at the block's start, as the plug-in interface answers it (read
// through it when null).
void ArpEngine_StartBlock(ArpEngine* engine, int32_t samples, const HostTransport* host = nullptr);
void ArpEngine_AdvanceTo(ArpEngine* engine, int32_t offset);
void ArpEngine_FinishBlock(ArpEngine* engine);
// A whole block whose input, if any, was given before it. Audio thread.
void ArpEngine_ProcessBlock(ArpEngine* engine, int32_t samples);
// The step and page LEDs, page following, page bookkeeping and chain position. Audio thread.
void ArpEngine_UpdateStepDisplay(ArpEngine* engine, int8_t step);

// Any thread that edits the program (audio thread for chain program changes).
void Page_Update(ArpEngine* engine);
// A new bank: the first page selected and playing, shown as no page yet, so the next step
// display lights the playing page, page 1 too. Under the plug-in's lock.
void Page_Reset(ArpEngine* engine);
void Page_OnStepsChanged(ArpEngine* engine);
