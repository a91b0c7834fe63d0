#include "framework/igraphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

struct Menus
{
    PopupMenuDef root, bank, program;

    Menus()
    {
        root.AddItem("Bank", &bank);
        root.AddItem("Program", &program);
        root.AddSeparator();
        root.AddItem("Website");
        bank.AddItem("Load");
        bank.AddSeparator();
        bank.AddItem("Initialize");
        program.AddItem("Copy");
    }
};

struct Modal : ::testing::Test
{
    IGraphics g{nullptr, 100, 100};
    HeadlessScript& script = g.Headless()->mScript;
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
        m.bank.mChosen = 5; // stale: the popup starts every record at -1
        script.menuPicks.push_back(r.pick);
        PopupMenuDef* chosen = g.PopupMenu(&m.root, PixelRect{10, 20, 50, 36});
        EXPECT_EQ(chosen == nullptr, r.dismissed);
        EXPECT_EQ(m.root.mChosen, r.root);
        EXPECT_EQ(m.bank.mChosen, r.bank);
        EXPECT_EQ(m.program.mChosen, r.program);
    }
}

TEST_F(Modal, TheMenuOpensUnderTheAnchorAndIsRecordedItemByItem)
{
    Menus m;
    EXPECT_EQ(g.PopupMenu(&m.root, PixelRect{10, 20, 50, 36}), nullptr); // no pick scripted: dismissed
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
        EXPECT_EQ(g.OpenUrl(r.url, "OpenURL", nullptr, "Can't open"), r.opened) << r.url;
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
        EXPECT_FALSE(g.OpenUrl(url, "OpenURL", nullptr, "Can't open URL"));
        ASSERT_EQ(script.messages.size(), 1u) << url;
        EXPECT_EQ(script.messages[0].text, "Can't open URL: xdg-open is not installed") << url;
    }
    EXPECT_EQ(script.opened.size(), 2u) << "with a connection, the web address went to the opener";
}

TEST_F(Modal, AFailedOpenWithoutAnErrorTextShowsNothingAndADeclinedConfirmationOpensNothing)
{
    script.openSucceeds = false;
    EXPECT_FALSE(g.OpenUrl("file.pdf", "t", nullptr, nullptr));
    EXPECT_TRUE(script.messages.empty());

    script.openSucceeds = true;
    script.messageAnswer = false;
    EXPECT_FALSE(g.OpenUrl("file.pdf", "t", "Open it?", nullptr));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, 1);
    EXPECT_EQ(script.opened.size(), 1u); // only the first call reached the opener
}

TEST_F(Modal, AFileDialogHandsBackTheChosenPathAndACancelOrAnOverlongOneAsNone)
{
    script.fileAnswers = {"/tmp/a.fxb", "", std::string(300, 'x')};
    char path[256] = "stale";
    EXPECT_TRUE(g.FileDialog(1, "/tmp/", "Nimbrel_Bank", "fxb", path, sizeof path));
    EXPECT_STREQ(path, "/tmp/a.fxb");
    EXPECT_FALSE(g.FileDialog(0, "", nullptr, "fxp", path, sizeof path));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(g.FileDialog(0, "", nullptr, "fxp", path, sizeof path));
    EXPECT_STREQ(path, "");
    ASSERT_EQ(script.fileRequests.size(), 3u);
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
         [&]
         {
             char path[64];
             g.FileDialog(0, "", "", "fxb", path, sizeof path);
         },
         {},
         {"button:Over", "button:Out"}},
        {"a menu, then a message box inside the menu's action, the pointer on another control",
         [&]
         {
             PopupMenuDef menu;
             menu.AddItem("Copy");
             g.PopupMenu(&menu, {0, 0, 50, 20});
             g.MessageDialog("Nothing copied", "Nimbrel", 0);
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
        EXPECT_EQ(log, r.log);
    }
}

// Regression: the area a menu covered stayed black on the screen until the next tick, so for
// as long as the chosen item's action took (a program started, a dialog) the window showed
// a hole where the menu had been. It is shown again from the bitmap, and flushed, before
// the popup returns; a menu past the window's edge is shown only where it covered it.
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
        Menus m;
        script.order.clear();
        script.recordOrder = true;
        script.menuWidth = r.width;
        script.menuHeight = r.height;
        script.menuPicks.push_back(r.pick);
        g.PopupMenu(&m.root, r.anchor);
        EXPECT_EQ(script.order, r.after) << r.what;
    }
}
