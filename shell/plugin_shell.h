// The VST3 calls of the plug-in object, as free functions on it. The thread each may run
// on is the host's, as VST3 gives it; each says which.
#pragma once

#include "core/params/param_host.h"
#include "core/persist/bank_chunk.h"
#include "shell/iplug_vst3.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <cstdint>

// The bypass id the host may send.
constexpr uint32_t kBypassParamId = FourCC('b', 'p', 'a', 's');
static_assert(kPresetParamId == FourCC('p', 'r', 's', 't'));

// --- Processing. Audio thread; holds the plug-in's lock throughout. Always ok.
Steinberg::tresult PluginShell_Process(IPlugVST3* plug, Steinberg::Vst::ProcessData& data);
// Hands the pending output messages to the host's list (none: they are discarded) and
// empties the queue. Audio thread, inside processing.
void PluginShell_SendMidiOut(IPlugVST3* plug, Steinberg::Vst::IEventList* out);

// --- Buses and set-up. UI thread, while not processing (setActive: any thread).
void PluginShell_RegisterBuses(IPlugVST3* plug);
Steinberg::tresult PluginShell_SetBusArrangements(IPlugVST3* plug, Steinberg::Vst::SpeakerArrangement* inputs,
                                                  int32_t numIns, Steinberg::Vst::SpeakerArrangement* outputs,
                                                  int32_t numOuts);
Steinberg::tresult PluginShell_SetActive(IPlugVST3* plug, bool state);
Steinberg::tresult PluginShell_SetupProcessing(IPlugVST3* plug, const Steinberg::Vst::ProcessSetup& setup);
Steinberg::tresult PluginShell_CanProcessSampleSize(int32_t symbolicSampleSize);
int32_t PluginShell_GetLatency(IPlugVST3* plug);
Steinberg::Vst::SpeakerArrangement PluginShell_ChannelsToArrangement(int32_t channels);
// The fields of the host's process context the engine reads.
uint32_t PluginShell_GetProcessContextRequirements();

// --- Parameters, units and the program list. UI thread. Those that read or write the
// engine hold the plug-in's lock for that alone, never while calling the host.
Steinberg::tresult PluginShell_Initialize(IPlugVST3* plug, Steinberg::FUnknown* context);
// Every conversion is the store's (core/params/param_host.h); "Preset" converts its program
// 0..127 the same way.
Steinberg::tresult PluginShell_GetParamText(IPlugVST3* plug, uint32_t id, double x,
                                            Steinberg::Vst::String128 out);
Steinberg::tresult PluginShell_GetParamValueByString(IPlugVST3* plug, uint32_t id,
                                                     const Steinberg::Vst::TChar* text, double& x);
double PluginShell_PlainToNormalized(IPlugVST3* plug, uint32_t id, double plain);
double PluginShell_NormalizedToPlain(IPlugVST3* plug, uint32_t id, double x);
double PluginShell_GetParamNormalized(IPlugVST3* plug, uint32_t id);
// Stores the value without the engine's reaction, which the processing call runs when the
// same parameter reaches it; the controls that show it are redrawn by the editor's next tick.
Steinberg::tresult PluginShell_SetParamNormalized(IPlugVST3* plug, uint32_t id, double x);
// The parts of a parameter's info that follow the definitions in force: the step count and
// the default.
void PluginShell_UpdateParamInfo(IPlugVST3* plug, Steinberg::Vst::ParameterInfo& info);
// The host gave the controller the component's state: it reads every value again.
Steinberg::tresult PluginShell_SetComponentState(IPlugVST3* plug);
int32_t PluginShell_GetUnitCount(IPlugVST3* plug);
Steinberg::tresult PluginShell_GetUnitInfo(int32_t index, Steinberg::Vst::UnitInfo& out);
Steinberg::tresult PluginShell_GetProgramListInfo(int32_t index, Steinberg::Vst::ProgramListInfo& out);
Steinberg::tresult PluginShell_GetProgramName(IPlugVST3* plug, int32_t listId, int32_t program,
                                              Steinberg::Vst::String128 out);
// --- The editor view. UI thread.
// A new view (the caller owns its one reference) for the name "editor", none otherwise.
Steinberg::IPlugView* PluginShell_CreateView(IPlugVST3* plug, Steinberg::FIDString name);

// Hands the host what it must hear of (host_view.h): the edits and gesture ends that waited,
// the parameters recorded where they could not be delivered, and whatever else changed since
// the last check. Only from the plug-in's own code on the UI thread (an editor event, a tick),
// not holding the lock: inside any call from the host nothing is sent and everything waits
// for the next delivery. Nothing without a component handler.
void PluginShell_DeliverHostNotifications(IPlugVST3* plug);

// --- State: the bank chunk, through the process's one host-state chunk, which keeps the
// state calls of every object out of each other. Any thread. The stream is read and written
// outside the plug-in's lock, which is held only to load a checked chunk or to write the
// bank into the chunk. A refused chunk answers false and leaves the loaded bank as it was.
Steinberg::tresult PluginShell_SetState(IPlugVST3* plug, Steinberg::IBStream* stream);
Steinberg::tresult PluginShell_GetState(IPlugVST3* plug, Steinberg::IBStream* stream);

// 8-bit text to the host's 16-bit text, character by character, at most 127 characters.
// Bytes above 127 widen as Latin-1 (unsigned), so a typed name never turns into
// characters of the U+FFxx block.
void Text_ToHost(const char* text, Steinberg::Vst::String128 out);
// The host's 16-bit text as 8-bit text of at most capacity - 1 characters; characters past
// Latin-1 become '?'.
void Text_FromHost(const Steinberg::Vst::TChar* text, char* out, int32_t capacity);
