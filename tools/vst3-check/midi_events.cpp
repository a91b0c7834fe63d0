/*
 * Converts between MIDI's 7-bit values and the events a VST3 plug-in exchanges with its host.
 * Velocities become floats on the way in, and output events become raw status and data bytes. Data
 * values are brought into 0 to 127, and channels are cut to their low four bits.
 */
#include "tools/vst3-check/midi_events.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

// The result is nudged up one float at a time until truncating x * 127 gives the velocity again,
// so a receiver that truncates loses no step.
float MidiEvents_Velocity(int32_t velocity)
{
    velocity = std::clamp(velocity, 0, 127);
    float x = float(velocity) / 127.0f;
    // v / 127 may come back as v - 1 after the multiplication in single precision.
    while (int32_t(x * 127.0f) < velocity)
        x = std::nextafter(x, 2.0f);
    return x;
}

namespace
{

uint8_t Byte(int32_t v)
{
    return uint8_t(std::clamp(v, 0, 127));
}

// Rounds to the nearest step, so 0.5 gives 63.5 and then 64; NaN and infinity give 0, as lround
// has no defined result for them.
uint8_t Velocity(float x)
{
    return std::isfinite(x) ? Byte(int32_t(std::lround(x * 127.0f))) : 0;
}

} // namespace

bool MidiEvents_FromHost(const Event& e, int32_t block, OutMessage* out)
{
    *out = OutMessage{block, 0, 0, 0, 0};
    switch (e.type)
    {
    case Event::kNoteOnEvent:
        *out = {block, 0, uint8_t(0x90 | (e.noteOn.channel & 15)), Byte(e.noteOn.pitch),
                Velocity(e.noteOn.velocity)};
        return true;
    case Event::kNoteOffEvent:
        *out = {block, 0, uint8_t(0x80 | (e.noteOff.channel & 15)), Byte(e.noteOff.pitch),
                Velocity(e.noteOff.velocity)};
        return true;
    case Event::kLegacyMIDICCOutEvent:
    {
        const LegacyMIDICCOutEvent& c = e.midiCCOut;
        const uint8_t channel = uint8_t(c.channel & 15);
        // Numbers below 128 are plain controllers; the SDK's constants above them select messages
        // with a status of their own.
        if (c.controlNumber < 128)
            *out = {block, 0, uint8_t(0xB0 | channel), c.controlNumber, Byte(c.value)};
        else if (c.controlNumber == kAfterTouch)
            *out = {block, 0, uint8_t(0xD0 | channel), Byte(c.value), 0};
        else if (c.controlNumber == kPitchBend)
            *out = {block, 0, uint8_t(0xE0 | channel), Byte(c.value), Byte(c.value2)};
        else if (c.controlNumber == kCtrlProgramChange)
            *out = {block, 0, uint8_t(0xC0 | channel), Byte(c.value), 0};
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}
