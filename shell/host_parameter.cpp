#include "shell/host_parameter.h"

#include "shell/plugin_shell.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

HostParameter::HostParameter(IPlugVST3* plug, const ParameterInfo& info) : Parameter(info), mPlug(plug)
{
}

// The one info record takes the parts of this moment where it is kept: a second record per
// parameter would double the largest part of an instance's memory.
const ParameterInfo& HostParameter::getInfo() const
{
    if (!mGiven) PluginShell_UpdateParamInfo(mPlug, const_cast<ParameterInfo&>(info));
    mGiven = false;
    return info;
}

ParameterInfo& HostParameter::getInfo()
{
    if (!mGiven) PluginShell_UpdateParamInfo(mPlug, info);
    mGiven = false;
    return info;
}

ParamValue HostParameter::getNormalized() const
{
    return PluginShell_GetParamNormalized(mPlug, info.id);
}

bool HostParameter::setNormalized(ParamValue x)
{
    return PluginShell_SetParamNormalized(mPlug, info.id, x) == kResultOk;
}

void HostParameter::toString(ParamValue x, String128 out) const
{
    if (PluginShell_GetParamText(mPlug, info.id, x, out) != kResultOk) out[0] = 0;
}

bool HostParameter::fromString(const TChar* text, ParamValue& x) const
{
    return PluginShell_GetParamValueByString(mPlug, info.id, text, x) == kResultOk;
}

ParamValue HostParameter::toPlain(ParamValue x) const
{
    return PluginShell_NormalizedToPlain(mPlug, info.id, x);
}

ParamValue HostParameter::toNormalized(ParamValue plain) const
{
    return PluginShell_PlainToNormalized(mPlug, info.id, plain);
}
