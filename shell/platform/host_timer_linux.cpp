/*
 * Has the host's run loop deliver the plug-in's pending host notifications about 30 times a
 * second. HostTimer_Start obtains the loop from the host context and registers a handler with it,
 * and HostTimer_Stop takes that back in reverse. A null result from the start means no ticks will
 * come, and the stop accepts it.
 */
#include "shell/host_timer.h"

#include "shell/iplug_vst3.h"
#include "shell/plugin_shell.h"

#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;

struct HostTimer final : public Linux::ITimerHandler
{
    explicit HostTimer(IPlugVST3* p) : plug(p) {}
    virtual ~HostTimer() = default;
    void PLUGIN_API onTimer() override { PluginShell_DeliverHostNotifications(plug); }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::ITimerHandler)
        QUERY_INTERFACE(iid, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    // Owned by the plug-in object: the host's references do not decide its life.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    IPlugVST3* plug;
    Linux::IRunLoop* runLoop = nullptr;
};

HostTimer* HostTimer_Start(IPlugVST3* plug, FUnknown* context)
{
    Linux::IRunLoop* runLoop = nullptr;
    if (!context ||
        context->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop)) != kResultOk ||
        !runLoop)
        return nullptr;
    auto* timer = new HostTimer(plug);
    // A refused registration must give back the reference that queryInterface took on the loop.
    if (runLoop->registerTimer(timer, 33) != kResultOk)
    {
        runLoop->release();
        delete timer;
        return nullptr;
    }
    timer->runLoop = runLoop;
    return timer;
}

void HostTimer_Stop(HostTimer* timer)
{
    if (!timer) return;
    // Unregistering comes first because the host's references do not keep the handler alive.
    timer->runLoop->unregisterTimer(timer);
    timer->runLoop->release();
    delete timer;
}
