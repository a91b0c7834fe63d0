#include "editor/controls/control_edit.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_store.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/editor_plug.h"

void Control_ApplyEdit(EditorPlug* plug, int32_t index, int32_t value, int32_t indexToBit)
{
    if (!plug || !plug->Engine) return;
    Param_ApplyGuiEdit(plug->Engine, index, value, indexToBit);
}

int32_t Control_ReadParam(EditorPlug* plug, int32_t index, int32_t bitMode)
{
    const ArpEngine* engine = plug ? plug->Engine : nullptr;
    if (!engine) return 0;
    EngineLock hold(plug);
    return Param_Get(engine, index, engine->ActiveProgram, bitMode);
}

void Control_ApplyGestureEdit(EditorPlug* plug, int32_t index, int32_t value, int32_t indexToBit)
{
    if (!plug || !plug->Engine) return;
    plug->BeginHostParamEdit(index);
    Control_ApplyEdit(plug, index, value, indexToBit);
    plug->EndHostParamEdit(index);
}

bool HostEditGesture::Touch(IGraphicsHost* host, int32_t index)
{
    if (IsOpen(index)) return true;
    if (!host || mCount == kCapacity || index < 0 || index > INT16_MAX) return false;
    mOpen[mCount++] = int16_t(index);
    host->BeginHostParamEdit(index);
    return true;
}

bool HostEditGesture::IsOpen(int32_t index) const
{
    for (int32_t k = 0; k < mCount; ++k)
        if (mOpen[k] == index) return true;
    return false;
}

void HostEditGesture::End(IGraphicsHost* host)
{
    const int32_t n = mCount;
    mCount = 0;
    if (!host) return;
    for (int32_t k = n - 1; k >= 0; --k)
        host->EndHostParamEdit(mOpen[k]);
}
