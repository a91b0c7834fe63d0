// Running a script on the core: the driver's host, block by block.
#include "tools/cli/script.h"

#include "core/bank/program_edit.h"
#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/midi_in.h"
#include "core/engine/plug_interface.h"
#include "core/engine/reactions.h"
#include "core/params/param_def.h"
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
    float sampleRate = 44100.0f;
    float tempo = 120.0f;
    float position = 0.0f;
    bool playing = false;
    std::vector<MidiMsg> out;

    float HostSampleRate() override { return sampleRate; }
    float HostPosition() override { return position; }
    bool IsTransportPlaying() override { return playing; }
    float HostTempo() override { return tempo; }
    bool QueueMidiOut(const MidiMsg& msg) override
    {
        out.push_back(msg);
        return true;
    }
    void NotifyHostParam(int32_t) override {}
};

void set_param(ArpEngine* engine, std::ostream& out, int32_t block, int32_t index, int32_t value)
{
    // As the host does it: store, then let the engine react.
    Param_Set(engine, index, engine->ActiveProgram, value, 1);
    ArpEngine_OnParamChange(engine, index, 1);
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
    const ParamDef& d = Param_GetDef(index);
    const int32_t v = std::clamp(value, int32_t(d.min), int32_t(d.max));
    if (index >= Par::ChainProg1)
        engine->ChainProgs[chain][index - Par::ChainProg1] = int8_t(v);
    else
        engine->ChainParams[chain][index - Par::ChainInitFlag] = int8_t(v);
    char name[kParamTextLength], text[kParamTextLength];
    Param_GetName(index, name);
    Param_GetValueText(engine, index, text, v - d.min, 1);
    if (block >= 0) out << block << ' ';
    out << "chain " << chain + 1 << ' ' << name << " = " << text << '\n';
}

void apply(ArpEngine* engine, std::ostream& out, int32_t block, const ScriptEvent& ev)
{
    if (ev.command == ScriptCommand::Param)
        set_param(engine, out, block, ev.index, ev.data1);
    else if (ev.command == ScriptCommand::Chain)
        set_chain_value(engine, out, block, ev.data2, ev.index, ev.data1);
}

} // namespace

void Script_Run(const Script& script, std::ostream& out)
{
    ScriptPlug plug;
    plug.sampleRate = script.sampleRate;
    plug.tempo = script.tempo;
    auto engine = std::make_unique<ArpEngine>();
    engine->Plug = &plug;
    plug.Engine = engine.get();
    ArpEngine_Init(engine.get());
    Bank_Init(engine.get(), 1);
    plug.out.reserve(1024);

    const int32_t blocks = Script_BlockCount(script);

    size_t next = 0;
    for (; next < script.events.size() && script.events[next].block < 0; ++next)
        apply(engine.get(), out, -1, script.events[next]);

    for (int32_t b = 0; b < blocks; ++b)
    {
        size_t end = next;
        while (end < script.events.size() && script.events[end].block == b)
            ++end;
        // As a host's process call: the transport first, then parameters, then MIDI.
        for (size_t i = next; i < end; ++i)
        {
            const ScriptEvent& ev = script.events[i];
            if (ev.command == ScriptCommand::Play || ev.command == ScriptCommand::Stop)
                plug.playing = ev.command == ScriptCommand::Play;
            else if (ev.command == ScriptCommand::Locate)
                plug.position = ev.value;
            else if (ev.command == ScriptCommand::Tempo)
                plug.tempo = ev.value;
        }
        for (size_t i = next; i < end; ++i)
            apply(engine.get(), out, b, script.events[i]);
        for (size_t i = next; i < end; ++i)
        {
            const ScriptEvent& ev = script.events[i];
            if (ev.command == ScriptCommand::Midi)
                ArpEngine_ProcessMidiIn(engine.get(), uint8_t(ev.index & 0xF0), uint8_t(ev.index & 0x0F),
                                        uint8_t(ev.data1), uint8_t(ev.data2));
        }
        next = end;

        ArpEngine_ProcessBlock(engine.get(), script.blockSize);
        for (const MidiMsg& m : plug.out)
            Script_PrintMessage(out, b, m.status, m.data1, m.data2);
        plug.out.clear();

        if (plug.playing) plug.position += Script_BeatsPerBlock(script, plug.tempo);
    }
}

std::string Script_RunText(const std::string& text)
{
    std::istringstream in(text);
    Script script;
    std::string error;
    if (!Script_Parse(in, "script", &script, &error)) return error + "\n";
    std::ostringstream out;
    Script_Run(script, out);
    return out.str();
}
