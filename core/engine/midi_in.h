// MIDI input: the channel filter, notes into the key lists or passed through mapped,
// program change, sustain/latch, modulation, pitch bend, aftertouch, other controllers.
#pragma once

#include <cstdint>

struct ArpEngine;

// One incoming message; type is the status with the channel bits cleared (0x80 .. 0xE0),
// channel 0..15. Messages with a data byte above 127 are not MIDI and are ignored.
// Audio thread, before the block is processed.
void ArpEngine_ProcessMidiIn(ArpEngine* engine, uint8_t type, uint8_t channel, uint8_t data1, uint8_t data2);

// Note-offs for every pass-through note still sounding: controller 123 and a transport
// stop end them with the engine's own notes (a program change does not). Audio thread.
void MidiIn_ReleaseThruNotes(ArpEngine* engine);
