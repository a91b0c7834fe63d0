#include "framework/igraphics.h"
#include "framework/tests/graphics_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The tree the popup is given; bank and program point into it.
struct Menus
{
    std::unique_ptr<PopupMenuDef> root = std::make_unique<PopupMenuDef>();
    PopupMenuDef* bank = root->AddSubmenu("Bank");
    PopupMenuDef* program = root->AddSubmenu("Program");

    Menus()
    {
        root->AddSeparator();
        root->AddItem("Website");
        bank->AddItem("Load");
        bank->AddSeparator();
        bank->AddItem("Initialize");
        program->AddItem("Copy");
    }
};

struct Modal : ::testing::Test
{
    IGraphics g{nullptr, 100, 100};
    HeadlessScript& script = g.Headless()->mScript;

    // The ticks until what is open has answered and its answer has run.
    void settle()
    {
        for (int i = 0; i < 8 && g.ModalOpen(); ++i)
            g.OnTimer();
    }
    // The menu shown, answered at the next tick: what its answer was handed, and whether it
    // came at all.
    struct MenuResult
    {
        bool answered = false;
        const PopupMenuDef* chosen = nullptr;
        int32_t root = -2, bank = -2, program = -2; // the records' chosen indices as the answer saw them
    };
    MenuResult popup(Menus m, PixelRect anchor)
    {
        MenuResult r;
        const PopupMenuDef *root = m.root.get(), *bank = m.bank, *program = m.program;
        EXPECT_TRUE(g.PopupMenu(std::move(m.root), anchor,
                                [&](const PopupMenuDef* chosen)
                                {
                                    r.answered = true;
                                    r.chosen = chosen;
                                    r.root = root->mChosen;
                                    r.bank = bank->mChosen;
                                    r.program = program->mChosen;
                                }));
        EXPECT_FALSE(r.answered) << "never inside the call that showed it";
        settle();
        return r;
    }
    // The box shown, answered at the next tick.
    bool ask(const char* text, int32_t type)
    {
        bool answer = false, answered = false;
        EXPECT_TRUE(g.MessageDialog(text, "Nimbrel", type,
                                    [&](bool yes)
                                    {
                                        answer = yes;
                                        answered = true;
                                    }));
        EXPECT_FALSE(answered);
        settle();
        EXPECT_TRUE(answered);
        return answer;
    }
    // The address opened, with the answer the flow ends with.
    bool open(const char* url, const char* confirmation, const char* errorText)
    {
        bool opened = true, answered = false;
        EXPECT_TRUE(g.OpenUrl(url, "OpenURL", confirmation, errorText,
                              [&](bool ok)
                              {
                                  opened = ok;
                                  answered = true;
                              }));
        settle();
        EXPECT_TRUE(answered) << url;
        return opened;
    }
    // The file dialog's answer ("" for none).
    std::string choose(int32_t mode, const char* folder, const char* name, const char* ext, int32_t capacity)
    {
        std::string path = "no answer";
        EXPECT_TRUE(
            g.FileDialog(mode, folder, name, ext, capacity, [&](const char* p) { path = p ? p : ""; }));
        EXPECT_EQ(path, "no answer");
        settle();
        return path;
    }
};

} // namespace

TEST_F(Modal, APickedItemIsChosenInTheMenuThatHoldsItAndEveryOtherRecordKeepsMinusOne)
{
    struct Row
    {
        std::vector<int32_t> pick;
        int32_t root, bank, program; // chosen indices after the popup; all -1 when dismissed
        bool dismissed;
    } rows[] = {
        {{0, 2}, -1, 2, -1, false}, // Bank / Initialize
        {{1, 0}, -1, -1, 0, false}, // Program / Copy
        {{3}, 3, -1, -1, false},    // Website
        {{0, 1}, -1, -1, -1, true}, // a separator is never the choice
        {{0}, -1, -1, -1, true},    // nor a submenu's title
        {{9}, -1, -1, -1, true},    // past the end
        {{}, -1, -1, -1, true},     // dismissed
    };
    for (const Row& r : rows)
    {
        Menus m;
        m.bank->mChosen = 5; // stale: the popup starts every record at -1
        script.menuPicks.push_back(r.pick);
        const MenuResult got = popup(std::move(m), PixelRect{10, 20, 50, 36});
        EXPECT_TRUE(got.answered);
        EXPECT_EQ(got.chosen == nullptr, r.dismissed);
        EXPECT_EQ(got.root, r.root);
        EXPECT_EQ(got.bank, r.bank);
        EXPECT_EQ(got.program, r.program);
    }
}

TEST_F(Modal, TheMenuOpensUnderTheAnchorAndIsRecordedItemByItem)
{
    EXPECT_EQ(popup(Menus{}, PixelRect{10, 20, 50, 36}).chosen, nullptr); // no pick scripted: dismissed
    ASSERT_EQ(script.menusShown.size(), 1u);
    EXPECT_EQ(script.menusShown[0].x, 10);
    EXPECT_EQ(script.menusShown[0].y, 36);
    EXPECT_EQ(script.menusShown[0].items,
              (std::vector<std::string>{"Bank", "Bank/Load", "Bank/-", "Bank/Initialize", "Program",
                                        "Program/Copy", "-", "Website"}));
}

TEST_F(Modal, OnlyWebAddressesNeedAnInternetConnection)
{
    script.internet = false;
    struct Row
    {
        const char* url;
        bool opened;
    } rows[] = {{"https://example.org/manual.pdf", false},
                {"HTTP://example.org/", false},
                {"/home/user/.config/Nimbrel/", true},
                {"file.pdf", true},
                {"", false}};
    for (const Row& r : rows)
    {
        script.messages.clear();
        EXPECT_EQ(open(r.url, nullptr, "Can't open"), r.opened) << r.url;
        // A failure shows its error text under the title, once, with what failed.
        ASSERT_EQ(script.messages.size(), r.opened ? 0u : 1u) << r.url;
        if (!r.opened)
        {
            EXPECT_EQ(script.messages[0].text, *r.url ? "Can't open: no internet connection detected"
                                                      : "Can't open: there is nothing to open");
            EXPECT_EQ(script.messages[0].caption, "OpenURL");
            EXPECT_EQ(script.messages[0].type, 0);
        }
    }
    EXPECT_EQ(script.opened, (std::vector<std::string>{"/home/user/.config/Nimbrel/", "file.pdf"}));
}

// Regression: a web address that the opener failed to open was reported as "no internet
// connection detected" while the machine had one.
TEST_F(Modal, ARegressionAFailedOpenSaysWhatTheOpenerSaidNotThatTheInternetIsMissing)
{
    script.openSucceeds = false;
    script.openFailure = "xdg-open is not installed";
    for (const char* url : {"https://example.org/manual.pdf", "/opt/Nimbrel_Manual.pdf"})
    {
        script.messages.clear();
        EXPECT_FALSE(open(url, nullptr, "Can't open URL"));
        ASSERT_EQ(script.messages.size(), 1u) << url;
        EXPECT_EQ(script.messages[0].text, "Can't open URL: xdg-open is not installed") << url;
    }
    EXPECT_EQ(script.opened.size(), 2u) << "with a connection, the web address went to the opener";
}

TEST_F(Modal, AFailedOpenWithoutAnErrorTextShowsNothingAndADeclinedConfirmationOpensNothing)
{
    script.openSucceeds = false;
    EXPECT_FALSE(open("file.pdf", nullptr, nullptr));
    EXPECT_TRUE(script.messages.empty());

    script.openSucceeds = true;
    script.messageAnswer = false;
    EXPECT_FALSE(open("file.pdf", "Open it?", nullptr));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, 1);
    EXPECT_EQ(script.opened.size(), 1u); // only the first call reached the opener
}

TEST_F(Modal, AFileDialogHandsBackTheChosenPathAndACancelOrAnOverlongOneAsNone)
{
    script.fileAnswers = {"/tmp/a.fxb", "", std::string(255, 'x'), std::string(256, 'x')};
    EXPECT_EQ(choose(1, "/tmp/", "Nimbrel_Bank", "fxb", 256), "/tmp/a.fxb");
    EXPECT_EQ(choose(0, "", nullptr, "fxp", 256), "");
    EXPECT_EQ(choose(0, "", nullptr, "fxp", 256), std::string(255, 'x')) << "fits with its terminator";
    EXPECT_EQ(choose(0, "", nullptr, "fxp", 256), "") << "would not fit: refused, not cut";
    ASSERT_EQ(script.fileRequests.size(), 4u);
    EXPECT_EQ(script.fileRequests[0].mode, 1);
    EXPECT_EQ(script.fileRequests[0].folder, "/tmp/");
    EXPECT_EQ(script.fileRequests[0].proposedName, "Nimbrel_Bank");
    EXPECT_EQ(script.fileRequests[0].extension, "fxb");
    EXPECT_EQ(script.fileRequests[1].proposedName, "");
}

TEST(HostFolder, EndsInASeparator)
{
    char folder[1024];
    ASSERT_TRUE(IGraphics(nullptr, 1, 1).HostPath(folder, sizeof folder));
    const std::string s = folder;
    EXPECT_EQ(s.back(), kPathSeparator);
    char tiny[2];
    EXPECT_FALSE(IGraphics(nullptr, 1, 1).HostPath(tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
}

namespace
{

struct Hovered : IControl
{
    Hovered(IGraphics* g, PixelRect r, std::vector<std::string>* log, const char* name)
        : IControl(nullptr, r, g, -1, 1, BlendSpec{}), log(log), name(name)
    {
    }
    bool Draw(IGraphics*) override { return true; }
    void MouseOver(int32_t, int32_t, const MouseMods*) override
    {
        if (!hover) log->push_back(name + ":Over");
        hover = true;
    }
    void MouseOut() override
    {
        if (hover) log->push_back(name + ":Out");
        hover = false;
    }
    void MouseDown(int32_t, int32_t, const MouseMods*) override
    {
        if (onDown) onDown();
    }
    std::vector<std::string>* log;
    std::string name;
    bool hover = false;
    std::function<void()> onDown;
};

} // namespace

// Regression: a dialog opened from the menu button took the pointer while it ran; the
// pointer left the window meanwhile and the button stayed lit after the dialog closed.
TEST_F(Modal, ARegressionAHoverAModalPartTookEndsWhenItClosesAndWhatThePointerRestsOnIsHoveredAgain)
{
    std::vector<std::string> log;
    g.mMouseOverEnabled = 1;
    auto* button = new Hovered(&g, {0, 0, 50, 20}, &log, "button");
    auto* other = new Hovered(&g, {0, 50, 50, 70}, &log, "other");
    g.AddControl(button);
    g.AddControl(other);
    struct Row
    {
        const char* what;
        std::function<void()> modal;
        std::vector<int32_t> pointer;
        std::vector<std::string> log;
    } rows[] = {
        {"a file dialog, the pointer gone",
         [&] { g.FileDialog(0, "", "", "fxb", 64, nullptr); },
         {},
         {"button:Over", "button:Out"}},
        {"a menu, then a message box inside the menu's action, the pointer on another control",
         [&]
         {
             auto menu = std::make_unique<PopupMenuDef>();
             menu->AddItem("Copy");
             g.PopupMenu(std::move(menu), {0, 0, 50, 20},
                         [&](const PopupMenuDef*) { g.MessageDialog("Nothing copied", "Nimbrel", 0); });
         },
         {10, 60},
         {"button:Over", "button:Out", "other:Over"}},
        {"a confirmation of an address to open, the pointer still on the button",
         [&] { g.OpenUrl("file.pdf", "t", "Open it?", nullptr); },
         {10, 10},
         {"button:Over"}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        log.clear();
        g.OnMouseLeave();
        log.clear();
        script.pointer = r.pointer;
        button->onDown = r.modal;
        g.OnMouseMove(10, 10, MouseMods{});
        g.OnMouseDown(10, 10, MouseMods{1, 0, 0, 0, 0});
        g.OnMouseUp(10, 10, MouseMods{});
        settle();
        EXPECT_EQ(log, r.log);
    }
}

// Regression: the area a menu covered stayed black on the screen until the next tick, so for
// as long as the chosen item's action took (a program started, a dialog) the window showed
// a hole where the menu had been. It is shown again from the bitmap, and flushed, before
// the answer runs; a menu past the window's edge is shown only where it covered it.
TEST_F(Modal, ARegressionWhatAMenuCoveredIsShownAgainBeforeThePopupReturns)
{
    struct Row
    {
        const char* what;
        PixelRect anchor;
        int32_t width, height;
        std::vector<int32_t> pick;
        std::vector<std::string> after; // what the window was asked from the menu on
    } rows[] = {
        {"an item chosen", {10, 20, 50, 36}, 40, 30, {3}, {"menu", "present 10 36 50 66", "flush"}},
        {"dismissed", {10, 20, 50, 36}, 40, 30, {}, {"menu", "present 10 36 50 66", "flush"}},
        {"from a submenu", {0, 0, 20, 10}, 60, 20, {0, 2}, {"menu", "present 0 10 60 30", "flush"}},
        {"past the window's corner",
         {70, 80, 90, 90},
         60,
         50,
         {3},
         {"menu", "present 70 90 100 100", "flush"}},
        {"no area known", {10, 20, 50, 36}, 0, 0, {3}, {"menu"}},
    };
    for (const Row& r : rows)
    {
        script.order.clear();
        script.recordOrder = true;
        script.menuWidth = r.width;
        script.menuHeight = r.height;
        script.menuPicks.push_back(r.pick);
        Menus m;
        ASSERT_TRUE(g.PopupMenu(std::move(m.root), r.anchor,
                                [&](const PopupMenuDef*) { script.order.push_back("answer"); }));
        settle();
        std::vector<std::string> after = r.after;
        after.push_back("answer");
        EXPECT_EQ(script.order, after) << r.what;
    }
}

namespace
{

// A context with a recording host and two controls; the first, with parameter 7, opens a
// part from its press when told to.
struct OpenPart : ::testing::Test, GraphicsFixture
{
    HeadlessScript& script = g.Headless()->mScript;
    RecordingControl* a = add("a", {0, 0, 50, 50}, 7);
    RecordingControl* b = add("b", {50, 0, 100, 50});
    std::vector<std::string> answers;

    // A yes/no box whose answer is noted.
    bool ask(const char* what)
    {
        const std::string name = what;
        return g.MessageDialog(what, "Nimbrel", 1,
                               [this, name](bool yes)
                               { answers.push_back(name + (yes ? ": yes" : ": no")); });
    }
    // A one-item menu whose answer is noted.
    bool menu(const char* what)
    {
        auto m = std::make_unique<PopupMenuDef>();
        m->AddItem("Copy");
        const std::string name = what;
        return g.PopupMenu(std::move(m), {0, 0, 50, 20},
                           [this, name](const PopupMenuDef* chosen)
                           { answers.push_back(name + (chosen ? ": Copy" : ": dismissed")); });
    }
};

} // namespace

TEST_F(OpenPart, ThePressThatOpensAPartEndsAtOnceAndItsReleaseGoesNowhere)
{
    paintAll();
    script.leaveOpen = true;
    g.OnMouseDown(10, 10, Left());
    EXPECT_TRUE(ask("Replace?"));
    // The press ends inside the call that opened the part: the control loses the capture
    // and the host's edit ends; the release then goes nowhere.
    EXPECT_EQ(take(), (std::vector<std::string>{"Begin(7)", "End(7)", "a:Down(10,10)", "a:CaptureLost"}));
    EXPECT_EQ(g.Captured(), nullptr);
    g.OnMouseUp(10, 10, Left());
    g.Headless()->Answer();
    g.OnTimer();
    EXPECT_EQ(answers, (std::vector<std::string>{"Replace?: yes"}));
    EXPECT_EQ(take(), (std::vector<std::string>{"Idle", "a:Out", "b:Out"})) << "the hover settles";

    // A release that comes only after the part has answered still goes nowhere.
    script.leaveOpen = false;
    g.OnMouseDown(10, 10, Left());
    ask("Again?");
    g.OnTimer();
    take();
    g.OnMouseUp(10, 10, Left());
    EXPECT_EQ(take(), (std::vector<std::string>{}));
    g.OnMouseDown(60, 10, Left());
    g.OnMouseUp(60, 10, Left());
    EXPECT_EQ(take(), (std::vector<std::string>{"b:Down(60,10)", "b:Up(60,10)"}))
        << "the next press is a press";
}

TEST_F(OpenPart, WhileAPartIsOpenNoControlTakesInputButTheEditorTicksAndPaints)
{
    paintAll();
    script.leaveOpen = true;
    ASSERT_TRUE(menu("menu"));
    b->SetDirty();
    g.OnMouseDown(60, 10, Left());
    g.OnMouseMove(65, 12, Left());
    g.OnMouseUp(60, 10, Left());
    g.OnMouseDblClick(60, 10, Left());
    g.OnMouseUp(60, 10, Left());
    g.OnMouseWheel(60, 10, MouseMods{}, 120);
    EXPECT_FALSE(g.OnKeyDown(60, 10, 'a'));
    g.OnMouseMove(60, 10, MouseMods{});
    g.OnTimer();
    EXPECT_EQ(take(), (std::vector<std::string>{"Idle", "b:Draw"}));
    EXPECT_TRUE(g.ModalOpen());
    // A press begun while the part was open has no release after it either.
    g.OnMouseDown(60, 10, Left());
    g.Headless()->Answer();
    g.OnTimer();
    take();
    g.OnMouseUp(60, 10, Left());
    EXPECT_EQ(take(), (std::vector<std::string>{}));
    EXPECT_EQ(answers, (std::vector<std::string>{"menu: dismissed"}));
}

TEST_F(OpenPart, OnePartAtATimeAnotherIsRefusedAndItsAnswerNeverComes)
{
    ASSERT_TRUE(menu("first"));
    EXPECT_FALSE(ask("second"));
    EXPECT_FALSE(menu("third"));
    g.OnTimer();
    g.OnTimer();
    EXPECT_EQ(answers, (std::vector<std::string>{"first: dismissed"}));
    // The answer of one part may open the next.
    script.menuPicks.push_back({0});
    auto m = std::make_unique<PopupMenuDef>();
    m->AddItem("Delete");
    ASSERT_TRUE(g.PopupMenu(std::move(m), {0, 0, 10, 10},
                            [this](const PopupMenuDef*) { EXPECT_TRUE(ask("Sure?")); }));
    g.OnTimer();
    EXPECT_TRUE(g.ModalOpen());
    g.OnTimer();
    EXPECT_EQ(answers, (std::vector<std::string>{"first: dismissed", "Sure?: yes"}));
    EXPECT_FALSE(g.ModalOpen());
}

TEST_F(OpenPart, ClosingTheWindowAnswersWhatIsOpenAsACancelAndRunsEveryAnswerOnce)
{
    struct Row
    {
        const char* what;
        std::function<bool(OpenPart&)> open;
        bool answerFirst; // the user answered, the tick has not come yet
        std::vector<std::string> answers;
    } rows[] = {
        {"an unanswered question is no",
         [](OpenPart& f) { return f.ask("Delete?"); },
         false,
         {"Delete?: no"}},
        {"an unanswered menu is dismissed",
         [](OpenPart& f) { return f.menu("menu"); },
         false,
         {"menu: dismissed"}},
        {"an answered question runs once",
         [](OpenPart& f) { return f.ask("Delete?"); },
         true,
         {"Delete?: yes"}},
        {"an answered menu runs once", [](OpenPart& f) { return f.menu("menu"); }, true, {"menu: Copy"}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        answers.clear();
        script.leaveOpen = true;
        script.menuPicks = {{0}};
        ASSERT_TRUE(r.open(*this));
        if (r.answerFirst) g.Headless()->Answer();
        EXPECT_TRUE(answers.empty());
        g.CloseEditorWindow();
        EXPECT_EQ(answers, r.answers);
        EXPECT_FALSE(g.ModalOpen());
        g.OnTimer();
        g.OnTimer();
        EXPECT_EQ(answers, r.answers) << "nothing runs twice";
    }
    // What an answer run at the closing would open next is refused.
    script.leaveOpen = true;
    auto m = std::make_unique<PopupMenuDef>();
    m->AddItem("Delete");
    bool asked = true;
    g.PopupMenu(std::move(m), {0, 0, 10, 10}, [&](const PopupMenuDef*) { asked = ask("Sure?"); });
    g.CloseEditorWindow();
    EXPECT_FALSE(asked);
    EXPECT_FALSE(g.ModalOpen());
    EXPECT_TRUE(ask("later")) << "and the editor asks again once it is closed";
}

// Regression: an answer that closed the window (one whose action made the host close the
// editor) could then open a part on the closed window, whose answer waited for a tick that
// never came: the close gave back the refusal it had found, none, on its return.
TEST_F(OpenPart, ARegressionAnAnswerThatClosesTheWindowOpensNothingAfterwards)
{
    struct Row
    {
        const char* what;
        bool leaveOpen; // the user answers nothing: the close answers the menu as it closes
    } rows[] = {
        {"an answer run at a tick", false},
        {"an answer run by a close", true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        script.leaveOpen = r.leaveOpen;
        script.messages.clear();
        std::vector<bool> opened;
        auto m = std::make_unique<PopupMenuDef>();
        m->AddItem("Delete");
        ASSERT_TRUE(g.PopupMenu(std::move(m), {0, 0, 10, 10},
                                [&](const PopupMenuDef*)
                                {
                                    g.CloseEditorWindow();
                                    opened.push_back(ask("Sure?"));
                                    opened.push_back(menu("menu"));
                                }));
        if (r.leaveOpen)
            g.CloseEditorWindow();
        else
            g.OnTimer();
        EXPECT_EQ(opened, (std::vector<bool>{false, false}));
        EXPECT_FALSE(g.ModalOpen());
        EXPECT_TRUE(script.messages.empty());
        script.leaveOpen = false;
        EXPECT_TRUE(ask("later")) << "the editor asks again once the answer has returned";
        g.OnTimer();
    }
}

// Regression: the editor stayed modal until the opener answered, up to 3 s (always 3 s for
// an opener that runs the viewer in the foreground), and took no input after "Open Manual"
// meanwhile. It takes input from the tick after the opener started; a failure the opener
// reports later comes in a box of its own, once no other part is open and no press is
// under way, and closing the window drops it.
TEST_F(OpenPart, ARegressionAnOpenUnderWayLeavesTheEditorTakingInputAndALateFailureComesInABoxOfItsOwn)
{
    paintAll();
    script.openLater = true;
    script.openSucceeds = false;
    script.openFailure = "xdg-open found no such file";
    auto open = [&]
    {
        EXPECT_TRUE(g.OpenUrl("/opt/manual.pdf", "OpenURL", nullptr, "Can't open file",
                              [&](bool ok) { answers.push_back(ok ? "under way" : "failed"); }));
        g.OnTimer();
        EXPECT_FALSE(g.ModalOpen());
        take();
    };
    auto shown = [&]
    {
        std::vector<std::string> boxes;
        for (const HeadlessScript::Message& m : script.messages)
            boxes.push_back(m.caption + ": " + m.text);
        script.messages.clear();
        return boxes;
    };
    const std::vector<std::string> failure = {"OpenURL: Can't open file: xdg-open found no such file"};

    open();
    EXPECT_EQ(answers, (std::vector<std::string>{"under way"}));
    g.OnMouseDown(60, 10, Left());
    g.OnMouseUp(60, 10, Left());
    EXPECT_EQ(take(), (std::vector<std::string>{"b:Down(60,10)", "b:Up(60,10)"}))
        << "the editor takes input while the opener runs";
    // The failure comes while a menu is open: its box waits for the menu's answer.
    script.leaveOpen = true;
    ASSERT_TRUE(menu("menu"));
    g.Headless()->FinishOpens();
    g.OnTimer();
    EXPECT_EQ(shown(), std::vector<std::string>{}) << "one part at a time";
    g.Headless()->Answer();
    g.OnTimer();
    EXPECT_EQ(shown(), failure);
    EXPECT_TRUE(g.ModalOpen());
    g.Headless()->Answer();
    g.OnTimer();
    EXPECT_FALSE(g.ModalOpen());

    // The failure comes while a press is held: its box waits for the release.
    open();
    g.OnMouseDown(10, 10, Left());
    g.Headless()->FinishOpens();
    g.OnTimer();
    EXPECT_EQ(shown(), std::vector<std::string>{});
    g.OnMouseUp(10, 10, Left());
    EXPECT_EQ(take(),
              (std::vector<std::string>{"Begin(7)", "Idle", "End(7)", "a:Down(10,10)", "a:Up(10,10)"}))
        << "the press was not cut short";
    g.OnTimer();
    EXPECT_EQ(shown(), failure);
    g.Headless()->Answer();
    g.OnTimer();

    // An open that succeeds shows nothing; a failure the closing window has not shown is
    // dropped.
    script.openSucceeds = true;
    open();
    g.Headless()->FinishOpens();
    g.OnTimer();
    script.openSucceeds = false;
    open();
    g.Headless()->FinishOpens();
    g.CloseEditorWindow();
    g.OnTimer();
    EXPECT_EQ(shown(), std::vector<std::string>{});
    EXPECT_EQ(answers, (std::vector<std::string>{"under way", "menu: dismissed", "under way", "under way",
                                                 "under way"}));
}

TEST(OpenPartGone, AContextDestroyedWithAPartOpenOrAnsweredRunsNothingOfIt)
{
    for (bool answered : {false, true})
    {
        int ran = 0;
        {
            IGraphics g(nullptr, 10, 10);
            g.Headless()->mScript.leaveOpen = true;
            auto m = std::make_unique<PopupMenuDef>();
            m->AddItem("Delete");
            ASSERT_TRUE(g.PopupMenu(std::move(m), {0, 0, 10, 10}, [&](const PopupMenuDef*) { ++ran; }));
            if (answered) g.Headless()->Answer();
        }
        EXPECT_EQ(ran, 0) << (answered ? "answered" : "open");
    }
}
