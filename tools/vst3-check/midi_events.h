// Between the host's events and MIDI bytes: the velocity a host sends for a MIDI velocity,
// and the MIDI message of an event the plug-in sent (legacy controller events carry
// channel pressure, pitch bend and program change with the SDK's numbers 128, 129, 130).
// Any thread.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <cstdint>

// A MIDI message the plug-in sent, with the time it left at: a block of the run's timeline
// and the sample within it.
struct OutMessage
{
    int32_t block;
    int32_t offset;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// The event velocity for a MIDI velocity 0..127 that a plug-in truncating velocity x 127
// reads back as the same number.
float MidiEvents_Velocity(int32_t velocity);

// False for an event that is no MIDI message (other event types, other controller numbers).
// The message is given the block and offset 0.
bool MidiEvents_FromHost(const Steinberg::Vst::Event& e, int32_t block, OutMessage* out);
