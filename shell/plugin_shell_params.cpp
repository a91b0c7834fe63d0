// Host parameters, their texts and normalisation, units and the program list.
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"
#include "shell/plugin_shell.h"

#include "public.sdk/source/vst/vstparameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr int32_t kPresetSteps = 128;

void RegisterParameters(IPlugVST3* plug)
{
    String128 title, units;
    Text_ToHost("Preset", title);
    auto* preset = new Parameter(title, kPresetParamId, nullptr, 0.0, kPresetSteps,
                                 ParameterInfo::kIsProgramChange, kRootUnitId);
    preset->setPrecision(4);
    plug->Parameters().addParameter(preset);

    for (int32_t index = 0; index <= Par::HostLast; ++index)
    {
        const ParamDef& d = Param_GetDef(index);
        if (d.max < 1) continue;
        char name[kParamTextLength];
        Param_GetName(index, name);
        Text_ToHost(name, title);
        Text_ToHost(d.unit, units);
        int32 flags = (d.name[0] != 0 && int8_t(d.group) > 0) ? ParameterInfo::kCanAutomate : 0;
        auto* p = new RangeParameter(title, ParamID(index), units, double(d.min), double(d.max),
                                     double(d.def), 0, flags, kRootUnitId);
        p->setPrecision(0);
        plug->Parameters().addParameter(p);
    }
}

// The value text of a bit-mask lane step: the text of what the set-value call would store
// for x, one bit in single-choice mode, a raw mask in the lane's polyphonic mode.
int32_t BitMaskTextValue(const ::ArpEngine* engine, int32_t id, double x, int32_t k)
{
    int32_t modeIndex = Param_LaneOf(id) == Lane_Octave ? Par::PolyOctave : Par::PolyKeySelect;
    if (Param_Get(engine, modeIndex, engine->ActiveProgram, 0) != 0) return std::min(int32_t(128.0 * x), 127);
    return 1 << k;
}

} // namespace

void Text_ToHost(const char* text, String128 out)
{
    int32_t i = 0;
    for (; i < 127 && text && text[i]; ++i)
        out[i] = char16(uint8_t(text[i]));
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
    RegisterParameters(plug);
    // Notifications recorded during processing reach the host within a tick even while no
    // controller call comes.
    plug->mHostTimer = HostTimer_Start(plug, context);
    plug->InitializedHook();
    return kResultOk;
}

tresult PluginShell_GetParamText(IPlugVST3* plug, uint32_t id, double x, String128 out)
{
    const ParamDef& d = Param_GetDef(int32_t(id));
    if (id > uint32_t(Par::HostLast) || d.max < 1) return kResultFalse;
    double clamped = std::isfinite(x) ? std::fmin(std::fmax(x, 0.0), 1.0) : 0.0;
    char text[kParamTextLength];
    {
        PlugLock hold(plug);
        // The engine's range, as getParamNormalized gives it (Cur_Chain by the chain count,
        // the gate lane as channels in channel mode), so a value reads back as its own text.
        const ParamDef dx = Param_GetDefEx(plug->ArpEngine, int32_t(id));
        int32_t n = std::max(dx.max - dx.min + 1, 1);
        // In single precision, as the store converts host values: a value the host read from
        // getParamNormalized (a widened float) names that value, never the one below it.
        int32_t k = std::min(int32_t(std::floor(float(n) * float(clamped))), n - 1);
        int32_t value =
            d.kind == ParamKind_BitMask ? BitMaskTextValue(plug->ArpEngine, int32_t(id), clamped, k) : k;
        Param_FormatValue(plug->ArpEngine, int32_t(id), text, value);
    }
    Text_ToHost(text, out);
    return kResultOk;
}

double PluginShell_PlainToNormalized(uint32_t id, double plain)
{
    const ParamDef& d = Param_GetDef(int32_t(id));
    if (id > uint32_t(Par::HostLast) || d.max < 1) return plain;
    return (plain - d.min) / double(d.max - d.min + 1);
}

double PluginShell_GetParamNormalized(IPlugVST3* plug, uint32_t id)
{
    const bool preset = id == kPresetParamId;
    if (!preset && (id > uint32_t(Par::HostLast) || Param_GetDef(int32_t(id)).max < 1)) return 0.0;
    PlugLock hold(plug);
    if (preset) return double(plug->ArpEngine->ActiveProgram) / kPresetSteps;
    return double(Param_GetNormalizedForHost(plug->ArpEngine, int32_t(id)));
}

tresult PluginShell_SetParamNormalized(IPlugVST3* plug, uint32_t id, double x)
{
    if (id > uint32_t(Par::HostLast) || Param_GetDef(int32_t(id)).max < 1 || !std::isfinite(x))
        return kResultFalse;
    PlugLock hold(plug);
    Param_SetFromHost(plug->ArpEngine, int32_t(id), float(x));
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

void PluginShell_DeliverHostNotifications(IPlugVST3* plug)
{
    if (!plug->ComponentHandler()) return;
    HostParamFlags_Take(&plug->mPendingHostParams, [plug](int32_t index) { plug->NotifyHostParam(index); });
}
