// The processing call: host parameter changes, MIDI input, the engine's block, MIDI output.
#include "core/engine/block.h"
#include "core/engine/reactions.h"
#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "shell/plugin_shell.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// The host's program change through the "Preset" parameter: one of the 128 programs.
// Returns whether it changed what is stored.
bool ApplyPresetChange(IPlugVST3* plug, ParamValue value)
{
    const int32_t program = Param_NormalizedToValue(value, 0, kProgramCount - 1);
    plug->mHostView.program = program; // the host's own choice
    if (program == plug->ArpEngine->ActiveProgram) return false;
    const bool changed = HostView_HostSet(&plug->mHostView, plug->ArpEngine, Par::CurProgram,
                                          Param_ValueToNormalized(program, 0, kProgramCount - 1));
    ArpEngine_OnParamChange(plug->ArpEngine, Par::CurProgram, 1);
    return changed;
}

// The host's values, the last of each queue. A value that leaves what is stored as it was
// (a host's echo of what it read) runs no reaction, unless the controller stored it before.
// The read-only parameters take no value from the host. Returns how many stored bytes the host itself changed here.
uint32_t ApplyParameterChanges(IPlugVST3* plug, IParameterChanges* changes)
{
    uint32_t changed = 0;
    int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue) continue;
        int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        // Only the last point of the block counts: the engine works in whole blocks.
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
        ParamID id = queue->getParameterId();
        if (id == kBypassParamId)
            plug->mBypassed = value > 0.5 ? 1 : 0;
        else if (id == kPresetParamId)
            changed += ApplyPresetChange(plug, value) ? 1 : 0;
        else if (HostParam_IsRegistered(id) && !HostParam_IsReadOnly(id))
            HostView_ProcessSet(&plug->mHostView, plug->ArpEngine, int32_t(id), value, &changed);
    }
    return changed;
}

// After the engine's block: "Preset" follows a program the engine chose, and whatever else
// the host did not make itself is checked at the next delivery on the UI thread.
void ReportEngineChanges(IPlugVST3* plug, uint32_t storeChangesBefore, uint32_t hostChanges,
                         int32_t programBefore, int32_t chainBefore)
{
    ::ArpEngine* engine = plug->ArpEngine;
    HostView& view = plug->mHostView;
    if (engine->ActiveProgram != view.program && plug->mOutputChanges)
    {
        int32 queueIndex = 0;
        int32 point = 0;
        IParamValueQueue* queue = plug->mOutputChanges->addParameterData(kPresetParamId, queueIndex);
        if (queue && queue->addPoint(0, Param_ValueToNormalized(engine->ActiveProgram, 0, kProgramCount - 1),
                                     point) == kResultOk)
            view.program = engine->ActiveProgram;
    }
    // A definition the infos follow may change by the host's own value (a gate lane mode).
    if (engine->StoreChanges - storeChangesBefore != hostChanges || engine->ActiveProgram != programBefore ||
        engine->ActiveChain != chainBefore || engine->ActiveProgram != view.program ||
        HostView_DefinitionsMoved(&view, engine))
        plug->mHostNews.fetch_or(kHostNewsCheck, std::memory_order_relaxed);
}

// Note on and note off reach the engine, each at its own sample of the block while the
// engine plays it (engine not null), else at the block's start; the host's values are
// checked on the way in.
void ApplyInputEvents(IPlugBase* plug, IEventList* events, ::ArpEngine* engine)
{
    int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i)
    {
        Event e{};
        if (events->getEvent(i, e) != kResultOk) continue;
        MidiMsg m{e.sampleOffset, 0, 0, 0};
        if (e.type == Event::kNoteOnEvent)
        {
            if (e.noteOn.pitch < 0 || e.noteOn.pitch > 127) continue;
            float velocity = std::isfinite(e.noteOn.velocity) ? e.noteOn.velocity : 0.0f;
            m.status = uint8_t(Midi_NoteOn | (e.noteOn.channel & 0x0F));
            m.data1 = uint8_t(e.noteOn.pitch);
            m.data2 = uint8_t(std::clamp(int32_t(velocity * 127.0f), 0, 127));
        }
        else if (e.type == Event::kNoteOffEvent)
        {
            if (e.noteOff.pitch < 0 || e.noteOff.pitch > 127) continue;
            m.status = uint8_t(Midi_NoteOff | (e.noteOff.channel & 0x0F));
            m.data1 = uint8_t(e.noteOff.pitch);
        }
        else
            continue;
        if (engine) ArpEngine_AdvanceTo(engine, e.sampleOffset);
        plug->MidiIn(m);
    }
}

// The optional stereo output stays silent; with no buffers there is nothing to clear.
void ClearAudioOutputs(ProcessData& data)
{
    if (!data.outputs || data.numSamples <= 0) return;
    const bool wide = data.symbolicSampleSize == kSample64;
    const size_t bytes = size_t(data.numSamples) * (wide ? sizeof(Sample64) : sizeof(Sample32));
    AudioBusBuffers* const buses = data.outputs;
    const int32 count = data.numOutputs;
    for (int32 b = 0; b < count; ++b)
    {
        // Read once: the clearing below may write anywhere as far as the compiler knows.
        const int32 channels = buses[b].numChannels;
        void* const* buffers = wide ? reinterpret_cast<void* const*>(buses[b].channelBuffers64)
                                    : reinterpret_cast<void* const*>(buses[b].channelBuffers32);
        buses[b].silenceFlags = (uint64(1) << std::min(channels, 63)) - 1;
        if (!buffers) continue;
        for (int32 c = 0; c < channels; ++c)
            if (void* samples = buffers[c]) std::memset(samples, 0, bytes);
    }
}

// One host event from a queued message; false for a status the host is not given.
bool ToHostEvent(const MidiMsg& m, Event& e)
{
    e = Event{};
    e.busIndex = 0;
    e.sampleOffset = m.offset;
    int16 channel = int16(m.status & 0x0F);
    switch (m.status & 0xF0)
    {
    case Midi_NoteOn:
        e.type = Event::kNoteOnEvent;
        e.noteOn = NoteOnEvent{channel, int16(m.data1), 0.0f, float(m.data2) / 127.0f, 0, -1};
        return true;
    case Midi_NoteOff:
        e.type = Event::kNoteOffEvent;
        e.noteOff = NoteOffEvent{channel, int16(m.data1), float(m.data2) / 127.0f, -1, 0.0f};
        return true;
    case Midi_Controller:
        e.type = Event::kLegacyMIDICCOutEvent;
        e.midiCCOut = LegacyMIDICCOutEvent{uint8(m.data1 & 0x7F), int8(channel), int8(m.data2 & 0x7F), 0};
        return true;
    // A chain's program change must reach the instrument; VST3 carries these as legacy
    // controller events with the SDK's own controller numbers.
    case Midi_ProgramChange:
        e.type = Event::kLegacyMIDICCOutEvent;
        e.midiCCOut = LegacyMIDICCOutEvent{uint8(kCtrlProgramChange), int8(channel), int8(m.data1 & 0x7F), 0};
        return true;
    case Midi_PitchBend:
        e.type = Event::kLegacyMIDICCOutEvent;
        e.midiCCOut = LegacyMIDICCOutEvent{uint8(kPitchBend), int8(channel), int8(m.data1 & 0x7F),
                                           int8(m.data2 & 0x7F)};
        return true;
    case Midi_ChannelPressure:
        e.type = Event::kLegacyMIDICCOutEvent;
        e.midiCCOut = LegacyMIDICCOutEvent{uint8(kAfterTouch), int8(channel), int8(m.data1 & 0x7F), 0};
        return true;
    default:
        return false;
    }
}

struct ProcessHold
{
    explicit ProcessHold(IPlugBase* plug) : plug(plug) { plug->LockForProcess(); }
    ~ProcessHold() { plug->UnlockAfterProcess(); }
    ProcessHold(const ProcessHold&) = delete;
    ProcessHold& operator=(const ProcessHold&) = delete;
    IPlugBase* plug;
};

} // namespace

void PluginShell_SendMidiOut(IPlugVST3* plug, IEventList* out)
{
    MidiOutQueue* queue = &plug->mMidiOut;
    if (queue->back == queue->front) return; // most blocks send nothing
    if (out && queue->capacity > 0)
    {
        Event e{};
        for (int32_t i = queue->front; i < queue->back; ++i)
            if (ToHostEvent(queue->buffer[i], e)) out->addEvent(e);
    }
    MidiOutQueue_Clear(queue);
}

tresult PluginShell_Process(IPlugVST3* plug, ProcessData& data)
{
    ProcessHold hold(plug);
    plug->mInProcess = true;
    plug->mOutputChanges = data.outputParameterChanges;
    plug->mOutputEvents = plug->mDoesMidi ? data.outputEvents : nullptr;

    if (data.processContext) plug->mContext = *data.processContext;
    // What the editor and the host's controller queued since the last call goes first.
    if (!MidiOutInbox_Empty(&plug->mInbox)) MidiOutInbox_Drain(&plug->mInbox, &plug->mMidiOut);

    const uint32_t storeChanges = plug->ArpEngine->StoreChanges;
    const int32_t program = plug->ArpEngine->ActiveProgram;
    const int32_t chain = plug->ArpEngine->ActiveChain;
    const uint32_t hostChanges =
        data.inputParameterChanges ? ApplyParameterChanges(plug, data.inputParameterChanges) : 0;

    // The silent outputs are cleared whenever the host hands buffers, bypassed or not and
    // whatever the setting says now: the buses were fixed at construction.
    ClearAudioOutputs(data);
    // Bypassed, the input still reaches the engine, which plays no block.
    ::ArpEngine* engine = plug->mBypassed ? nullptr : plug->ArpEngine;
    if (engine)
    {
        const HostTransport host = plug->BlockTransport();
        ArpEngine_StartBlock(engine, std::max<int32>(data.numSamples, 0), &host);
    }
    if (plug->mDoesMidi && data.inputEvents) ApplyInputEvents(plug, data.inputEvents, engine);
    if (engine) ArpEngine_FinishBlock(engine);

    ReportEngineChanges(plug, storeChanges, hostChanges, program, chain);
    if (plug->mMidiOut.back != plug->mMidiOut.front) PluginShell_SendMidiOut(plug, plug->mOutputEvents);
    plug->mOutputEvents = nullptr;
    plug->mOutputChanges = nullptr;
    plug->mInProcess = false;
    return kResultOk;
}
