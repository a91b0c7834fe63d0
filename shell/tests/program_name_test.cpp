// A program name typed into the editor's name field, as the bank, the host and a saved
// state hold it.
#include "shell_fixture.h"

#include "editor/controls/name_field.h"
#include "shell/testing/editor_fixture.h"

#include <cstring>

using namespace shelltest;

// Regression: the field took 48 characters and showed them, then 31 were stored; a name
// holds 47, and every one reaches the bank, the host's program list and a saved state.
TEST(ProgramName, ARegressionANameTypedToTheFieldsLimitIsStoredWholeForTheHostAndTheState)
{
    editortest::UseHeadlessEditors(NIMBREL_DATA_DIR);
    Plugin a, b;
    a.plug->GUI_Create();
    INimbEdit* field = a.plug->mProgramNameEdit;
    ASSERT_NE(field, nullptr);
    IGraphics* g = a.plug->mGraphics;
    const PixelRect r = field->mDrawRect;
    const MouseMods left{1, 0, 0, 0, 0};
    g->OnMouseDown((r.L + r.R) / 2, r.B - 2, left);
    g->OnMouseUp((r.L + r.R) / 2, r.B - 2, left);
    ASSERT_EQ(g->TextEntryControl(), field);
    const std::string typed = "A long name for the verse of the second song, with more";
    ASSERT_GT(typed.size(), size_t(kNameLength));
    g->OnEntryText(typed.c_str());
    g->OnKeyDown(0, 0, kKeyEnter);
    g->OnTimer();

    const std::string held = typed.substr(0, kNameLength - 1);
    const int32_t program = a.plug->ArpEngine->ActiveProgram;
    EXPECT_EQ(std::string(a.plug->ArpEngine->ProgNames[program]), held);
    EXPECT_EQ(std::string(field->mText), held) << "the field shows what was stored";
    String128 name{};
    ASSERT_EQ(a.units->getProgramName(kPresetParamId, program, name), kResultOk);
    EXPECT_EQ(ToUtf8(name), held);

    host::MemoryStream in(a.SaveState());
    ASSERT_EQ(b.component->setState(&in), kResultOk);
    EXPECT_EQ(std::string(b.plug->ArpEngine->ProgNames[program]), held);
}
