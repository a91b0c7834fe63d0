// What the host must hear of, handed over on its UI thread once the plug-in's lock is free and
// the thread is outside every call from the host.
#include "core/params/param_host.h"
#include "shell/host_calls.h"
#include "shell/plugin_shell.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstring>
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

// Nothing to check and nothing waiting: the delivery takes no lock. A bit set meanwhile
// waits for the next delivery, as it would had it come after this one.
bool NothingDue(IPlugVST3* plug)
{
    return plug->mHostNews.load(std::memory_order_relaxed) == 0 && !EditBits_Any(plug->mDueEdits) &&
           !EditBits_Any(plug->mDueEnds) && !HostParamFlags_Any(&plug->mPendingHostParams);
}

} // namespace

void PluginShell_DeliverHostNotifications(IPlugVST3* plug)
{
    IComponentHandler* handler = plug->ComponentHandler();
    if (!handler || plug->HoldsLock() || HostCalls_Inside() || NothingDue(plug)) return;
    const bool checking = (plug->mHostNews.exchange(0, std::memory_order_acq_rel) & kHostNewsCheck) != 0;

    std::vector<HostEdit> edits;
    std::vector<ParamID> ends;
    HostViewChanges found{};
    ParamValue program = 0.0;
    bool readOnlyChanged = false, presetDue = false;
    {
        PlugLock hold(plug);
        HostView& view = plug->mHostView;
        // Edits asked for inside a host call go with the value of this moment, held or not.
        EditBits_Take(plug->mDueEdits,
                      [&](int32_t id)
                      {
                          if (id == kPresetEditBit) presetDue = true;
                          if (id >= kHostIdCount) return;
                          view.values[id] = Param_GetNormalizedForHost(plug->ArpEngine, id);
                          edits.push_back({ParamID(id), view.values[id]});
                      });
        HostParamFlags_Take(&plug->mPendingHostParams,
                            [&](int32_t id)
                            {
                                if (id >= kHostIdCount) return;
                                // A host cannot take an edit of these: it reads them again.
                                if (HostParam_IsReadOnly(uint32_t(id)))
                                {
                                    readOnlyChanged = true;
                                    return;
                                }
                                const ParamValue v = Param_GetNormalizedForHost(plug->ArpEngine, id);
                                if (v == view.values[id]) return; // the host holds it: nothing changed
                                view.values[id] = v;
                                edits.push_back({ParamID(id), v});
                            });
        if (checking || readOnlyChanged) found = HostView_Check(&view, plug->ArpEngine);
        program = Param_ValueToNormalized(view.program, 0, kProgramCount - 1);
    }
    // A gesture whose begin reached the host before its end had to wait: its edits are
    // performs of that gesture, closed by the end.
    uint64_t endsDue[kHostParamFlagCount / 64];
    std::memcpy(endsDue, plug->mDueEnds, sizeof endsDue);
    EditBits_Take(plug->mDueEnds, [&](int32_t bit) { ends.push_back(HostEdit_Id(bit)); });
    const bool preset = found.program || presetDue;

    auto send = [&](ParamID id, ParamValue value)
    {
        if (EditBits_Test(endsDue, HostEdit_Bit(id)))
            handler->performEdit(id, value);
        else
            plug->SendHostEdit(id, value);
    };
    for (const HostEdit& e : edits)
        send(e.id, e.value);
    if (preset) send(kPresetParamId, program);
    // The host may have changed its handler meanwhile.
    handler = plug->ComponentHandler();
    if (!handler) return;
    const int32 flags =
        (found.values ? kParamValuesChanged : 0) | (found.definitions ? kParamTitlesChanged : 0);
    if (flags) handler->restartComponent(flags);
    if (found.bank) TellDirty(handler);
    for (ParamID id : ends)
        handler->endEdit(id);
}
