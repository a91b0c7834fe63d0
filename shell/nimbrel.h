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

    // --- The editor's requests (nimbrel_requests.cpp). UI thread, without the lock: each
    // takes it for the engine's change alone, never across a dialog, a menu, a file's I/O
    // or a call into the host; what the host must hear of the change reaches it when the
    // lock is released. An engine index with no engine (only 0 has one) does nothing.
    int32_t Menu_Programs(IControl* control, int32_t load) override;
    void Bank_LoadFxb() override;
    void Bank_SaveFxb() override;
    void Program_LoadFxp() override;
    void Program_SaveFxp() override;
    void Bank_Init(int32_t engineIndex) override;
    void Program_Copy(int32_t program, int32_t engineIndex) override;
    void Program_Cut(int32_t program, int32_t engineIndex) override;
    void Program_Paste(int32_t program, int32_t engineIndex) override;
    void Program_Init(int32_t program, int32_t engineIndex) override;
    void Program_Insert(int32_t program, int32_t engineIndex) override;
    void Program_Delete(int32_t program, int32_t engineIndex) override;
    void Program_ShuffleSteps() override;
    void Chain_Copy(int32_t chain, int32_t engineIndex) override;
    void Chain_Cut(int32_t chain, int32_t engineIndex) override;
    void Chain_Paste(int32_t chain, int32_t engineIndex) override;
    void Chain_Insert(int32_t chain, int32_t engineIndex) override;
    void Chain_Delete(int32_t chain, int32_t engineIndex) override;
    void Chain_Init(int32_t chain, int32_t engineIndex) override;
    void Chain_InitAll(int32_t engineIndex) override;
    void Page_Copy(int32_t page, int32_t program, int32_t engineIndex) override;
    void Page_Paste(int32_t page, int32_t program, int32_t engineIndex) override;
    void Page_Init(int32_t page, int32_t program, int32_t engineIndex) override;
    void Lane_SetDefault(int32_t lane, int32_t program, int32_t engineIndex) override;
    void Lane_Flip(int32_t lane, int32_t program, int32_t engineIndex) override;
    void Lane_Transpose(int32_t lane, int32_t program, int32_t engineIndex, int32_t delta) override;
    void Lane_SetAll(int32_t lane, int32_t program, int32_t engineIndex, int32_t value) override;

    // The engine of an engine index, nullptr for one with none. Any thread.
    ::ArpEngine* EngineAt(int32_t engineIndex) const;

    BankChunk mHostChunk;
    ::ArpEngine* mEngines[1];
    IControl* mMatrixEditor = nullptr;
};
