#include "editor/controls/control_edit.h"

#include "core/engine/arp_engine.h"
#include "core/engine/reactions.h"
#include "core/params/param_store.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/editor_plug.h"

void Control_ApplyEdit(EditorPlug* plug, int32_t index, int32_t value, int32_t indexToBit)
{
    ArpEngine* engine = plug ? plug->Engine : nullptr;
    if (!engine) return;
    if (index >= Par::SettingReserved)
    {
        Param_Set(engine, index, engine->ActiveProgram, value, indexToBit);
        ArpEngine_OnParamChange(engine, index, 1);
    }
    else
    {
        EngineLock hold(plug);
        Param_Set(engine, index, engine->ActiveProgram, value, indexToBit);
        ArpEngine_OnParamChange(engine, index, 1);
    }
    Param_CommitGuiEdit(engine, index);
}

void Control_ApplyGestureEdit(EditorPlug* plug, int32_t index, int32_t value, int32_t indexToBit)
{
    if (!plug || !plug->Engine) return;
    plug->BeginHostParamEdit(index);
    Control_ApplyEdit(plug, index, value, indexToBit);
    plug->EndHostParamEdit(index);
}
