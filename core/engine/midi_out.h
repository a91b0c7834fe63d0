// The engine's one way out for MIDI: every message leaves through the plug-in's output
// queue at the sample offset the block driver stands at (0 outside a block), as valid MIDI
// (channel in 0..15, data bytes in 0..127).
#pragma once

#include <cstdint>

struct ArpEngine;

// Audio thread, or the thread of a parameter reaction that queues chain messages.
void MidiOut_Send(ArpEngine* engine, uint8_t type, int32_t channel, int32_t data1, int32_t data2);
