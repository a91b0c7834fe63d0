// The benchmarks' plug-in object and workload, through its VST3 interfaces: made by the
// module's factory, set up for 64-sample blocks at 48 kHz and active, four keys held at the
// first block, the transport running at 120 BPM. One thread.
#pragma once

#include "shell/nimbrel.h"
#include "shell/plugin_factory.h"
#include "shell/testing/host_objects.h"

struct ProcessWorkload
{
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::ProcessContext context = host::Transport(48000.0, 120.0, 0.0, true);
    host::EventList keys, none, out;
    Steinberg::Vst::ProcessData data;

    ProcessWorkload()
    {
        using namespace Steinberg::Vst;
        Steinberg::IPluginFactory* factory = PluginFactory_Get();
        void* obj = nullptr;
        factory->createInstance(kNimbrelClassId, IComponent::iid, &obj);
        factory->release();
        component = static_cast<IComponent*>(obj);
        component->initialize(nullptr);
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);

        out.events.reserve(1024);
        for (Steinberg::int16 pitch : {60, 64, 67, 71})
            keys.NoteOn(0, 0, pitch, 0.8f);
        data.numSamples = 64;
        data.processContext = &context;
        data.outputEvents = &out;
        data.inputEvents = &keys;
        processor->process(data);
        data.inputEvents = &none;
    }
    ~ProcessWorkload()
    {
        component->setActive(false);
        component->terminate();
        processor->release();
        component->release();
    }
    ProcessWorkload(const ProcessWorkload&) = delete;
    ProcessWorkload& operator=(const ProcessWorkload&) = delete;

    // The next block, the transport moved on by the last one.
    void Block()
    {
        out.events.clear();
        context.projectTimeMusic += 64.0 / 48000.0 * 2.0;
        context.projectTimeSamples += 64;
        processor->process(data);
    }
};
