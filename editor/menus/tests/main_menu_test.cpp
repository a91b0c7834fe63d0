// The main menu on the headless backend: its items, what each runs, the boxes and addresses.
#include "editor/menus/main_menu.h"

#include "core/params/settings.h"
#include "editor/testing/fake_editor_plug.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// A bare control that gives the menu its plug-in, graphics and anchor. Its rectangle runs from 20,
// 30 to 80, 50, so its bottom left corner is 20, 50.
struct MenuButton : IControl
{
    explicit MenuButton(EditorFixture& fx)
        : IControl(&fx.plug, PixelRect{20, 30, 80, 50}, fx.graphics.get(), -1, 1, BlendSpec{})
    {
    }
    bool Draw(IGraphics*) override { return true; }
};

// Gives each test an engine with known current values and known folders. The settings are a global
// shared by all tests, so they are saved before the constructor changes them and put back
// afterwards.
struct MainMenuTest : ::testing::Test
{
    EditorFixture fx;
    // Declared after fx because its initialiser uses it: members are initialised in the order they
    // are declared.
    MenuButton* button = fx.add(new MenuButton(fx));
    Settings saved = g_Settings;

    MainMenuTest()
    {
        // Program 6, chain 3, page 2 current (shown 1-based), bank version 15 loaded.
        fx.engine->ActiveProgram = 5;
        // The three current values differ from each other, so a request given the chain in place
        // of the page, say, fails its comparison.
        fx.engine->ActiveChain = 2;
        fx.engine->SelectedPage = 1;
        fx.engine->PatchVer_loaded = 15;
        std::snprintf(g_Settings.settings_folder, sizeof g_Settings.settings_folder,
                      "/home/u/.config/Nimbrel");
        fx.graphics->SetPluginPath(
            "/opt/vst3/Nimbrel.vst3/Contents/x86_64-linux/"); // the separator given, on any system
    }
    ~MainMenuTest() override { g_Settings = saved; }

    // Plays one full use of the menu. The path holds one index per level and counts separators, so
    // {1, 9} is the Program menu's "Initialize". The pick has to be queued before the menu opens,
    // and settling lets the answer run, which does not happen inside MainMenu_Popup.
    void pick(std::vector<int32_t> path)
    {
        fx.script().menuPicks.push_back(std::move(path));
        MainMenu_Popup(button);
        fx.settle();
    }
    // The requests made since the plug-in's record was last cleared, each with its arguments.
    std::vector<std::string> requests() { return fx.plug.callNames(); }
};

// Joins caption and text so that one comparison covers both.
std::string Box(const HeadlessScript::Message& m)
{
    return m.caption + ": " + m.text;
}

} // namespace

TEST_F(MainMenuTest, ShowsTheEightMenusWithTheirItemsInOrderAtTheButtonsBottomLeftCorner)
{
    // No pick has been queued, so the menu closes without a choice.
    MainMenu_Popup(button); // dismissed
    fx.settle();
    ASSERT_EQ(fx.script().menusShown.size(), 1u);
    const auto& shown = fx.script().menusShown[0];
    EXPECT_EQ(shown.x, 20);
    EXPECT_EQ(shown.y, 50);
    // Each submenu's rows follow its title, with the title and a slash in front; "-" is a
    // separator. The spaces at the end of "Copy ... " and "Delete " belong to the labels.
    const std::vector<std::string> want = {
        "Bank",
        "Bank/Load from file (*.fxb)",
        "Bank/Save to file (*.fxb)",
        "Bank/-",
        "Bank/Initialize",
        "Program",
        "Program/Load from file (*.fxp)",
        "Program/Save to file (*.fxp)",
        "Program/-",
        "Program/Copy ... ",
        "Program/Cut ...",
        "Program/Paste",
        "Program/Insert initial",
        "Program/Delete",
        "Program/-",
        "Program/Initialize",
        "Program/Shuffle steps",
        "Chain",
        "Chain/Copy ...",
        "Chain/Cut ...",
        "Chain/Paste",
        "Chain/Insert initial",
        "Chain/Delete ",
        "Chain/-",
        "Chain/Initialize",
        "Chain/Initialize all chains",
        "Page",
        "Page/Copy ...",
        "Page/Paste",
        "Page/-",
        "Page/Initialize",
        "-",
        "Debug info",
        "Debug info/Open settings.ini location",
        "Debug info/pGraphics->GetGUIAPI()",
        "Debug info/pGraphics->PluginPath()",
        "Debug info/pGraphics->HostPath()",
        "Debug info/ArpEngine->PatchVer_loaded",
        "-",
        "Open Manual (pdf)",
        "Open Manual (pdf)/English (EN)",
        "Open Manual (pdf)/Deutsch (DE)",
        "Open Manual (pdf)/Russian (RU)",
        "-",
        "Make a Donation",
        "Developer's website",
    };
    EXPECT_EQ(shown.items, want);
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(fx.script().messages.empty());

    // The first showing gave its tree away, so a second one works only if the tree is built anew.
    MainMenu_Popup(button); // built afresh: the same menu again
    fx.settle();
    ASSERT_EQ(fx.script().menusShown.size(), 2u);
    EXPECT_EQ(fx.script().menusShown[1].items, want);
}

// Goes through the 22 items of the Bank, Program, Chain and Page menus that make a request. The
// gaps in the indices, such as the missing {1, 2} and {1, 8}, are separators.
TEST_F(MainMenuTest, EveryItemRunsItsRequestWithTheCurrentProgramChainAndPage)
{
    struct Row
    {
        std::vector<int32_t> path;
        const char* call;
    } rows[] = {
        {{0, 0}, "Bank_LoadFxb"},        {{0, 1}, "Bank_SaveFxb"},       {{0, 3}, "Bank_Init(0)"},
        {{1, 0}, "Program_LoadFxp(5)"},  {{1, 1}, "Program_SaveFxp(5)"}, {{1, 3}, "Program_Copy(5,0)"},
        {{1, 4}, "Program_Cut(5,0)"},    {{1, 5}, "Program_Paste(5,0)"}, {{1, 6}, "Program_Insert(5,0)"},
        {{1, 7}, "Program_Delete(5,0)"}, {{1, 9}, "Program_Init(5,0)"},  {{1, 10}, "Program_ShuffleSteps(5)"},
        {{2, 0}, "Chain_Copy(2,0)"},     {{2, 1}, "Chain_Cut(2,0)"},     {{2, 2}, "Chain_Paste(2,0)"},
        {{2, 3}, "Chain_Insert(2,0)"},   {{2, 4}, "Chain_Delete(2,0)"},  {{2, 6}, "Chain_Init(2,0)"},
        {{2, 7}, "Chain_InitAll(0)"},    {{3, 0}, "Page_Copy(1,5,0)"},   {{3, 1}, "Page_Paste(1,5,0)"},
        {{3, 3}, "Page_Init(1,5,0)"},
    };
    for (const Row& r : rows)
    {
        // Leaves only this row's request in the record, so a second, unwanted one would show too.
        fx.plug.clear();
        pick(r.path);
        EXPECT_EQ(requests(), std::vector<std::string>{r.call}) << r.call;
        // Every lock taken while reading the targets and working out the question has been
        // released.
        EXPECT_EQ(fx.plug.lockDepth, 0);
    }
    EXPECT_TRUE(fx.script().messages.empty());
    EXPECT_TRUE(fx.script().opened.empty());
}

// The two ends that matter for a signed byte: -1 for no chain must come through as -1, and 127,
// the last program, must not turn negative.
TEST_F(MainMenuTest, ValuesArePassedAsTheirLowByteSoNoChainIsMinusOne)
{
    fx.engine->ActiveChain = -1;
    fx.engine->ActiveProgram = 127;
    pick({2, 0});
    pick({1, 3});
    EXPECT_EQ(requests(), (std::vector<std::string>{"Chain_Copy(-1,0)", "Program_Copy(127,0)"}));
}

TEST_F(MainMenuTest, TheDiagnosticItemsShowTheirBoxes)
{
    char host[1024];
    // Asked of the backend, because the host's path depends on where the test program runs.
    ASSERT_TRUE(fx.graphics->HostPath(host, sizeof host));
    struct Row
    {
        std::vector<int32_t> path;
        std::string box; // caption: text
    } rows[] = {
        {{5, 1}, "GUI API request: Headless bitmap"}, // the backend's own name, not another system's
        {{5, 2}, "Plugin path request: /opt/vst3/Nimbrel.vst3/Contents/x86_64-linux/"},
        {{5, 3}, std::string("Host path request: ") + host},
        {{5, 4}, "Loaded bank/patch version: 15"},
    };
    for (const Row& r : rows)
    {
        fx.script().messages.clear();
        pick(r.path);
        ASSERT_EQ(fx.script().messages.size(), 1u) << r.box;
        EXPECT_EQ(Box(fx.script().messages[0]), r.box);
        EXPECT_EQ(fx.script().messages[0].type, 0);
    }
    // The diagnostic items only show something and ask nothing of the plug-in.
    EXPECT_TRUE(requests().empty());
}

// Regression: an address the opener could not open was reported as "no internet connection
// detected"; the box says what failed.
TEST_F(MainMenuTest, ARegressionTheWebPagesOpenInTheBrowserAndOnFailureSayWhy)
{
    struct Row
    {
        std::vector<int32_t> path;
        const char* url;
    } rows[] = {
        {{7, 1}, kManualUrlDe},
        {{7, 2}, kManualUrlRu},
        {{9}, kDonationUrl},
        {{10}, kDeveloperUrl},
    };
    for (const Row& r : rows)
    {
        // Each address is tried three times: with a connection, without one, and with an opener
        // that fails.
        fx.script().opened.clear();
        fx.script().messages.clear();
        fx.script().internet = true;
        pick(r.path);
        EXPECT_EQ(fx.script().opened, std::vector<std::string>{r.url});
        EXPECT_TRUE(fx.script().messages.empty());

        fx.script().opened.clear();
        fx.script().internet = false;
        pick(r.path);
        // Without a connection the address is not even handed to the opener.
        EXPECT_TRUE(fx.script().opened.empty());
        ASSERT_EQ(fx.script().messages.size(), 1u);
        EXPECT_EQ(Box(fx.script().messages[0]), "OpenURL: Can't open URL: no internet connection detected");

        fx.script().messages.clear();
        fx.script().internet = true;
        // With the connection back, the opener is tried and fails, so the address is recorded as
        // well as the box shown, now with the opener's own reason.
        fx.script().openSucceeds = false;
        fx.script().openFailure = "xdg-open is not installed";
        pick(r.path);
        EXPECT_EQ(fx.script().opened, std::vector<std::string>{r.url});
        ASSERT_EQ(fx.script().messages.size(), 1u);
        EXPECT_EQ(Box(fx.script().messages[0]), "OpenURL: Can't open URL: xdg-open is not installed");
        // The next row begins by expecting success.
        fx.script().openSucceeds = true;
    }
}

// Both targets are local paths, so the missing connection must not stop them as it stops a web
// address.
TEST_F(MainMenuTest, TheLocalManualAndTheSettingsFolderOpenWithoutAnInternetConnection)
{
    fx.script().internet = false;
    pick({7, 0});
    pick({5, 0});
    EXPECT_EQ(
        fx.script().opened,
        (std::vector<std::string>{"/opt/vst3/Nimbrel.vst3/Contents/x86_64-linux/Nimbrel_Manual_v232_EN.pdf",
                                  "/home/u/.config/Nimbrel"}));
    EXPECT_TRUE(fx.script().messages.empty());
}

TEST_F(MainMenuTest, AFileThatCannotBeOpenedNamesItsFullPathAndWhatFailed)
{
    // The connection is left alone and only the opener fails, so its reason must follow the path
    // in both boxes.
    fx.script().openSucceeds = false;
    fx.script().openFailure = "xdg-open found no such file";
    pick({7, 0});
    pick({5, 0});
    ASSERT_EQ(fx.script().messages.size(), 2u);
    EXPECT_EQ(
        Box(fx.script().messages[0]),
        "OpenURL: Can't open file /opt/vst3/Nimbrel.vst3/Contents/x86_64-linux/Nimbrel_Manual_v232_EN.pdf: "
        "xdg-open found no such file");
    EXPECT_EQ(Box(fx.script().messages[1]),
              "settings.ini location: Can't open file /home/u/.config/Nimbrel: xdg-open found no such file");
}

// Regression: after "Open Manual" the editor took no input until the opener answered, up to
// 3 s, and always 3 s for an opener that runs the viewer in the foreground.
TEST_F(MainMenuTest, ARegressionTheEditorTakesInputOnceTheManualsOpenerHasStartedAndALateFailureComesInABox)
{
    // Holds back the opener's result until FinishOpens, to look at the editor in between.
    fx.script().openLater = true;
    fx.script().openSucceeds = false;
    fx.script().openFailure = "xdg-open found no such file";
    pick({7, 0});
    // The opener has started but not answered: no box may block the editor and no failure may be
    // reported yet.
    EXPECT_FALSE(fx.graphics->ModalOpen());
    EXPECT_EQ(fx.script().opened.size(), 1u);
    EXPECT_TRUE(fx.script().messages.empty());
    // Finishing the opener is not enough by itself; the timer tick after it brings the failure to
    // the box.
    fx.graphics->Headless()->FinishOpens();
    fx.graphics->OnTimer();
    ASSERT_EQ(fx.script().messages.size(), 1u);
    EXPECT_EQ(
        Box(fx.script().messages[0]),
        "OpenURL: Can't open file /opt/vst3/Nimbrel.vst3/Contents/x86_64-linux/Nimbrel_Manual_v232_EN.pdf: "
        "xdg-open found no such file");
}

TEST_F(MainMenuTest, AnErrorTextOfALongPathIsCutTo255Characters)
{
    // 251 characters, which with the prefix's 16 make 267; the last 12 are cut.
    const std::string folder = "/" + std::string(250, 'f');
    std::snprintf(g_Settings.settings_folder, sizeof g_Settings.settings_folder, "%s", folder.c_str());
    fx.script().openSucceeds = false;
    pick({5, 0});
    ASSERT_EQ(fx.script().messages.size(), 1u);
    // What failed is added after the cut, so a long path cannot push it out of the box.
    EXPECT_EQ(fx.script().messages[0].text,
              ("Can't open file " + folder).substr(0, 255) + ": the opener failed");
}

// Two needs meet here: the file system must get the exact bytes, while the boxes show Latin-1. The
// accented letter has a Latin-1 code, E9, and the two Japanese characters have none, so each
// becomes one question mark.
TEST_F(MainMenuTest, APathInUtf8IsOpenedAsItIsAndShownInLatin1InTheBoxes)
{
    const std::string folder = "/opt/Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC/"; // Café 日本
    fx.graphics->SetPluginPath(folder.c_str());
    std::snprintf(g_Settings.settings_folder, sizeof g_Settings.settings_folder, "%s", folder.c_str());
    fx.script().openSucceeds = false;
    fx.script().openFailure = "xdg-open found no such file";
    pick({5, 2});
    pick({7, 0});
    pick({5, 0});
    EXPECT_EQ(fx.script().opened, (std::vector<std::string>{folder + "Nimbrel_Manual_v232_EN.pdf", folder}));
    ASSERT_EQ(fx.script().messages.size(), 3u);
    // The backslash between the question marks keeps them and the slash from being read as a
    // trigraph, which would stand for a backslash.
    EXPECT_EQ(Box(fx.script().messages[0]), "Plugin path request: /opt/Caf\xE9 ?\?/");
    EXPECT_EQ(
        Box(fx.script().messages[1]),
        "OpenURL: Can't open file /opt/Caf\xE9 ?\?/Nimbrel_Manual_v232_EN.pdf: xdg-open found no such file");
    EXPECT_EQ(Box(fx.script().messages[2]),
              "settings.ini location: Can't open file /opt/Caf\xE9 ?\?/: xdg-open found no such file");
}

TEST_F(MainMenuTest, AnErrorTextOfALongUtf8PathIsCutAfterAWholeCharacter)
{
    std::string folder = "/";
    for (int i = 0; i < 250; ++i)
        folder += "\xC3\xA9"; // one character, two bytes
    // The folder takes 502 bytes, well within the path buffer, so only the error text is cut and
    // not the path that is opened.
    fx.graphics->SetPluginPath((folder + "/").c_str());
    fx.script().openSucceeds = false;
    pick({7, 0});
    ASSERT_EQ(fx.script().messages.size(), 1u);
    // 16 characters of prefix, the slash and 238 letters make 255. The limit counts converted
    // characters, so no letter is split between its two bytes.
    EXPECT_EQ(fx.script().messages[0].text,
              "Can't open file /" + std::string(238, '\xE9') + ": the opener failed");
}

TEST_F(MainMenuTest, WithoutASettingsFolderTheBoxSaysSo)
{
    g_Settings.settings_folder[0] = 0;
    pick({5, 0});
    EXPECT_TRUE(fx.script().opened.empty());
    ASSERT_EQ(fx.script().messages.size(), 1u);
    EXPECT_EQ(Box(fx.script().messages[0]), "settings.ini location: settings.ini path not defined");
}

// An empty folder still gives a box from the diagnostic item. The manual is not looked for by its
// bare name: the empty path is refused before anything is opened.
TEST_F(MainMenuTest, WithoutAPluginFolderTheManualPathIsEmptyAndFails)
{
    fx.graphics->SetPluginPath("");
    pick({5, 2});
    pick({7, 0});
    EXPECT_TRUE(fx.script().opened.empty());
    ASSERT_EQ(fx.script().messages.size(), 2u);
    EXPECT_EQ(Box(fx.script().messages[0]), "Plugin path request: ");
    EXPECT_EQ(Box(fx.script().messages[1]), "OpenURL: Can't open file : there is nothing to open");
}

TEST_F(MainMenuTest, ADismissedMenuASeparatorOrASubmenuTitleDoesNothing)
{
    // An empty path stands for closing the menu without a pick.
    pick({});
    pick({0, 2}); // Bank's separator
    pick({4});    // a separator of the top level
    pick({1});    // the Program submenu's title
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(fx.script().messages.empty());
    EXPECT_TRUE(fx.script().opened.empty());
}

// Regression: the menu's area was shown again only at the next tick, after the manual's
// opener had been started, and stayed black meanwhile.
TEST_F(MainMenuTest, ARegressionWhatTheMenuCoveredIsShownBeforeTheChosenItemStartsAnything)
{
    // Each row starts an outside program, which is when a part of the window left undrawn would
    // stay visible.
    const struct
    {
        const char* what;
        std::vector<int32_t> pick;
        const char* action; // the first thing the item asks of the window
    } rows[] = {
        {"Open Manual", {7, 0}, "open"},
        {"the settings folder", {5, 0}, "open"},
        {"a web page", {9}, "open"},
    };
    for (const auto& r : rows)
    {
        // Clears the previous row's events, as the searches below take the first match they find.
        fx.script().order.clear();
        fx.script().recordOrder = true;
        // A size is set so that the menu covers a part of the window.
        fx.script().menuWidth = 200;
        fx.script().menuHeight = 150;
        pick(r.pick);
        const std::vector<std::string>& order = fx.script().order;
        const auto menu = std::find(order.begin(), order.end(), "menu");
        // Searched from the menu onwards, so an earlier event of the same name does not count.
        const auto action = std::find(menu, order.end(), r.action);
        ASSERT_NE(action, order.end()) << r.what;
        // The menu may reach past the window's edge; only the part inside the window can be drawn
        // again.
        const PixelRect covered = PixelRect_Intersect(fx.graphics->Window()->MenuCoveredArea(),
                                                      {0, 0, fx.graphics->Width(), fx.graphics->Height()});
        ASSERT_FALSE(covered.Empty()) << r.what;
        const std::string shown = "present " + std::to_string(covered.L) + " " + std::to_string(covered.T) +
                                  " " + std::to_string(covered.R) + " " + std::to_string(covered.B);
        // The search stops at the action, and a result equal to action means not found. The
        // covered area must therefore be presented after the menu and before the item starts
        // anything.
        const auto present = std::find(menu, action, shown);
        EXPECT_NE(present, action) << r.what << ": " << shown << " before " << r.action;
        // Presenting alone is not enough: a flush must come after it and still before the action.
        EXPECT_NE(std::find(present, action, "flush"), action) << r.what << ": and flushed";
    }
}
