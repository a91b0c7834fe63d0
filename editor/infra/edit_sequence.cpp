#include "editor/infra/edit_sequence.h"

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"
#include "core/engine/reactions.h"
#include "core/params/param_store.h"
#include "editor/infra/settings_file.h"

void Param_ApplyGuiEdit(ArpEngine* engine, int32_t index, int32_t value, int32_t indexToBit)
{
    if (!engine) return;
    {
        // The settings live outside the engine, and their reactions load skins and resize the
        // window: they take no lock.
        PlugLock hold(index >= Par::SettingReserved ? nullptr : engine->Plug);
        Param_Set(engine, index, engine->ActiveProgram, value, indexToBit);
        ArpEngine_OnParamChange(engine, index, 1);
        Param_CommitGuiEdit(hold, engine, index);
    }
    if (engine->Plug) engine->Plug->DeliverHostNotifications();
}

void Param_CommitGuiEdit(const PlugLock&, ArpEngine* engine, int32_t index)
{
    if (!engine) return;
    if (engine->Plug) engine->Plug->NotifyHostParam(index);
    // A setting's hold holds nothing: the file is written under no lock.
    if (index >= Par::GuiSkin) Settings_Save(&g_Settings);
}
