#include "tools/cli/script.h"

#include "core/bank/program_edit.h"
#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/clock.h"
#include "core/engine/midi_in.h"
#include "core/engine/plug_interface.h"
#include "core/engine/reactions.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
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

bool read_channel(std::istringstream& words, int32_t* channel)
{
    int32_t ch = 1;
    if (words >> ch)
    {
        if (ch < 1 || ch > 16) return false;
    }
    else if (!words.eof())
        return false;
    *channel = ch - 1;
    return true;
}

bool rest_is_empty(std::istringstream& words)
{
    std::string extra;
    return !(words >> extra);
}

bool data_ok(int32_t v)
{
    return v >= 0 && v <= 127;
}

// One timed command (after "at B"), or a setup "param".
bool parse_command(const std::string& command, std::istringstream& words, ScriptEvent* ev, std::string* why)
{
    int32_t a = 0, b = 0, ch = 0;
    auto midi = [&](int32_t type, int32_t d1, int32_t d2)
    {
        ev->command = ScriptCommand::Midi;
        ev->index = type | ch;
        ev->data1 = d1;
        ev->data2 = d2;
        if (!data_ok(d1) || !data_ok(d2))
        {
            *why = "data bytes are 0..127";
            return false;
        }
        return true;
    };
    if (command == "play" || command == "stop")
    {
        ev->command = command == "play" ? ScriptCommand::Play : ScriptCommand::Stop;
        return rest_is_empty(words) || (*why = "no arguments expected", false);
    }
    if (command == "locate" || command == "tempo")
    {
        ev->command = command == "locate" ? ScriptCommand::Locate : ScriptCommand::Tempo;
        if (!(words >> ev->value) || !rest_is_empty(words))
            return (*why = command + " takes one number", false);
        return true;
    }
    if (command == "param")
    {
        ev->command = ScriptCommand::Param;
        if (!(words >> ev->index >> ev->data1) || !rest_is_empty(words))
            return (*why = "param INDEX VALUE", false);
        return true;
    }
    if (command == "chain")
    {
        ev->command = ScriptCommand::Chain;
        int32_t chain = 0;
        const bool chainValue = [&]
        {
            if (!(words >> chain >> ev->index >> ev->data1) || !rest_is_empty(words)) return false;
            return chain >= 1 && chain <= kChainCount &&
                   ((ev->index >= Par::SendPatchNum && ev->index <= Par::NextChain) ||
                    (ev->index >= Par::ChainProg1 && ev->index < Par::ChainProg1 + kChainSlots));
        }();
        ev->data2 = chain - 1;
        return chainValue || (*why = "chain CHAIN 1..16 INDEX 21..24|31..38 VALUE", false);
    }
    if (command == "note")
    {
        if (!(words >> a >> b) || !read_channel(words, &ch) || !rest_is_empty(words))
            return (*why = "note NOTE VELOCITY [CHANNEL 1..16]", false);
        return midi(0x90, a, b);
    }
    if (command == "off")
    {
        b = 0;
        if (!(words >> a)) return (*why = "off NOTE [VELOCITY] [CHANNEL 1..16]", false);
        if (!(words >> b)) words.clear();
        if (!read_channel(words, &ch) || !rest_is_empty(words))
            return (*why = "off NOTE [VELOCITY] [CHANNEL 1..16]", false);
        return midi(0x80, a, b);
    }
    if (command == "cc" || command == "bend" || command == "polytouch")
    {
        if (!(words >> a >> b) || !read_channel(words, &ch) || !rest_is_empty(words))
            return (*why = command + " takes two values and an optional channel", false);
        return midi(command == "cc" ? 0xB0 : (command == "bend" ? 0xE0 : 0xA0), a, b);
    }
    if (command == "program" || command == "aftertouch")
    {
        if (!(words >> a) || !read_channel(words, &ch) || !rest_is_empty(words))
            return (*why = command + " takes one value and an optional channel", false);
        return midi(command == "program" ? 0xC0 : 0xD0, a, 0);
    }
    *why = "unknown command '" + command + "'";
    return false;
}

const char* type_name(uint8_t status)
{
    switch (status & 0xF0)
    {
    case 0x80:
        return "note-off";
    case 0x90:
        return "note-on";
    case 0xA0:
        return "polytouch";
    case 0xB0:
        return "cc";
    case 0xC0:
        return "program";
    case 0xD0:
        return "aftertouch";
    case 0xE0:
        return "bend";
    default:
        return "?";
    }
}

void print_message(std::ostream& out, int32_t block, const MidiMsg& m)
{
    char line[64];
    const uint8_t type = m.status & 0xF0;
    if (type == 0xC0 || type == 0xD0)
        std::snprintf(line, sizeof line, "%d %s %d %d", block, type_name(m.status), (m.status & 15) + 1,
                      m.data1);
    else
        std::snprintf(line, sizeof line, "%d %s %d %d %d", block, type_name(m.status), (m.status & 15) + 1,
                      m.data1, m.data2);
    out << line << '\n';
}

void set_param(ArpEngine* engine, std::ostream& out, int32_t block, int32_t index, int32_t value)
{
    // As the host does it: store, then let the engine react.
    Param_Set(engine, index, engine->ActiveProgram, value, 1);
    ArpEngine_OnParamChange(engine, index, 1);
    char name[kParamTextLength], text[kParamTextLength];
    Param_GetName(index, name);
    Param_GetValueText(engine, index, text, -1, 1);
    if (block >= 0) out << block << ' ';
    out << "param " << name << " = " << text << '\n';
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

bool Script_Parse(std::istream& in, const std::string& name, Script* out, std::string* error)
{
    *out = Script{};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line))
    {
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string command;
        if (!(words >> command)) continue;
        std::string why;
        bool ok = true;
        ScriptEvent ev{-1, ScriptCommand::Param, 0.0f, 0, 0, 0};
        if (command == "samplerate" || command == "tempo")
        {
            float v = 0.0f;
            ok = (words >> v) && rest_is_empty(words) && v >= 0.0f;
            (command == "tempo" ? out->tempo : out->sampleRate) = v;
            if (!ok) why = command + " takes one number, 0 or more";
        }
        else if (command == "block" || command == "blocks")
        {
            int32_t v = 0;
            ok = (words >> v) && rest_is_empty(words) && v >= 1 &&
                 v <= (command == "block" ? 1 << 16 : 1 << 24);
            (command == "block" ? out->blockSize : out->blocks) = v;
            if (!ok) why = command + " takes a positive count";
        }
        else if (command == "param" || command == "chain")
        {
            ok = parse_command(command, words, &ev, &why);
            if (ok) out->events.push_back(ev);
        }
        else if (command == "at")
        {
            std::string sub;
            ok = (words >> ev.block >> sub) && ev.block >= 0 && ev.block < (1 << 24);
            if (!ok)
                why = "at BLOCK COMMAND ...";
            else if ((ok = parse_command(sub, words, &ev, &why)))
                out->events.push_back(ev);
        }
        else
        {
            ok = false;
            why = "unknown command '" + command + "'";
        }
        if (!ok)
        {
            *error = name + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        }
    }
    // Events of one block keep their order; blocks run in order.
    std::stable_sort(out->events.begin(), out->events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.block < b.block; });
    return true;
}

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

    int32_t blocks = script.blocks;
    if (blocks < 0)
    {
        const int32_t last = script.events.empty() ? 0 : script.events.back().block;
        const float rate = Clock_SaneSampleRate(script.sampleRate);
        blocks = last + 1 + int32_t(std::ceil(2.0f * rate / float(script.blockSize)));
    }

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
            print_message(out, b, m);
        plug.out.clear();

        if (plug.playing)
            plug.position += float(script.blockSize) / Clock_SaneSampleRate(plug.sampleRate) *
                             Clock_SaneTempo(plug.tempo) / 60.0f;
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
