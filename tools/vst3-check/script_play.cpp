/*
 * Turns a script into process calls and the plug-in's answers back into lines and messages.
 * ScriptPlan_Next hands out one call at a time with its range of script events; these fill a
 * BlockInput, which goes to Processing_Block in one piece. For each call the lines about skipped
 * input come first, then the parameter sets, then what the plug-in sent. The controller's state
 * carries over from one set to the next, so events have to be handled in script order.
 */
#include "tools/vst3-check/script_play.h"

#include "tools/vst3-check/host_text.h"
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

// Keyed by the parameter's ID, which scripts use, and not by its place in the list. Without a
// controller the map is empty, and AddParam skips every set.
std::map<ParamID, ParamName> ParamNames(IEditController* controller)
{
    std::map<ParamID, ParamName> names;
    if (!controller) return names;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk)
            names[info.id] = {HostText_Narrow(info.title), HostText_Narrow(info.units)};
    }
    return names;
}

// The value the plug-in holds now, in its own text with the unit.
std::string HeldText(IEditController* controller, ParamID id, const ParamName& name)
{
    String128 text{};
    if (controller->getParamStringByValue(id, controller->getParamNormalized(id), text) != kResultOk)
        return "?";
    std::string s = HostText_Narrow(text);
    if (!name.units.empty()) s += " " + name.units;
    return s;
}

// Built anew for each process call. The pointers in sets refer to the script's own events, which
// must stay in place until their lines are printed.
struct BlockInput
{
    host::EventList events;
    host::ParamChanges params;
    std::vector<const ScriptEvent*> sets; // the parameter sets sent, for their lines
};

void AddMidi(const ScriptEvent& ev, int32_t offset, BlockInput* in, std::ostream& out)
{
    // The index holds the status byte: 0x91 is a note-on for channel 1, counted from 0. A note-on
    // with velocity 0 means note-off in MIDI, so it falls to the second branch.
    const uint8_t type = uint8_t(ev.index & 0xF0);
    const int16 channel = int16(ev.index & 0x0F);
    if (type == 0x90 && ev.data2 > 0)
        in->events.NoteOn(offset, channel, int16(ev.data1), MidiEvents_Velocity(ev.data2));
    else if (type == 0x80 || type == 0x90)
        in->events.NoteOff(offset, channel, int16(ev.data1), MidiEvents_Velocity(ev.data2));
    else
        out << ev.block << " skipped "
            << Script_MessageText(uint8_t(ev.index), uint8_t(ev.data1), uint8_t(ev.data2)) << '\n';
}

void AddParam(const ScriptHost& host, const std::map<ParamID, ParamName>& names, const ScriptEvent& ev,
              BlockInput* in, std::ostream& out)
{
    // The sign is tested before the lookup because ParamID is unsigned: -1 would turn into
    // 4294967295.
    if (!host.controller || ev.index < 0 || !names.count(ParamID(ev.index)))
    {
        if (ev.block >= 0) out << ev.block << ' ';
        out << "skipped param " << ev.index << ' ' << ev.data1 << " (no such parameter)\n";
        return;
    }
    const ParamID id = ParamID(ev.index);
    // As a DAW's own control does it: the plain value converted by the plug-in under the
    // definitions the sets before it made (a gate lane's channel mode, a polyphonic lane's
    // masks), set on the controller, and sent with the block.
    const double x = std::clamp(host.controller->plainParamToNormalized(id, ev.data1), 0.0, 1.0);
    host.controller->setParamNormalized(id, x);
    // Offset 0 places every set at the first sample of its call.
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

double ScriptPlay_SampleRate(const Script& script, const ScriptBlocks& blocks)
{
    // The plug-in refuses a set-up without a rate; it then runs at the engine's fallback.
    const float rate = ScriptPlan_SampleRate(script, blocks);
    return rate > 0.0f ? double(rate) : 44100.0;
}

bool ScriptPlay_Run(const ScriptHost& host, const Script& script, const ScriptBlocks& blocks,
                    std::ostream& out, std::vector<OutMessage>* played, std::string* error)
{
    const double rate = ScriptPlay_SampleRate(script, blocks);
    // Without a block size from the host, the set-up uses the script's own.
    const int32_t largest = blocks.size > 0 ? blocks.size : script.blockSize;
    if (!Processing_Start(host.component, host.processor, rate, largest))
    {
        // The refusal may have come after activation, so the component is put back before
        // returning.
        Processing_Stop(host.component, host.processor);
        *error = "the plug-in refused the processing set-up";
        return false;
    }
    const std::map<ParamID, ParamName> names = ParamNames(host.controller);
    ScriptPlan plan;
    ScriptPlan_Start(&plan, script, blocks);
    ScriptCall call;
    while (ScriptPlan_Next(&plan, &call))
    {
        BlockInput in;
        // The sets before the first block go with the first process call.
        for (size_t i = call.first; i < call.end; ++i)
        {
            const ScriptEvent& ev = script.events[i];
            if (ev.command == ScriptCommand::Param)
                AddParam(host, names, ev, &in, out);
            else if (ev.command == ScriptCommand::Chain)
                SkipChainValue(ev, out);
            else if (ev.command == ScriptCommand::Midi)
                AddMidi(ev, Script_CallOffset(script, call, ev), &in, out);
        }
        const HostTransport transport{rate, call.tempo, call.beats, call.playing, call.songSamples};
        const std::vector<Event> sent =
            Processing_Block(host.processor, call.samples, transport, in.events, &in.params);
        // The values are read after the process call, so two sets of one parameter in the same
        // call both print the last value.
        for (const ScriptEvent* ev : in.sets)
        {
            const ParamID id = ParamID(ev->index);
            // The lookup cannot fail: AddParam records only sets whose ID is in names.
            const ParamName& name = names.at(id);
            Script_PrintParam(out, ev->block, name.title.c_str(),
                              HeldText(host.controller, id, name).c_str());
        }
        for (const Event& e : sent)
        {
            // The event's offset counts from the start of the call, whose size may differ from the
            // script's block. With 512-sample script blocks, sample 6000 becomes block 11, sample
            // 368, as 11 x 512 is 5632.
            const ScriptTime at = Script_TimeAt(script, call.start + e.sampleOffset);
            OutMessage m;
            if (MidiEvents_FromHost(e, at.block, &m))
            {
                // MidiEvents_FromHost left the offset at 0.
                m.offset = at.offset;
                Script_PrintMessage(out, at, m.status, m.data1, m.data2);
                played->push_back(m);
            }
            else
                out << at.block << " event of type " << e.type << '\n';
        }
    }
    Processing_Stop(host.component, host.processor);
    return true;
}
