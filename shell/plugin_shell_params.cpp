// Host parameters, their texts and normalisation, units and the program list.
#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "core/params/param_text.h"
#include "shell/host_parameter.h"
#include "shell/plugin_shell.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// "Preset" chooses one of the 128 programs, converted as every parameter is.
constexpr int32_t kLastProgram = kProgramCount - 1;

ParameterInfo PresetInfo()
{
    ParameterInfo info{};
    info.id = kPresetParamId;
    Text_ToHost("Preset", info.title);
    info.stepCount = kLastProgram;
    info.defaultNormalizedValue = Param_ValueToNormalized(0, 0, kLastProgram);
    info.unitId = kRootUnitId;
    info.flags = ParameterInfo::kIsProgramChange;
    return info;
}

ParameterInfo RangeInfo(int32_t index)
{
    const ParamDef& d = Param_GetDef(index);
    ParameterInfo info{};
    info.id = ParamID(index);
    char name[kParamTextLength];
    Param_GetName(index, name);
    Text_ToHost(name, info.title);
    Text_ToHost(d.unit, info.units);
    info.unitId = kRootUnitId;
    if (HostParam_IsAutomatable(uint32_t(index))) info.flags = ParameterInfo::kCanAutomate;
    if (HostParam_IsReadOnly(uint32_t(index))) info.flags = ParameterInfo::kIsReadOnly;
    return info;
}

// Every info is made whole under one hold of the lock; defaults[id] receives the default
// each gives (0 for an id that is no parameter).
void RegisterParameters(IPlugVST3* plug, double* defaults)
{
    int32_t count = 1;
    for (int32_t index = 0; index <= Par::HostLast; ++index)
        count += HostParam_IsRegistered(uint32_t(index)) ? 1 : 0;
    plug->Parameters().init(count);

    auto* preset = new HostParameter(plug, PresetInfo());
    preset->setPrecision(4);
    plug->Parameters().addParameter(preset);

    PlugLock hold(plug);
    const ::ArpEngine* engine = plug->ArpEngine;
    for (int32_t index = 0; index <= Par::HostLast; ++index)
    {
        defaults[index] = 0.0;
        if (!HostParam_IsRegistered(uint32_t(index))) continue;
        ParameterInfo info = RangeInfo(index);
        info.stepCount = Param_HostStepCount(engine, index);
        info.defaultNormalizedValue = defaults[index] = Param_HostDefault(engine, index);
        auto* p = new HostParameter(plug, info);
        p->setPrecision(0);
        plug->Parameters().addParameter(p);
    }
}

} // namespace

void Text_ToHost(const char* text, String128 out)
{
    int32_t i = 0;
    for (; i < 127 && text && text[i]; ++i)
        out[i] = char16(uint8_t(text[i]));
    out[i] = 0;
}

void Text_FromHost(const TChar* text, char* out, int32_t capacity)
{
    int32_t i = 0;
    for (; i < capacity - 1 && text && text[i]; ++i)
        out[i] = text[i] < 256 ? char(uint8_t(text[i])) : '?';
    out[i] = 0;
}

tresult PluginShell_Initialize(IPlugVST3* plug, FUnknown* context)
{
    // The component and the controller are one object: the second initialize is refused.
    if (plug->mInitialized) return kResultFalse;
    tresult result = plug->SingleComponentEffect::initialize(context);
    if (result != kResultOk) return result;
    plug->mInitialized = true;
    PluginShell_RegisterBuses(plug);
    double defaults[kHostIdCount];
    RegisterParameters(plug, defaults);
    {
        PlugLock hold(plug);
        HostView_Start(&plug->mHostView, plug->ArpEngine, defaults);
    }
    // The bank is not the defaults the host starts from: it hears so at the first delivery.
    plug->mHostNews.fetch_or(kHostNewsCheck, std::memory_order_relaxed);
    // Notifications recorded during processing or inside the host's calls reach the host
    // within a tick even while no editor is open.
    plug->mHostTimer = HostTimer_Start(plug, context);
    plug->InitializedHook();
    return kResultOk;
}

tresult PluginShell_GetParamText(IPlugVST3* plug, uint32_t id, double x, String128 out)
{
    if (!HostParam_IsRegistered(id)) return kResultFalse;
    char text[kParamTextLength];
    {
        PlugLock hold(plug);
        Param_FormatHostValue(plug->ArpEngine, int32_t(id), x, text);
    }
    Text_ToHost(text, out);
    return kResultOk;
}

tresult PluginShell_GetParamValueByString(IPlugVST3* plug, uint32_t id, const TChar* text, double& x)
{
    if (!HostParam_IsRegistered(id) || !text) return kResultFalse;
    char wanted[kParamTextLength];
    Text_FromHost(text, wanted, sizeof wanted);
    PlugLock hold(plug);
    return Param_ParseHostValue(plug->ArpEngine, int32_t(id), wanted, &x) ? kResultOk : kResultFalse;
}

double PluginShell_PlainToNormalized(IPlugVST3* plug, uint32_t id, double plain)
{
    if (id == kPresetParamId) return Param_PlainToNormalized(plain, 0, kLastProgram);
    if (!HostParam_IsRegistered(id)) return plain;
    PlugLock hold(plug);
    return Param_PlainToHost(plug->ArpEngine, int32_t(id), plain);
}

double PluginShell_NormalizedToPlain(IPlugVST3* plug, uint32_t id, double x)
{
    if (id == kPresetParamId) return double(Param_NormalizedToValue(x, 0, kLastProgram));
    if (!HostParam_IsRegistered(id)) return x;
    PlugLock hold(plug);
    return Param_HostToPlain(plug->ArpEngine, int32_t(id), x);
}

double PluginShell_GetParamNormalized(IPlugVST3* plug, uint32_t id)
{
    const bool preset = id == kPresetParamId;
    if (!preset && !HostParam_IsRegistered(id)) return 0.0;
    PlugLock hold(plug);
    if (preset) return Param_ValueToNormalized(plug->ArpEngine->ActiveProgram, 0, kLastProgram);
    // What the host read, it holds.
    const double x = Param_GetNormalizedForHost(plug->ArpEngine, int32_t(id));
    plug->mHostView.values[id] = x;
    return x;
}

tresult PluginShell_SetParamNormalized(IPlugVST3* plug, uint32_t id, double x)
{
    if (!HostParam_IsRegistered(id) || HostParam_IsReadOnly(id) || !std::isfinite(x)) return kResultFalse;
    PlugLock hold(plug);
    // The editor shows what is stored by its next tick, also while nothing processes; the
    // engine's reaction waits for the processing call that brings the value.
    if (HostView_ControllerSet(&plug->mHostView, plug->ArpEngine, int32_t(id), x))
        plug->GUI_UpdateParam(int32_t(id));
    return kResultOk;
}

void PluginShell_UpdateParamInfo(IPlugVST3* plug, ParameterInfo& info)
{
    if (!HostParam_IsRegistered(info.id)) return;
    PlugLock hold(plug);
    info.stepCount = Param_HostStepCount(plug->ArpEngine, int32_t(info.id));
    info.defaultNormalizedValue = Param_HostDefault(plug->ArpEngine, int32_t(info.id));
}

tresult PluginShell_SetComponentState(IPlugVST3* plug)
{
    {
        PlugLock hold(plug);
        HostView_Forget(&plug->mHostView);
    }
    // The host reads every value after this call; it hears of changes at the next delivery.
    plug->mHostNews.fetch_or(kHostNewsCheck, std::memory_order_relaxed);
    return kResultOk;
}

int32_t PluginShell_GetUnitCount(IPlugVST3* plug)
{
    return 1 + int32_t(plug->mUnitNames.size());
}

tresult PluginShell_GetUnitInfo(int32_t index, UnitInfo& out)
{
    if (index != 0) return kResultFalse;
    out.id = kRootUnitId;
    out.parentUnitId = kNoParentUnitId;
    Text_ToHost("Root Unit", out.name);
    out.programListId = kNoProgramListId;
    return kResultOk;
}

tresult PluginShell_GetProgramListInfo(int32_t index, ProgramListInfo& out)
{
    if (index != 0) return kResultFalse;
    out.id = ProgramListID(kPresetParamId);
    Text_ToHost("Factory Presets", out.name);
    out.programCount = kProgramCount;
    return kResultOk;
}

tresult PluginShell_GetProgramName(IPlugVST3* plug, int32_t listId, int32_t program, String128 out)
{
    if (uint32_t(listId) != kPresetParamId) return kResultFalse;
    uint16_t p = uint16_t(program);
    if (p >= kProgramCount)
    {
        out[0] = 0;
        return kResultOk;
    }
    char name[kNameLength + 1];
    {
        PlugLock hold(plug);
        std::memcpy(name,
                    plug->ArpEngine->ProgNamesPtr ? plug->ArpEngine->ProgNamesPtr[p]
                                                  : plug->ArpEngine->ProgNames[p],
                    kNameLength);
    }
    name[kNameLength] = 0;
    Text_ToHost(name, out);
    return kResultOk;
}
