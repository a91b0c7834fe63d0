// Buses, the host's arrangement request, activation and the processing set-up.
#include "shell/plugin_shell.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr int32 kMidiChannels = 16;

AudioBus* NewAudioBus(const char* name, SpeakerArrangement arrangement)
{
    String128 text;
    Text_ToHost(name, text);
    return new AudioBus(text, kMain, BusInfo::kDefaultActive, arrangement);
}

int32_t SpeakerCount(SpeakerArrangement arrangement)
{
    return int32_t(__builtin_popcountll(uint64(arrangement)));
}

} // namespace

SpeakerArrangement PluginShell_ChannelsToArrangement(int32_t channels)
{
    return channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
}

void PluginShell_RegisterBuses(IPlugVST3* plug)
{
    // No audio input: there is no input channel. One stereo output per channel pair.
    for (size_t pair = 0; pair < plug->mOutLabels.size(); ++pair)
        plug->AudioOutputs().push_back(
            IPtr<Bus>(NewAudioBus(plug->mOutLabels[pair].c_str(), SpeakerArr::kStereo), false));
    if (!plug->mDoesMidi) return;
    // 16 channels each way: the input filter chooses among 16, MIDI Out Channel and the gate
    // lane's channels reach 16; a host routing by the declared channels keeps them all.
    String128 text;
    Text_ToHost("MIDI Input", text);
    plug->EventInputs().push_back(
        IPtr<Bus>(new EventBus(text, kMain, BusInfo::kDefaultActive, kMidiChannels), false));
    Text_ToHost("MIDI Output", text);
    plug->EventOutputs().push_back(
        IPtr<Bus>(new EventBus(text, kMain, BusInfo::kDefaultActive, kMidiChannels), false));
}

tresult PluginShell_SetBusArrangements(IPlugVST3* plug, SpeakerArrangement* inputs, int32_t numIns,
                                       SpeakerArrangement* outputs, int32_t numOuts)
{
    int32_t inCh = (inputs && numIns > 0) ? SpeakerCount(inputs[0]) : 0;
    int32_t outCh = (outputs && numOuts > 0) ? SpeakerCount(outputs[0]) : 0;
    // A refused request leaves the buses as they were, so every check comes first.
    if (numIns < 0 || numIns > 1 || numOuts < 0 || !plug->LegalIO(inCh, outCh)) return kResultFalse;

    for (auto* list : {&plug->mInChannels, &plug->mOutChannels})
        for (ShellChannel& c : *list)
        {
            c.connected = 0;
            c.samples = c.scratch.data();
        }
    BusList& outs = plug->AudioOutputs();
    auto* first = outs.empty() ? nullptr : FCast<AudioBus>(outs.at(0).get());
    if (!first || SpeakerCount(first->getArrangement()) != outCh)
    {
        outs.clear();
        outs.push_back(IPtr<Bus>(NewAudioBus("Output", PluginShell_ChannelsToArrangement(outCh)), false));
    }
    return kResultOk;
}

tresult PluginShell_SetActive(IPlugVST3* plug, bool state)
{
    plug->ActivationHook(state);
    return kResultOk;
}

tresult PluginShell_SetupProcessing(IPlugVST3* plug, const ProcessSetup& setup)
{
    if (setup.symbolicSampleSize < kSample32 || setup.symbolicSampleSize > kSample64) return kResultFalse;
    // The engine divides by the sample rate; a host's 0 or NaN is refused, not stored.
    if (!(setup.sampleRate > 0.0) || !std::isfinite(setup.sampleRate) || setup.maxSamplesPerBlock < 0)
        return kResultFalse;
    plug->mBypassed = 0;
    plug->mSampleRate = float(setup.sampleRate);
    plug->ApplyBlockSize(setup.maxSamplesPerBlock);
    plug->Setup() = setup;
    return kResultOk;
}

tresult PluginShell_CanProcessSampleSize(int32_t size)
{
    return (size == kSample32 || size == kSample64) ? kResultOk : kResultFalse;
}

int32_t PluginShell_GetLatency(IPlugVST3* plug)
{
    return plug->mLatency;
}

uint32_t PluginShell_GetProcessContextRequirements()
{
    // The engine follows the host's tempo, position and transport; asking for them lets a
    // host that honours this call keep the arpeggiator on its clock.
    using R = IProcessContextRequirements;
    return R::kNeedTempo | R::kNeedProjectTimeMusic | R::kNeedTransportState | R::kNeedBarPositionMusic |
           R::kNeedCycleMusic | R::kNeedTimeSignature;
}
