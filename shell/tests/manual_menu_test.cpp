// The main menu's "Open Manual (pdf)" > "English (EN)" in the editor of a plug-in object that
// takes the built bundle's module folder as its own: the path handed to the system is that
// folder and the manual's file name, and the bundle's manual lies there.
#include "shell/testing/editor_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kMenuButtonItem = 106;

TEST(ManualMenu, EnglishOpensTheManualBesideTheModuleAndTheBundleHoldsIt)
{
    const std::string folder = std::filesystem::path(NIMBREL_BUNDLE_SO).parent_path().string() + "/";
    editortest::UseHeadlessEditors(folder.c_str());
    editortest::PluginEditor editor;
    IControl* menu = editor.item(kMenuButtonItem);
    ASSERT_NE(menu, nullptr);

    editor.script().menuPicks.push_back({7, 0}); // "Open Manual (pdf)" > "English (EN)"
    const MouseMods left{1, 0, 0, 0, 0};
    menu->MouseDown(menu->mDrawRect.L + 2, menu->mDrawRect.T + 2, &left);
    EXPECT_TRUE(editor.script().opened.empty()) << "the choice runs at the tick";
    editor.tick();

    const std::string manual = folder + "Nimbrel_Manual_v232_EN.pdf";
    EXPECT_EQ(editor.script().opened, std::vector<std::string>{manual});
    EXPECT_TRUE(editor.script().messages.empty());
    std::ifstream in(manual, std::ios::binary);
    ASSERT_TRUE(in) << manual;
    char head[5] = {};
    in.read(head, 5);
    EXPECT_EQ(std::string(head, 5), "%PDF-");
}

} // namespace
