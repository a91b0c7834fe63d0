// A Linux host's side of a plug-in's view: the frame it gives the view (resize requests),
// the run loop the frame offers (descriptors and timers on a PollLoop) and a component
// handler with the host's context menus, recording what the plug-in asks of them. For the
// shell's tests, the check tool and the benchmarks. Owned by the caller; reference counting
// is a no-op. The host's UI thread.
#pragma once

#include "framework/platform/x11/testing/poll_loop.h"
#include "shell/testing/host_objects.h"
#include "shell/testing/menu_component_handler.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host
{

class RunLoop final : public Steinberg::Linux::IRunLoop
{
  public:
    PollLoop loop;
    std::vector<std::string> calls; // "registerEventHandler", "unregisterTimer", ...

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override
    {
        calls.push_back("registerEventHandler");
        if (!handler || mHandlers.count(handler)) return Steinberg::kInvalidArgument;
        mHandlers[handler] = loop.AddFd(fd, [handler](int f) { handler->onFDIsSet(f); });
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override
    {
        calls.push_back("unregisterEventHandler");
        auto it = mHandlers.find(handler);
        if (it == mHandlers.end()) return Steinberg::kInvalidArgument;
        loop.Remove(it->second);
        mHandlers.erase(it);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override
    {
        calls.push_back("registerTimer");
        if (!handler || mTimers.count(handler)) return Steinberg::kInvalidArgument;
        mTimers[handler] = loop.AddTimer(int64_t(ms), [handler] { handler->onTimer(); });
        intervals.push_back(int64_t(ms));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        calls.push_back("unregisterTimer");
        auto it = mTimers.find(handler);
        if (it == mTimers.end()) return Steinberg::kInvalidArgument;
        loop.Remove(it->second);
        mTimers.erase(it);
        return Steinberg::kResultOk;
    }
    HOST_OBJECT_REFS(Steinberg::Linux::IRunLoop)

    size_t EventHandlers() const { return mHandlers.size(); }
    size_t Timers() const { return mTimers.size(); }
    std::vector<int64_t> intervals; // of every timer registered

  private:
    std::map<Steinberg::Linux::IEventHandler*, int> mHandlers;
    std::map<Steinberg::Linux::ITimerHandler*, int> mTimers;
};

class Frame final : public Steinberg::IPlugFrame
{
  public:
    RunLoop* runLoop = nullptr; // offered through the frame's interface query, when set
    struct Resize
    {
        Steinberg::IPlugView* view;
        Steinberg::ViewRect rect;
    };
    std::vector<Resize> resizes;
    // The host's own window follows before the view hears of the new size.
    std::function<void(const Steinberg::ViewRect&)> onResize;

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* rect) override
    {
        if (!view || !rect) return Steinberg::kInvalidArgument;
        resizes.push_back({view, *rect});
        if (onResize) onResize(*rect);
        view->onSize(rect);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (runLoop && Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        {
            *obj = static_cast<Steinberg::Linux::IRunLoop*>(runLoop);
            return Steinberg::kResultOk;
        }
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IPlugFrame::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::IPlugFrame*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

} // namespace host
