/*
 * Wires an engine and a plug to each other, initialises engine and bank, and unhooks the clipboard
 * at the end.
 */
#include "core/testing/fake_plug.h"

#include "core/bank/edit_clipboard.h"
#include "core/bank/program_edit.h"

void EngineFixture_Wire(ArpEngine* engine, PlugInterface* plug)
{
    engine->Plug = plug;
    plug->Engine = engine;
    ArpEngine_Init(engine);
    Bank_Init(engine, 1);
}

EngineFixture::EngineFixture() : engine(std::make_unique<ArpEngine>())
{
    EngineFixture_Wire(engine.get(), &plug);
    // Drops whatever the initialisation recorded.
    plug.clear();
}

EngineFixture::~EngineFixture()
{
    EditClipboard_ForgetEngine(engine.get());
}
