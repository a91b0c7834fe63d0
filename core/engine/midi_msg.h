#pragma once

#include <cstdint>

// One MIDI message inside the plug-in, at its sample offset within the host's block.
struct MidiMsg
{
    int32_t offset;
    uint8_t status; // type in the high four bits, channel in the low four
    uint8_t data1;
    uint8_t data2;
};

enum MidiType : uint8_t
{
    Midi_NoteOff = 0x80,
    Midi_NoteOn = 0x90,
    Midi_PolyPressure = 0xA0,
    Midi_Controller = 0xB0,
    Midi_ProgramChange = 0xC0,
    Midi_ChannelPressure = 0xD0,
    Midi_PitchBend = 0xE0,
};
