#include "tools/vst3-check/demo_play.h"

#include "tools/vst3-check/processing.h"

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
// notes are given a beat to end.
DemoPlayed Play(IAudioProcessor* processor, bool transportRunning)
{
    DemoPlayed played;
    int sounding[16][128] = {};
    const int32 blocks = int32(8.0 * 60.0 / kDemoTempo * kDemoRate / kDemoBlock);
    const int32 tail = int32(60.0 / kDemoTempo * kDemoRate / kDemoBlock);
    played.blocks = blocks + tail + 1;
    for (int32 b = 0; b < played.blocks; ++b)
    {
        double beat = b * kDemoBlock / kDemoRate * kDemoTempo / 60.0;
        host::EventList in;
        if (b == 0)
            for (int16 pitch : {60, 64, 67})
                in.NoteOn(0, 0, pitch, 0.8f);
        if (b == blocks)
            for (int16 pitch : {60, 64, 67})
                in.NoteOff(0, 0, pitch);
        for (const Event& e : Processing_Block(processor, kDemoBlock,
                                               DemoTransport(beat, transportRunning && b <= blocks), in))
        {
            char t[16];
            std::snprintf(t, sizeof t, "%7.3f  ", beat);
            played.lines.push_back(t + Describe(e));
            OutMessage m;
            if (MidiEvents_FromHost(e, b, &m)) played.messages.push_back(m);
            if (e.type == Event::kNoteOnEvent && e.noteOn.pitch >= 0 && e.noteOn.pitch < 128)
                sounding[e.noteOn.channel & 15][e.noteOn.pitch]++;
            if (e.type == Event::kNoteOffEvent && e.noteOff.pitch >= 0 && e.noteOff.pitch < 128)
                sounding[e.noteOff.channel & 15][e.noteOff.pitch] = 0;
        }
    }
    for (auto& channel : sounding)
        for (int n : channel)
            played.hanging += n > 0 ? 1 : 0;
    return played;
}

bool Start(IComponent* component, IAudioProcessor* processor)
{
    if (Processing_Start(component, processor, kDemoRate, kDemoBlock)) return true;
    std::printf("the plug-in refused the processing set-up\n");
    return false;
}

std::vector<uint8_t> SaveState(IComponent* component, bool& ok)
{
    host::MemoryStream stream;
    ok = component->getState(&stream) == kResultOk && !stream.bytes.empty();
    return stream.bytes;
}

} // namespace

bool Demo_PlayAndPrint(IComponent* component, IAudioProcessor* processor, bool transportRunning,
                       DemoPlayed* played)
{
    if (!Start(component, processor))
    {
        Processing_Stop(component, processor);
        return false;
    }
    *played = Play(processor, transportRunning);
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
    Processing_Block(a.processor, kDemoBlock, DemoTransport(0.0, false), none, &changes);
    Processing_Block(b.processor, kDemoBlock, DemoTransport(0.0, false), none);

    bool saved = false, resaved = false;
    std::vector<uint8_t> bytes = SaveState(a.component, saved);
    host::MemoryStream in(bytes);
    bool restored = b.component->setState(&in) == kResultOk;
    std::vector<uint8_t> again = SaveState(b.component, resaved);
    DemoPlayed fromA = Play(a.processor, true);
    DemoPlayed fromB = Play(b.processor, true);
    Processing_Stop(a.component, a.processor);
    Processing_Stop(b.component, b.processor);

    bool sameBytes = saved && resaved && again == bytes;
    bool written = true;
    if (statePath)
    {
        std::FILE* f = std::fopen(statePath, "wb");
        written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f && std::fclose(f) != 0) written = false;
        if (!written) std::printf("state: cannot write %s\n", statePath);
    }
    bool sameOutput = fromA.lines == fromB.lines && !fromA.lines.empty();
    std::printf("state: %zu bytes, restore %s, saved again %s, played %s (%zu events)\n", bytes.size(),
                restored ? "ok" : "refused", sameBytes ? "identical" : "different",
                sameOutput ? "identical" : "different", fromA.lines.size());
    return (restored && sameBytes && sameOutput && written) ? 0 : 1;
}
