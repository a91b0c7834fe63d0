/*
 * Carries the engine's part of two notifications; before Engine is set, both do nothing.
 */
#include "core/engine/plug_interface.h"

#include "core/engine/arp_engine.h"
#include "core/engine/block.h"

void PlugInterface::GUI_SetSequencePos(int32_t pos)
{
    if (Engine)
        Engine->ChainSlot = pos;
}

void PlugInterface::GUI_UpdateProgram()
{
    if (Engine)
        Page_OnStepsChanged(Engine);
}
