// Driving a loaded plug-in's audio processor as a host does: set-up, activation, one
// process call per block with the host's transport, events and parameter changes.
// The host's own thread; the plug-in is processed from here only.
#pragma once

#include "shell/testing/host_objects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdint>
#include <optional>
#include <vector>

// The transport of one block. A tempo of 0 is sent as "no tempo" (the valid flag clear).
struct HostTransport
{
    double sampleRate = 48000.0;
    double tempo = 120.0;
    double beats = 0.0; // song position in quarter notes
    bool playing = false;
    // Song position in samples; without it, the beats' at the tempo.
    std::optional<int64_t> samples = std::nullopt;
};

// One plug-in object as a host holds it: made by the factory and initialized, seen through
// its component, processor and controller; terminated and released with this record.
struct PluginInstance
{
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr; // none for a separate controller

    PluginInstance() = default;
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;
    ~PluginInstance();
    // False when no object could be made or initialized, or it has no processor.
    bool Create(Steinberg::IPluginFactory* factory, const Steinberg::TUID cid);
};

// Set-up for 32-bit samples, activation, processing on; false when the plug-in refuses any.
bool Processing_Start(Steinberg::Vst::IComponent* component, Steinberg::Vst::IAudioProcessor* processor,
                      double sampleRate, int32_t blockSize);
void Processing_Stop(Steinberg::Vst::IComponent* component, Steinberg::Vst::IAudioProcessor* processor);

// One process call of numSamples with the block's input; returns the events the plug-in sent.
std::vector<Steinberg::Vst::Event> Processing_Block(Steinberg::Vst::IAudioProcessor* processor,
                                                    int32_t numSamples, const HostTransport& transport,
                                                    host::EventList& in,
                                                    host::ParamChanges* params = nullptr);
