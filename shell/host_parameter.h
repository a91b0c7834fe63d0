// A registered host parameter that keeps nothing of its own: its value, its conversions and
// texts and the parts of its info that follow the definitions in force are the store's, read
// through the plug-in object, so no caller of the SDK's parameter objects reads a stale copy.
// UI thread (the host's controller calls).
#pragma once

#include "public.sdk/source/vst/vstparameters.h"

class IPlugVST3;

class HostParameter : public Steinberg::Vst::Parameter
{
  public:
    using ParamValue = Steinberg::Vst::ParamValue;

    HostParameter(IPlugVST3* plug, const Steinberg::Vst::ParameterInfo& info);

    const Steinberg::Vst::ParameterInfo& getInfo() const override;
    Steinberg::Vst::ParameterInfo& getInfo() override;
    // The value the bank holds now; the base's getNormalized is not virtual and keeps a copy.
    ParamValue getNormalized() const;
    bool setNormalized(ParamValue x) override;
    void toString(ParamValue x, Steinberg::Vst::String128 out) const override;
    bool fromString(const Steinberg::Vst::TChar* text, ParamValue& x) const override;
    ParamValue toPlain(ParamValue x) const override;
    ParamValue toNormalized(ParamValue plain) const override;

    OBJ_METHODS(HostParameter, Parameter)

  private:
    IPlugVST3* mPlug;
    // The info given at construction is whole: the container's getInfo as it adds the
    // parameter takes it as it is; every later one reads the parts of its moment.
    mutable bool mGiven = true;
};
