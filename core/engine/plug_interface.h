// What the engine sees of its plug-in object: transport queries, the MIDI output queue,
// host notification, the monitor-text hooks and the engine-to-editor notifications.
// The shell's plug-in base implements it; tests use a recording fake.
//
// Every notification does nothing until an editor exists, except the engine parts of
// GUI_SetSequencePos and GUI_UpdateProgram, which the base bodies here carry: an
// override calls them so the core runs complete without an editor.
#pragma once

#include "core/engine/midi_msg.h"

#include <cstdint>

struct ArpEngine;

// What a host without a song position in samples gives for it.
constexpr int64_t kNoSamplePosition = INT64_MIN;

// What the transport queries below answer at a block's start.
struct HostTransport
{
    int64_t samples;
    float sampleRate, tempo, position;
    bool playing;
};

class PlugInterface
{
  public:
    virtual ~PlugInterface() = default;

    // Audio thread, inside processing.
    virtual float HostSampleRate() = 0;
    virtual float HostPosition() = 0; // quarter notes
    virtual bool IsTransportPlaying() = 0;
    virtual float HostTempo() = 0;
    // The song position in samples at the block's start; kNoSamplePosition when the host
    // gives none.
    virtual int64_t HostSamplePosition() { return kNoSamplePosition; }

    // Any thread: the audio thread inside processing, and the editor's or the host's
    // controller thread for the chain messages of parameter reactions. The implementation
    // makes that safe; the message leaves with the next processing call.
    virtual bool QueueMidiOut(const MidiMsg& msg) = 0;

    // Any thread. The host must hear of the change on its UI thread; the implementation
    // delivers it there and never loses the request.
    virtual void NotifyHostParam(int32_t index) = 0;
    // What was notified under the lock reaches the host now, on the UI thread once the
    // outermost hold is released. Nothing to deliver here (tests without a shell).
    virtual void DeliverHostNotifications() {}

    // Hooks, empty in this system.
    virtual void ProgramSelectedHook() {}
    virtual void ProgramNameHook() {}
    virtual void ChainNameHook() {}
    virtual void ChainChangedHook() {}
    virtual void SequencePosHook() {}
    virtual void BlockDoneHook() {}
    virtual void InputKeysTextHook(const char*) {}
    virtual void PlayListTextHook(const char*) {}
    virtual void ChordTextHook(const char*) {}
    virtual void NotesOutTextHook(const char*) {}

    // Engine-to-editor notifications. Called on the thread of their caller.
    virtual void GUI_SetStepLed(int32_t) {}
    virtual void GUI_SetPageLed(int32_t) {}
    virtual void GUI_ShowPage(int32_t) {}
    virtual void GUI_SetSequencePos(int32_t pos); // stores the engine's chain slot
    virtual void GUI_SelectLane(int32_t) {}
    virtual void GUI_ShowMessage(const char*) {}
    virtual void GUI_ShowMessageTimed(const char*) {}
    virtual void GUI_UpdateParam(int32_t) {}
    virtual void GUI_UpdateProgram(); // runs the engine's page bookkeeping
    virtual void GUI_UpdateGlobals() {}
    virtual void GUI_UpdateChains() {}
    virtual void GUI_UpdateProgramName() {}
    virtual void GUI_UpdateChainName() {}
    virtual void GUI_RedrawMatrix() {}
    virtual void GUI_RedrawLane(int32_t) {}
    virtual void GUI_UpdateLaneTitle(int32_t) {}
    virtual void GUI_UpdatePageButtons(int32_t) {}
    virtual void GUI_ShowParamInfo(int32_t) {}
    virtual void GUI_RedrawAll() {}

    // Editor settings, run on the editor's thread by the reactions to GUI_Skin and
    // GUI_Scale. Empty until an editor exists: the core has no skins or windows.
    virtual void GUI_SetSkin(int32_t) {} // 0 the built-in skin, else skin file k
    virtual void GUI_SetSize(int32_t) {} // size 0..2: scales, text metrics, window size
    virtual void GUI_Layout() {}         // places every control for the current size
    // The first parameter of the lane the matrix editor shows; -1 while there is none.
    virtual int32_t GUI_MatrixLaneParam() { return -1; }

    // The plug-in's lock, taken and released through PlugLock only. Empty here: a plug
    // without a processing call (the tests' fakes) has nothing to keep out.
    virtual void LockForChange() {}
    virtual void UnlockAfterChange() {}

    // The engine this plug-in object embeds; set by its constructor.
    ArpEngine* Engine = nullptr;
};

// Holds the plug-in's lock for one short change (or read) of engine and bank state, from
// any thread but the audio thread, whose processing call holds it throughout:
//
//     {
//         PlugLock hold(engine->Plug);
//         Param_Set(engine, index, engine->ActiveProgram, value, 0);
//         ArpEngine_OnParamChange(engine, index, 1);
//     }
//     plug->NotifyHostParam(index); // the host's edit comes after the lock is released
//
// Take it for the change itself, never across file I/O, a dialog, a menu or a call into the
// host. While it is held, what the engine sends waits: MIDI leaves with the next processing
// call, host notifications reach the host on the UI thread later. Taken again by the thread
// that holds it, it does nothing.
class PlugLock
{
  public:
    explicit PlugLock(PlugInterface* plug) : mPlug(plug)
    {
        if (mPlug) mPlug->LockForChange();
    }
    ~PlugLock()
    {
        if (mPlug) mPlug->UnlockAfterChange();
    }
    PlugLock(const PlugLock&) = delete;
    PlugLock& operator=(const PlugLock&) = delete;

  private:
    PlugInterface* mPlug;
};
