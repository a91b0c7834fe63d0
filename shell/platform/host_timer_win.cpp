#include "shell/host_timer.h"

#include "shell/iplug_vst3.h"
#include "shell/plugin_shell.h"

#include <windows.h>

#include <map>
#include <mutex>

struct HostTimer
{
    UINT_PTR id = 0;
};

namespace
{

// A thread timer carries no context: its id finds the plug-in. Recursive, since a host
// reached from a tick may stop the timer.
std::recursive_mutex g_TimersMutex;
std::map<UINT_PTR, IPlugVST3*> g_Timers;

void CALLBACK TimerTick(HWND, UINT, UINT_PTR id, DWORD)
{
    std::lock_guard<std::recursive_mutex> hold(g_TimersMutex);
    const auto it = g_Timers.find(id);
    // A timer stopped from another thread still ticks here, where it can be killed.
    if (it == g_Timers.end())
        KillTimer(nullptr, id);
    else
        PluginShell_DeliverHostNotifications(it->second);
}

} // namespace

HostTimer* HostTimer_Start(IPlugVST3* plug, Steinberg::FUnknown*)
{
    std::lock_guard<std::recursive_mutex> hold(g_TimersMutex);
    const UINT_PTR id = SetTimer(nullptr, 0, 33, TimerTick);
    if (!id) return nullptr;
    g_Timers[id] = plug;
    return new HostTimer{id};
}

void HostTimer_Stop(HostTimer* timer)
{
    if (!timer) return;
    std::lock_guard<std::recursive_mutex> hold(g_TimersMutex);
    g_Timers.erase(timer->id);
    KillTimer(nullptr, timer->id);
    delete timer;
}
