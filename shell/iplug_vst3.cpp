#include "shell/iplug_vst3.h"

#include "core/params/param_host.h"
#include "shell/host_calls.h"
#include "shell/plugin_shell.h"

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// The gesture bit of an id the host takes edits of: a registered parameter it may change, or
// "Preset"; -1 for any other.
int32_t EditableBit(uint32_t id)
{
    const int32_t bit = HostEdit_Bit(id);
    return bit == kPresetEditBit || !HostParam_IsReadOnly(id) ? bit : -1;
}

} // namespace

IPlugVST3::IPlugVST3()
{
    std::memset(&mContext, 0, sizeof mContext);
    MidiOutQueue_Init(&mMidiOut);
    for (ShellChannel& c : mInChannels)
        c.connected = 1;
    for (ShellChannel& c : mOutChannels)
        c.connected = 1;
    // An instrument labels its outputs per pair.
    for (size_t first = 0; first + 2 <= mOutChannels.size(); first += 2)
        mOutLabels.push_back("Output " + std::to_string(first / 2 + 1));
}

IPlugVST3::~IPlugVST3()
{
    HostCallScope call;
    // A host that releases without terminate must not keep a timer into freed memory.
    HostTimer_Stop(mHostTimer);
    mHostTimer = nullptr;
    MidiOutQueue_Free(&mMidiOut);
}

// --- Transport: the getters read only the context copy of the current block.

float IPlugVST3::CountedPosition()
{
    // A host that gives no musical position still counts its song in samples: at the tempo
    // it gives, that is the position (0 until a context comes).
    const double rate = HostSampleRate();
    if (!(rate > 0.0)) return 0.0f;
    return float(double(mContext.projectTimeSamples) / rate * double(HostTempo()) / 60.0);
}

void IPlugVST3::HostTimeInfo(TimeInfo* out)
{
    out->tempo = mContext.tempo;
    out->samplePos = double(mContext.projectTimeSamples);
    out->ppqPos = mContext.projectTimeMusic;
    out->lastBar = mContext.barPositionMusic;
    out->cycleStart = mContext.cycleStartMusic;
    out->cycleEnd = mContext.cycleEndMusic;
    out->numerator = mContext.timeSigNumerator;
    out->denominator = mContext.timeSigDenominator;
    out->playing = (mContext.state & ProcessContext::kPlaying) ? 1 : 0;
    out->cycleActive = (mContext.state & ProcessContext::kCycleActive) ? 1 : 0;
}

void IPlugVST3::HostTimeSignature(int32_t* numerator, int32_t* denominator)
{
    *numerator = mContext.timeSigNumerator;
    *denominator = mContext.timeSigDenominator;
}

// --- MIDI output and host notification.

bool IPlugVST3::QueueMidiOut(const MidiMsg& msg)
{
    if (!HoldsLock() || !mInProcess)
        MidiOutInbox_Push(&mInbox, msg);
    else if (!MidiOutQueue_Add(&mMidiOut, msg))
    {
        // Everything queued lies at or before this message: the host may have it now.
        PluginShell_SendMidiOut(this, mOutputEvents);
        MidiOutQueue_Add(&mMidiOut, msg);
    }
    return true; // also when dropped: the engine is not told
}

void IPlugVST3::NotifyHostParam(int32_t index)
{
    if (!HostParam_IsRegistered(uint32_t(index))) return;
    if (HoldsLock())
    {
        // The component handler is not called under the lock. Inside processing the host
        // hears of the change as an output parameter change of this call.
        if (mInProcess && mOutputChanges)
        {
            const ParamValue value = Param_GetNormalizedForHost(ArpEngine, index);
            if (value == mHostView.values[index]) return;
            int32 point = 0;
            int32 queueIndex = 0;
            IParamValueQueue* queue = mOutputChanges->addParameterData(ParamID(index), queueIndex);
            if (queue && queue->addPoint(0, value, point) == kResultOk)
            {
                mHostView.values[index] = value;
                return;
            }
        }
        HostParamFlags_Set(&mPendingHostParams, index);
        return;
    }
    // Before the host set its handler it reads the values itself.
    if (!ComponentHandler()) return;
    HostParamFlags_Set(&mPendingHostParams, index);
    mHostNews.fetch_or(kHostNewsCheck, std::memory_order_relaxed);
    PluginShell_DeliverHostNotifications(this);
}

void IPlugVST3::DeliverHostNotifications()
{
    // Only once the outermost hold is released: the handler is never called under the lock.
    if (HoldsLock()) return;
    mHostNews.fetch_or(kHostNewsCheck, std::memory_order_relaxed);
    PluginShell_DeliverHostNotifications(this);
}

void IPlugVST3::BeginHostParamEdit(int32_t index)
{
    const int32_t bit = EditableBit(uint32_t(index));
    if (bit >= 0) EditBits_Put(mOpenEdits, bit, true);
}

void IPlugVST3::EndHostParamEdit(int32_t index)
{
    const int32_t bit = EditableBit(uint32_t(index));
    if (bit < 0) return;
    // What the gesture changed while the UI thread was inside a host's call goes inside it.
    if (EditBits_Test(mOpenEdits, bit)) PluginShell_DeliverHostNotifications(this);
    const bool begun = EditBits_Test(mSentEdits, bit);
    EditBits_Put(mOpenEdits, bit, false);
    EditBits_Put(mSentEdits, bit, false);
    if (!begun || !componentHandler) return;
    if (HostCalls_Inside())
        EditBits_Put(mDueEnds, bit, true);
    else
        componentHandler->endEdit(HostEdit_Id(bit));
}

void IPlugVST3::SendHostEdit(ParamID id, ParamValue value)
{
    IComponentHandler* handler = componentHandler;
    if (!handler) return;
    const int32_t bit = EditableBit(id);
    if (bit < 0) return;
    if (HostCalls_Inside())
    {
        EditBits_Put(mDueEdits, bit, true);
        return;
    }
    if (EditBits_Test(mOpenEdits, bit))
    {
        if (!EditBits_Test(mSentEdits, bit))
        {
            handler->beginEdit(id);
            EditBits_Put(mSentEdits, bit, true);
        }
        handler->performEdit(id, value);
        return;
    }
    handler->beginEdit(id);
    handler->performEdit(id, value);
    handler->endEdit(id);
}

// --- VST3 calls, answered by the PluginShell_* operations.

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context)
{
    HostCallScope call;
    return PluginShell_Initialize(this, context);
}

tresult PLUGIN_API IPlugVST3::terminate()
{
    HostCallScope call;
    HostTimer_Stop(mHostTimer);
    mHostTimer = nullptr;
    std::memset(mOpenEdits, 0, sizeof mOpenEdits);
    std::memset(mSentEdits, 0, sizeof mSentEdits);
    std::memset(mDueEdits, 0, sizeof mDueEdits);
    std::memset(mDueEnds, 0, sizeof mDueEnds);
    mInitialized = false;
    return SingleComponentEffect::terminate();
}

tresult PLUGIN_API IPlugVST3::setActive(TBool state)
{
    HostCallScope call;
    return PluginShell_SetActive(this, state != 0);
}

tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
{
    HostCallScope call;
    return PluginShell_SetBusArrangements(this, inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 size)
{
    HostCallScope call;
    return PluginShell_CanProcessSampleSize(size);
}

uint32 PLUGIN_API IPlugVST3::getLatencySamples()
{
    HostCallScope call;
    return uint32(PluginShell_GetLatency(this));
}

tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup)
{
    HostCallScope call;
    return PluginShell_SetupProcessing(this, setup);
}

tresult PLUGIN_API IPlugVST3::process(ProcessData& data)
{
    return PluginShell_Process(this, data);
}

uint32 PLUGIN_API IPlugVST3::getProcessContextRequirements()
{
    HostCallScope call;
    return PluginShell_GetProcessContextRequirements();
}

tresult PLUGIN_API IPlugVST3::getParameterInfo(int32 index, ParameterInfo& info)
{
    HostCallScope call;
    if (index < 0 || index >= parameters.getParameterCount()) return kInvalidArgument;
    return EditControllerEx1::getParameterInfo(index, info);
}

tresult PLUGIN_API IPlugVST3::setComponentState(IBStream*)
{
    HostCallScope call;
    return PluginShell_SetComponentState(this);
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID id, ParamValue x, String128 out)
{
    HostCallScope call;
    return PluginShell_GetParamText(this, id, x, out);
}

tresult PLUGIN_API IPlugVST3::getParamValueByString(ParamID id, TChar* text, ParamValue& x)
{
    HostCallScope call;
    return PluginShell_GetParamValueByString(this, id, text, x);
}

ParamValue PLUGIN_API IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue x)
{
    HostCallScope call;
    return PluginShell_NormalizedToPlain(this, id, x);
}

ParamValue PLUGIN_API IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plain)
{
    HostCallScope call;
    return PluginShell_PlainToNormalized(this, id, plain);
}

ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID id)
{
    HostCallScope call;
    return PluginShell_GetParamNormalized(this, id);
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID id, ParamValue x)
{
    HostCallScope call;
    return PluginShell_SetParamNormalized(this, id, x);
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name)
{
    HostCallScope call;
    return PluginShell_CreateView(this, name);
}

tresult PLUGIN_API IPlugVST3::setComponentHandler(IComponentHandler* handler)
{
    HostCallScope call;
    if (handler != componentHandler)
    {
        // Begun gestures belong to the old handler; open ones begin again at the new one.
        std::memset(mSentEdits, 0, sizeof mSentEdits);
        std::memset(mDueEnds, 0, sizeof mDueEnds);
    }
    // What was recorded before reaches the new handler at the next delivery.
    return EditControllerEx1::setComponentHandler(handler);
}

int32 PLUGIN_API IPlugVST3::getUnitCount()
{
    HostCallScope call;
    return PluginShell_GetUnitCount(this);
}

tresult PLUGIN_API IPlugVST3::getUnitInfo(int32 index, UnitInfo& info)
{
    HostCallScope call;
    return PluginShell_GetUnitInfo(index, info);
}

tresult PLUGIN_API IPlugVST3::getProgramListInfo(int32 index, ProgramListInfo& info)
{
    HostCallScope call;
    return PluginShell_GetProgramListInfo(index, info);
}

tresult PLUGIN_API IPlugVST3::getProgramName(ProgramListID listId, int32 program, String128 name)
{
    HostCallScope call;
    return PluginShell_GetProgramName(this, listId, program, name);
}
