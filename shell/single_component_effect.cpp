/*
 * Keeps the buses and the processing setup of an effect that is component and controller in one
 * object. The host's bus calls go through getBusList, which picks one of four lists by media type
 * and direction, and an index is checked against that list before use. Nothing here adds a bus, so
 * each list is empty until other code fills it. terminate empties the parameters and buses before
 * the SDK's base class shuts down.
 */
#include "shell/single_component_effect.h"

#include "shell/host_calls.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

SingleComponentEffect::SingleComponentEffect()
    : audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput), eventInputs(kEvent, kInput),
      eventOutputs(kEvent, kOutput)
{
    // Until setupProcessing is called the block size and the sample rate are 0, so neither may be
    // used as a divisor before then.
    processSetup = ProcessSetup{kRealtime, kSample32, 0, 0.0};
}

SingleComponentEffect::~SingleComponentEffect() = default;

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
    parameters.removeAll();
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
    return EditControllerEx1::terminate();
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    // A direction other than kInput gets the output list; only an unknown type gives nullptr.
    if (type == kAudio) return dir == kInput ? &audioInputs : &audioOutputs;
    if (type == kEvent) return dir == kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    HostCallScope call;
    BusList* list = getBusList(type, dir);
    return list ? int32(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& info)
{
    HostCallScope call;
    BusList* list = getBusList(type, dir);
    // With two buses, 0 and 1 pass while -1 and 2 are refused.
    if (!list || index < 0 || index >= int32(list->size())) return kInvalidArgument;
    // The SDK's bus does not fill in its type and direction, so they are set here before getInfo
    // adds the rest.
    info.mediaType = type;
    info.direction = dir;
    return list->at(size_t(index))->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state)
{
    HostCallScope call;
    BusList* list = getBusList(type, dir);
    if (!list || index < 0 || index >= int32(list->size())) return kInvalidArgument;
    list->at(size_t(index))->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arr)
{
    HostCallScope call;
    BusList* list = getBusList(kAudio, dir);
    if (!list || index < 0 || index >= int32(list->size())) return kInvalidArgument;
    // The cast gives null for a bus that is not an AudioBus, and arr is then left as it was.
    auto* bus = FCast<AudioBus>(list->at(size_t(index)).get());
    if (!bus) return kResultFalse;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    HostCallScope call;
    processSetup = setup;
    return kResultOk;
}
