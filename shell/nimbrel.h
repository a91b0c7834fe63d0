// The plug-in class: one engine, the host-state chunk, and (once the editor exists) the
// editor's control pointers. Without an editor the engine-to-editor notifications keep
// the base bodies, so the core runs complete.
#pragma once

#include "core/persist/bank_chunk.h"
#include "editor/creation/editor_controls.h"
#include "editor/notify/notify_inbox.h"
#include "shell/iplug_vst3.h"

#include <atomic>
#include <thread>

class IControl;

class Nimbrel : public IPlugVST3, public EditorControls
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

    // --- The editor's requests (nimbrel_requests.cpp). UI thread, without the lock: each
    // takes it for the engine's change alone, never across a dialog, a menu, a file's I/O
    // or a call into the host; what the host must hear of the change reaches it when the
    // lock is released. An engine index with no engine (only 0 has one) does nothing.
    void Menu_Programs(IControl* control, int32_t load) override;
    void Bank_LoadFxb() override;
    void Bank_SaveFxb() override;
    void Program_LoadFxp(int32_t program) override;
    void Program_SaveFxp(int32_t program) override;
    void Bank_Init(int32_t engineIndex) override;
    void Program_Copy(int32_t program, int32_t engineIndex) override;
    void Program_Cut(int32_t program, int32_t engineIndex) override;
    void Program_Paste(int32_t program, int32_t engineIndex) override;
    void Program_Init(int32_t program, int32_t engineIndex) override;
    void Program_Insert(int32_t program, int32_t engineIndex) override;
    void Program_Delete(int32_t program, int32_t engineIndex) override;
    void Program_ShuffleSteps(int32_t program) override;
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

    // --- The editor (nimbrel_editor.cpp). Built on the first attach of a view and kept for
    // the object's life; reopening reuses it. UI thread.
    void GUI_Create() override;
    void GUI_Layout() override;
    // The window's 33 ms tick: what other threads left for the controls, the monitor texts,
    // the step LEDs' blinking and the end of a timed message.
    void GUI_Idle() override;
    // A control's drawing reads the engine: the plug-in's lock is held meanwhile.
    void PaintBegin() override;
    void PaintEnd() override;

    // Engine-to-editor notifications. Any thread: on the editor's thread they change the
    // controls at once; from any other (the audio thread inside processing, a host's
    // controller thread) they are recorded, lock-free, and the next tick applies them.
    // Before the editor is built they do nothing but the engine's parts.
    void GUI_SetStepLed(int32_t led) override;
    void GUI_SetPageLed(int32_t led) override;
    void GUI_ShowPage(int32_t page) override;
    void GUI_SetSequencePos(int32_t pos) override;
    void GUI_SelectLane(int32_t lane) override;
    void GUI_ShowMessage(const char* text) override;
    void GUI_ShowMessageTimed(const char* text) override;
    void GUI_UpdateParam(int32_t index) override;
    void GUI_UpdateProgram() override;
    void GUI_UpdateGlobals() override;
    void GUI_UpdateChains() override;
    void GUI_UpdateProgramName() override;
    void GUI_UpdateChainName() override;
    void GUI_RedrawMatrix() override;
    void GUI_RedrawLane(int32_t lane) override;
    void GUI_UpdateLaneTitle(int32_t lane) override;
    void GUI_UpdatePageButtons(int32_t page) override;
    void GUI_ShowParamInfo(int32_t index) override;
    void GUI_RedrawAll() override;
    // Skin and size apply at once on the editor's thread outside the lock, else at the tick.
    void GUI_SetSkin(int32_t skin) override;
    void GUI_SetSize(int32_t size) override;
    // The lane the matrix editor shows, as of the last tick. Any thread.
    int32_t GUI_MatrixLaneParam() override;

    ::ArpEngine* mEngines[1];

    // What other threads tell the editor, until the next tick.
    NotifyInbox mNotifyInbox;
    // The thread that runs the editor: the one that built it and ticks it.
    std::atomic<std::thread::id> mEditorThread{};
    std::atomic<int32_t> mMatrixLane{-1};
    // The clock of message expiry, in milliseconds; tests set their own.
    uint32_t (*mClock)() = nullptr;

  private:
    bool onEditorThread() const;
    template <class Apply, class Post> void route(Apply apply, Post post);
    template <class Apply> void notify(NotifyKind kind, int32_t arg, Apply apply);
    void setting(NotifyKind kind, int32_t value, void (*apply)(int32_t));
};
