#include "editor/infra/edit_sequence.h"

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"
#include "core/engine/reactions.h"
#include "core/params/param_store.h"
#include "editor/infra/settings_file.h"

namespace
{

bool targetHolds(const ArpEngine* engine, int32_t index, const EditTarget& target)
{
    const uint8_t group = Param_GetDef(index).group;
    if (group == ParamGroup_Program) return engine->ActiveProgram == target.program;
    if (group == ParamGroup_Chain) return engine->ActiveChain == target.chain;
    return true;
}

} // namespace

bool Param_ApplyGuiEdit(ArpEngine* engine, int32_t index, int32_t value, int32_t indexToBit,
                        const EditTarget* target)
{
    if (!engine) return false;
    {
        // The settings live outside the engine, and their reactions load skins and resize the
        // window: they take no lock.
        PlugLock hold(index >= Par::SettingReserved ? nullptr : engine->Plug);
        if (target && !targetHolds(engine, index, *target)) return false;
        Param_Set(engine, index, engine->ActiveProgram, value, indexToBit);
        ArpEngine_OnParamChange(engine, index, 1);
        Param_CommitGuiEdit(hold, engine, index);
    }
    if (engine->Plug) engine->Plug->DeliverHostNotifications();
    return true;
}

void Param_CommitGuiEdit(const PlugLock&, ArpEngine* engine, int32_t index)
{
    if (!engine) return;
    if (engine->Plug) engine->Plug->NotifyHostParam(index);
    // A setting's hold holds nothing: the file is written under no lock.
    if (index >= Par::GuiSkin) Settings_Save(&g_Settings);
}
