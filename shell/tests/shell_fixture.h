// A plug-in object as a host holds it: made by the module's factory, seen through its
// component, processor, controller and unit interfaces.
#pragma once

#include "shell/nimbrel.h"
#include "shell/plugin_factory.h"
#include "shell/plugin_shell.h"
#include "shell/testing/host_objects.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <string>

namespace shelltest
{

using namespace Steinberg;
using namespace Steinberg::Vst;

inline std::string ToUtf8(const char16* text)
{
    std::string s;
    for (; text && *text; ++text)
        s += char(*text);
    return s;
}

// One block as a host's audio thread calls it; returns the output events.
inline std::vector<Event> ProcessBlock(IAudioProcessor* processor, int32 samples,
                                       host::EventList* in = nullptr, ProcessContext* context = nullptr,
                                       host::ParamChanges* params = nullptr,
                                       host::ParamChanges* outParams = nullptr)
{
    host::EventList out;
    ProcessData data;
    data.numSamples = samples;
    data.inputEvents = in;
    data.outputEvents = &out;
    data.processContext = context;
    data.inputParameterChanges = params;
    data.outputParameterChanges = outParams;
    EXPECT_EQ(processor->process(data), kResultOk);
    return out.events;
}

struct Plugin
{
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IUnitInfo* units = nullptr;
    Nimbrel* plug = nullptr;

    explicit Plugin(bool initialize = true)
    {
        IPluginFactory* factory = PluginFactory_Get();
        void* obj = nullptr;
        EXPECT_EQ(factory->createInstance(kNimbrelClassId, IComponent::iid, &obj), kResultOk);
        factory->release();
        component = static_cast<IComponent*>(obj);
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
        component->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units));
        plug = static_cast<Nimbrel*>(processor);
        if (initialize)
        {
            EXPECT_EQ(component->initialize(nullptr), kResultOk);
        }
    }
    ~Plugin()
    {
        component->setActive(false);
        component->terminate();
        units->release();
        controller->release();
        processor->release();
        component->release();
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    void Start(double sampleRate = 48000.0, int32 blockSize = 512, int32 sampleSize = kSample32)
    {
        ProcessSetup setup{kRealtime, sampleSize, blockSize, sampleRate};
        EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(component->setActive(true), kResultOk);
    }

    // One block; returns the output events.
    std::vector<Event> Process(int32 samples, host::EventList* in = nullptr,
                               ProcessContext* context = nullptr, host::ParamChanges* params = nullptr,
                               host::ParamChanges* outParams = nullptr)
    {
        return ProcessBlock(processor, samples, in, context, params, outParams);
    }

    // The host's run loop goes round once: what waited for the plug-in's timer reaches the
    // host now, outside every call it makes.
    void Tick() { PluginShell_DeliverHostNotifications(plug); }

    std::vector<uint8_t> SaveState()
    {
        host::MemoryStream s;
        EXPECT_EQ(component->getState(&s), kResultOk);
        return s.bytes;
    }
};

} // namespace shelltest
