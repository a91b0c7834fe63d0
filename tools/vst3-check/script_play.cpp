#include "tools/vst3-check/script_play.h"

#include "tools/vst3-check/processing.h"

#include <algorithm>
#include <map>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

struct ParamName
{
    std::string title;
    std::string units;
};

std::string Narrow(const char16* t)
{
    std::string s;
    for (; t && *t; ++t)
        s += *t < 128 ? char(*t) : '?';
    return s;
}

std::map<ParamID, ParamName> ParamNames(IEditController* controller)
{
    std::map<ParamID, ParamName> names;
    if (!controller) return names;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk)
            names[info.id] = {Narrow(info.title), Narrow(info.units)};
    }
    return names;
}

// The value the plug-in holds now, in its own text with the unit.
std::string HeldText(IEditController* controller, ParamID id, const ParamName& name)
{
    String128 text{};
    if (controller->getParamStringByValue(id, controller->getParamNormalized(id), text) != kResultOk)
        return "?";
    std::string s = Narrow(text);
    if (!name.units.empty()) s += " " + name.units;
    return s;
}

struct BlockInput
{
    host::EventList events;
    host::ParamChanges params;
    std::vector<const ScriptEvent*> sets; // the parameter sets sent, for their lines
};

void AddMidi(const ScriptEvent& ev, int32_t block, BlockInput* in, std::ostream& out)
{
    const uint8_t type = uint8_t(ev.index & 0xF0);
    const int16 channel = int16(ev.index & 0x0F);
    if (type == 0x90 && ev.data2 > 0)
        in->events.NoteOn(0, channel, int16(ev.data1), MidiEvents_Velocity(ev.data2));
    else if (type == 0x80 || type == 0x90)
        in->events.NoteOff(0, channel, int16(ev.data1), MidiEvents_Velocity(ev.data2));
    else
        out << block << " skipped "
            << Script_MessageText(uint8_t(ev.index), uint8_t(ev.data1), uint8_t(ev.data2)) << '\n';
}

void AddParam(const ScriptHost& host, const std::map<ParamID, ParamName>& names, const ScriptEvent& ev,
              BlockInput* in, std::ostream& out)
{
    if (!host.controller || ev.index < 0 || !names.count(ParamID(ev.index)))
    {
        if (ev.block >= 0) out << ev.block << ' ';
        out << "skipped param " << ev.index << ' ' << ev.data1 << " (no such parameter)\n";
        return;
    }
    const ParamID id = ParamID(ev.index);
    const double x = std::clamp(host.controller->plainParamToNormalized(id, ev.data1), 0.0, 1.0);
    in->params.Add(id, 0, x);
    in->sets.push_back(&ev);
}

// A host reaches a chain's values only through the parameters of the chain that plays.
void SkipChainValue(const ScriptEvent& ev, std::ostream& out)
{
    if (ev.block >= 0) out << ev.block << ' ';
    out << "skipped chain " << ev.data2 + 1 << ' ' << ev.index << ' ' << ev.data1 << " (no host parameter)\n";
}

} // namespace

double ScriptPlay_SampleRate(const Script& script)
{
    // The plug-in refuses a set-up without a rate; it then runs at the engine's fallback.
    return script.sampleRate > 0.0f ? double(script.sampleRate) : 44100.0;
}

bool ScriptPlay_Run(const ScriptHost& host, const Script& script, std::ostream& out,
                    std::vector<OutMessage>* played, std::string* error)
{
    const double rate = ScriptPlay_SampleRate(script);
    if (!Processing_Start(host.component, host.processor, rate, script.blockSize))
    {
        Processing_Stop(host.component, host.processor);
        *error = "the plug-in refused the processing set-up";
        return false;
    }
    const std::map<ParamID, ParamName> names = ParamNames(host.controller);
    HostTransport transport{rate, script.tempo, 0.0, false};
    float beats = 0.0f; // moved as the core driver moves it, so both runs see the same positions
    const int32_t blocks = Script_BlockCount(script);
    size_t next = 0;
    for (int32_t b = 0; b < blocks; ++b)
    {
        BlockInput in;
        // The sets before the first block go with the first process call.
        for (; next < script.events.size() && script.events[next].block <= b; ++next)
        {
            const ScriptEvent& ev = script.events[next];
            switch (ev.command)
            {
            case ScriptCommand::Play:
                transport.playing = true;
                break;
            case ScriptCommand::Stop:
                transport.playing = false;
                break;
            case ScriptCommand::Locate:
                beats = ev.value;
                break;
            case ScriptCommand::Tempo:
                transport.tempo = ev.value;
                break;
            case ScriptCommand::Param:
                AddParam(host, names, ev, &in, out);
                break;
            case ScriptCommand::Chain:
                SkipChainValue(ev, out);
                break;
            case ScriptCommand::Midi:
                AddMidi(ev, b, &in, out);
                break;
            }
        }
        transport.beats = beats;
        const std::vector<Event> sent =
            Processing_Block(host.processor, script.blockSize, transport, in.events, &in.params);
        for (const ScriptEvent* ev : in.sets)
        {
            const ParamID id = ParamID(ev->index);
            const ParamName& name = names.at(id);
            Script_PrintParam(out, ev->block, name.title.c_str(),
                              HeldText(host.controller, id, name).c_str());
        }
        for (const Event& e : sent)
        {
            OutMessage m;
            if (MidiEvents_FromHost(e, b, &m))
            {
                Script_PrintMessage(out, b, m.status, m.data1, m.data2);
                played->push_back(m);
            }
            else
                out << b << " event of type " << e.type << '\n';
        }
        if (transport.playing) beats += Script_BeatsPerBlock(script, float(transport.tempo));
    }
    Processing_Stop(host.component, host.processor);
    return true;
}
