// The VST3 layer: our plug-in base joined with the single-component effect. It answers
// the host's VST3 calls (through the PluginShell_* operations) and the engine's transport,
// MIDI output and host-notification slots.
#pragma once

#include "core/params/param_host.h"
#include "shell/host_param_flags.h"
#include "shell/host_timer.h"
#include "shell/host_view.h"
#include "shell/iplug_base.h"
#include "shell/midi_out_inbox.h"
#include "shell/midi_out_queue.h"
#include "shell/single_component_effect.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <atomic>
#include <thread>
#include <vector>

class IPlugVST3;
class IPlugVST3View;

// What a delivery must look at besides the recorded parameters.
constexpr uint32_t kHostNewsCheck = 1; // values, infos, the program or the bank may have changed

// The gesture records (mOpenEdits...) hold a bit per parameter index and one for "Preset".
constexpr int32_t kPresetEditBit = kHostParamFlagCount - 1;
static_assert(Par::HostLast < kPresetEditBit);
// The bit of a host id: its index for a registered parameter, kPresetEditBit for "Preset",
// -1 for any other id. Any thread.
inline int32_t HostEdit_Bit(uint32_t id)
{
    if (id == kPresetParamId) return kPresetEditBit;
    return HostParam_IsRegistered(id) ? int32_t(id) : -1;
}
inline uint32_t HostEdit_Id(int32_t bit)
{
    return bit == kPresetEditBit ? kPresetParamId : uint32_t(bit);
}

class IPlugVST3 : public IPlugBase, public SingleComponentEffect
{
  public:
    IPlugVST3();
    ~IPlugVST3() override;

    // --- The engine's slots (PlugInterface / IPlugBase).
    int64_t HostSamplePosition() final { return mContext.projectTimeSamples; }
    float HostPosition() final
    {
        if (mContext.state & Steinberg::Vst::ProcessContext::kProjectTimeMusicValid)
            return float(mContext.projectTimeMusic);
        return CountedPosition();
    }
    float CountedPosition(); // the position the sample count gives at the host's tempo
    bool IsTransportPlaying() final
    {
        return (mContext.state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
    }
    float HostTempo() final
    {
        // A host that has given no tempo yet (or 0) would stop the clock: the engine's
        // 120 BPM stands in.
        if ((mContext.state & Steinberg::Vst::ProcessContext::kTempoValid) && mContext.tempo > 0.0)
            return float(mContext.tempo);
        return 120.0f;
    }
    // All of them at once, for the engine's block start.
    HostTransport BlockTransport()
    {
        return {HostSamplePosition(), IPlugBase::HostSampleRate(), HostTempo(), HostPosition(),
                IsTransportPlaying()};
    }
    void HostTimeInfo(TimeInfo* out) override;
    void HostTimeSignature(int32_t* numerator, int32_t* denominator) override;
    // Inside processing straight into the queue, which, when full, first hands what it holds
    // to the host (the engine queues in time order); from anywhere else through the inbox.
    bool QueueMidiOut(const MidiMsg& msg) override;
    // The host hears of a changed parameter. Inside processing: an output parameter change
    // of this call; on the UI thread, not holding the lock and outside every call from the
    // host: the host's edit now, with whatever else changed (see host_view.h); otherwise
    // recorded and delivered at the next chance: the lock's release by the editor, an editor
    // event, the plug-in's or the editor's tick. Nothing for an id that is no host parameter,
    // nor for a value the host holds; a read-only one reaches the host as values changed.
    void NotifyHostParam(int32_t index) override;
    // A control's gesture of a parameter index or "Preset" (kPresetParamId): begun at the host
    // only with its first change, so a press that changes nothing sends nothing, and ended
    // only when begun, after every edit of it still waiting for a delivery; an end asked for
    // inside a call from the host (a view removed mid-drag) reaches it at the next delivery.
    // Nothing for a read-only parameter or any other id. UI thread; a begin may come under
    // the lock, an end never does.
    void BeginHostParamEdit(int32_t index) override;
    void EndHostParamEdit(int32_t index) override;
    // The editor's hold of the plug-in's lock ended. While it is held the UI thread counts
    // as inside a locked call: the engine's MIDI goes straight into the queue and its host
    // notifications are recorded, since a host may call back into the plug-in, which takes
    // the lock. Releasing the outermost hold delivers them, with whatever else changed under
    // it, unless the editor acted inside a host's call (then the next delivery does). UI thread.
    void DeliverHostNotifications() override;
    // One edit to the host: the perform alone inside an open gesture (begun first when it
    // has not been), else begin, perform and end. Inside a call from the host the edit waits
    // for the next delivery, which sends the value of that moment. UI thread, not holding
    // the lock.
    void SendHostEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    // The host's context menu for the parameter, through the view that shows the editor;
    // nothing without one, without a component handler or without the host's menus.
    void ShowHostParamMenu(int32_t index, int32_t x, int32_t y) override;
    // The frame of the view that shows the editor is asked for the new size; nothing
    // without an editor, such a view or its frame.
    void RequestEditorResize(int32_t width, int32_t height) override;

    // --- VST3: IPluginBase
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API setActive(Steinberg::TBool state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs,
                                          int32 numOuts) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    uint32 PLUGIN_API getProcessContextRequirements() override;

    // IEditController
    // The SDK's answer throws for an index past the end; a host must get an error code.
    tresult PLUGIN_API getParameterInfo(int32 index, Steinberg::Vst::ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue x,
                                             Steinberg::Vst::String128 out) override;
    tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* text,
                                             Steinberg::Vst::ParamValue& x) override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                                 Steinberg::Vst::ParamValue x) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                                 Steinberg::Vst::ParamValue plain) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue x) override;
    tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    // The component's state is this object's own: the host is told to read every value again.
    tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API setKnobMode(Steinberg::Vst::KnobMode) override { return Steinberg::kResultOk; }
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // IUnitInfo
    int32 PLUGIN_API getUnitCount() override;
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override { return 0; }
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                      Steinberg::Vst::String128 name) override;
    tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, int32, Steinberg::Vst::CString,
                                      Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID, int32) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, int32, Steinberg::int16,
                                           Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return Steinberg::Vst::kRootUnitId; }
    tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID) override { return Steinberg::kNotImplemented; }
    tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, int32, int32,
                                    Steinberg::Vst::UnitID&) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult PLUGIN_API setUnitProgramData(int32, int32, Steinberg::IBStream*) override
    {
        return Steinberg::kNotImplemented;
    }

    OBJ_METHODS(IPlugVST3, SingleComponentEffect)

    // The SDK base's copies, for the PluginShell_* operations.
    Steinberg::Vst::BusList& AudioOutputs() { return audioOutputs; }
    Steinberg::Vst::BusList& AudioInputs() { return audioInputs; }
    Steinberg::Vst::BusList& EventInputs() { return eventInputs; }
    Steinberg::Vst::BusList& EventOutputs() { return eventOutputs; }
    Steinberg::Vst::ProcessSetup& Setup() { return processSetup; }
    Steinberg::Vst::ParameterContainer& Parameters() { return parameters; }
    Steinberg::FUnknown* HostContext() const { return hostContext; }
    Steinberg::Vst::IComponentHandler* ComponentHandler() const { return componentHandler; }
    bool mInitialized = false; // from initialize to terminate
    MidiOutQueue mMidiOut;
    Steinberg::Vst::ProcessContext mContext;
    // The views made for the host, oldest first, and the one whose window shows the editor.
    std::vector<IPlugVST3View*> mViews;
    IPlugVST3View* mEditorView = nullptr;

    // Cross-thread traffic of the engine's slots (see QueueMidiOut, NotifyHostParam).
    MidiOutInbox mInbox;
    HostParamFlags mPendingHostParams{};
    HostView mHostView;                 // under the lock
    std::atomic<uint32_t> mHostNews{0}; // kHostNews* for the next delivery
    // The gestures, by HostEdit_Bit.
    uint64_t mOpenEdits[kHostParamFlagCount / 64] = {}; // UI thread: gestures begun, not yet ended
    uint64_t mSentEdits[kHostParamFlagCount / 64] = {}; // UI thread: ... whose begin reached the host
    uint64_t mDueEdits[kHostParamFlagCount / 64] = {};  // UI thread: edits waiting for a delivery
    uint64_t mDueEnds[kHostParamFlagCount / 64] = {};   // UI thread: ends of gestures waiting for it
    Steinberg::Vst::IParameterChanges* mOutputChanges = nullptr; // of the running process call
    Steinberg::Vst::IEventList* mOutputEvents = nullptr;         // of the running process call
    bool mInProcess = false;                                     // under the lock: a processing call holds it
    HostTimer* mHostTimer = nullptr; // from initialize to terminate, where the host allows one
};
