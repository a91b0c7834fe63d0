// MIDI input. Audio thread, before the block is processed.
#pragma once

#include <cstdint>

struct ArpEngine;

// type: the status with the channel bits cleared (0x80 .. 0xE0); channel 0..15.
void ArpEngine_ProcessMidiIn(ArpEngine* engine, uint8_t type, uint8_t channel, uint8_t data1, uint8_t data2);
