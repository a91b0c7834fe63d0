// The VST3 calls of the plug-in object, as free functions on it. The thread each may run
// on is the host's, as VST3 gives it; each says which.
#pragma once

#include "core/persist/bank_chunk.h"
#include "shell/iplug_vst3.h"

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <cstdint>

// The program-list parameter and the bypass id the host may send.
constexpr uint32_t kPresetParamId = FourCC('p', 'r', 's', 't');
constexpr uint32_t kBypassParamId = FourCC('b', 'p', 'a', 's');

// --- Processing. Audio thread; holds the plug-in's lock throughout. Always ok.
Steinberg::tresult PluginShell_Process(IPlugVST3* plug, Steinberg::Vst::ProcessData& data);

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
Steinberg::tresult PluginShell_GetParamText(IPlugVST3* plug, uint32_t id, double x,
                                            Steinberg::Vst::String128 out);
double PluginShell_PlainToNormalized(uint32_t id, double plain);
double PluginShell_GetParamNormalized(IPlugVST3* plug, uint32_t id);
Steinberg::tresult PluginShell_SetParamNormalized(IPlugVST3* plug, uint32_t id, double x);
int32_t PluginShell_GetUnitCount(IPlugVST3* plug);
Steinberg::tresult PluginShell_GetUnitInfo(int32_t index, Steinberg::Vst::UnitInfo& out);
Steinberg::tresult PluginShell_GetProgramListInfo(int32_t index, Steinberg::Vst::ProgramListInfo& out);
Steinberg::tresult PluginShell_GetProgramName(IPlugVST3* plug, int32_t listId, int32_t program,
                                              Steinberg::Vst::String128 out);
// --- The editor view. UI thread.
// A new view (the caller owns its one reference) for the name "editor", none otherwise.
Steinberg::IPlugView* PluginShell_CreateView(IPlugVST3* plug, Steinberg::FIDString name);

// Hands the host every notification recorded where it could not be delivered. UI thread.
void PluginShell_DeliverHostNotifications(IPlugVST3* plug);

// --- State: the bank chunk, through the object's own host-state chunk. Any thread. The
// stream is read and written outside the plug-in's lock, which is held only to load a
// checked chunk or to write the bank into the chunk. A refused chunk answers false and
// leaves the loaded bank as it was.
Steinberg::tresult PluginShell_SetState(IPlugVST3* plug, BankChunk* chunk, Steinberg::IBStream* stream);
Steinberg::tresult PluginShell_GetState(IPlugVST3* plug, BankChunk* chunk, Steinberg::IBStream* stream);

// 8-bit text to the host's 16-bit text, character by character, at most 127 characters.
// Bytes above 127 widen as Latin-1 (unsigned), so a typed name never turns into
// characters of the U+FFxx block.
void Text_ToHost(const char* text, Steinberg::Vst::String128 out);
