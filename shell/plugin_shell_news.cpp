// What the host must hear of, handed over on its UI thread once the plug-in's lock is free.
#include "core/params/param_host.h"
#include "shell/plugin_shell.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

struct HostEdit
{
    ParamID id;
    ParamValue value;
};

// The project changed: a host that keeps a dirty mark sets it.
void TellDirty(IComponentHandler* handler)
{
    IComponentHandler2* handler2 = nullptr;
    if (handler->queryInterface(IComponentHandler2::iid, reinterpret_cast<void**>(&handler2)) != kResultOk ||
        !handler2)
        return;
    handler2->setDirty(true);
    handler2->release();
}

} // namespace

void PluginShell_DeliverHostNotifications(IPlugVST3* plug, HostCheck check)
{
    IComponentHandler* handler = plug->ComponentHandler();
    if (!handler || plug->HoldsLock()) return;
    const bool checking = check == HostCheck_Now &&
                          (plug->mHostNews.exchange(0, std::memory_order_acq_rel) & kHostNewsCheck) != 0;

    std::vector<HostEdit> edits;
    HostViewChanges found{};
    ParamValue program = 0.0;
    {
        PlugLock hold(plug);
        HostView& view = plug->mHostView;
        HostParamFlags_Take(&plug->mPendingHostParams,
                            [&](int32_t id)
                            {
                                if (id >= kHostIdCount) return;
                                const ParamValue v = Param_GetNormalizedForHost(plug->ArpEngine, id);
                                if (v == view.values[id]) return; // the host holds it: nothing changed
                                view.values[id] = v;
                                edits.push_back({ParamID(id), v});
                            });
        if (checking) found = HostView_Check(&view, plug->ArpEngine);
        program = Param_ValueToNormalized(view.program, 0, kProgramCount - 1);
    }

    for (const HostEdit& e : edits)
        plug->SendHostEdit(e.id, e.value);
    if (found.program) plug->SendHostEdit(kPresetParamId, program);
    // The host may have changed its handler meanwhile.
    handler = plug->ComponentHandler();
    if (!handler) return;
    const int32 flags =
        (found.values ? kParamValuesChanged : 0) | (found.definitions ? kParamTitlesChanged : 0);
    if (flags) handler->restartComponent(flags);
    if (found.bank) TellDirty(handler);
}
