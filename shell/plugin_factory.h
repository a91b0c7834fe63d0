// The module's factory: one class, an instrument-category effect, whose instances are
// Nimbrel objects.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>

// The factory and class records, filled once per process.
const Steinberg::PFactoryInfo& FactoryInfo_Init();
const Steinberg::PClassInfo2& ClassInfo_Init(const Steinberg::TUID classId);
// The class ID, which hosts and preset files keep as the SDK's text of it:
// F2AEE70D00DE4F4E42726B774E6D626C on every system ("Brkw", then "Nmbl", at its end).
extern const Steinberg::TUID kNimbrelClassId;

// A new object's IAudioProcessor, or nullptr when none could be made. Any thread.
Steinberg::FUnknown* Plugin_CreateInstance(void* context);
// A new Nimbrel under the process-wide creation lock; nullptr on failure. Any thread.
class Nimbrel* Plugin_New();

Steinberg::IPluginFactory* PluginFactory_Get();

class PluginFactory : public Steinberg::IPluginFactory3
{
  public:
    PluginFactory();
    virtual ~PluginFactory();

    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override { return 1; }
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                                Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                      Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

  private:
    friend Steinberg::IPluginFactory* PluginFactory_Get();
    std::atomic<Steinberg::uint32> mRefCount{1};
    Steinberg::FUnknown* mHostContext = nullptr;
};

// The module's one factory: made on the first call, then the same one with one more
// reference, until the host releases it. Host's thread.
Steinberg::IPluginFactory* PluginFactory_Get();
