// Playing a driver script (tools/cli/script.h) through a loaded plug-in as a host does:
// the transport in the process context, notes as note-on and note-off events, parameter
// sets as parameter changes of the block's process call, each value normalised by the
// plug-in's own plainParamToNormalized and set on its controller first, as a DAW's control
// does, so that a set follows the definitions the sets before it made. Prints the same lines as the core
// driver; input the plug-in is never given as an event (controllers, program changes, pressure, bend: the
// plug-in converts only notes), and chain values a host cannot reach, are reported as "B skipped ...". The
// host's own thread.
#pragma once

#include "tools/cli/script.h"
#include "tools/vst3-check/midi_events.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <ostream>
#include <string>
#include <vector>

struct ScriptHost
{
    Steinberg::Vst::IComponent* component;
    Steinberg::Vst::IAudioProcessor* processor;
    Steinberg::Vst::IEditController* controller; // may be null when the script sets no parameter
};

// Runs the whole script from a fresh activation, in the process calls blocks asks for; the
// messages the plug-in sent are added to played, timed in the script's blocks. False with a
// reason in error when the plug-in cannot be set up for it.
bool ScriptPlay_Run(const ScriptHost& host, const Script& script, const ScriptBlocks& blocks,
                    std::ostream& out, std::vector<OutMessage>* played, std::string* error);

// The sample rate the plug-in is set up with: the host's or the script's, or the fallback
// for "none".
double ScriptPlay_SampleRate(const Script& script, const ScriptBlocks& blocks);
