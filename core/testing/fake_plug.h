// A recording fake of the plug-in interface: a settable transport, the queued MIDI
// messages and every call in order, with the thread that made it.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

struct FakeCall
{
    std::string name; // "GUI_UpdateParam(11)", "NotifyHostParam(62)", ...
    std::thread::id thread;
};

// Base is PlugInterface, or an extension of it (the editor's fake records more on top).
template <class Base> class FakePlugOf : public Base
{
  public:
    float sampleRate = 44100.0f;
    float position = 0.0f;
    bool playing = false;
    float tempo = 120.0f;
    int64_t samplePosition = kNoSamplePosition; // a host that counts none, unless a test sets it

    std::vector<MidiMsg> midiOut;
    std::vector<std::thread::id> midiOutThreads;
    std::vector<FakeCall> calls;
    std::vector<int32_t> hostParams;
    std::vector<std::string> messages; // GUI_ShowMessage and GUI_ShowMessageTimed texts
    int32_t matrixLaneParam = -1;      // what GUI_MatrixLaneParam answers

    float HostSampleRate() override { return sampleRate; }
    float HostPosition() override { return position; }
    bool IsTransportPlaying() override { return playing; }
    float HostTempo() override { return tempo; }
    int64_t HostSamplePosition() override { return samplePosition; }
    bool QueueMidiOut(const MidiMsg& msg) override
    {
        midiOut.push_back(msg);
        midiOutThreads.push_back(std::this_thread::get_id());
        return true;
    }
    void NotifyHostParam(int32_t index) override
    {
        hostParams.push_back(index);
        record("NotifyHostParam", index);
    }

    void ProgramSelectedHook() override { record("ProgramSelectedHook"); }
    void ChainChangedHook() override { record("ChainChangedHook"); }
    void InputKeysTextHook(const char* t) override { record("InputKeysTextHook", t); }
    void PlayListTextHook(const char* t) override { record("PlayListTextHook", t); }
    void ChordTextHook(const char* t) override { record("ChordTextHook", t); }
    void NotesOutTextHook(const char* t) override { record("NotesOutTextHook", t); }

    void GUI_SetStepLed(int32_t i) override { record("GUI_SetStepLed", i); }
    void GUI_SetPageLed(int32_t i) override { record("GUI_SetPageLed", i); }
    void GUI_ShowPage(int32_t p) override { record("GUI_ShowPage", p); }
    void GUI_SetSequencePos(int32_t pos) override
    {
        record("GUI_SetSequencePos", pos);
        PlugInterface::GUI_SetSequencePos(pos);
    }
    void GUI_SelectLane(int32_t l) override { record("GUI_SelectLane", l); }
    void GUI_ShowMessage(const char* text) override
    {
        messages.emplace_back(text);
        record("GUI_ShowMessage", text);
    }
    void GUI_ShowMessageTimed(const char* text) override
    {
        messages.emplace_back(text);
        record("GUI_ShowMessageTimed", text);
    }
    void GUI_UpdateParam(int32_t i) override { record("GUI_UpdateParam", i); }
    void GUI_UpdateProgram() override
    {
        record("GUI_UpdateProgram");
        PlugInterface::GUI_UpdateProgram();
    }
    void GUI_UpdateGlobals() override { record("GUI_UpdateGlobals"); }
    void GUI_UpdateChains() override { record("GUI_UpdateChains"); }
    void GUI_UpdateProgramName() override { record("GUI_UpdateProgramName"); }
    void GUI_UpdateChainName() override { record("GUI_UpdateChainName"); }
    void GUI_RedrawMatrix() override { record("GUI_RedrawMatrix"); }
    void GUI_RedrawLane(int32_t l) override { record("GUI_RedrawLane", l); }
    void GUI_UpdateLaneTitle(int32_t l) override { record("GUI_UpdateLaneTitle", l); }
    void GUI_UpdatePageButtons(int32_t p) override { record("GUI_UpdatePageButtons", p); }
    void GUI_ShowParamInfo(int32_t i) override { record("GUI_ShowParamInfo", i); }
    void GUI_RedrawAll() override { record("GUI_RedrawAll"); }
    void GUI_SetSkin(int32_t k) override { record("GUI_SetSkin", k); }
    void GUI_SetSize(int32_t s) override { record("GUI_SetSize", s); }
    void GUI_Layout() override { record("GUI_Layout"); }
    int32_t GUI_MatrixLaneParam() override { return matrixLaneParam; }

    // The names of the recorded calls, in order; those starting with prefix when given.
    std::vector<std::string> callNames(const std::string& prefix = "") const
    {
        std::vector<std::string> names;
        for (const FakeCall& c : calls)
            if (c.name.compare(0, prefix.size(), prefix) == 0) names.push_back(c.name);
        return names;
    }
    void clear()
    {
        midiOut.clear();
        midiOutThreads.clear();
        calls.clear();
        hostParams.clear();
        messages.clear();
    }

  protected:
    void record(const std::string& name) { calls.push_back({name, std::this_thread::get_id()}); }
    void record(const std::string& name, int32_t arg) { record(name + "(" + std::to_string(arg) + ")"); }
    void record(const std::string& name, const char* arg) { record(name + "(\"" + arg + "\")"); }
};

using FakePlug = FakePlugOf<PlugInterface>;

// Wires an engine to a plug the way the plug-in's constructor does it (ArpEngine_Init, then
// Bank_Init(engine, 1)); the plug's recordings start empty.
void EngineFixture_Wire(ArpEngine* engine, PlugInterface* plug);

// An engine wired to a fake plug, initialised as the plug-in's constructor does it
// (ArpEngine_Init, then Bank_Init(engine, 1)), and taken down as the plug-in's destructor
// does it (the clipboard forgets the engine). Heap-allocated: the engine is large.
struct EngineFixture
{
    FakePlug plug;
    std::unique_ptr<ArpEngine> engine;

    EngineFixture();
    ~EngineFixture();
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;
    ArpEngine* operator->() { return engine.get(); }
    ArpEngine* get() { return engine.get(); }
};
