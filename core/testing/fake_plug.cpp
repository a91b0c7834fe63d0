#include "core/testing/fake_plug.h"

#include "core/bank/edit_clipboard.h"
#include "core/bank/program_edit.h"

bool FakePlug::QueueMidiOut(const MidiMsg& msg)
{
    midiOut.push_back(msg);
    midiOutThreads.push_back(std::this_thread::get_id());
    return true;
}

void FakePlug::NotifyHostParam(int32_t index)
{
    hostParams.push_back(index);
    record("NotifyHostParam", index);
}

void FakePlug::GUI_SetSequencePos(int32_t pos)
{
    record("GUI_SetSequencePos", pos);
    PlugInterface::GUI_SetSequencePos(pos);
}

void FakePlug::GUI_ShowMessage(const char* text)
{
    messages.emplace_back(text);
    record("GUI_ShowMessage", text);
}

void FakePlug::GUI_ShowMessageTimed(const char* text)
{
    messages.emplace_back(text);
    record("GUI_ShowMessageTimed", text);
}

void FakePlug::GUI_UpdateProgram()
{
    record("GUI_UpdateProgram");
    PlugInterface::GUI_UpdateProgram();
}

std::vector<std::string> FakePlug::callNames(const std::string& prefix) const
{
    std::vector<std::string> names;
    for (const FakeCall& c : calls)
        if (c.name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(c.name);
    return names;
}

void FakePlug::clear()
{
    midiOut.clear();
    midiOutThreads.clear();
    calls.clear();
    hostParams.clear();
    messages.clear();
}

void FakePlug::record(const std::string& name) { calls.push_back({name, std::this_thread::get_id()}); }

void FakePlug::record(const std::string& name, int32_t arg)
{
    record(name + "(" + std::to_string(arg) + ")");
}

void FakePlug::record(const std::string& name, const char* arg) { record(name + "(\"" + arg + "\")"); }

EngineFixture::EngineFixture() : engine(std::make_unique<ArpEngine>())
{
    engine->Plug = &plug;
    plug.Engine = engine.get();
    ArpEngine_Init(engine.get());
    Bank_Init(engine.get(), 1);
    plug.clear();
}

EngineFixture::~EngineFixture() { EditClipboard_ForgetEngine(engine.get()); }
