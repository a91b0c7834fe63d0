// The plug-in with its editor open in the test hosts that behave as DAWs do
// (shell/testing/daw_host.h), for the shell's tests: no callback of the plug-in may come
// while one of the host's calls runs.
#pragma once

#include "core/params/param_store.h"
#include "shell/testing/daw_host.h"
#include "shell/testing/editor_fixture.h"
#include "shell/tests/shell_fixture.h"

#include <gtest/gtest.h>

namespace shelltest
{

inline constexpr host::Keeping kKeepings[] = {host::Keeping::PlainValues, host::Keeping::SixDigits,
                                              host::Keeping::WholeSteps};

inline const char* Name(host::Keeping k)
{
    switch (k)
    {
    case host::Keeping::PlainValues:
        return "plain values";
    case host::Keeping::SixDigits:
        return "values to 6 digits";
    case host::Keeping::WholeSteps:
        return "stepped values as whole numbers";
    }
    return "";
}

// A host with the plug-in and its editor, as the user opens the window.
struct DawWithEditor
{
    IPluginFactory* factory = PluginFactory_Get();
    host::DawHost host;
    Nimbrel* plug = static_cast<Nimbrel*>(host.processor);

    // Without open, the window stays closed until OpenEditor (a project opened first).
    explicit DawWithEditor(host::Keeping keeping, bool open = true) : host(factory, kNimbrelClassId, keeping)
    {
        factory->release();
        if (open) OpenEditor();
    }
    void OpenEditor()
    {
        EXPECT_TRUE(host.OpenEditor());
        plug->mGraphics->OnTimer();
        Settle();
    }
    ~DawWithEditor()
    {
        host.CloseEditor();
        host.Idle();
        EXPECT_TRUE(host.faults.empty()) << ::testing::PrintToString(host.faults);
    }
    DawWithEditor(const DawWithEditor&) = delete;
    DawWithEditor& operator=(const DawWithEditor&) = delete;
    IGraphics* graphics() const { return plug->mGraphics; }
    const EditorControls& controls() const { return *plug; }
    ArpEngine* engine() const { return plug->ArpEngine; }

    // The host's loop: its timers (the plug-in's and the editor's window), the block with
    // what it sends, and both again for the echoes.
    void Settle()
    {
        for (int round = 0; round < 2; ++round)
        {
            host.Idle();
            if (host.view) plug->mGraphics->OnTimer();
            host.Block();
        }
    }
    int32_t Value(int32_t index) const { return Param_Get(engine(), index, engine()->ActiveProgram, 1); }
    // The host's record holds what the bank holds, for every value it keeps.
    void ExpectRecordIsTheBank(const std::string& when)
    {
        for (const auto& [id, kept] : host.record)
            ASSERT_EQ(host.Plain(id),
                      host.controller->normalizedParamToPlain(id, host.controller->getParamNormalized(id)))
                << when << ": " << id;
    }
};

struct DawHosts : ::testing::Test
{
    void SetUp() override { editortest::UseHeadlessEditors(NIMBREL_DATA_DIR); }
};

} // namespace shelltest
