#include "framework/platform/x11/file_chooser.h"
#include "framework/platform/x11/testing/fake_chooser.h"
#include "framework/platform/x11/tests/x11_fixture.h"
#include "framework/platform/x11/x11_menu_layout.h"
#include "framework/platform/x11/x11_message_box.h"

#include <signal.h>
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

// The menu of the tests: "Bank" leads to a submenu, a separator, two items. The tree goes
// to the popup; root and bank stay readable until its answer has run.
struct Menus
{
    std::unique_ptr<PopupMenuDef> tree = std::make_unique<PopupMenuDef>();
    PopupMenuDef& root = *tree;
    PopupMenuDef& bank = *tree->AddSubmenu("Bank");
    Menus()
    {
        root.AddSeparator();
        root.AddItem("Copy");
        root.AddItem("Paste");
        bank.AddItem("Load");
        bank.AddItem("Save");
    }
};

// What a menu's answer saw: the record chosen and the chosen indices of both records.
struct MenuAnswer
{
    bool answered = false;
    const PopupMenuDef* chosen = nullptr;
    int32_t root = -2, bank = -2;
    int idleAtAnswer = 0;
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
        const PopupMenuDef *root = &menus.root, *bank = &menus.bank;
        MenuAnswer got;
        int idleAtOpen = 0;
        button->onDown = [&]
        {
            idleAtOpen = idleCalls(host);
            EXPECT_TRUE(g->PopupMenu(std::move(menus.tree), button->mDrawRect,
                                     [&](const PopupMenuDef* chosen) {
                                         got = {true, chosen, root->mChosen, bank->mChosen, idleCalls(host)};
                                     }));
            EXPECT_FALSE(got.answered);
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
        ASSERT_TRUE(got.answered);
        // The menu's top left corner lies at the anchor's bottom left corner.
        EXPECT_EQ(shown.onRoot.L, rootX(button->mDrawRect.L));
        EXPECT_EQ(shown.onRoot.T, rootY(button->mDrawRect.B));
        EXPECT_EQ(got.root, r.root);
        EXPECT_EQ(got.bank, r.bank);
        EXPECT_EQ(got.chosen, r.root >= 0 ? root : r.bank >= 0 ? bank : nullptr);
        EXPECT_GT(got.idleAtAnswer - idleAtOpen, 0); // the editor kept ticking meanwhile
        EXPECT_TRUE(desk.WaitUntilGone(shown.id, 1000));
    }
}

// Regression: the area a menu covered stayed as the server left it (black, or the menu's own
// pixels) until the editor handled the exposure, after the chosen item's action had run.
// The window shows its picture there again by the time the answer runs.
TEST_F(ModalEditor, ARegressionWhatAMenuCoveredShowsTheEditorsPictureAgainWhenThePopupReturns)
{
    Menus menus;
    int32_t wrong = -1, checked = 0;
    PixelRect covered;
    const PopupMenuDef* bank = &menus.bank;
    int32_t bankChosen = -2;
    auto check = [&](const PopupMenuDef*)
    {
        bankChosen = bank->mChosen;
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
    button->onDown = [&] { g->PopupMenu(std::move(menus.tree), button->mDrawRect, check); };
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
    pump(100); // the answer runs at a tick
    EXPECT_EQ(covered.L, button->mDrawRect.L);
    EXPECT_EQ(covered.T, button->mDrawRect.B);
    EXPECT_GT(covered.W(), 0);
    EXPECT_GT(checked, 0);
    EXPECT_EQ(wrong, 0) << "of " << checked << " pixels the menus covered";
    EXPECT_EQ(bankChosen, 1);
}

TEST_F(ModalEditor, ThePressThatOpenedAMenuEndsItsGestureAtOnceAndTheMenuTakesTheRelease)
{
    Menus menus;
    SwatchControl* param = add(PixelRect{200, 30, 300, 60}, kGrey, 9);
    param->onDown = [&] { g->PopupMenu(std::move(menus.tree), param->mDrawRect, nullptr); };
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
    EXPECT_EQ(take(), (std::vector<std::string>{"Down(250,45,l)", "CaptureLost"}));
}

TEST_F(ModalEditor, AReleaseReadWithThePressThatOpenedADialogGoesNowhere)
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
    EXPECT_EQ(take(), (std::vector<std::string>{"Down(60,45,l)", "CaptureLost"}));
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
        bool answer = !r.answer, answered = false;
        button->onDown = [&]
        {
            g->MessageDialog(text, "Nimbrel", r.type,
                             [&](bool yes)
                             {
                                 answer = yes;
                                 answered = true;
                             });
        };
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
        run.loop.RunUntil([&] { return answered; }, 2000);
        EXPECT_TRUE(answered);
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

// A box is a dialog kept above the host's window, not a modal one: a window manager keeps
// the focus from every window a modal box is transient for, up to the host's main window,
// and the host's keys (Space for its transport) answered the box instead.
TEST_F(ModalEditor, AMessageBoxStaysAboveTheHostsWindowAndLeavesItsWindowsTheFocus)
{
    button->onDown = [&] { g->MessageDialog("Delete it?", "Nimbrel", 1); };
    unsigned long transientFor = 0;
    std::vector<std::string> type, state;
    pressButtonThen(
        [&](XDesktop& u)
        {
            const XDesktop::Window box = u.WaitForTopLevel(
                [&](const XDesktop::Window& w) { return w.mapped && !w.overrideRedirect && w.id != parent; },
                3000);
            ASSERT_NE(box.id, 0u);
            transientFor = u.TransientFor(box.id);
            type = u.AtomNames(box.id, "_NET_WM_WINDOW_TYPE");
            state = u.AtomNames(box.id, "_NET_WM_STATE");
            u.Key("Escape");
            u.WaitUntilGone(box.id, 3000);
        });
    EXPECT_EQ(transientFor, parent);
    EXPECT_EQ(type, (std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"}));
    EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_MODAL"), 0);
}

namespace
{

// Message boxes recorded instead of shown.
class QuietWindow : public X11Window
{
  public:
    std::vector<std::string> messages;
    void MessageDialog(const char* text, const char*, int32_t, MessageAnswer answer) override
    {
        messages.emplace_back(text);
        answer(true);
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
    // The chooser stays above the host's window.
    const std::string zenityOwner = "--attach=" + std::to_string(parent),
                      kdialogOwner = std::to_string(parent);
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
          "--file-filter=fxb files (*.fxb) | *.fxb", "--file-filter=All files | *", zenityOwner},
         true},
        {"zenity saves with the proposed name; the remembered file gives its folder",
         "zenity",
         1,
         start + "last bank.fxb",
         "My Bank",
         0,
         {"--file-selection", "--title=Save file", "--save", "--confirm-overwrite",
          "--filename=" + start + "My Bank.fxb", "--file-filter=fxb files (*.fxb) | *.fxb",
          "--file-filter=All files | *", zenityOwner},
         true},
        {"a Latin-1 name goes out in UTF-8, the folder as the system gave it",
         "zenity",
         1,
         japanese,
         "Caf\xE9",
         0,
         {"--file-selection", "--title=Save file", "--save", "--confirm-overwrite",
          "--filename=" + japanese + "Caf\xC3\xA9.fxb", "--file-filter=fxb files (*.fxb) | *.fxb",
          "--file-filter=All files | *", zenityOwner},
         true},
        {"kdialog takes the name in UTF-8 too",
         "kdialog",
         1,
         japanese,
         "\xC3\xA9",
         0,
         {"--getsavefilename", japanese + "\xC3\x83\xC2\xA9.fxb", "*.fxb|fxb files (*.fxb)", "--title",
          "Save file", "--attach", kdialogOwner},
         true},
        {"kdialog when there is no zenity",
         "kdialog",
         1,
         folder,
         "Nimbrel_Bank",
         0,
         {"--getsavefilename", start + "Nimbrel_Bank.fxb", "*.fxb|fxb files (*.fxb)", "--title", "Save file",
          "--attach", kdialogOwner},
         true},
        {"cancelled", "zenity", 0, folder, "", 1, {}, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        FakeChooser chooser(r.program, "/chosen/a file.fxb", r.exitCode, 0.3);
        std::string out = "no answer";
        const int before = idleCalls(host);
        ASSERT_TRUE(g->FileDialog(r.mode, r.folder.c_str(), r.name, "fxb", 256,
                                  [&](const char* path) { out = path ? path : ""; }));
        run.loop.RunUntil([&] { return out != "no answer"; }, 5000);
        EXPECT_GT(idleCalls(host) - before, 3); // the editor kept ticking for 0.3 s
        EXPECT_EQ(out, r.chosen ? "/chosen/a file.fxb" : "");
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
        std::string out = "no answer";
        ASSERT_TRUE(g->FileDialog(0, "", "", "fxp", 64, [&](const char* path) { out = path ? path : ""; }));
        run.loop.RunUntil([&] { return out != "no answer"; }, 5000);
        EXPECT_EQ(out, answer);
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
    std::string out = "no answer";
    const bool shown = g->FileDialog(0, "", "", "fxp", 64, [&](const char* path) { out = path ? path : ""; });
    if (shown) run.loop.RunUntil([&] { return out != "no answer"; }, 5000);
    if (was)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(out, "/tmp/Caf\xC3\xA9.fxp");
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
    std::string out = "no answer";
    ASSERT_TRUE(g->FileDialog(0, "/tmp", "", "fxp", 64, [&](const char* path) { out = path ? path : ""; }));
    run.loop.RunUntil([&] { return out != "no answer"; }, 2000);
    EXPECT_EQ(out, "");
    ASSERT_EQ(quiet->messages.size(), 1u);
    EXPECT_NE(quiet->messages[0].find("install zenity"), std::string::npos);
}

// Regression: the editor stayed modal until xdg-open answered, up to 3 s (always 3 s for
// an opener that runs the viewer in the foreground), and took no input after "Open Manual".
// It takes input while the opener runs, another address opens meanwhile, and a failure the
// opener reports later comes in a box of its own.
TEST_F(X11Editor, ARegressionTheEditorTakesInputWhileTheOpenerRunsAndALateFailureComesInABoxOfItsOwn)
{
    make(std::make_unique<QuietWindow>());
    auto* quiet = static_cast<QuietWindow*>(window);
    add(PixelRect{0, 0, kEditorW, kEditorH}, kGrey);
    ASSERT_TRUE(open());
    pump();
    FakeChooser opener("xdg-open", "", 2, 2.0); // it fails after two seconds
    std::vector<std::string> answers;
    for (const char* path : {"/opt/manual.pdf", "/opt/other.pdf"})
    {
        const std::string error = std::string("Can't open file ") + path;
        ASSERT_TRUE(g->OpenUrl(path, "OpenURL", nullptr, error.c_str(),
                               [&](bool ok) { answers.push_back(ok ? "under way" : "failed"); }));
        pump(100);
        EXPECT_FALSE(g->ModalOpen()) << path;
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"under way", "under way"}));
    take();
    asUser([&](XDesktop& u) { u.ClickAt(rootX(200), rootY(150)); });
    std::vector<std::string> clicks;
    for (const std::string& e : take())
        if (e.rfind("Down", 0) == 0 || e.rfind("Up", 0) == 0) clicks.push_back(e);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Down(200,150,l)", "Up(200,150,)"}))
        << "the editor takes input while the opener runs";
    EXPECT_TRUE(quiet->messages.empty());
    run.loop.RunUntil([&] { return quiet->messages.size() >= 2; }, 6000);
    EXPECT_EQ(quiet->messages,
              (std::vector<std::string>{"Can't open file /opt/manual.pdf: xdg-open found no such file",
                                        "Can't open file /opt/other.pdf: xdg-open found no such file"}));
}

TEST_F(X11Editor, AnAnswerTooLongForTheCallersBufferIsRefusedNotCut)
{
    ASSERT_TRUE(open());
    FakeChooser chooser("zenity", "/a/very/long/path/that/does/not/fit.fxb", 0);
    std::string out = "no answer";
    ASSERT_TRUE(g->FileDialog(0, "", "", "", 16, [&](const char* path) { out = path ? path : ""; }));
    run.loop.RunUntil([&] { return out != "no answer"; }, 5000);
    EXPECT_EQ(out, "");
    EXPECT_EQ(chooser.args(), (std::vector<std::string>{"--file-selection", "--title=Open file",
                                                        "--attach=" + std::to_string(parent)}));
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

namespace
{

// The longest call the host's loop made into the window while act ran, in milliseconds.
double LongestCallMs(TestRunLoop& run, const std::function<void()>& act)
{
    run.ResetCallTimes();
    act();
    return double(run.longestCallUs) / 1000.0;
}

// A paint of the window, a menu's picture: under a ms here, some times that under the
// sanitizers. A loop of its own would last as long as the part is open: the user reads it for
// 150 ms before acting.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr double kShortCallMs = 60.0;
#else
constexpr double kShortCallMs = 10.0;
#endif

bool isBox(const XDesktop::Window& w, unsigned long parent)
{
    return w.mapped && !w.overrideRedirect && w.id != parent;
}

} // namespace

// Regression: every menu, question and file dialog ran a loop of its own inside the host's
// call, so the host's whole window froze while one was open. Each returns at once now: no
// call the host's loop makes into the window lasts longer than a paint.
TEST_F(ModalEditor, ARegressionTheHostsLoopKeepsTurningWhileAMenuAQuestionOrAFileDialogIsOpenAndAnswered)
{
    // The faces the menus and boxes draw with are loaded once, before anything is timed.
    button->onDown = [&] { g->MessageDialog("Warm up", "Nimbrel", 0); };
    pressButtonThen(
        [&](XDesktop& u)
        {
            const XDesktop::Window box =
                u.WaitForTopLevel([&](const XDesktop::Window& w) { return isBox(w, parent); }, 3000);
            u.Key("Return");
            u.WaitUntilGone(box.id, 3000);
        });
    struct Row
    {
        const char* what;
        std::function<void(std::function<void()> answered)> open;
        std::function<void(XDesktop&)> answer;
    };
    auto menu = [&](std::function<void()> answered)
    {
        Menus m;
        g->PopupMenu(std::move(m.tree), button->mDrawRect, [answered](const PopupMenuDef*) { answered(); });
    };
    auto question = [&](std::function<void()> answered)
    { g->MessageDialog("Delete it?", "Nimbrel", 1, [answered](bool) { answered(); }); };
    // The user reads what opened for a few of the editor's ticks, then acts and waits for it
    // to go.
    auto onMenu = [&](std::function<void(XDesktop&, const XDesktop::Window&)> act)
    {
        return [act](XDesktop& u)
        {
            const XDesktop::Window shown = u.WaitForTopLevel(isPopup, 3000);
            usleep(150000);
            act(u, shown);
            u.WaitUntilGone(shown.id, 3000);
        };
    };
    auto onBox = [&](std::function<void(XDesktop&, const XDesktop::Window&)> act)
    {
        return [this, act](XDesktop& u)
        {
            const XDesktop::Window box =
                u.WaitForTopLevel([&](const XDesktop::Window& w) { return isBox(w, parent); }, 3000);
            usleep(150000);
            act(u, box);
            u.WaitUntilGone(box.id, 3000);
        };
    };
    const Row rows[] = {
        {"a menu answered by the mouse", menu,
         onMenu(
             [](XDesktop& u, const XDesktop::Window& shown)
             {
                 Menus layout;
                 auto [x, y] = rowCentre(shown, layout.root, 2);
                 u.ClickAt(x, y);
             })},
        {"a menu answered by the keys", menu,
         onMenu(
             [](XDesktop& u, const XDesktop::Window&)
             {
                 u.Key("Down");
                 u.Key("Down");
                 u.Key("Return");
             })},
        {"a question answered by the mouse", question,
         onBox(
             [](XDesktop& u, const XDesktop::Window& box)
             {
                 const PixelRect b = MessageBox_Layout("Delete it?", 1).buttons[1];
                 u.ClickAt(box.onRoot.L + (b.L + b.R) / 2, box.onRoot.T + (b.T + b.B) / 2);
             })},
        {"a question answered by the keys", question,
         onBox([](XDesktop& u, const XDesktop::Window&) { u.Key("Escape"); })},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        bool answered = false;
        button->onDown = [&] { r.open([&] { answered = true; }); };
        const double longest = LongestCallMs(run,
                                             [&]
                                             {
                                                 pressButtonThen(r.answer);
                                                 run.loop.RunUntil([&] { return answered; }, 2000);
                                             });
        EXPECT_TRUE(answered);
        EXPECT_LT(longest, kShortCallMs) << "ms in one call of the host's loop";
        EXPECT_GT(run.calls, 10);
    }
    // The file dialog: a chooser of the test's that answers after a while.
    FakeChooser chooser("zenity", "/chosen/bank.fxb", 0, 0.4);
    std::string chosen;
    const double longest = LongestCallMs(run,
                                         [&]
                                         {
                                             g->FileDialog(0, "/tmp", "", "fxb", 256,
                                                           [&](const char* p) { chosen = p ? p : "none"; });
                                             run.loop.RunUntil([&] { return !chosen.empty(); }, 5000);
                                         });
    EXPECT_EQ(chosen, "/chosen/bank.fxb");
    EXPECT_LT(longest, kShortCallMs) << "ms in one call of the host's loop";
}

TEST_F(ModalEditor, ClosingTheWindowWithAPartOpenAnswersItAsACancelAndEndsTheChooser)
{
    // A question and a menu: their windows go and the answer is the cancel, once.
    std::vector<std::string> answers;
    g->MessageDialog("Delete it?", "Nimbrel", 1, [&](bool yes) { answers.push_back(yes ? "yes" : "no"); });
    pump(100);
    g->CloseEditorWindow();
    ASSERT_TRUE(open());
    Menus m;
    g->PopupMenu(std::move(m.tree), button->mDrawRect,
                 [&](const PopupMenuDef* c) { answers.push_back(c ? "chosen" : "dismissed"); });
    pump(100);
    g->CloseEditorWindow();
    EXPECT_EQ(answers, (std::vector<std::string>{"no", "dismissed"}));
    for (const XDesktop::Window& w : desk.TopLevels())
        EXPECT_FALSE(w.mapped && w.overrideRedirect) << "a menu window stayed";

    // The chooser: a program that would answer only much later is ended.
    ASSERT_TRUE(open());
    FakeChooser slow("zenity", "/too/late.fxb", 0, 30);
    std::string chosen;
    g->FileDialog(0, "/tmp", "", "fxb", 256, [&](const char* p) { chosen = p ? p : "none"; });
    pump(300);
    const auto started = PollLoop::Now();
    g->CloseEditorWindow();
    EXPECT_EQ(chosen, "none");
    EXPECT_LT(PollLoop::Now() - started, 100) << "closing waits for nothing";
    // The chooser program itself has ended (gone, or a zombie not yet reaped).
    usleep(200000);
    std::ifstream pidFile(slow.dir + "/pid");
    int pid = 0;
    pidFile >> pid;
    ASSERT_GT(pid, 0);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string statLine;
    std::getline(stat, statLine);
    const size_t paren = statLine.rfind(')');
    EXPECT_TRUE(statLine.empty() || (paren != std::string::npos && statLine.substr(paren + 2, 1) == "Z"))
        << statLine;
}

// Regression: Ardour closes its plug-in window by hiding the window it gave the editor, and
// keeps the editor. A question open then stayed on the screen, and once the window was
// shown again the editor took no input until the question, now under it, was answered.
TEST_F(ModalEditor,
       ARegressionTheHostHidingItsWindowAnswersWhatIsOpenAsACancelAndShownAgainTheEditorTakesInput)
{
    std::unique_ptr<FakeChooser> chooser;
    struct Row
    {
        const char* what;
        std::function<void(std::string* answer)> open;
        std::function<bool(const XDesktop::Window&)> shown; // its window; none for the chooser
        const char* cancel;
    };
    auto isBoxOf = [this](const XDesktop::Window& w) { return isBox(w, parent); };
    const Row rows[] = {
        {"a question",
         [&](std::string* answer) {
             g->MessageDialog("Delete it?", "Nimbrel", 1,
                              [answer](bool yes) { *answer = yes ? "yes" : "no"; });
         },
         isBoxOf, "no"},
        {"a menu",
         [&](std::string* answer)
         {
             Menus m;
             g->PopupMenu(std::move(m.tree), button->mDrawRect,
                          [answer](const PopupMenuDef* c) { *answer = c ? "chosen" : "dismissed"; });
         },
         isPopup, "dismissed"},
        {"a file dialog",
         [&](std::string* answer)
         {
             chooser = std::make_unique<FakeChooser>("zenity", "/too/late.fxb", 0, 30);
             g->FileDialog(0, "/tmp", "", "fxb", 256, [answer](const char* p) { *answer = p ? p : "none"; });
         },
         nullptr, "none"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        std::string answer;
        r.open(&answer);
        pump(150);
        unsigned long part = 0;
        if (r.shown)
        {
            part = desk.WaitForTopLevel(r.shown, 3000).id;
            ASSERT_NE(part, 0u) << "it was not shown";
        }
        EXPECT_EQ(answer, "");
        desk.SetMapped(parent, false);
        pump(150);
        EXPECT_EQ(answer, r.cancel);
        if (part)
        {
            EXPECT_TRUE(desk.WaitUntilGone(part, 1000)) << "its window stayed";
        }
        desk.SetMapped(parent, true);
        pump(150);
        take();
        asUser([&](XDesktop& u) { u.ClickAt(rootX(200), rootY(150)); });
        std::vector<std::string> clicks;
        for (const std::string& e : take())
            if (e.rfind("Down", 0) == 0 || e.rfind("Up", 0) == 0) clicks.push_back(e);
        EXPECT_EQ(clicks, (std::vector<std::string>{"Down(200,150,l)", "Up(200,150,)"}));
        chooser.reset();
    }
}

namespace
{

// The state letter of the process in /proc ('Z' for a zombie); 0 once it is gone.
char ProcessState(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : 0;
}

} // namespace

// Regression: a chooser ended under its dialog (the host hid the editor) stayed a zombie
// until the next file dialog. The window's ticks reap it, and so does its closing when no
// tick came after its end.
TEST_F(ModalEditor, ARegressionAChooserEndedUnderItsDialogIsReapedAtTheTicksOrWhenTheWindowCloses)
{
    for (const bool ticks : {true, false})
    {
        SCOPED_TRACE(ticks ? "the window ticks" : "no tick comes before the window closes");
        run.tickless = !ticks;
        // A chooser that takes a while to end once told to: the stop itself finds it running.
        FakeChooser slow("zenity", "", 0);
        std::ofstream(slow.dir + "/zenity") << "#!/bin/sh\necho $$ > '" << slow.dir
                                            << "/pid'\ntrap 'kill $!; /bin/sleep 0.3; exit 1' TERM\n"
                                               "/bin/sleep 30 &\nwait\n";
        std::string chosen;
        ASSERT_TRUE(
            g->FileDialog(0, "/tmp", "", "fxb", 256, [&](const char* p) { chosen = p ? p : "none"; }));
        int pid = 0;
        for (int i = 0; i < 200 && pid == 0; ++i)
        {
            pump(10);
            std::ifstream(slow.dir + "/pid") >> pid;
        }
        ASSERT_GT(pid, 0) << "the chooser did not start";
        desk.SetMapped(parent, false);
        run.loop.RunUntil([&] { return ProcessState(pid) == 'Z' || ProcessState(pid) == 0; }, 3000);
        if (ticks)
        {
            pump(150);
            EXPECT_EQ(ProcessState(pid), 0) << "reaped at a tick";
        }
        else
        {
            EXPECT_EQ(ProcessState(pid), 'Z');
            g->CloseEditorWindow();
            EXPECT_EQ(ProcessState(pid), 0) << "reaped as the window closed";
        }
        EXPECT_EQ(chosen, "none");
        desk.SetMapped(parent, true);
    }
}

// A host that ignores SIGCHLD has its children reaped for it: the answer still comes, from
// the chooser's output alone.
TEST_F(ModalEditor, AHostThatIgnoresItsChildrensEndsStillGetsTheChoosersAnswer)
{
    struct sigaction ignore
    {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ignore, &before);
    FakeChooser chooser("zenity", "/chosen/prog.fxp", 0, 0.2);
    std::string chosen;
    g->FileDialog(0, "/tmp", "", "fxp", 256, [&](const char* p) { chosen = p ? p : "none"; });
    run.loop.RunUntil([&] { return !chosen.empty(); }, 5000);
    sigaction(SIGCHLD, &before, nullptr);
    EXPECT_EQ(chosen, "/chosen/prog.fxp");
}

// One editor's box keeps that editor from taking input, not another instance's editor.
TEST_F(ModalEditor, ABoxOpenInOneEditorLeavesAnotherEditorOfTheProcessTakingInput)
{
    const unsigned long parent2 = desk.CreateTopLevel(400, 0, kEditorW, kEditorH, "host 2");
    TestRunLoop run2;
    RecordingHost host2;
    std::vector<std::string> log2;
    auto w2 = std::make_unique<X11Window>();
    X11Window* window2 = w2.get();
    window2->SetRunLoop(&run2);
    IGraphics g2(&host2, kEditorW, kEditorH, std::move(w2));
    g2.AddControl(new SwatchControl(&g2, &log2, PixelRect{0, 0, kEditorW, kEditorH}, kGrey));
    ASSERT_TRUE(g2.OpenEditorWindow(reinterpret_cast<void*>(uintptr_t(parent2))));
    bool answered = false;
    g->MessageDialog("Delete it?", "Nimbrel", 1, [&](bool) { answered = true; });
    std::atomic<bool> done{false};
    PixelRect second;
    desk.RootRect(window2->WindowId(), &second);
    std::thread user(
        [&]
        {
            XDesktop u;
            const XDesktop::Window box = u.WaitForTopLevel(
                [&](const XDesktop::Window& w) { return isBox(w, parent) && w.id != parent2; }, 3000);
            u.ClickAt(second.L + 50, second.T + 50);
            usleep(200000);
            u.ClickAt(rootX(60), rootY(45)); // the first editor, under its box: nothing
            usleep(200000);
            u.Focus(box.id);
            u.Key("Escape");
            u.WaitUntilGone(box.id, 3000);
            done = true;
        });
    for (int64_t end = PollLoop::Now() + 10000; !(done && answered) && PollLoop::Now() < end;)
    {
        run.loop.RunOnce(5);
        run2.loop.RunOnce(5);
    }
    user.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(log2, (std::vector<std::string>{"Down(50,50,l)", "Up(50,50,)"}))
        << "the other editor took the click";
    EXPECT_EQ(take(), (std::vector<std::string>{})) << "the first editor took nothing";
    g2.CloseEditorWindow();
    desk.Destroy(parent2);
}
