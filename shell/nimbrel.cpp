/*
 * Ties one engine to the plug-in object's life, feeds it incoming MIDI and hands the host's state
 * streams to the PluginShell operations.
 */
#include "shell/nimbrel.h"

#include "core/bank/edit_clipboard.h"
#include "core/bank/program_edit.h"
#include "core/engine/midi_in.h"
#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"
#include "framework/igraphics.h"
#include "shell/host_calls.h"
#include "shell/plugin_shell.h"

#include <cstring>

Nimbrel::Nimbrel()
{
    mEngines[0] = ArpEngine;
    // Engine notifications go through Plug and leave the controls alone until mEditorBuilt is set.
    ArpEngine->Plug = this;
    ArpEngine_Init(ArpEngine);
    ::Bank_Init(ArpEngine, Edit_Refresh);
    FactoryBank_Load(ArpEngine);
}

Nimbrel::~Nimbrel()
{
    HostCallScope call;
    // Done here and not in a base destructor, where virtual calls no longer reach Nimbrel's
    // overrides.
    DestroyEditorGraphics();
    // A later paste in another object must not read this engine's freed memory.
    EditClipboard_ForgetEngine(ArpEngine);
}

void Nimbrel::MidiIn(const MidiMsg& msg)
{
    // Status 0x93 splits into message 0x90 and channel 3.
    ArpEngine_ProcessMidiIn(ArpEngine, uint8_t(msg.status & 0xF0), uint8_t(msg.status & 0x0F), msg.data1,
                            msg.data2);
}

Steinberg::tresult Nimbrel::setComponentData(Steinberg::IBStream* state)
{
    HostCallScope call;
    return PluginShell_SetState(this, state);
}

Steinberg::tresult Nimbrel::getComponentData(Steinberg::IBStream* state)
{
    HostCallScope call;
    return PluginShell_GetState(this, state);
}
