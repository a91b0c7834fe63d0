// Component, audio processor and edit controller in one object, built on the SDK's edit
// controller with units. The component's state calls and the controller's state calls
// share one signature; ComponentStateCalls gives the component's pair names of their own
// so the two never override each other.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

// IComponent and the edit controller each have a virtual setState and getState with the same
// signature, so one override in a class derived from both would replace both pairs. Here the
// component's pair is final and forwards to setComponentData and getComponentData: a call through
// an IComponent pointer ends there, one through an IEditController pointer in the controller's own
// methods. Declaring setState(IBStream*) in a class below this one does not compile.
class ComponentStateCalls : public Steinberg::Vst::IComponent
{
  public:
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final
    {
        return setComponentData(state);
    }
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final
    {
        return getComponentData(state);
    }

    // The component's state: the whole bank.
    virtual Steinberg::tresult setComponentData(Steinberg::IBStream* state) = 0;
    // Pure like its partner, and not implemented by SingleComponentEffect, which therefore stays
    // abstract: a derived class must supply both.
    virtual Steinberg::tresult getComponentData(Steinberg::IBStream* state) = 0;
};

// The component and the controller both inherit IPluginBase, so the single initialize and
// terminate below serve either interface. The inline answers are defaults for a derived class to
// override where it does more.
class SingleComponentEffect : public Steinberg::Vst::EditControllerEx1,
                              public ComponentStateCalls,
                              public Steinberg::Vst::IAudioProcessor,
                              public Steinberg::Vst::IProcessContextRequirements
{
  public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using uint32 = Steinberg::uint32;

    SingleComponentEffect();
    ~SingleComponentEffect() override;

    // IPluginBase, shared by the component and the controller.
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(Steinberg::TUID) override { return Steinberg::kNotImplemented; }
    tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode) override { return Steinberg::kNotImplemented; }
    int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                  int32 index, Steinberg::Vst::BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo&, Steinberg::Vst::RoutingInfo&) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                   int32 index, Steinberg::TBool state) override;
    // Switching on and off are both accepted with no effect.
    tresult PLUGIN_API setActive(Steinberg::TBool) override { return Steinberg::kResultOk; }

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement*, int32,
                                          Steinberg::Vst::SpeakerArrangement*, int32) override
    {
        // Each arrangement the host proposes is refused, so the buses keep the ones they were made
        // with.
        return Steinberg::kResultFalse;
    }
    tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, int32 index,
                                         Steinberg::Vst::SpeakerArrangement& arr) override;
    // Refuses 32-bit samples as well as 64-bit ones; a derived class that processes audio has to
    // override this.
    tresult PLUGIN_API canProcessSampleSize(int32) override { return Steinberg::kResultFalse; }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(Steinberg::TBool) override { return Steinberg::kNotImplemented; }
    // Reports success without touching the data, so output buffers keep whatever the host left in
    // them.
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData&) override { return Steinberg::kResultOk; }
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    // IProcessContextRequirements
    uint32 PLUGIN_API getProcessContextRequirements() override { return 0; }

    // The bus list of a type and direction; nullptr for an unknown one.
    Steinberg::Vst::BusList* getBusList(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir);

    // These macros make the three added interfaces and those of EditControllerEx1 reachable by
    // queryInterface on one object with one reference count. An interface missing from the list
    // would not be found by a host asking for it. Each successful query adds a reference: a host
    // that creates the component and then asks for the processor and the controller holds three,
    // and must release three times.
    OBJ_METHODS(SingleComponentEffect, EditControllerEx1)
    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Vst::IComponent)
    DEF_INTERFACE(Steinberg::Vst::IAudioProcessor)
    DEF_INTERFACE(Steinberg::Vst::IProcessContextRequirements)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

  protected:
    // A bus's position in its list is the index the host uses for it, so reordering a list changes
    // which bus a host call reaches.
    Steinberg::Vst::BusList audioInputs;
    Steinberg::Vst::BusList audioOutputs;
    Steinberg::Vst::BusList eventInputs;
    Steinberg::Vst::BusList eventOutputs;
    // The setup the host last gave, copied whole and without checks.
    Steinberg::Vst::ProcessSetup processSetup;
};
