// Running a script on the core: the driver's host, block by block.
#include "tools/cli/script.h"

#include "core/bank/program_edit.h"
#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/midi_in.h"
#include "core/engine/plug_interface.h"
#include "core/engine/reactions.h"
#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>

namespace
{

// The host: a transport the script moves, and the engine's output collected per block.
class ScriptPlug : public PlugInterface
{
  public:
    // Script_Run writes these and the engine reads them back through the methods below. The sample
    // rate is set once before the engine is initialised, the transport values before each call.
    float sampleRate = 44100.0f;
    float tempo = 120.0f;
    float position = 0.0f;
    int64_t samplePosition = 0;
    bool playing = false;
    std::vector<MidiMsg> out;

    float HostSampleRate() override { return sampleRate; }
    float HostPosition() override { return position; }
    int64_t HostSamplePosition() override { return samplePosition; }
    bool IsTransportPlaying() override { return playing; }
    float HostTempo() override { return tempo; }
    bool QueueMidiOut(const MidiMsg& msg) override
    {
        // Messages pile up here during a call; Script_Run prints and clears them once the block is
        // finished.
        out.push_back(msg);
        return true;
    }
    void NotifyHostParam(int32_t) override {}
};

void set_param(ArpEngine* engine, std::ostream& out, int32_t block, int32_t index, int32_t value)
{
    // As the host does it: a host parameter's plain value through the host's conversion,
    // stored, and the engine's reaction when that changed what is stored.
    if (Param_IsHostParam(index))
    {
        // StoreChanges tells whether the set altered the store: sending a value that is already
        // there leaves the count as it was, and the engine's reaction is skipped.
        const uint32_t before = engine->StoreChanges;
        Param_SetFromHost(engine, index, Param_PlainToHost(engine, index, value));
        if (engine->StoreChanges != before) ArpEngine_OnParamChange(engine, index, 1);
    }
    else
    {
        // Other parameters are written straight into the active program, and the reaction runs
        // even when the value is the same.
        Param_Set(engine, index, engine->ActiveProgram, value, 1);
        ArpEngine_OnParamChange(engine, index, 1);
    }
    char name[kParamTextLength], text[kParamTextLength];
    Param_GetName(index, name);
    Param_GetValueText(engine, index, text, -1, 1);
    Script_PrintParam(out, block, name, text);
}

// A chain's value is written where it is stored: the store itself reaches only the
// playing chain's values.
void set_chain_value(ArpEngine* engine, std::ostream& out, int32_t block, int32_t chain, int32_t index,
                     int32_t value)
{
    // A value outside the parameter's range is pulled to the nearest limit, not refused, and this
    // happens before it is narrowed to int8_t.
    const ParamDef& d = Param_GetDef(index);
    const int32_t v = std::clamp(value, int32_t(d.min), int32_t(d.max));
    // The two arrays split the index range at ChainProg1: index 33 is slot 2 of ChainProgs, since
    // ChainProg1 is 31. The index and chain are used unchecked, so they must have passed
    // parse_command.
    if (index >= Par::ChainProg1)
        engine->ChainProgs[chain][index - Par::ChainProg1] = int8_t(v);
    else
        engine->ChainParams[chain][index - Par::ChainInitFlag] = int8_t(v);
    char name[kParamTextLength], text[kParamTextLength];
    Param_GetName(index, name);
    // The value is handed over counted from the parameter's minimum, so the lowest value is 0.
    Param_GetValueText(engine, index, text, v - d.min, 1);
    // Block -1 marks a line from before the first block, which prints without a block number.
    if (block >= 0) out << block << ' ';
    out << "chain " << chain + 1 << ' ' << name << " = " << text << '\n';
}

// Only parameter and chain events act here. Transport and tempo events reach the engine through
// the ScriptCall fields, and MIDI waits for the second pass in Script_Run.
void apply(ArpEngine* engine, std::ostream& out, int32_t block, const ScriptEvent& ev)
{
    if (ev.command == ScriptCommand::Param)
        set_param(engine, out, block, ev.index, ev.data1);
    else if (ev.command == ScriptCommand::Chain)
        set_chain_value(engine, out, block, ev.data2, ev.index, ev.data1);
}

} // namespace

void Script_Run(const Script& script, std::ostream& out, const ScriptBlocks& blocks)
{
    ScriptPlug plug;
    plug.sampleRate = ScriptPlan_SampleRate(script, blocks);
    auto engine = std::make_unique<ArpEngine>();
    engine->Plug = &plug;
    plug.Engine = engine.get();
    // Both pointers are linked before this, so the engine can ask its host for the sample rate as
    // soon as it needs it.
    ArpEngine_Init(engine.get());
    Bank_Init(engine.get(), 1);
    // clear() keeps the capacity, so the vector rarely grows during the run.
    plug.out.reserve(1024);

    ScriptPlan plan;
    ScriptPlan_Start(&plan, script, blocks);
    ScriptCall call;
    while (ScriptPlan_Next(&plan, &call))
    {
        // As a host's process call: the transport first, then parameters, then MIDI at its
        // own samples.
        plug.playing = call.playing;
        plug.position = float(call.beats);
        plug.samplePosition = call.songSamples;
        plug.tempo = call.tempo;
        // The first of two passes over the same events: a parameter written after a note in the
        // same block still takes effect before that note is played.
        for (size_t i = call.first; i < call.end; ++i)
            apply(engine.get(), out, script.events[i].block, script.events[i]);
        ArpEngine_StartBlock(engine.get(), call.samples);
        for (size_t i = call.first; i < call.end; ++i)
        {
            const ScriptEvent& ev = script.events[i];
            if (ev.command != ScriptCommand::Midi) continue;
            // The engine is brought up to the event's sample first, so whatever it has due earlier
            // in the call comes before its response to the event. Offsets must therefore not go
            // backwards within a call.
            ArpEngine_AdvanceTo(engine.get(), Script_CallOffset(script, call, ev));
            // The status byte is split into type and channel: 0x93 becomes type 0x90 on channel 3,
            // counted from 0.
            ArpEngine_ProcessMidiIn(engine.get(), uint8_t(ev.index & 0xF0), uint8_t(ev.index & 0x0F),
                                    uint8_t(ev.data1), uint8_t(ev.data2));
        }
        ArpEngine_FinishBlock(engine.get());
        // Message offsets count from the start of the call, while the printed time counts in
        // script blocks. With 512-sample blocks, a call starting at 5632 and an offset of 368 give
        // sample 6000, printed as 11+368, however the host cut the run.
        for (const MidiMsg& m : plug.out)
            Script_PrintMessage(out, Script_TimeAt(script, call.start + m.offset), m.status, m.data1,
                                m.data2);
        plug.out.clear();
    }
}

// A parse failure comes back as text in place of the output, for example "script:3: unknown
// command 'foo'", so callers can compare either result as a string.
std::string Script_RunText(const std::string& text, const ScriptBlocks& blocks)
{
    std::istringstream in(text);
    Script script;
    std::string error;
    if (!Script_Parse(in, "script", &script, &error)) return error + "\n";
    std::ostringstream out;
    Script_Run(script, out, blocks);
    return out.str();
}
