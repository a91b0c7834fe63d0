// Small helpers for the engine's tests: an engine at its parameter defaults, parameter
// and lane writes, MIDI in, and the outgoing MIDI as comparable tuples.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/midi_in.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/testing/fake_plug.h"

#include <tuple>
#include <vector>

// An engine of a new bank (the definitions' defaults) on a fake plug at 48 kHz, 120 BPM, transport stopped.
struct Engine48k : EngineFixture
{
    Engine48k()
    {
        plug.sampleRate = 48000.0f;
        plug.tempo = 120.0f;
    }
    void set(int32_t index, int32_t value) { Param_Set(get(), index, get()->ActiveProgram, value, 1); }
    void lane(int32_t lane, int32_t step, int32_t value) { set(Lane_StepIndex(lane, step), value); }
    void noteOn(int note, int velocity = 100, int channel = 0)
    {
        ArpEngine_ProcessMidiIn(get(), 0x90, uint8_t(channel), uint8_t(note), uint8_t(velocity));
    }
    void noteOff(int note, int velocity = 0, int channel = 0)
    {
        ArpEngine_ProcessMidiIn(get(), 0x80, uint8_t(channel), uint8_t(note), uint8_t(velocity));
    }
    void cc(int controller, int value, int channel = 0)
    {
        ArpEngine_ProcessMidiIn(get(), 0xB0, uint8_t(channel), uint8_t(controller), uint8_t(value));
    }
    void block(int samples = 512) { ArpEngine_ProcessBlock(get(), samples); }
};

using Msg = std::tuple<int, int, int>; // status, data1, data2

inline std::vector<Msg> TakeMidi(FakePlug& plug)
{
    std::vector<Msg> out;
    for (const MidiMsg& m : plug.midiOut)
        out.emplace_back(m.status, m.data1, m.data2);
    plug.midiOut.clear();
    return out;
}

// A sounding note placed straight into the engine's lists.
inline void AddSounding(ArpEngine* e, uint8_t note, uint8_t velocity, float length,
                        uint32_t state = KeyState_Sounding)
{
    KeyRecord r{};
    r.active = 1;
    r.note = r.origNote = note;
    r.velocity = velocity;
    r.channel = 0;
    r.length = length;
    r.state = state;
    e->SoundingNotes.keys[e->SoundingNotes.count++] = r;
    e->SoundingByPitch.keys[e->SoundingByPitch.count++] = r;
}
