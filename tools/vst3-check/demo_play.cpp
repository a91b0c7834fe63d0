/*
 * Plays a held chord through a processor and turns what comes out into printable lines, MIDI
 * messages and a count of notes left on. DemoScript writes the run as a script, a ScriptPlan cuts
 * it into process calls, and Play hands those calls to Processing_Block and collects the events.
 * Play needs processing already started, so both public functions start it first and stop it
 * afterwards. Demo_CheckState plays the same run on two instances and compares their text lines,
 * so whatever Describe leaves out of a line is not compared there.
 */
#include "tools/vst3-check/demo_play.h"

#include "tools/vst3-check/processing.h"
#include "tools/vst3-check/script_play.h"

#include <algorithm>
#include <cstdio>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

std::string Describe(const Event& e)
{
    char t[96];
    switch (e.type)
    {
    case Event::kNoteOnEvent:
        // Channels are printed from 1, and the added half rounds the velocity: 0.5 gives 63.5 +
        // 0.5, printed as 64.
        std::snprintf(t, sizeof t, "note on   ch %2d  pitch %3d  vel %3d", e.noteOn.channel + 1,
                      e.noteOn.pitch, int(e.noteOn.velocity * 127.0f + 0.5f));
        break;
    case Event::kNoteOffEvent:
        std::snprintf(t, sizeof t, "note off  ch %2d  pitch %3d", e.noteOff.channel + 1, e.noteOff.pitch);
        break;
    case Event::kLegacyMIDICCOutEvent:
        std::snprintf(t, sizeof t, "control   ch %2d  number %3d  value %3d %3d", e.midiCCOut.channel + 1,
                      e.midiCCOut.controlNumber, e.midiCCOut.value, e.midiCCOut.value2);
        break;
    default:
        std::snprintf(t, sizeof t, "event of type %d", e.type);
    }
    return t;
}

HostTransport DemoTransport(double beat, bool playing)
{
    return HostTransport{kDemoRate, kDemoTempo, beat, playing};
}

// Two bars of the held chord; then the keys are released, the transport stops and the last
// notes are given a beat to end. As a script of the core driver, so that a host's block
// sizes, rate and pre-roll cut it as they cut any script.
Script DemoScript(bool transportRunning, double rate)
{
    Script script;
    script.sampleRate = float(rate);
    script.tempo = float(kDemoTempo);
    script.blockSize = kDemoBlock;
    // Eight beats in whole blocks, rounded down: at 48000 Hz 4 s make 192000 samples or 3000
    // blocks, and the tail of one beat makes 375. At 44100 Hz they are 2756 and 344.
    const int32_t held = int32_t(8.0 * 60.0 / kDemoTempo * rate / kDemoBlock);
    const int32_t tail = int32_t(60.0 / kDemoTempo * rate / kDemoBlock);
    script.blocks = held + tail + 1;
    // The cast cuts 101.6 down to 101, which is the velocity the script carries.
    const int32_t velocity = int32_t(0.8f * 127.0f);
    for (int32_t pitch : {60, 64, 67})
        script.events.push_back({0, ScriptCommand::Midi, 0.0f, 0x90, pitch, velocity});
    if (transportRunning) script.events.push_back({0, ScriptCommand::Play, 0.0f, 0, 0, 0});
    for (int32_t pitch : {60, 64, 67})
        script.events.push_back({held, ScriptCommand::Midi, 0.0f, 0x80, pitch, 0});
    // One block after the releases, so in script time the keys go up while the transport still
    // runs.
    if (transportRunning) script.events.push_back({held + 1, ScriptCommand::Stop, 0.0f, 0, 0, 0});
    return script;
}

DemoPlayed Play(IAudioProcessor* processor, bool transportRunning, const ScriptBlocks& blocks)
{
    DemoPlayed played;
    int sounding[16][128] = {};
    // A sample rate of 0 in the options stands for the default. The script's length and the
    // printed beats both follow from this rate, so it must be the one Start() set up.
    const double rate = blocks.sampleRate > 0.0f ? double(blocks.sampleRate) : kDemoRate;
    const Script script = DemoScript(transportRunning, rate);
    played.blocks = script.blocks;
    played.sampleRate = rate;
    ScriptPlan plan;
    ScriptPlan_Start(&plan, script, blocks);
    ScriptCall call;
    while (ScriptPlan_Next(&plan, &call))
    {
        host::EventList in;
        for (size_t i = call.first; i < call.end; ++i)
        {
            const ScriptEvent& ev = script.events[i];
            // Play and Stop send no event of their own; the processor is told of the transport
            // through call.playing below.
            if (ev.command != ScriptCommand::Midi) continue;
            const int32_t at = Script_CallOffset(script, call, ev);
            if (ev.index == 0x90)
                in.NoteOn(at, 0, int16(ev.data1), MidiEvents_Velocity(ev.data2));
            else
                in.NoteOff(at, 0, int16(ev.data1));
        }
        const HostTransport transport{rate, call.tempo, call.beats, call.playing, call.songSamples};
        for (const Event& e : Processing_Block(processor, call.samples, transport, in))
        {
            // The processor counts offsets from the start of its call; adding call.start gives a
            // position in the whole run, which does not depend on how the run was cut.
            const int64_t sample = call.start + e.sampleOffset;
            char t[16];
            // Samples to beats: sample 24000 at 48000 Hz is 0.5 s, which at 120 BPM prints as
            // 1.000.
            std::snprintf(t, sizeof t, "%7.3f  ", double(sample) / rate * kDemoTempo / 60.0);
            played.lines.push_back(t + Describe(e));
            const ScriptTime at = Script_TimeAt(script, sample);
            OutMessage m;
            // An event without a MIDI form keeps its printed line but adds no message. The message
            // is timed in the script's blocks, not in the host's calls.
            if (MidiEvents_FromHost(e, at.block, &m))
            {
                m.offset = at.offset;
                played.messages.push_back(m);
            }
            // The pitch check and the channel mask keep the indices inside the 16 by 128 table.
            if (e.type == Event::kNoteOnEvent && e.noteOn.pitch >= 0 && e.noteOn.pitch < 128)
                sounding[e.noteOn.channel & 15][e.noteOn.pitch]++;
            if (e.type == Event::kNoteOffEvent && e.noteOff.pitch >= 0 && e.noteOff.pitch < 128)
                sounding[e.noteOff.channel & 15][e.noteOff.pitch] = 0;
        }
    }
    // Counts pitches, not note-ons: a pitch struck three times and not released adds one.
    for (auto& channel : sounding)
        for (int n : channel)
            played.hanging += n > 0 ? 1 : 0;
    return played;
}

bool Start(IComponent* component, IAudioProcessor* processor, const ScriptBlocks& blocks = {})
{
    const double rate = blocks.sampleRate > 0.0f ? double(blocks.sampleRate) : kDemoRate;
    if (Processing_Start(component, processor, rate, blocks.size > 0 ? blocks.size : kDemoBlock)) return true;
    std::printf("the plug-in refused the processing set-up\n");
    return false;
}

// An empty state counts as a failed save, so two instances that both write nothing cannot pass as
// identical.
std::vector<uint8_t> SaveState(IComponent* component, bool& ok)
{
    host::MemoryStream stream;
    ok = component->getState(&stream) == kResultOk && !stream.bytes.empty();
    return stream.bytes;
}

} // namespace

bool Demo_PlayAndPrint(IComponent* component, IAudioProcessor* processor, bool transportRunning,
                       const ScriptBlocks& blocks, DemoPlayed* played)
{
    if (!Start(component, processor, blocks))
    {
        Processing_Stop(component, processor);
        return false;
    }
    *played = Play(processor, transportRunning, blocks);
    Processing_Stop(component, processor);
    std::printf("%s\n",
                transportRunning ? "chord over a running transport:" : "chord with the transport stopped:");
    for (const std::string& line : played->lines)
        std::printf("  %s\n", line.c_str());
    std::printf("played: %zu events; notes left on: %d\n", played->lines.size(), played->hanging);
    return !played->lines.empty() && played->hanging == 0;
}

// The state of one instance, changed through the host's automation of the step length
// (Sync) and the order algorithm, restored into a second: the second must save the same
// bytes and play the same events.
int Demo_CheckState(IPluginFactory* factory, const TUID cid, const char* statePath)
{
    constexpr ParamID kSync = 42, kOrderAlgorithm = 49;
    PluginInstance a, b;
    if (!a.Create(factory, cid) || !b.Create(factory, cid))
    {
        std::printf("state: no two instances could be made\n");
        return 1;
    }
    if (!Start(a.component, a.processor) || !Start(b.component, b.processor)) return 1;
    host::EventList none;
    host::ParamChanges changes;
    changes.Add(kSync, 0, 0.5);
    changes.Add(kOrderAlgorithm, 0, 0.6);
    // Parameter changes travel with a process call, so one block has to run before the state is
    // saved. The transport is stopped and no note is sent, which keeps this block apart from the
    // run played later.
    Processing_Block(a.processor, kDemoBlock, DemoTransport(0.0, false), none, &changes);
    // The second instance gets the same block without the changes, so both have processed equally
    // much before they are compared.
    Processing_Block(b.processor, kDemoBlock, DemoTransport(0.0, false), none);

    bool saved = false, resaved = false;
    std::vector<uint8_t> bytes = SaveState(a.component, saved);
    host::MemoryStream in(bytes);
    bool restored = b.component->setState(&in) == kResultOk;
    // Read back before either instance plays, so that playing cannot alter the bytes compared.
    std::vector<uint8_t> again = SaveState(b.component, resaved);
    DemoPlayed fromA = Play(a.processor, true, {});
    DemoPlayed fromB = Play(b.processor, true, {});
    Processing_Stop(a.component, a.processor);
    Processing_Stop(b.component, b.processor);

    bool sameBytes = saved && resaved && again == bytes;
    bool written = true;
    if (statePath)
    {
        std::FILE* f = std::fopen(statePath, "wb");
        written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // Buffered bytes may reach the disk only at the close, so a failing fclose also counts as
        // not written.
        if (f && std::fclose(f) != 0) written = false;
        if (!written) std::printf("state: cannot write %s\n", statePath);
    }
    // Two silent runs would compare equal, hence the demand for at least one event.
    bool sameOutput = fromA.lines == fromB.lines && !fromA.lines.empty();
    std::printf("state: %zu bytes, restore %s, saved again %s, played %s (%zu events)\n", bytes.size(),
                restored ? "ok" : "refused", sameBytes ? "identical" : "different",
                sameOutput ? "identical" : "different", fromA.lines.size());
    return (restored && sameBytes && sameOutput && written) ? 0 : 1;
}
