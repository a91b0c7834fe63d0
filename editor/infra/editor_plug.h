// The plug-in object as the editor's controls see it: what the engine sees of it
// (PlugInterface, with Engine) and what the graphics context asks of it (IGraphicsHost).
// The shell's plug-in base implements both; tests use a recording fake.
#pragma once

#include "core/engine/plug_interface.h"
#include "framework/igraphics_host.h"

class EditorPlug : public PlugInterface, public IGraphicsHost
{
};
