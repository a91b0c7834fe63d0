#include "framework/platform/x11/file_chooser.h"
#include "framework/platform/x11/testing/fake_chooser.h"
#include "framework/platform/x11/tests/x11_fixture.h"
#include "framework/platform/x11/x11_menu_layout.h"
#include "framework/platform/x11/x11_message_box.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{

constexpr LICE_pixel kGrey = LICE_ARGB(255, 90, 90, 90);

int idleCalls(const RecordingHost& host)
{
    return int(std::count(host.calls.begin(), host.calls.end(), "Idle"));
}

// The menu of the tests: "Bank" leads to a submenu, a separator, two items.
struct Menus
{
    PopupMenuDef root, bank;
    Menus()
    {
        root.AddItem("Bank", &bank);
        root.AddSeparator();
        root.AddItem("Copy");
        root.AddItem("Paste");
        bank.AddItem("Load");
        bank.AddItem("Save");
    }
};

// The centre of a row of a menu window on the screen.
std::pair<int32_t, int32_t> rowCentre(const XDesktop::Window& menu, const PopupMenuDef& def, int32_t row)
{
    const MenuLayout layout = MenuLayout_Make(def, std::vector<int32_t>(size_t(def.NItems()), 0), 100000);
    const PixelRect& r = layout.rows[size_t(row)];
    return {menu.onRoot.L + r.L + 10, menu.onRoot.T + (r.T + r.B) / 2};
}

bool isPopup(const XDesktop::Window& w)
{
    return w.mapped && w.overrideRedirect;
}

struct ModalEditor : X11Editor
{
    SwatchControl* button = nullptr;
    void SetUp() override
    {
        X11Editor::SetUp();
        if (IsSkipped()) return;
        add(PixelRect{0, 0, kEditorW, kEditorH}, kGrey);
        button = add(PixelRect{40, 30, 140, 60}, kGrey);
        ASSERT_TRUE(open());
        pump();
    }
    // Presses the button, whose press runs modal; the user then does the rest.
    void pressButtonThen(const std::function<void(XDesktop&)>& rest)
    {
        asUser(
            [&](XDesktop& u)
            {
                u.ClickAt(rootX(60), rootY(45));
                rest(u);
            });
    }
};

} // namespace

TEST_F(ModalEditor, APopupMenuOpensUnderItsAnchorAndAnsWersWhatTheMouseOrTheKeysChose)
{
    struct Row
    {
        const char* what;
        std::function<void(XDesktop&, const XDesktop::Window&, const Menus&)> act;
        int32_t root, bank; // chosen indices afterwards
    };
    const Row rows[] = {
        {"click an item",
         [](XDesktop& u, const XDesktop::Window& m, const Menus& d)
         {
             auto [x, y] = rowCentre(m, d.root, 3);
             u.ClickAt(x, y);
         },
         3, -1},
        {"an item of the submenu",
         [](XDesktop& u, const XDesktop::Window& m, const Menus& d)
         {
             auto [x, y] = rowCentre(m, d.root, 0);
             u.MoveTo(x, y);
             const XDesktop::Window sub = u.WaitForTopLevel(
                 [&](const XDesktop::Window& w) { return isPopup(w) && w.id != m.id; }, 3000);
             auto [sx, sy] = rowCentre(sub, d.bank, 1);
             u.MoveTo(sx - 5, sy);
             u.ClickAt(sx, sy);
         },
         -1, 1},
        {"a separator is no choice, a click outside then dismisses",
         [](XDesktop& u, const XDesktop::Window& m, const Menus& d)
         {
             auto [x, y] = rowCentre(m, d.root, 1);
             u.ClickAt(x, y);
             u.ClickAt(m.onRoot.R + 200, m.onRoot.B + 200);
         },
         -1, -1},
        {"arrows and Enter (the separator is skipped)",
         [](XDesktop& u, const XDesktop::Window&, const Menus&)
         {
             u.Key("Down");
             u.Key("Down");
             u.Key("Return");
         },
         2, -1},
        {"right arrow into the submenu",
         [](XDesktop& u, const XDesktop::Window&, const Menus&)
         {
             u.Key("Down");
             u.Key("Right");
             u.Key("Down");
             u.Key("Return");
         },
         -1, 1},
        {"Escape closes the submenu, then the menu",
         [](XDesktop& u, const XDesktop::Window&, const Menus&)
         {
             u.Key("Down");
             u.Key("Right");
             u.Key("Escape");
             u.Key("Escape");
         },
         -1, -1},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        Menus menus;
        PopupMenuDef* chosen = nullptr;
        bool returned = false;
        int idleDuring = 0;
        button->onDown = [&]
        {
            const int before = idleCalls(host);
            chosen = g->PopupMenu(&menus.root, button->mDrawRect);
            idleDuring = idleCalls(host) - before;
            returned = true;
        };
        XDesktop::Window shown{};
        pressButtonThen(
            [&](XDesktop& u)
            {
                shown = u.WaitForTopLevel(isPopup, 3000);
                ASSERT_NE(shown.id, 0u);
                usleep(150000); // the user reads the menu for a few of the editor's ticks
                r.act(u, shown, menus);
                u.WaitUntilGone(shown.id, 3000);
            });
        EXPECT_TRUE(returned);
        // The menu's top left corner lies at the anchor's bottom left corner.
        EXPECT_EQ(shown.onRoot.L, rootX(button->mDrawRect.L));
        EXPECT_EQ(shown.onRoot.T, rootY(button->mDrawRect.B));
        EXPECT_EQ(menus.root.mChosen, r.root);
        EXPECT_EQ(menus.bank.mChosen, r.bank);
        EXPECT_EQ(chosen, r.root >= 0 ? &menus.root : r.bank >= 0 ? &menus.bank : nullptr);
        EXPECT_GT(idleDuring, 0); // the editor kept ticking meanwhile
        EXPECT_TRUE(desk.WaitUntilGone(shown.id, 1000));
    }
}

// Regression: the area a menu covered stayed as the server left it (black, or the menu's own
// pixels) until the editor handled the exposure, after the chosen item's action had run.
// The window shows its picture there again by the time the popup returns.
TEST_F(ModalEditor, ARegressionWhatAMenuCoveredShowsTheEditorsPictureAgainWhenThePopupReturns)
{
    Menus menus;
    int32_t wrong = -1, checked = 0;
    PixelRect covered;
    button->onDown = [&]
    {
        g->PopupMenu(&menus.root, button->mDrawRect);
        covered = window->MenuCoveredArea();
        LICE_SysBitmap bm; // what the server shows now, before anything else is handled
        desk.Capture(parent, &bm);
        wrong = 0;
        const PixelRect r = PixelRect_Intersect(covered, {0, 0, bm.getWidth(), bm.getHeight()});
        for (int32_t y = r.T; y < r.B; ++y)
            for (int32_t x = r.L; x < r.R; ++x)
            {
                ++checked;
                wrong += Lice_GetPixel(&bm, x, y) != kGrey;
            }
    };
    pressButtonThen(
        [&](XDesktop& u)
        {
            const XDesktop::Window shown = u.WaitForTopLevel(isPopup, 3000);
            ASSERT_NE(shown.id, 0u);
            usleep(100000);
            auto [x, y] = rowCentre(shown, menus.root, 0); // the submenu opens beside it
            u.MoveTo(x, y);
            const XDesktop::Window sub = u.WaitForTopLevel(
                [&](const XDesktop::Window& w) { return isPopup(w) && w.id != shown.id; }, 3000);
            auto [sx, sy] = rowCentre(sub, menus.bank, 1);
            u.MoveTo(sx - 5, sy);
            u.ClickAt(sx, sy);
            u.WaitUntilGone(shown.id, 3000);
        });
    EXPECT_EQ(covered.L, button->mDrawRect.L);
    EXPECT_EQ(covered.T, button->mDrawRect.B);
    EXPECT_GT(covered.W(), 0);
    EXPECT_GT(checked, 0);
    EXPECT_EQ(wrong, 0) << "of " << checked << " pixels the menus covered";
    EXPECT_EQ(menus.bank.mChosen, 1);
}

TEST_F(ModalEditor, ThePressThatOpenedAMenuEndsItsGestureWhenTheMenuHasTakenTheRelease)
{
    Menus menus;
    SwatchControl* param = add(PixelRect{200, 30, 300, 60}, kGrey, 9);
    param->onDown = [&] { g->PopupMenu(&menus.root, param->mDrawRect); };
    host.calls.clear();
    asUser(
        [&](XDesktop& u)
        {
            u.MoveTo(rootX(250), rootY(45));
            u.Press(1);
            const XDesktop::Window m = u.WaitForTopLevel(isPopup, 3000);
            u.Release(1);
            u.Key("Escape");
            u.WaitUntilGone(m.id, 3000);
        });
    std::vector<std::string> calls;
    for (const std::string& c : host.calls)
        if (c != "Idle") calls.push_back(c);
    EXPECT_EQ(calls, (std::vector<std::string>{"Begin(9)", "End(9)"}));
    EXPECT_EQ(g->Captured(), nullptr);
}

TEST_F(ModalEditor, AReleaseReadWithThePressThatOpenedADialogReachesTheControlOnce)
{
    button->onDown = [&] { g->MessageDialog("Sure?", "Nimbrel", 0); };
    // Both wait on the socket until the loop runs, so the editor reads them together.
    desk.QuickClickAt(rootX(60), rootY(45));
    asUser(
        [&](XDesktop& u)
        {
            const XDesktop::Window box = u.WaitForTopLevel(
                [&](const XDesktop::Window& w) { return w.mapped && !w.overrideRedirect && w.id != parent; },
                3000);
            u.Key("Return");
            u.WaitUntilGone(box.id, 3000);
        });
    EXPECT_EQ(take(), (std::vector<std::string>{"Down(60,45,l)", "Up(60,45,)"}));
}

// Regression: the window takes no input while a modal part runs, so the pointer leaving it
// meanwhile went unheard, and the control whose press opened a dialog (the MENU button
// before a file dialog) stayed lit after the dialog closed.
TEST_F(ModalEditor, ARegressionTheHoverADialogTookEndsWhenItClosesAndWhatThePointerRestsOnIsHovered)
{
    SwatchControl* background = static_cast<SwatchControl*>(g->GetControl(0));
    g->mMouseOverEnabled = 1;
    struct Row
    {
        const char* what;
        int32_t x, y; // where the pointer goes while the box is open, in the editor
        bool backgroundHovered;
    } rows[] = {
        {"out of the window", kEditorW + 400, kEditorH + 300, false},
        {"onto another control", 300, 190, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        button->onDown = [&] { g->MessageDialog("Saved.", "Bank", 0); };
        asUser(
            [&](XDesktop& u)
            {
                u.MoveTo(rootX(60), rootY(45));
                usleep(100000);
                u.ClickAt(rootX(60), rootY(45));
                const XDesktop::Window box =
                    u.WaitForTopLevel([&](const XDesktop::Window& w)
                                      { return w.mapped && !w.overrideRedirect && w.id != parent; },
                                      3000);
                u.MoveTo(rootX(r.x), rootY(r.y));
                usleep(100000);
                u.Key("Return");
                u.WaitUntilGone(box.id, 3000);
            });
        EXPECT_FALSE(button->hovered);
        EXPECT_EQ(background->hovered, r.backgroundHovered);
        EXPECT_EQ(g->Hovered(), r.backgroundHovered ? background : nullptr);
        g->OnMouseLeave();
    }
}

TEST_F(ModalEditor, AMessageBoxShowsItsButtonsAndAnswersByMouseOrKeys)
{
    struct Row
    {
        const char* what;
        int32_t type;
        std::function<void(XDesktop&, const XDesktop::Window&, const MessageBoxLayout&)> act;
        bool answer;
    };
    auto clickButton = [](int32_t k)
    {
        return [k](XDesktop& u, const XDesktop::Window& w, const MessageBoxLayout& l)
        {
            const PixelRect& b = l.buttons[size_t(k)];
            u.ClickAt(w.onRoot.L + (b.L + b.R) / 2, w.onRoot.T + (b.T + b.B) / 2);
        };
    };
    auto keys = [](std::vector<const char*> names)
    {
        return [names](XDesktop& u, const XDesktop::Window&, const MessageBoxLayout&)
        {
            for (const char* n : names)
                u.Key(n);
        };
    };
    const Row rows[] = {
        {"OK clicked", 0, clickButton(0), true},
        {"Yes clicked", 1, clickButton(0), true},
        {"No clicked", 1, clickButton(1), false},
        {"Enter takes Yes", 1, keys({"Return"}), true},
        {"Tab to No, then Enter", 1, keys({"Tab", "Return"}), false},
        {"Escape is No", 1, keys({"Escape"}), false},
    };
    const char* text = "Open the manual now?\nIt opens in your PDF reader.";
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        bool answer = !r.answer;
        button->onDown = [&] { answer = g->MessageDialog(text, "Nimbrel", r.type); };
        const MessageBoxLayout layout = MessageBox_Layout(text, r.type);
        pressButtonThen(
            [&](XDesktop& u)
            {
                const XDesktop::Window box =
                    u.WaitForTopLevel([&](const XDesktop::Window& w)
                                      { return w.mapped && !w.overrideRedirect && w.id != parent; },
                                      3000);
                ASSERT_NE(box.id, 0u);
                EXPECT_EQ(box.onRoot.W(), layout.width);
                EXPECT_EQ(box.onRoot.H(), layout.height);
                r.act(u, box, layout);
                u.WaitUntilGone(box.id, 3000);
            });
        EXPECT_EQ(answer, r.answer);
    }
}

TEST_F(ModalEditor, AMessageBoxsLatin1CaptionIsItsTitleInLatin1AndInUtf8ForTheWindowManager)
{
    button->onDown = [&] { g->MessageDialog("Delete program P001: Caf\xE9?", "Caf\xE9 \xFF", 0); };
    std::string name, nameType, netName, netNameType;
    pressButtonThen(
        [&](XDesktop& u)
        {
            const XDesktop::Window box = u.WaitForTopLevel(
                [&](const XDesktop::Window& w) { return w.mapped && !w.overrideRedirect && w.id != parent; },
                3000);
            ASSERT_NE(box.id, 0u);
            name = u.TextProperty(box.id, "WM_NAME", &nameType);
            netName = u.TextProperty(box.id, "_NET_WM_NAME", &netNameType);
            u.Key("Return");
            u.WaitUntilGone(box.id, 3000);
        });
    EXPECT_EQ(name, "Caf\xE9 \xFF");
    EXPECT_EQ(nameType, "STRING");
    EXPECT_EQ(netName, "Caf\xC3\xA9 \xC3\xBF");
    EXPECT_EQ(netNameType, "UTF8_STRING");
}

namespace
{

// Message boxes recorded instead of shown.
class QuietWindow : public X11Window
{
  public:
    std::vector<std::string> messages;
    bool MessageDialog(const char* text, const char*, int32_t) override
    {
        messages.emplace_back(text);
        return true;
    }
};

} // namespace

TEST_F(X11Editor, TheFileDialogRunsTheChooserWithItsArgumentVectorAndAnswersItsChoice)
{
    ASSERT_TRUE(open());
    pump();
    char folder[] = "/tmp/nimbrel-folder-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string start = std::string(folder) + "/";
    const std::string japanese = start + "\xE6\x97\xA5\xE6\x9C\xAC/"; // a folder named in UTF-8
    ASSERT_EQ(mkdir(japanese.c_str(), 0755), 0);
    struct Row
    {
        const char* what;
        const char* program;
        int32_t mode;
        std::string folder;
        const char* name;
        int exitCode;
        std::vector<std::string> args;
        bool chosen;
    } rows[] = {
        {"zenity opens in the folder",
         "zenity",
         0,
         folder,
         "",
         0,
         {"--file-selection", "--title=Open file", "--filename=" + start,
          "--file-filter=fxb files (*.fxb) | *.fxb", "--file-filter=All files | *"},
         true},
        {"zenity saves with the proposed name; the remembered file gives its folder",
         "zenity",
         1,
         start + "last bank.fxb",
         "My Bank",
         0,
         {"--file-selection", "--title=Save file", "--save", "--confirm-overwrite",
          "--filename=" + start + "My Bank.fxb", "--file-filter=fxb files (*.fxb) | *.fxb",
          "--file-filter=All files | *"},
         true},
        {"a Latin-1 name goes out in UTF-8, the folder as the system gave it",
         "zenity",
         1,
         japanese,
         "Caf\xE9",
         0,
         {"--file-selection", "--title=Save file", "--save", "--confirm-overwrite",
          "--filename=" + japanese + "Caf\xC3\xA9.fxb", "--file-filter=fxb files (*.fxb) | *.fxb",
          "--file-filter=All files | *"},
         true},
        {"kdialog takes the name in UTF-8 too",
         "kdialog",
         1,
         japanese,
         "\xC3\xA9",
         0,
         {"--getsavefilename", japanese + "\xC3\x83\xC2\xA9.fxb", "*.fxb|fxb files (*.fxb)", "--title",
          "Save file"},
         true},
        {"kdialog when there is no zenity",
         "kdialog",
         1,
         folder,
         "Nimbrel_Bank",
         0,
         {"--getsavefilename", start + "Nimbrel_Bank.fxb", "*.fxb|fxb files (*.fxb)", "--title", "Save file"},
         true},
        {"cancelled", "zenity", 0, folder, "", 1, {}, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        FakeChooser chooser(r.program, "/chosen/a file.fxb", r.exitCode, 0.3);
        char out[256] = "stale";
        const int before = idleCalls(host);
        const bool chosen = g->FileDialog(r.mode, r.folder.c_str(), r.name, "fxb", out, sizeof out);
        EXPECT_GT(idleCalls(host) - before, 3); // the editor kept ticking for 0.3 s
        EXPECT_EQ(chosen, r.chosen);
        EXPECT_STREQ(out, r.chosen ? "/chosen/a file.fxb" : "");
        if (!r.args.empty())
        {
            EXPECT_EQ(chooser.args(), r.args);
        }
    }
    rmdir(japanese.c_str());
    rmdir(folder);
}

TEST_F(X11Editor, TheChoosersAnswerIsThePathAsTheSystemGaveItWhetherUtf8OrNot)
{
    ASSERT_TRUE(open());
    for (const char* answer : {"/tmp/\xE6\x97\xA5\xE6\x9C\xAC/Caf\xC3\xA9.fxp", "/tmp/old/Caf\xE9.fxp"})
    {
        SCOPED_TRACE(answer);
        FakeChooser chooser("zenity", answer, 0);
        char out[64] = "stale";
        EXPECT_TRUE(g->FileDialog(0, "", "", "fxp", out, sizeof out));
        EXPECT_STREQ(out, answer);
    }
}

TEST(FileChooser, RunsInAUtf8CharacterSetWhateverTheHostsLocaleSoItsAnswerIsThePathChosen)
{
    struct Row
    {
        const char* what;
        std::vector<const char*> host;
        std::vector<std::string> chooser;
    } rows[] = {
        {"a UTF-8 language stays", {"PATH=/bin", "LANG=de_DE.UTF-8"}, {"PATH=/bin", "LANG=de_DE.UTF-8"}},
        {"utf8 as some systems spell it",
         {"LC_CTYPE=ja_JP.utf8", "LANG=C"},
         {"LC_CTYPE=ja_JP.utf8", "LANG=C"}},
        {"no locale at all is C", {"PATH=/bin"}, {"PATH=/bin", "LC_ALL=C.UTF-8"}},
        {"the C locale over a UTF-8 language",
         {"LC_ALL=C", "LANG=de_DE.UTF-8"},
         {"LANG=de_DE.UTF-8", "LC_ALL=C.UTF-8"}},
        {"an empty LC_ALL counts as unset", {"LC_ALL=", "LANG=fr_FR.UTF-8"}, {"LC_ALL=", "LANG=fr_FR.UTF-8"}},
        {"a Latin-1 locale", {"LANG=de_DE.ISO-8859-1"}, {"LANG=de_DE.ISO-8859-1", "LC_ALL=C.UTF-8"}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        std::vector<const char*> host = r.host;
        host.push_back(nullptr);
        EXPECT_EQ(FileChooser_Environment(host.data()), r.chooser);
    }
}

// Regression: in a host started in the C locale zenity wrote the chosen path with '?' for
// every character beyond ASCII, so the file was saved under another name.
TEST_F(X11Editor, ARegressionAHostInTheCLocaleStartsTheChooserInAUtf8One)
{
    ASSERT_TRUE(open());
    const char* was = std::getenv("LC_ALL");
    const std::string saved = was ? was : "";
    setenv("LC_ALL", "C", 1);
    FakeChooser chooser("zenity", "/tmp/Caf\xC3\xA9.fxp", 0);
    char out[64] = "";
    const bool chosen = g->FileDialog(0, "", "", "fxp", out, sizeof out);
    if (was)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_TRUE(chosen);
    const std::vector<std::string> env = chooser.environment();
    EXPECT_NE(std::find(env.begin(), env.end(), "LC_ALL=C.UTF-8"), env.end());
    EXPECT_EQ(std::find(env.begin(), env.end(), "LC_ALL=C"), env.end());
}

TEST_F(X11Editor, WithoutAChooserAMessageSaysWhatToInstall)
{
    make(std::make_unique<QuietWindow>());
    auto* quiet = static_cast<QuietWindow*>(window);
    ASSERT_TRUE(open());
    FakeChooser none(nullptr, "", 0);
    char out[64] = "stale";
    EXPECT_FALSE(g->FileDialog(0, "/tmp", "", "fxp", out, sizeof out));
    EXPECT_STREQ(out, "");
    ASSERT_EQ(quiet->messages.size(), 1u);
    EXPECT_NE(quiet->messages[0].find("install zenity"), std::string::npos);
}

TEST_F(X11Editor, AnAnswerTooLongForTheCallersBufferIsRefusedNotCut)
{
    ASSERT_TRUE(open());
    FakeChooser chooser("zenity", "/a/very/long/path/that/does/not/fit.fxb", 0);
    char out[16] = "stale";
    EXPECT_FALSE(g->FileDialog(0, "", "", "", out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_EQ(chooser.args(), (std::vector<std::string>{"--file-selection", "--title=Open file"}));
}

TEST(MenuLayout, RowsStackWithSeparatorsAndAMenuTallerThanTheScreenTakesMoreColumns)
{
    PopupMenuDef m;
    m.AddItem("a");
    m.AddSeparator();
    m.AddItem("b");
    MenuLayout l = MenuLayout_Make(m, {10, 0, 300}, 1000);
    ASSERT_EQ(l.rows.size(), 3u);
    EXPECT_EQ(l.rows[0], (PixelRect{kMenuPad, kMenuPad, kMenuPad + kMenuTextInset + 300 + kMenuArrowSpace,
                                    kMenuPad + kMenuRowHeight}));
    EXPECT_EQ(l.rows[1].H(), kMenuSeparatorHeight);
    EXPECT_EQ(l.rows[2].T, kMenuPad + kMenuRowHeight + kMenuSeparatorHeight);
    EXPECT_EQ(l.height, l.rows[2].B + kMenuPad);
    EXPECT_EQ(MenuLayout_RowAt(l, 10, l.rows[2].T + 1), 2);
    EXPECT_EQ(MenuLayout_RowAt(l, 10, 0), -1);

    PopupMenuDef tall;
    for (int i = 0; i < 128; ++i)
        tall.AddItem("P");
    MenuLayout t = MenuLayout_Make(tall, std::vector<int32_t>(128, 0), 600);
    EXPECT_LE(t.height, 600);
    EXPECT_GT(t.rows.back().L, t.rows.front().L);
    EXPECT_EQ(MenuLayout_RowAt(t, t.rows[127].L + 5, t.rows[127].T + 5), 127);
}
