/*
 * Turns each incoming MIDI message into changes to the key lists, run state, latch and program, or
 * into messages sent on. A message meets the channel filter first and then goes by its type; in
 * arp mode Off only notes and program changes are still looked at. A note passed through is
 * recorded in ThruNotes under its input channel and key, so its note-off reaches the output
 * channel and pitch it was sent to, whatever the settings are by then. ThruNoteCount has to match
 * the number of filled slots, because the release of all such notes does nothing at zero.
 */
#include "core/engine/midi_in.h"

#include "core/engine/arp_engine.h"
#include "core/engine/chain.h"
#include "core/engine/clock.h"
#include "core/engine/engine_params.h"
#include "core/engine/keys.h"
#include "core/engine/midi_msg.h"
#include "core/engine/midi_out.h"
#include "core/engine/plug_interface.h"
#include "core/engine/program.h"
#include "core/engine/step_gen.h"

namespace
{

bool transport_playing(ArpEngine* engine)
{
    return engine->Plug && engine->Plug->IsTransportPlaying();
}

bool in_input_range(const ArpEngine* engine, int32_t note)
{
    return note >= Engine_Param(engine, Par::InputRangeLow) &&
           note <= Engine_Param(engine, Par::InputRangeHigh);
}

bool restarts_on_key(int32_t restartOn)
{
    return restartOn == RestartOn_Key || restartOn == RestartOn_FirstKey;
}

bool arp_on_or_thru(const ArpEngine* engine)
{
    int32_t mode = Engine_ArpMode(engine);
    return mode == ArpMode_On || mode == ArpMode_Thru;
}

bool passes_thru(const ArpEngine* engine)
{
    return Engine_Param(engine, Par::InputRangeMode) == kInputRangePassThru && arp_on_or_thru(engine);
}

void send(ArpEngine* engine, uint8_t type, int32_t d1, int32_t d2)
{
    MidiOut_Send(engine, type, Engine_OutChannel(engine), d1, d2);
}

// Reads channel and pitch from the slot, never from the current settings. An empty slot sends
// nothing, so callers need no test of their own, and emptying it keeps a second call from sending
// or counting down again.
void thru_note_off(ArpEngine* engine, uint16_t& slot, int32_t velocity)
{
    if (!(slot & kThruNoteSent)) return;
    MidiOut_Send(engine, Midi_NoteOff, (slot >> 8) & 0x0F, slot & 0x7F, velocity);
    slot = 0;
    --engine->ThruNoteCount;
}

void thru_note_on(ArpEngine* engine, uint8_t channel, uint8_t note, uint8_t velocity)
{
    int32_t m = ArpEngine_MapNote(engine, note, 0, 0);
    // The key maps to no output note: nothing is sent, and an earlier note in the slot stays
    // recorded.
    if (m < 0) return;
    uint16_t& slot = engine->ThruNotes[channel][note];
    const int32_t out = Engine_OutChannel(engine);
    // Pitch in bits 0..6, output channel from bit 8: pitch 60 on channel 2 gives 0x23C plus the
    // flag.
    const uint16_t sent = uint16_t(kThruNoteSent | out << 8 | (m & 0x7F));
    // A repeated note-on whose mapping changed would leave the first note hanging.
    if (slot != sent) thru_note_off(engine, slot, 0);
    MidiOut_Send(engine, Midi_NoteOn, out, m, velocity);
    // Only an empty slot counts: a repeat with the same mapping sends the note-on again but keeps
    // its one record, and after a changed mapping thru_note_off has already counted the old one
    // down.
    if (!slot) ++engine->ThruNoteCount;
    slot = sent;
}

void note_on(ArpEngine* engine, uint8_t channel, uint8_t note, uint8_t velocity)
{
    if (in_input_range(engine, note))
    {
        const int32_t restartOn = Engine_RestartOn(engine);
        const int32_t arpMode = Engine_ArpMode(engine);
        const bool playing = transport_playing(engine);
        // Tested before Running is set below: in mode On a restart-on-key setting sets it there,
        // and the restart position would then never be taken.
        if (!engine->Running && restarts_on_key(restartOn) && playing && engine->MemoryCopy.count == 0)
        {
            // The key's own sample; the input grid before any block may have computed it.
            ArpEngine_UpdateTiming(engine);
            engine->RestartPos = Clock_RestartAt(engine, Clock_HostPositionNow(engine));
            // The pattern starts: its first step must find the play list built, also when
            // the restart falls on a grid line the position does not cross.
            engine->Started = 1;
        }
        // HostPlaying is the transport as the driver last read it: at a block's first sample still
        // the block before's, as the input there runs before the block.
        if (arpMode == ArpMode_On && (!engine->HostPlaying || restarts_on_key(restartOn)))
            engine->Running = 1;
        if (!playing && Keys_CountHeld(engine) == 0 && arpMode == ArpMode_On)
        {
            // A key that comes while the clock is still stopping takes the run up again without
            // marking a new start.
            const bool wasStopping = engine->RunState == RunState_Stopping;
            Clock_SetRunState(engine, RunState_Running);
            if (!wasStopping) engine->Started = 1;
        }
        const bool check = Engine_Steps(engine) < 2 || arpMode == ArpMode_Thru ||
                           Engine_Param(engine, Par::InputRangeMode) == kInputRangePassThru;
        Keys_NoteOn(engine, note, velocity, check ? 1 : 0);
    }
    else if (passes_thru(engine))
        thru_note_on(engine, channel, note, velocity);
    engine->KeysChanged = 1;
    engine->TextsDirty = 1;
}

// RestartOn_Key stops the clock at once; the other settings go through Stopping, which the next
// first key can take up again.
void stop_clock_after_last_key(ArpEngine* engine)
{
    if (Engine_RestartOn(engine) == RestartOn_Key)
        Clock_SetRunState(engine, RunState_Stopped);
    else
        Clock_SetRunState(engine, RunState_Stopping);
}

void note_off(ArpEngine* engine, uint8_t channel, uint8_t note, uint8_t velocity)
{
    // Where a pass-through note went is recorded; the settings may have changed since.
    thru_note_off(engine, engine->ThruNotes[channel][note], velocity);

    // A key leaves the lists even when the input range moved while it was held.
    Keys_Remove(&engine->HeldKeys, note);
    if (Engine_Param(engine, Par::Latch) == 0) Keys_Remove(&engine->MemoryKeys, note);
    // The lists are already updated, so zero means no key remains. While the transport plays,
    // releasing the last key does not touch the run state.
    if (Keys_CountHeld(engine) == 0 && !transport_playing(engine) && Engine_ArpMode(engine) == ArpMode_On &&
        engine->RunState == RunState_Running)
    {
        const bool key = Engine_RestartOn(engine) == RestartOn_Key;
        stop_clock_after_last_key(engine);
        if (key) engine->RebuildPlayList = 1;
    }
    engine->TextsDirty = 1;
    engine->KeysChanged = 1;
}

bool is_note_off(uint8_t type, uint8_t velocity)
{
    return type == Midi_NoteOff || (type == Midi_NoteOn && velocity == 0);
}

// A pass-through note this channel started, or a held key of this pitch.
bool held_under(const ArpEngine* engine, uint8_t channel, uint8_t note)
{
    if (engine->ThruNotes[channel][note] & kThruNoteSent) return true;
    const KeyList& held = engine->HeldKeys;
    for (int32_t i = 0; i < held.count && i < kMaxKeys; ++i)
        if (held.keys[i].note == note) return true;
    return false;
}

void program_change(ArpEngine* engine, uint8_t program)
{
    switch (Engine_Param(engine, Par::ProgChangeMsg))
    {
    case ProgChange_SetOwn:
        Program_Select(engine, program, ProgramSelect_Refresh);
        if (engine->ActiveChain != -1)
        {
            // Written after Program_Select, so the value goes in under the new active program, and
            // before Chain_OnSelect runs.
            Param_Set(engine, Par::CurChain, engine->ActiveProgram, -1, 0);
            Chain_OnSelect(engine);
            if (engine->Plug) engine->Plug->GUI_UpdateParam(Par::CurChain);
        }
        break;
    case ProgChange_PassThru:
        if (arp_on_or_thru(engine)) send(engine, Midi_ProgramChange, program, 0);
        break;
    default:
        break;
    }
}

void sustain(ArpEngine* engine, uint8_t value)
{
    const int32_t filter = Engine_Param(engine, Par::FltSustain);
    const bool high = Engine_Param(engine, Par::SustainPolarity) == kPolarityHigh;
    if (filter == SustainFilter_PassThru)
    {
        // With high polarity the value is mirrored: 0 goes out as 127, 100 as 27.
        send(engine, Midi_Controller, 64, high ? 127 - value : value);
        return;
    }
    if (filter != SustainFilter_Sustain && filter != SustainFilter_ArpLatch) return;
    // Read before the write below, so a repeated pedal-up does not release the latch twice.
    const bool wasLatched = Engine_Param(engine, Par::Latch) != 0;
    // No threshold applies: with high polarity only 0 is pressed, otherwise every value but 0. A
    // pedal value of 30 thus unlatches in the first case and latches in the second.
    const bool pressed = high ? value == 0 : value != 0;
    Param_Set(engine, Par::Latch, engine->ActiveProgram, pressed ? 1 : 0, 0);
    if (engine->Plug) engine->Plug->GUI_UpdateParam(Par::Latch);
    if (wasLatched && !pressed)
    {
        Keys_ReleaseLatched(engine);
        // The dropped keys leave the play list even while other keys are still held.
        engine->KeysChanged = 1;
        if (engine->HeldKeys.count == 0 && engine->RunState == RunState_Running)
            stop_clock_after_last_key(engine);
    }
}

void controller(ArpEngine* engine, uint8_t c, uint8_t x)
{
    if (c == 1 && Engine_Param(engine, Par::FltModWheel) == kFilterPassThru)
    {
        send(engine, Midi_Controller, 1, x);
        return;
    }
    if (c == 64)
    {
        sustain(engine, x);
        return;
    }
    if (Engine_Param(engine, Par::FltOtherCC) == kFilterPassThru) send(engine, Midi_Controller, c, x);
    // 123 is MIDI's All Notes Off, obeyed whether or not the filter above sent it on. AllNotesOff
    // is a flag for later, while the pass-through notes get their note-offs right here.
    if (c == 123)
    {
        engine->AllNotesOff = 1;
        MidiIn_ReleaseThruNotes(engine);
    }
}

} // namespace

void ArpEngine_ProcessMidiIn(ArpEngine* engine, uint8_t type, uint8_t channel, uint8_t d1, uint8_t d2)
{
    type &= 0xF0;
    channel &= 0x0F;
    if (d1 > 127 || d2 > 127) return;
    // A negative setting accepts every channel.
    const int32_t inChannel = Engine_Param(engine, Par::MidiInChannel);
    if (inChannel >= 0 && inChannel != channel)
    {
        // A key pressed before the input channel changed must still be able to let go:
        // a note-off from another channel ends what is held under its key, nothing else.
        if (is_note_off(type, d2) && held_under(engine, channel, d1)) note_off(engine, channel, d1, d2);
        return;
    }

    if (type == Midi_NoteOn && d2 > 0)
    {
        note_on(engine, channel, d1, d2);
        return;
    }
    if (is_note_off(type, d2))
    {
        note_off(engine, channel, d1, d2);
        return;
    }
    if (type == Midi_ProgramChange)
    {
        program_change(engine, d1);
        return;
    }
    // Notes and program changes were handled above in every mode, so the key lists follow the
    // keyboard even while the arp is off.
    if (Engine_ArpMode(engine) == ArpMode_Off) return;
    const bool passAftertouch = Engine_Param(engine, Par::FltAftertouch) == kFilterPassThru;
    switch (type)
    {
    case Midi_Controller:
        controller(engine, d1, d2);
        break;
    case Midi_PitchBend:
        if (Engine_Param(engine, Par::FltPitchBend) == kFilterPassThru) send(engine, Midi_PitchBend, d1, d2);
        break;
    case Midi_PolyPressure:
        if (passAftertouch) send(engine, Midi_PolyPressure, d1, d2);
        break;
    case Midi_ChannelPressure:
        // Channel pressure has a single data byte in MIDI, so the second goes out as 0.
        if (passAftertouch) send(engine, Midi_ChannelPressure, d1, 0);
        break;
    default:
        break;
    }
}

void MidiIn_ReleaseThruNotes(ArpEngine* engine)
{
    if (engine->ThruNoteCount <= 0) return;
    for (auto& channel : engine->ThruNotes)
        for (uint16_t& slot : channel)
            thru_note_off(engine, slot, 0);
    engine->ThruNoteCount = 0;
}
