/*
 * Wraps parameter edits in host gestures and reads engine state under the lock. The edit functions
 * check the engine, begin a gesture or join the press's one, store the value through
 * Param_ApplyGuiEdit and end the gesture if it was their own. The lock is not held around
 * Param_ApplyGuiEdit here.
 */
#include "editor/controls/control_edit.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_store.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/editor_plug.h"
#include "framework/igraphics.h"

namespace
{

void applyInGesture(EditorPlug* plug, bool own, int32_t index, int32_t value, int32_t indexToBit,
                    const EditTarget* target = nullptr)
{
    // A begun gesture that stores nothing reaches the host as nothing: it hears the begin
    // only with a change.
    Param_ApplyGuiEdit(plug->Engine, index, value, indexToBit, target);
    if (own) plug->EndHostParamEdit(index);
}

} // namespace

bool Control_BeginPressEdit(IControl* control, int32_t id)
{
    if (!control->mPlugin) return false;
    // HoldHostEdit makes the id part of the press under way and fails when there is none.
    // Returning false tells the caller not to end the gesture, as the press will.
    if (control->mGraphics && control->mGraphics->HoldHostEdit(id)) return false;
    control->mPlugin->BeginHostParamEdit(id);
    return true;
}

bool Control_BeginOwnEdit(IControl* control, int32_t id)
{
    if (!control->mPlugin) return false;
    // This merely asks whether the press already holds the id and does not add it, so a wheel
    // notch on another parameter gets a gesture of its own.
    if (control->mGraphics && control->mGraphics->HoldsHostEdit(id)) return false;
    control->mPlugin->BeginHostParamEdit(id);
    return true;
}

void Control_ApplyEdit(IControl* control, int32_t index, int32_t value, int32_t indexToBit)
{
    if (!control || !control->mPlugin || !control->mPlugin->Engine) return;
    // The gesture begins while the arguments are evaluated, so it is open before applyInGesture
    // stores anything.
    applyInGesture(control->mPlugin, Control_BeginPressEdit(control, index), index, value, indexToBit);
}

void Control_ApplyGestureEdit(IControl* control, int32_t index, int32_t value, int32_t indexToBit)
{
    if (!control || !control->mPlugin || !control->mPlugin->Engine) return;
    applyInGesture(control->mPlugin, Control_BeginOwnEdit(control, index), index, value, indexToBit);
}

void Control_ApplyGestureEdit(EditorPlug* plug, int32_t index, int32_t value, int32_t indexToBit,
                              const EditTarget* target)
{
    if (!plug || !plug->Engine) return;
    plug->BeginHostParamEdit(index);
    applyInGesture(plug, true, index, value, indexToBit, target);
}

EditTarget Control_EditTarget(EditorPlug* plug)
{
    const ArpEngine* engine = plug ? plug->Engine : nullptr;
    if (!engine) return {-1, -1};
    // One hold covers both reads, so the program and the chain belong to the same moment even
    // while a chain is playing.
    EngineLock hold(plug);
    return {engine->ActiveProgram, engine->ActiveChain};
}

int32_t Control_ReadParam(EditorPlug* plug, int32_t index, int32_t bitMode)
{
    const ArpEngine* engine = plug ? plug->Engine : nullptr;
    if (!engine) return 0;
    EngineLock hold(plug);
    return Param_Get(engine, index, engine->ActiveProgram, bitMode);
}
