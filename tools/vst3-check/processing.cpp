/*
 * Covers a plug-in object's life on the host side: PluginInstance makes the object and owns its
 * references, Processing_Start brings it to the processing state, Processing_Block runs one block,
 * and Processing_Stop undoes the start. Nothing is kept here between blocks, so the caller
 * advances the transport itself.
 */
#include "tools/vst3-check/processing.h"

#include <cmath>

using namespace Steinberg;
using namespace Steinberg::Vst;

PluginInstance::~PluginInstance()
{
    // Each pointer holds a reference of its own and is tested because Create may have stopped
    // early.
    if (controller) controller->release();
    if (processor) processor->release();
    if (component)
    {
        component->terminate();
        component->release();
    }
}

bool PluginInstance::Create(IPluginFactory* factory, const TUID cid)
{
    void* obj = nullptr;
    if (factory->createInstance(cid, IComponent::iid, &obj) != kResultOk || !obj) return false;
    component = static_cast<IComponent*>(obj);
    if (component->initialize(nullptr) != kResultOk) return false;
    component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
    component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
    // Only the processor is required; users of the controller must test it for null.
    return processor != nullptr;
}

bool Processing_Start(IComponent* component, IAudioProcessor* processor, double sampleRate, int32_t blockSize)
{
    // The order matters: VST3 takes the set-up only while the component is inactive. A refusal
    // returns without undoing the earlier steps, so the caller still calls Processing_Stop, as
    // ScriptPlay_Run does.
    ProcessSetup setup{kRealtime, kSample32, blockSize, sampleRate};
    if (processor->setupProcessing(setup) != kResultOk) return false;
    if (component->setActive(true) != kResultOk) return false;
    // Many plug-ins answer "not implemented" here; that is no refusal.
    tresult on = processor->setProcessing(true);
    return on == kResultOk || on == kNotImplemented;
}

void Processing_Stop(IComponent* component, IAudioProcessor* processor)
{
    processor->setProcessing(false);
    component->setActive(false);
}

std::vector<Event> Processing_Block(IAudioProcessor* processor, int32_t numSamples,
                                    const HostTransport& transport, host::EventList& in,
                                    host::ParamChanges* params)
{
    ProcessContext context{};
    context.state = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTimeSigValid |
                    (transport.playing ? ProcessContext::kPlaying : 0);
    context.sampleRate = transport.sampleRate;
    context.projectTimeMusic = transport.beats;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    if (transport.tempo > 0.0 && std::isfinite(transport.tempo))
    {
        context.state |= ProcessContext::kTempoValid;
        context.tempo = transport.tempo;
        // Two quarter notes at 120 BPM and 48000 Hz last one second and give sample 48000. Without
        // a tempo the position stays 0 unless the transport brings its own.
        context.projectTimeSamples =
            int64(std::llround(transport.beats * 60.0 / transport.tempo * transport.sampleRate));
    }
    if (transport.samples) context.projectTimeSamples = int64(*transport.samples);
    host::EventList out;
    host::ParamChanges outParams;
    ProcessData data;
    data.numSamples = numSamples;
    data.symbolicSampleSize = kSample32;
    data.inputEvents = &in;
    data.outputEvents = &out;
    data.processContext = &context;
    data.inputParameterChanges = params;
    // Parameter changes the plug-in sends back are dropped with this local.
    data.outputParameterChanges = &outParams;
    processor->process(data);
    return out.events;
}
