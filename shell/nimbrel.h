// The plug-in class: one engine, the host-state chunk, and (once the editor exists) the
// editor's control pointers. Without an editor the engine-to-editor notifications keep
// the base bodies, so the core runs complete.
#pragma once

#include "core/persist/bank_chunk.h"
#include "shell/iplug_vst3.h"

class IControl;

class Nimbrel : public IPlugVST3
{
  public:
    // ArpEngine_Init (empties the process-wide edit clipboard), the default bank, then
    // the factory bank over it. Called under the factory's creation lock.
    Nimbrel();
    ~Nimbrel() override;

    // The framework's MIDI-input slot: the message goes to the engine without its offset.
    // Audio thread.
    void MidiIn(const MidiMsg& msg) override;

    // The component's state: the bank chunk (the controller's state calls answer not
    // implemented). Any thread.
    tresult setComponentData(Steinberg::IBStream* state) override;
    tresult getComponentData(Steinberg::IBStream* state) override;

    // The editor: built on the first attach of a view, kept until the object goes. UI thread.
    void GUI_Create() override;
    // A GUI size chosen in the editor (parameter 952). UI thread.
    void GUI_SetSize(int32_t size) override;

    BankChunk mHostChunk;
    ::ArpEngine* mEngines[1];
    IControl* mMatrixEditor = nullptr;
};
