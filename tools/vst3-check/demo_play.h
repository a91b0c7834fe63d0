// The built-in runs: a C major chord held for two bars at 120 BPM (48 kHz, 64-sample
// blocks unless the host's options say otherwise) over a running transport or with it
// stopped, and a state saved from one instance and restored into a second. The host's own
// thread.
#pragma once

#include "tools/cli/script.h"
#include "tools/vst3-check/midi_events.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr double kDemoRate = 48000.0, kDemoTempo = 120.0;
constexpr int32_t kDemoBlock = 64;

struct DemoPlayed
{
    std::vector<std::string> lines;   // "  0.000  note on   ch  1  pitch  60  vel 101", at its beat
    std::vector<OutMessage> messages; // the same events as MIDI, timed in 64-sample blocks
    int32_t blocks = 0;               // 64-sample blocks of the run
    double sampleRate = kDemoRate;
    int hanging = 0; // notes still on at the end
};

// Plays the chord and prints it; false when nothing played, a note stays on or the plug-in
// refused the set-up.
bool Demo_PlayAndPrint(Steinberg::Vst::IComponent* component, Steinberg::Vst::IAudioProcessor* processor,
                       bool transportRunning, const ScriptBlocks& blocks, DemoPlayed* played);

// The state round trip between two new instances of a class, the saved bytes written to
// statePath when given; the number of failures.
int Demo_CheckState(Steinberg::IPluginFactory* factory, const Steinberg::TUID cid, const char* statePath);
