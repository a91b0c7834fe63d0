// The Win32 window under a host window of our own (Wine with an X display in CI): the
// bitmap reaches the screen, the timer ticks, mouse, wheel and keys reach the controls,
// and the modal parts answer.
#include "framework/igraphics.h"
#include "framework/platform/win32_utf8.h"
#include "framework/tests/graphics_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr LICE_pixel kRed = LICE_ARGB(255, 200, 30, 40), kBlue = LICE_ARGB(255, 20, 60, 220);

class FilledControl : public RecordingControl
{
  public:
    FilledControl(IGraphics* g, std::vector<std::string>* log, const char* name, PixelRect r,
                  LICE_pixel color, int32_t param = -1)
        : RecordingControl(g, log, name, r, param), mColor(color)
    {
    }
    bool Draw(IGraphics* g) override
    {
        g->FillRectangle(mColor, mDrawRect, nullptr);
        return RecordingControl::Draw(g);
    }
    void MouseDown(int32_t x, int32_t y, const MouseMods* m) override
    {
        RecordingControl::MouseDown(x, y, m);
        if (onDown) onDown();
    }
    LICE_pixel mColor;
    std::function<void()> onDown; // a press that runs a modal part
};

// Runs the thread's messages for ms milliseconds, or until done says so.
void Pump(int ms, const std::function<bool()>& done = {})
{
    const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
    while (GetTickCount64() < end && !(done && done()))
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

// What a modal loop should be told, found and told from a thread timer that its loop runs.
std::function<bool()> g_Answer;
int g_AnswerTries = 0;
void CALLBACK AnswerTick(HWND, UINT, UINT_PTR id, DWORD)
{
    if ((g_Answer && g_Answer()) || ++g_AnswerTries > 200) KillTimer(nullptr, id);
}
void AnswerModal(std::function<bool()> answer)
{
    g_Answer = std::move(answer);
    g_AnswerTries = 0;
    SetTimer(nullptr, 0, 20, AnswerTick);
}

// A shown top-level window of the thread of that class, other than besides.
HWND FindOwnWindow(const wchar_t* className, HWND besides = nullptr)
{
    struct Search
    {
        const wchar_t* cls;
        HWND besides;
        HWND found;
    } s{className, besides, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) -> BOOL
        {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t name[64] = {};
            GetClassNameW(h, name, 64);
            if (h != s->besides && IsWindowVisible(h) && std::wstring(name) == s->cls) s->found = h;
            return s->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// A point of the window as the screen shows it, not as the window's own memory holds it.
COLORREF ScreenPixel(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    HDC dc = GetDC(nullptr);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(nullptr, dc);
    return c;
}

COLORREF Ref(LICE_pixel p)
{
    return RGB(LICE_GETR(p), LICE_GETG(p), LICE_GETB(p));
}

class Win32Window : public ::testing::Test
{
  protected:
    RecordingHost host;
    std::vector<std::string> log;
    std::unique_ptr<IGraphics> g;
    HWND child = nullptr;
    // One host window for all: without a window manager Wine waits seconds for each top-level
    // window to go.
    static HWND parent;

    static void SetUpTestSuite()
    {
        parent = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 240,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    static void TearDownTestSuite()
    {
        if (parent) DestroyWindow(parent);
        parent = nullptr;
    }

    void SetUp() override
    {
        if (!parent)
        {
            if (std::getenv("NIMBREL_REQUIRE_DISPLAY")) FAIL() << "no window could be made";
            GTEST_SKIP() << "no display for windows";
        }
        OpenEditor();
    }
    // The editor: control a edits parameter 7, b none.
    void OpenEditor()
    {
        g = std::make_unique<IGraphics>(&host, 200, 100, Platform_CreateWindow());
        g->AddControl(new FilledControl(g.get(), &log, "a", {0, 0, 100, 100}, kRed, 7));
        g->AddControl(new FilledControl(g.get(), &log, "b", {100, 0, 200, 100}, kBlue));
        ASSERT_TRUE(g->OpenEditorWindow(parent));
        child = GetWindow(parent, GW_CHILD);
        ASSERT_NE(child, nullptr);
        Pump(200, [&] { return ScreenPixel(child, 150, 50) == Ref(kBlue); });
        log.clear();
        host.calls.clear();
    }
    void TearDown() override
    {
        if (g) g->CloseEditorWindow();
        g.reset();
    }
    bool Logged(const std::string& e) const { return std::find(log.begin(), log.end(), e) != log.end(); }
    // What the host heard of edits, its idle calls left out.
    std::vector<std::string> Edits() const
    {
        std::vector<std::string> edits;
        for (const std::string& c : host.calls)
            if (c != "Idle") edits.push_back(c);
        return edits;
    }
};
HWND Win32Window::parent = nullptr;

} // namespace

TEST_F(Win32Window, TheEditorIsAChildOfTheHostsWindowShowingTheBitmap)
{
    RECT r{};
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(GetWindowLongW(child, GWL_STYLE) & WS_CHILD, WS_CHILD);
    EXPECT_EQ(ScreenPixel(child, 10, 10), Ref(kRed));
    EXPECT_EQ(ScreenPixel(child, 150, 50), Ref(kBlue));
    EXPECT_STREQ(g->GetGUIAPI(), "Windows GDI");
}

TEST_F(Win32Window, TheTimerTicksAndPaintsWhatBecameDirty)
{
    static_cast<FilledControl*>(g->GetControl(1))->mColor = kRed;
    g->GetControl(1)->SetDirty();
    Pump(300);
    EXPECT_EQ(ScreenPixel(child, 150, 50), Ref(kRed));
    EXPECT_TRUE(std::count(host.calls.begin(), host.calls.end(), "Idle") >= 2) << "33 ms ticks";
}

TEST_F(Win32Window, PressesDoubleClicksAndTheWheelReachTheControls)
{
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(12, 20));
    PostMessageW(child, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 30));
    PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(150, 30));
    PostMessageW(child, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PostMessageW(child, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    POINT screen{150, 40};
    ClientToScreen(child, &screen);
    PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, -240), MAKELPARAM(screen.x, screen.y));
    Pump(100);
    EXPECT_TRUE(Logged("a:Down(10,20)"));
    EXPECT_TRUE(Logged("a:Up(12,20)"));
    EXPECT_TRUE(Logged("b:Down(150,30)")) << "a double click arrives as a press";
    EXPECT_TRUE(Logged("b:Wheel(-2)"));
    EXPECT_FALSE(Logged("a:Down(20,20,r)")) << "a right press on a parameter goes to the host's menu";
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "Menu(7,20,20)"), host.calls.end());
    EXPECT_EQ(host.calls.front(), "Begin(7)");
}

TEST_F(Win32Window, AnEntryTakesTypedTextEnterCommitsAndEscCancels)
{
    g->TextEntry(g->GetControl(0), nullptr, {0, 0, 100, 20}, "old");
    g->Window()->TextEntryFocus(true);
    EXPECT_EQ(GetFocus(), child);
    for (wchar_t c : std::wstring(L"N\u00e9w"))
        PostMessageW(child, WM_CHAR, WPARAM(c), 0);
    PostMessageW(child, WM_KEYDOWN, VK_RETURN, 0);
    Pump(200, [&] { return !g->TextEntryIsOpen(); });
    EXPECT_TRUE(Logged("a:Text(N\xe9w)")) << "8-bit text, Latin-1";

    log.clear();
    g->TextEntry(g->GetControl(0), nullptr, {0, 0, 100, 20}, "old");
    PostMessageW(child, WM_CHAR, WPARAM('x'), 0);
    PostMessageW(child, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump(200, [&] { return !g->TextEntryIsOpen(); });
    EXPECT_FALSE(g->TextEntryIsOpen());
    for (const std::string& e : log)
        EXPECT_EQ(e.find("Text("), std::string::npos) << e;
}

TEST_F(Win32Window, TheEntrysEditingKeysComeAsKeysAndTheCharactersGoInAtTheCaret)
{
    g->GetControl(0)->mEntryLength = 20;
    g->TextEntry(g->GetControl(0), nullptr, {0, 0, 100, 20}, "name");
    g->Window()->TextEntryFocus(true);
    auto key = [&](WPARAM vk) { PostMessageW(child, WM_KEYDOWN, vk, 0); };
    auto type = [&](wchar_t c) { PostMessageW(child, WM_CHAR, WPARAM(c), 0); };
    key(VK_HOME);   // lifts the selection, caret before "n"
    key(VK_DELETE); // "ame"
    key(VK_END);
    type(L's'); // "ames"
    key(VK_LEFT);
    key(VK_LEFT);
    key(VK_BACK); // "aes"
    key(VK_RIGHT);
    type(L'x'); // "aexs"
    key(VK_HOME);
    type(L'z');
    key(VK_RETURN);
    Pump(200, [&] { return !g->TextEntryIsOpen(); });
    EXPECT_TRUE(Logged("a:Text(zaexs)"));
}

TEST_F(Win32Window, APickInASubmenuIsChosenInTheRecordThatHoldsIt)
{
    for (bool dismiss : {false, true})
    {
        auto root = std::make_unique<PopupMenuDef>();
        PopupMenuDef* sub = root->AddSubmenu("Bank");
        sub->AddItem("Load & go");
        sub->AddSeparator();
        sub->AddItem("Initialize");
        root->AddItem("Program");
        const PopupMenuDef* rootRecord = root.get();
        // Into "Bank", down past the separator to "Initialize", pick it; or Escape.
        AnswerModal(
            [dismiss]
            {
                HWND menu = FindOwnWindow(L"#32768");
                if (!menu) return false;
                if (dismiss)
                    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
                else
                    for (WPARAM key : {VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN})
                        PostMessageW(menu, WM_KEYDOWN, key, 0);
                return true;
            });
        bool answered = false;
        const PopupMenuDef* chosen = nullptr;
        int32_t subChosen = -2, rootChosen = -2;
        ASSERT_TRUE(g->PopupMenu(std::move(root), {10, 10, 60, 30},
                                 [&](const PopupMenuDef* c)
                                 {
                                     answered = true;
                                     chosen = c;
                                     subChosen = sub->mChosen;
                                     rootChosen = rootRecord->mChosen;
                                 }));
        EXPECT_FALSE(answered) << "the menu is shown after the call returns";
        Pump(3000, [&] { return answered; });
        ASSERT_TRUE(answered);
        if (dismiss)
        {
            EXPECT_EQ(chosen, nullptr);
            continue;
        }
        EXPECT_EQ(chosen, sub);
        EXPECT_EQ(subChosen, 2);
        EXPECT_EQ(rootChosen, -1);
    }
}

TEST_F(Win32Window, AMessageBoxAnswersWithItsButton)
{
    struct Row
    {
        int32_t type;
        WPARAM button;
        bool answer;
    } rows[] = {{1, IDNO, false}, {1, IDYES, true}, {0, IDOK, true}};
    for (const Row& r : rows)
    {
        const WPARAM button = r.button;
        AnswerModal(
            [button]
            {
                HWND box = FindOwnWindow(L"#32770");
                if (box) PostMessageW(box, WM_COMMAND, button, 0);
                return box != nullptr;
            });
        bool answered = false, yes = !r.answer;
        ASSERT_TRUE(g->MessageDialog("Replace?", "Question", r.type,
                                     [&](bool y)
                                     {
                                         answered = true;
                                         yes = y;
                                     }));
        Pump(3000, [&] { return answered; });
        EXPECT_TRUE(answered);
        EXPECT_EQ(yes, r.answer);
    }
}

// The press that opens a dialog ends there: its control loses the capture, the host's edit
// ends, and the release that follows goes nowhere, however late it comes.
TEST_F(Win32Window, APressThatOpensADialogEndsItsGestureAtOnceAndItsReleaseGoesNowhere)
{
    auto* a = static_cast<FilledControl*>(g->GetControl(0));
    for (bool lateRelease : {false, true})
    {
        SCOPED_TRACE(lateRelease ? "a release that comes after the dialog closed" : "");
        log.clear();
        host.calls.clear();
        bool answered = false;
        a->onDown = [&] { g->MessageDialog("Replace?", "Question", 1, [&](bool) { answered = true; }); };
        AnswerModal(
            []
            {
                HWND box = FindOwnWindow(L"#32770");
                if (box) PostMessageW(box, WM_COMMAND, IDYES, 0);
                return box != nullptr;
            });
        PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
        if (!lateRelease) PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
        Pump(3000, [&] { return answered && !g->ModalOpen(); });
        if (lateRelease) PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
        Pump(100);
        a->onDown = nullptr;
        EXPECT_TRUE(answered);
        EXPECT_EQ(std::count(log.begin(), log.end(), "a:Up(10,20)"), 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "a:CaptureLost"), 1);
        EXPECT_EQ(Edits(), (std::vector<std::string>{"Begin(7)", "End(7)"}));
        EXPECT_EQ(g->Captured(), nullptr);
        EXPECT_NE(GetCapture(), child);
    }
}

// Regression: a press whose pointer another window took kept the host's edit open until a
// release that never came to it. Now the press ends when the capture goes; the window's own
// giving up of the capture at the release is the release.
TEST_F(Win32Window, ARegressionAPressWhoseCaptureAnotherWindowTakesEndsItsHostEditAtOnce)
{
    const std::vector<std::string> gesture{"Begin(7)", "End(7)"};
    for (bool taken : {true, false})
    {
        SCOPED_TRACE(taken ? "another window takes the capture" : "the release gives it up");
        log.clear();
        host.calls.clear();
        PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
        Pump(1000, [&] { return Logged("a:Down(10,20)"); });
        ASSERT_EQ(GetCapture(), child);
        EXPECT_EQ(Edits(), std::vector<std::string>{"Begin(7)"});
        HWND taker = nullptr;
        if (taken)
        {
            taker = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
            SetCapture(taker);
            EXPECT_EQ(Edits(), gesture) << "the host hears the end at once";
        }
        PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
        Pump(100);
        if (taker)
        {
            ReleaseCapture();
            DestroyWindow(taker);
        }
        EXPECT_EQ(Edits(), gesture);
        EXPECT_EQ(Logged("a:CaptureLost"), taken);
        EXPECT_EQ(Logged("a:Up(10,20)"), !taken) << "the release after the loss goes nowhere";
        EXPECT_EQ(g->Captured(), nullptr);
    }
}

// The hover of the control whose press opened a dialog ends when the pointer left it
// meanwhile, and the control it rests on is hovered.
TEST_F(Win32Window, TheHoverADialogTookEndsWhenItClosesAndWhatThePointerRestsOnIsHovered)
{
    g->mMouseOverEnabled = 1;
    auto* b = static_cast<FilledControl*>(g->GetControl(1));
    struct Row
    {
        const char* what;
        POINT restsAt; // in the editor window, where the pointer is when the box closes
        const char* hovered;
    } rows[] = {{"away from the window", {-150, -150}, nullptr}, {"over the other control", {30, 50}, "a"}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        g->OnMouseLeave();
        POINT over{150, 50};
        ClientToScreen(child, &over);
        SetCursorPos(over.x, over.y);
        PostMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(150, 50));
        Pump(100, [&] { return g->Hovered() == b; });
        ASSERT_EQ(g->Hovered(), b);
        const POINT rest = r.restsAt;
        b->onDown = [&] { g->MessageDialog("Saved.", "Bank", 0); };
        AnswerModal(
            [&]
            {
                HWND box = FindOwnWindow(L"#32770");
                if (!box) return false;
                POINT at = rest;
                ClientToScreen(child, &at);
                SetCursorPos(at.x, at.y);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return true;
            });
        log.clear();
        PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 50));
        Pump(3000, [&] { return Logged("b:Out") && !g->ModalOpen(); });
        b->onDown = nullptr;
        EXPECT_TRUE(Logged("b:Out"));
        EXPECT_EQ(g->Hovered(), r.hovered ? g->GetControl(0) : nullptr);
        EXPECT_EQ(Logged("a:Over"), r.hovered != nullptr);
    }
}

TEST_F(Win32Window, ACancelledFileDialogChoosesNothing)
{
    AnswerModal(
        []
        {
            HWND dialog = FindOwnWindow(L"#32770");
            if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return dialog != nullptr;
        });
    std::string out = "no answer";
    ASSERT_TRUE(g->FileDialog(0, "", "", "fxb", 260, [&](const char* p) { out = p ? p : ""; }));
    Pump(5000, [&] { return out != "no answer"; });
    EXPECT_EQ(out, "");
}

namespace
{

// The host's own timer on its window: when it fired, and how long each of its calls took.
std::vector<ULONGLONG> g_HostFired;
ULONGLONG g_HostLongestCall = 0;
void CALLBACK HostTimer(HWND, UINT, UINT_PTR, DWORD)
{
    const ULONGLONG start = GetTickCount64();
    g_HostFired.push_back(start);
    g_HostLongestCall = std::max(g_HostLongestCall, GetTickCount64() - start);
}

// The longest time between two of the host's timer calls from..to; Wine's own making and
// taking down of a top-level window (seconds without a window manager) lies outside.
ULONGLONG LongestGap(ULONGLONG from, ULONGLONG to)
{
    ULONGLONG gap = 0, last = from;
    for (ULONGLONG t : g_HostFired)
    {
        if (t < from || t > to) continue;
        gap = std::max(gap, t - last);
        last = t;
    }
    return std::max(gap, to - last);
}

} // namespace

// Regression: a menu, question or file dialog ran inside the caller's stack. Now it is
// shown after the call returns, and the host's own timer keeps firing on time while each is
// open and answered, none of its calls held up by ours.
TEST_F(Win32Window, ARegressionTheHostsTimerKeepsFiringWhileAMenuAQuestionOrAFileDialogIsOpen)
{
    struct Row
    {
        const char* what;
        const wchar_t* windowClass;
        std::function<void(HWND)> answer;
        std::function<bool(std::function<void()>)> open;
    };
    const Row rows[] = {
        {"a menu answered by the keys", L"#32768",
         [](HWND menu)
         {
             PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
             PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
         },
         [&](std::function<void()> done)
         {
             auto m = std::make_unique<PopupMenuDef>();
             m->AddItem("Copy");
             return g->PopupMenu(std::move(m), {10, 10, 60, 30}, [done](const PopupMenuDef*) { done(); });
         }},
        {"a question answered by its button", L"#32770",
         [](HWND box) { PostMessageW(box, WM_COMMAND, IDNO, 0); },
         [&](std::function<void()> done)
         { return g->MessageDialog("Delete it?", "Nimbrel", 1, [done](bool) { done(); }); }},
        {"a file dialog cancelled", L"#32770",
         [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); },
         [&](std::function<void()> done)
         { return g->FileDialog(0, "", "", "fxb", 260, [done](const char*) { done(); }); }},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        bool answered = false;
        // The user looks at it for half a second once it is there, then answers.
        const wchar_t* cls = r.windowClass;
        const auto answer = r.answer;
        static ULONGLONG shownAt, answeredAt;
        shownAt = answeredAt = 0;
        AnswerModal(
            [cls, answer]
            {
                HWND w = FindOwnWindow(cls);
                if (!w) return false;
                if (!shownAt) shownAt = GetTickCount64();
                if (GetTickCount64() - shownAt < 500) return false;
                answeredAt = GetTickCount64();
                answer(w);
                return true;
            });
        g_HostFired.clear();
        g_HostLongestCall = 0;
        const UINT_PTR timer = SetTimer(parent, 77, 20, HostTimer);
        ASSERT_TRUE(r.open([&] { answered = true; }));
        // Posted, not run inside the call: a system call made there would have shown it, and
        // the user answered it, before the call returned.
        EXPECT_EQ(shownAt, 0u) << "shown inside the open call";
        EXPECT_EQ(FindOwnWindow(cls), nullptr);
        EXPECT_FALSE(answered);
        Pump(8000, [&] { return answered; });
        KillTimer(parent, timer);
        EXPECT_TRUE(answered);
        ASSERT_GT(answeredAt, shownAt);
        EXPECT_GT(g_HostFired.size(), 10u) << "the host's timer fired meanwhile";
        EXPECT_LT(LongestGap(shownAt, answeredAt), 100u)
            << "ms between two of the host's timer calls while open";
        EXPECT_LE(g_HostLongestCall, 5u) << "ms in one of the host's timer calls";
    }
}

// Closing the editor while the system's box is open, or before the box it asked for is
// shown, answers it as a cancel, once, and no box is left.
TEST_F(Win32Window, ClosingTheWindowWithAQuestionOpenAnswersNoAndEndsTheBox)
{
    for (bool shown : {true, false})
    {
        SCOPED_TRACE(shown ? "the box is open" : "the box is asked for, not yet shown");
        ASSERT_TRUE(g->Window()->IsOpen() || g->OpenEditorWindow(parent));
        std::vector<std::string> answers;
        if (shown)
            AnswerModal(
                [&]
                {
                    if (!FindOwnWindow(L"#32770")) return false;
                    g->CloseEditorWindow(); // the host removes the view while the box is open
                    return true;
                });
        ASSERT_TRUE(g->MessageDialog("Delete it?", "Nimbrel", 1,
                                     [&](bool yes) { answers.push_back(yes ? "yes" : "no"); }));
        if (!shown) g->CloseEditorWindow();
        Pump(3000, [&] { return !answers.empty() && !FindOwnWindow(L"#32770"); });
        Pump(200);
        EXPECT_EQ(answers, (std::vector<std::string>{"no"}));
        EXPECT_EQ(FindOwnWindow(L"#32770"), nullptr);
        EXPECT_FALSE(g->ModalOpen());
    }
}

namespace
{

// A dialog of the host's own on its window, which counts the commands it is sent.
std::vector<WPARAM> g_HostDialogCommands;
INT_PTR CALLBACK HostDialogProc(HWND, UINT msg, WPARAM w, LPARAM)
{
    if (msg == WM_COMMAND) g_HostDialogCommands.push_back(LOWORD(w));
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
}
HWND OpenHostDialog(HWND owner)
{
    // The template: no controls, then no menu, the system's dialog class and the title.
    std::vector<WORD> t(64, 0);
    auto* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
    d->style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    d->cx = 120;
    d->cy = 40;
    size_t at = sizeof(DLGTEMPLATE) / sizeof(WORD) + 2;
    for (wchar_t c : std::wstring(L"Host"))
        t[at++] = WORD(c);
    g_HostDialogCommands.clear();
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), d, owner, HostDialogProc, 0);
}

} // namespace

// Regression: closing an editor with its box or file dialog open ended every dialog on the
// host's window: another editor's question was answered no, and the host's own dialog was
// sent the cancel. Now only the closed editor's own dialog ends.
TEST_F(Win32Window, ARegressionClosingAnEditorEndsItsOwnDialogAndNoOtherEditorsOrTheHosts)
{
    struct Row
    {
        const char* what;
        bool fileDialog; // the closed editor's part: a file dialog, or a question
        bool hosts;      // the other dialog: the host's own, or another editor's question
    } rows[] = {{"a question, another editor's question above it", false, false},
                {"a file dialog, another editor's question above it", true, false},
                {"a question, the host's dialog above it", false, true}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(g->Window()->IsOpen() || g->OpenEditorWindow(parent));
        RecordingHost otherHost;
        auto otherEditor = std::make_unique<IGraphics>(&otherHost, 200, 100, Platform_CreateWindow());
        ASSERT_TRUE(otherEditor->OpenEditorWindow(parent));
        std::vector<std::string> ours, theirs, theirsWhileOpen{"not looked"};
        HWND own = nullptr, other = nullptr;
        bool ownEnded = false, otherOpen = false;
        int step = 0;
        ULONGLONG closedAt = 0;
        AnswerModal(
            [&]
            {
                if (step == 0)
                {
                    // Ours is shown; the other opens above it, inside its loop.
                    if (!(own = FindOwnWindow(L"#32770"))) return false;
                    if (r.hosts)
                        other = OpenHostDialog(parent);
                    else
                        otherEditor->MessageDialog("Keep it?", "Other", 1,
                                                   [&](bool yes) { theirs.push_back(yes ? "yes" : "no"); });
                    step = 1;
                    return false;
                }
                if (step == 1)
                {
                    if (!other) other = FindOwnWindow(L"#32770", own);
                    if (!other) return false;
                    g->CloseEditorWindow(); // the host removes our view
                    closedAt = GetTickCount64();
                    step = 2;
                    return false;
                }
                // A while later the other is still there, unanswered; then its user answers it.
                if (GetTickCount64() - closedAt < 300) return false;
                ownEnded = !IsWindowVisible(own);
                otherOpen = IsWindowVisible(other) != FALSE;
                theirsWhileOpen = theirs;
                if (r.hosts)
                    DestroyWindow(other);
                else
                    PostMessageW(other, WM_COMMAND, IDYES, 0);
                step = 3;
                return true;
            });
        const auto answered = [&](const char* a) { ours.push_back(a); };
        if (r.fileDialog)
            ASSERT_TRUE(g->FileDialog(0, "", "", "fxb", 260,
                                      [&](const char* p) { answered(p ? "a path" : "none"); }));
        else
            ASSERT_TRUE(g->MessageDialog("Delete it?", "Nimbrel", 1,
                                         [&](bool yes) { answered(yes ? "yes" : "no"); }));
        Pump(8000, [&] { return step == 3 && !FindOwnWindow(L"#32770") && (r.hosts || !theirs.empty()); });
        Pump(200);
        EXPECT_EQ(step, 3);
        EXPECT_EQ(ours, std::vector<std::string>{r.fileDialog ? "none" : "no"}) << "once, as a cancel";
        EXPECT_TRUE(ownEnded);
        EXPECT_TRUE(otherOpen) << "the other dialog stays";
        EXPECT_TRUE(theirsWhileOpen.empty()) << "and is not answered";
        if (r.hosts)
            EXPECT_TRUE(g_HostDialogCommands.empty()) << "the host's dialog was sent a command";
        else
            EXPECT_EQ(theirs, std::vector<std::string>{"yes"}) << "its own answer";
        otherEditor->CloseEditorWindow();
    }
}

namespace
{

// Memory the test watches: once freed it is kept, filled with a mark, so that a write into it
// afterwards shows.
void* g_Watched = nullptr;
size_t g_WatchedSize = 0;
bool g_WatchedFreed = false;
constexpr unsigned char kFreedMark = 0xA5;

void freeWatching(void* p, size_t size) noexcept
{
    if (!p || p != g_Watched || g_WatchedFreed) return std::free(p);
    g_WatchedSize = size ? size : _msize(p);
    std::memset(p, kFreedMark, g_WatchedSize);
    g_WatchedFreed = true;
}

// Whether the watched memory was written after it was freed; it is given back now.
bool WrittenAfterFree()
{
    const auto* bytes = static_cast<const unsigned char*>(g_Watched);
    const bool written = g_WatchedFreed && std::any_of(bytes, bytes + g_WatchedSize,
                                                       [](unsigned char b) { return b != kFreedMark; });
    if (g_WatchedFreed) std::free(g_Watched);
    g_Watched = nullptr;
    g_WatchedFreed = false;
    return written;
}

// What the host does as a menu ends: the system tells the menu's window so before its call
// returns.
std::function<void()> g_AtMenuEnd;
LRESULT CALLBACK WatchMenuEnd(int code, WPARAM w, LPARAM l)
{
    if (code == HC_ACTION && reinterpret_cast<const CWPRETSTRUCT*>(l)->message == WM_EXITMENULOOP &&
        g_AtMenuEnd)
        std::exchange(g_AtMenuEnd, nullptr)();
    return CallNextHookEx(nullptr, code, w, l);
}

} // namespace

void operator delete(void* p) noexcept
{
    freeWatching(p, 0);
}
void operator delete(void* p, size_t size) noexcept
{
    freeWatching(p, size);
}

// Regression: a menu's pick was written into its records when the system's call returned,
// also when the plug-in had destroyed the context that owns them inside the menu's loop. Now
// a context destroyed while its menu, question or file dialog is open, or as its menu ends
// after a pick, is touched no more and no answer runs.
TEST_F(Win32Window, ARegressionAContextDestroyedInsideItsMenuOrDialogIsTouchedNoMore)
{
    enum Kind
    {
        Menu,
        Question,
        File
    };
    struct Row
    {
        const char* what;
        Kind kind;
        bool atMenuEnd; // destroyed as the menu ends after a pick, not while it is open
    } rows[] = {{"a menu, the context destroyed as it ends after a pick", Menu, true},
                {"a menu, destroyed while it is open", Menu, false},
                {"a question, destroyed while it is open", Question, false},
                {"a file dialog, destroyed while it is open", File, false}};
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, WatchMenuEnd, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        if (!g) OpenEditor();
        const wchar_t* cls = r.kind == Menu ? L"#32768" : L"#32770";
        const bool atMenuEnd = r.atMenuEnd;
        AnswerModal(
            [&]
            {
                HWND w = FindOwnWindow(cls);
                if (!w) return false;
                if (!atMenuEnd) g.reset(); // the host destroys the plug-in
                if (!atMenuEnd) return true;
                g_AtMenuEnd = [&] { g.reset(); };
                for (WPARAM key : {VK_DOWN, VK_RETURN})
                    PostMessageW(w, WM_KEYDOWN, key, 0);
                return true;
            });
        bool answered = false;
        if (r.kind == Menu)
        {
            auto menu = std::make_unique<PopupMenuDef>();
            menu->AddItem("Copy");
            g_Watched = menu.get();
            ASSERT_TRUE(g->PopupMenu(std::move(menu), {10, 10, 60, 30},
                                     [&](const PopupMenuDef*) { answered = true; }));
        }
        else if (r.kind == Question)
            ASSERT_TRUE(g->MessageDialog("Delete it?", "Nimbrel", 1, [&](bool) { answered = true; }));
        else
            ASSERT_TRUE(g->FileDialog(0, "", "", "fxb", 260, [&](const char*) { answered = true; }));
        Pump(5000, [&] { return !g && !FindOwnWindow(cls); });
        Pump(200);
        g_AtMenuEnd = nullptr;
        EXPECT_EQ(g, nullptr);
        EXPECT_EQ(FindOwnWindow(cls), nullptr);
        EXPECT_FALSE(answered);
        EXPECT_FALSE(WrittenAfterFree()) << "the menu's records were written after they were freed";
    }
    UnhookWindowsHookEx(hook);
}

namespace
{

// The texts of a dialog's controls, in their order.
std::vector<std::wstring> ChildTexts(HWND dialog)
{
    std::vector<std::wstring> texts;
    EnumChildWindows(
        dialog,
        [](HWND h, LPARAM p) -> BOOL
        {
            wchar_t text[512] = {};
            GetWindowTextW(h, text, 512);
            reinterpret_cast<std::vector<std::wstring>*>(p)->push_back(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

bool Holds(const std::vector<std::wstring>& texts, const std::wstring& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

// Regression: a Latin-1 text that happened to read as UTF-8 was shown as the one character
// the bytes make in UTF-8.
TEST_F(Win32Window, ARegressionAMessageBoxShowsItsLatin1TextsAsTheCharactersTheyStandFor)
{
    std::wstring caption;
    std::vector<std::wstring> texts;
    AnswerModal(
        [&]
        {
            HWND box = FindOwnWindow(L"#32770");
            if (!box) return false;
            wchar_t text[256] = {};
            GetWindowTextW(box, text, 256);
            caption = text;
            texts = ChildTexts(box);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return true;
        });
    bool answered = false;
    ASSERT_TRUE(
        g->MessageDialog("Delete program P001: Caf\xE9?", "\xC3\xA9", 0, [&](bool) { answered = true; }));
    Pump(3000, [&] { return answered; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(caption, L"\u00C3\u00A9");
    EXPECT_TRUE(Holds(texts, L"Delete program P001: Caf\u00E9?"));
}

TEST_F(Win32Window, AFileDialogProposesALatin1NameAndAnswersTheChosenPathInUtf8)
{
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder =
        std::wstring(temp) + L"nimbrel-\u65E5\u672C-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::wstring chosen = folder + L"\\Caf\u00E9.fxp";
    std::vector<std::wstring> texts;
    AnswerModal(
        [&]
        {
            HWND dialog = FindOwnWindow(L"#32770");
            if (!dialog) return false;
            texts = ChildTexts(dialog);
            // The user types the whole path into the name's field and saves.
            EnumChildWindows(
                dialog,
                [](HWND h, LPARAM p) -> BOOL
                {
                    wchar_t cls[32] = {}, text[64] = {};
                    GetClassNameW(h, cls, 32);
                    GetWindowTextW(h, text, 64);
                    if (std::wstring(cls) == L"Edit" && std::wstring(text) == L"Caf\u00E9")
                        SetWindowTextW(h, reinterpret_cast<const std::wstring*>(p)->c_str());
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&chosen));
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            return true;
        });
    std::string out = "no answer";
    ASSERT_TRUE(
        g->FileDialog(1, "", "Caf\xE9", "fxp", MAX_PATH * 3, [&](const char* p) { out = p ? p : ""; }));
    Pump(5000, [&] { return out != "no answer"; });
    RemoveDirectoryW(folder.c_str());
    EXPECT_TRUE(Holds(texts, L"Caf\u00E9")) << "the proposed name, shown in the name's field";
    ASSERT_FALSE(out.empty() || out == "no answer");
    std::wstring answer;
    ASSERT_TRUE(Utf8_ToWide(out.c_str(), &answer));
    EXPECT_EQ(answer, chosen);
}

// Regression: a program named with a character Windows refuses in a file name kept the
// save dialog from opening, and a slash proposed a file in another folder.
TEST_F(Win32Window, ARegressionAProposedNameLosesWhatAFileNameCannotHold)
{
    std::vector<std::wstring> texts;
    AnswerModal(
        [&]
        {
            HWND dialog = FindOwnWindow(L"#32770");
            if (!dialog) return false;
            texts = ChildTexts(dialog);
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
    std::string out = "no answer";
    ASSERT_TRUE(g->FileDialog(1, "", "Lead: 1/2 <\"A\">?", "fxp", MAX_PATH * 3,
                              [&](const char* p) { out = p ? p : "cancelled"; }));
    Pump(5000, [&] { return out != "no answer"; });
    EXPECT_EQ(out, "cancelled");
    EXPECT_TRUE(Holds(texts, L"Lead_ 1_2 __A___")) << "the dialog opened with the name it can hold";
}

TEST_F(Win32Window, ClosingDestroysTheChildAndTheHostsWindowCanTakeItAgain)
{
    g->CloseEditorWindow();
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    EXPECT_FALSE(g->Window()->IsOpen());
    ASSERT_TRUE(g->OpenEditorWindow(parent));
    EXPECT_NE(GetWindow(parent, GW_CHILD), nullptr);
    // The host destroying its window takes the editor's with it.
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    g->CloseEditorWindow();
    ASSERT_TRUE(g->OpenEditorWindow(other));
    DestroyWindow(other);
    EXPECT_FALSE(g->Window()->IsOpen());
    ASSERT_TRUE(g->OpenEditorWindow(parent)) << "and a new window opens afterwards";
}
