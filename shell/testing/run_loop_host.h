// A host context that offers a run loop, as Linux hosts do: the plug-in's timer fires when a
// test says so. Linux; reference counting is a no-op (owned on the stack).
#pragma once

#include "shell/testing/host_objects.h"

#include "pluginterfaces/gui/iplugview.h"

namespace host
{

class RunLoopHost : public Steinberg::Linux::IRunLoop
{
  public:
    Steinberg::Linux::ITimerHandler* timer = nullptr;
    Steinberg::Linux::TimerInterval interval = 0;
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*,
                                                       Steinberg::Linux::FileDescriptor) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler*) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override
    {
        timer = handler;
        interval = ms;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        if (handler == timer) timer = nullptr;
        return Steinberg::kResultOk;
    }
    HOST_OBJECT_REFS(Steinberg::Linux::IRunLoop)
};

} // namespace host
