/*
 * Exercises an X11 editor window against a real X server, checking what the server shows and what
 * the controls and the host hear. Most tests share a fixture: controls are added, the window opens
 * in a host window, the run loop is pumped, and a desktop object plays the user and captures
 * pixels. Pumping between steps matters, because input, exposures and dirty controls take effect
 * when the loop runs. Controls write their events to a log that take() returns, while the host
 * records its calls in host.calls. One test does without the fixture and walks a window tree built
 * on its own connection.
 */
#include "framework/platform/x11/tests/x11_fixture.h"

#include <unistd.h>

#include <algorithm>

namespace
{

// Captured pixels are compared with these for exact equality, alpha included, so all three are
// fully opaque.
constexpr LICE_pixel kRed = LICE_ARGB(255, 200, 30, 30);
constexpr LICE_pixel kGreen = LICE_ARGB(255, 30, 180, 60);
constexpr LICE_pixel kBlue = LICE_ARGB(255, 40, 60, 210);

LICE_pixel at(const LICE_SysBitmap& bm, int32_t x, int32_t y)
{
    return Lice_GetPixel(&bm, x, y);
}

} // namespace

TEST_F(X11Editor, OpensAMappedChildOfTheHostWindowAtTheEditorSizeOnTheHostsLoopAndLeavesNothingWhenClosed)
{
    ASSERT_TRUE(open());
    // Checked before the first pump: opening by itself must have registered both the connection's
    // watch and the tick.
    EXPECT_TRUE(run.Watching());
    EXPECT_TRUE(run.Ticking());
    pump();
    auto kids = desk.Children(parent);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0].id, window->WindowId());
    EXPECT_TRUE(kids[0].mapped);
    EXPECT_EQ(kids[0].onRoot.W(), kEditorW);
    EXPECT_EQ(kids[0].onRoot.H(), kEditorH);

    g->CloseEditorWindow();
    EXPECT_FALSE(run.Watching());
    EXPECT_FALSE(run.Ticking());
    // Neither count can be negative, so a sum of zero means that both the descriptor and the timer
    // are gone from the loop.
    EXPECT_EQ(run.loop.FdCount() + run.loop.TimerCount(), 0u);
    desk.Sync();
    EXPECT_TRUE(desk.Children(parent).empty());
}

TEST_F(X11Editor, WithoutAHostLoopOrAParentNoWindowOpensAndNothingStaysRegistered)
{
    EXPECT_FALSE(g->OpenEditorWindow(nullptr));
    // A loop that refuses registration must make opening fail as a whole; the zero counts below
    // show that no half of the registration stays behind.
    run.refuse = true;
    EXPECT_FALSE(open());
    EXPECT_EQ(run.loop.FdCount() + run.loop.TimerCount(), 0u);
    window->SetRunLoop(nullptr);
    // The refusal is lifted again so that the missing loop is the sole reason left for the next
    // open to fail.
    run.refuse = false;
    EXPECT_FALSE(open());
    desk.Sync();
    EXPECT_TRUE(desk.Children(parent).empty());
}

TEST_F(X11Editor, ShowsThePaintedControlsThroughSharedMemoryOrPlainUploadsAlike)
{
    for (bool shm : {true, false})
    {
        SCOPED_TRACE(shm ? "shared memory" : "plain uploads");
        auto w = std::make_unique<X11Window>();
        // Set before make() takes the window over and before it opens, since the choice between
        // the two upload paths has to stand by then.
        w->mAllowShm = shm;
        make(std::move(w));
        add(PixelRect{0, 0, 160, 200}, kRed);
        add(PixelRect{160, 0, 320, 200}, kGreen);
        ASSERT_TRUE(open());
        // Equality works in both directions: the first pass also fails on a server that cannot
        // offer shared memory, rather than quietly testing plain uploads twice.
        EXPECT_EQ(window->UsesShm(), shm);
        EXPECT_STREQ(g->GetGUIAPI(), shm ? "X11 (XCB, MIT-SHM)" : "X11 (XCB)");
        pump();
        LICE_SysBitmap bm = capture();
        // The two samples lie near opposite corners, one in each half, so a picture that is
        // shifted, cut short or mirrored would not pass.
        EXPECT_EQ(at(bm, 10, 10), kRed);
        EXPECT_EQ(at(bm, 310, 190), kGreen);
        g->CloseEditorWindow();
    }
}

TEST_F(X11Editor, AnOpenedWindowShowsItsPictureOnItsExposureWithoutWaitingForATick)
{
    run.tickless = true;
    add(PixelRect{0, 0, 320, 200}, kGreen);
    ASSERT_TRUE(open());
    // With no ticks coming, a whole picture can come only from the exposure. The wait ends as soon
    // as one is counted, so the bound matters only on failure.
    EXPECT_TRUE(run.loop.RunUntil([&] { return window->mWholePictures > 0; }, 3000));
    EXPECT_EQ(at(capture(), 100, 100), kGreen);
}

TEST_F(X11Editor, ATickCopiesOnlyTheDirtyControlsAreaToTheWindow)
{
    SwatchControl* left = add(PixelRect{0, 0, 100, 200}, kRed);
    add(PixelRect{200, 0, 320, 200}, kGreen);
    ASSERT_TRUE(open());
    // The first picture has to be up before the bitmap is changed below; otherwise the blue would
    // reach the window as part of that first picture.
    pump();
    // The right part changes in the bitmap only: no control there is dirty, so it stays.
    Lice_FillRectangle(g->GetDrawBitmap(), 200, 0, 120, 200, kBlue, 1.0f, LICE_BLIT_MODE_COPY);
    left->color = kBlue;
    left->SetDirty();
    pump();
    LICE_SysBitmap bm = capture();
    // The bitmap is now blue at both points. x = 50 lies in the dirty control and follows it; x =
    // 250 lies in the stretch 200 to 320 that was filled behind the controls' back, so the window
    // must still show the old green.
    EXPECT_EQ(at(bm, 50, 100), kBlue);
    EXPECT_EQ(at(bm, 250, 100), kGreen);
}

// Two dirty controls at the window's two edges: each area goes up on its own, through the
// shared segment or as plain images, and what lies between them is not shown again.
TEST_F(X11Editor, DirtyControlsApartAreShownEachOnItsOwnThroughSharedMemoryOrPlainUploads)
{
    for (bool shm : {true, false})
    {
        SCOPED_TRACE(shm ? "shared memory" : "plain uploads");
        auto w = std::make_unique<X11Window>();
        w->mAllowShm = shm;
        make(std::move(w));
        SwatchControl* left = add(PixelRect{0, 0, 40, 200}, kRed);
        // Fills the gap between the two edge controls and is not marked dirty after the first
        // pump, so its pixels in the window tell whether the gap was uploaded again.
        add(PixelRect{40, 0, 280, 200}, kGreen);
        SwatchControl* right = add(PixelRect{280, 0, 320, 200}, kRed);
        ASSERT_TRUE(open());
        pump();
        // Between them the bitmap changes without a dirty control: a box around both would show it.
        Lice_FillRectangle(g->GetDrawBitmap(), 100, 0, 100, 200, kBlue, 1.0f, LICE_BLIT_MODE_COPY);
        // Read after the first picture, so the difference below counts just the pixels of the
        // update that follows.
        const int64_t before = window->mPixelsShown;
        left->color = right->color = kBlue;
        left->SetDirty();
        right->SetDirty();
        pump();
        LICE_SysBitmap bm = capture();
        EXPECT_EQ(at(bm, 20, 100), kBlue);
        EXPECT_EQ(at(bm, 300, 100), kBlue);
        EXPECT_EQ(at(bm, 150, 100), kGreen);
        // The left control's columns 0 to 40 grow to -1 to 41 and are clipped to 0 to 41, which is
        // 41 wide; the right one's 280 to 320 become 279 to 320, also 41. The rows are clipped
        // back to 200. That makes 16400 pixels, against 64000 for one box around both, and it also
        // fails if an area goes up twice.
        EXPECT_EQ(window->mPixelsShown - before, 2 * 41 * 200) << "each control grown by one, in the window";
        // A small area (an LED's) goes up as a plain image even where the segment is used.
        SwatchControl* led = add(PixelRect{60, 90, 70, 100}, kRed);
        pump();
        // The control was added to a window already open and nobody called SetDirty() on it here,
        // yet the next pump must show it.
        EXPECT_EQ(at(capture(), 65, 95), kRed);
        led->color = kBlue;
        led->SetDirty();
        pump();
        bm = capture();
        EXPECT_EQ(at(bm, 65, 95), kBlue);
        // Five pixels right of the small control's edge at 70, beyond the one pixel of growth: the
        // neighbour must come through the small upload unchanged.
        EXPECT_EQ(at(bm, 75, 95), kGreen);
        g->CloseEditorWindow();
    }
}

TEST_F(X11Editor, AnExposedPartIsRepaintedFromTheBitmap)
{
    add(PixelRect{0, 0, 320, 200}, kRed);
    ASSERT_TRUE(open());
    pump();
    const unsigned long cover = desk.CreateTopLevel(20, 20, 100, 80, "cover");
    // Lets the covering window appear and settle before it goes, so that its removal is a separate
    // exposure.
    pump();
    desk.Destroy(cover);
    pump();
    LICE_SysBitmap bm = capture();
    // No control was marked dirty after the first picture, so red here has to come from answering
    // the exposure.
    EXPECT_EQ(at(bm, 60, 60), kRed);
}

TEST_F(X11Editor, MouseButtonsDragsDoubleClicksWheelHoverAndModifiersReachTheControls)
{
    add(PixelRect{0, 0, 320, 200}, kRed); // background without a parameter
    add(PixelRect{20, 20, 120, 120}, kGreen, 7);
    ASSERT_TRUE(open());
    pump();
    // Drops the calls made while opening, so the first row compares just its own.
    host.calls.clear();
    struct Row
    {
        const char* what;
        std::function<void(XDesktop&)> act;
        std::vector<std::string> events; // control events, Over/Out left out
        std::vector<std::string> hostCalls;
    };
    // The user acts in root coordinates while the controls report editor coordinates; x0 and y0
    // are the editor's origin on the root, so a click at x0 + 50 is expected as 50.
    const int32_t x0 = rootX(0), y0 = rootY(0);
    // In the expected events l and r are the buttons held, s and c the modifiers. Up carries no l
    // because the button is already released by then. A middle press has no letter but still opens
    // a gesture. A right click on a control with a parameter becomes a host menu and the control
    // hears nothing. A double click arrives as two full presses, each with its own gesture.
    const Row rows[] = {
        {"left click",
         [&](XDesktop& u) { u.ClickAt(x0 + 50, y0 + 60); },
         {"Down(50,60,l)", "Up(50,60,)"},
         {"Begin(7)", "End(7)"}},
        {"middle click",
         [&](XDesktop& u) { u.ClickAt(x0 + 50, y0 + 60, 2); },
         {"Down(50,60,)", "Up(50,60,)"},
         {"Begin(7)", "End(7)"}},
        {"right click with a parameter",
         [&](XDesktop& u) { u.ClickAt(x0 + 50, y0 + 60, 3); },
         {},
         {"Menu(7,50,60)"}},
        {"right click without one",
         [&](XDesktop& u) { u.ClickAt(x0 + 200, y0 + 150, 3); },
         {"Down(200,150,r)", "Up(200,150,)"},
         {}},
        {"drag out of the control",
         [&](XDesktop& u)
         {
             // The press lands inside the control, which spans 20 to 120, and the release at
             // 250,170 far outside it. Drag and Up must still arrive, and gesture 7 must be
             // closed.
             u.MoveTo(x0 + 30, y0 + 30);
             u.Press(1);
             u.MoveTo(x0 + 250, y0 + 170);
             u.Release(1);
         },
         {"Down(30,30,l)", "Drag(250,170,l)", "Up(250,170,)"},
         {"Begin(7)", "End(7)"}},
        {"shift and control held",
         [&](XDesktop& u)
         {
             u.MoveTo(x0 + 40, y0 + 40);
             u.Hold("Shift_L", true);
             u.Hold("Control_L", true);
             u.Press(1);
             u.Release(1);
             // The modifiers are let go after the button, which is why the expected Up still
             // carries s and c.
             u.Hold("Control_L", false);
             u.Hold("Shift_L", false);
         },
         {"Down(40,40,lsc)", "Up(40,40,sc)"},
         {"Begin(7)", "End(7)"}},
        {"double click",
         [&](XDesktop& u) { u.DoubleClickAt(x0 + 60, y0 + 60); },
         {"Down(60,60,l)", "Up(60,60,)", "Down(60,60,l)", "Up(60,60,)"},
         {"Begin(7)", "End(7)", "Begin(7)", "End(7)"}},
        {"wheel",
         [&](XDesktop& u)
         {
             // One notch up, then two down in a single call: the control must get one event per
             // notch, so Wheel(-1) is expected twice rather than a single Wheel(-2).
             u.Wheel(x0 + 60, y0 + 60, 1);
             u.Wheel(x0 + 60, y0 + 60, -2);
         },
         {"Wheel(1)", "Wheel(-1)", "Wheel(-1)"},
         {}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        asUser(r.act);
        // Over and Out depend on where the previous row left the pointer, so they are dropped;
        // hovering has its own test.
        std::vector<std::string> events;
        for (const std::string& e : take())
            if (e != "Over" && e != "Out") events.push_back(e);
        // Idle calls come with the passing of time, and their number says nothing about the row.
        std::vector<std::string> calls;
        for (const std::string& c : host.calls)
            if (c != "Idle") calls.push_back(c);
        host.calls.clear();
        EXPECT_EQ(events, r.events);
        EXPECT_EQ(calls, r.hostCalls);
    }
}

TEST_F(X11Editor, HoverAndLeavingTheWindowReachTheControls)
{
    SwatchControl* c = add(PixelRect{20, 20, 120, 120}, kGreen);
    g->mMouseOverEnabled = 1;
    ASSERT_TRUE(open());
    pump();
    asUser([&](XDesktop& u) { u.MoveTo(rootX(50), rootY(50)); });
    EXPECT_TRUE(c->hovered);
    // This point is 40 pixels past both edges, so no motion inside the editor follows; the control
    // can learn of it only because the pointer left the window.
    asUser([&](XDesktop& u) { u.MoveTo(rootX(kEditorW + 40), rootY(kEditorH + 40)); });
    EXPECT_FALSE(c->hovered);
    // The list is compared whole, so a repeated Over during the motion or a second Out would fail
    // too.
    EXPECT_EQ(take(), (std::vector<std::string>{"Over", "Out"}));
}

TEST_F(X11Editor, AnOpenTextEntryHasTheKeyboardFocusAndGetsTheTypedTextThenGivesTheFocusBack)
{
    SwatchControl* c = add(PixelRect{20, 20, 200, 60}, kGreen);
    c->mEntryLength = 20;
    ASSERT_TRUE(open());
    pump();
    // Remembered before the entry takes the focus, to check at the end that exactly this window
    // gets it back.
    const unsigned long before = desk.FocusedWindow();
    g->TextEntry(c, &c->mStyle, c->mDrawRect, "old");
    desk.Sync();
    EXPECT_EQ(desk.FocusedWindow(), window->WindowId());
    pump(); // a tick after opening: a commit may come now
    asUser(
        [](XDesktop& u)
        {
            // The typing replaces "old", BackSpace removes the x, and Return commits "Ab1 " with
            // its trailing space kept.
            u.Type("Ab1 x");
            u.Key("BackSpace");
            u.Key("Return");
        });
    EXPECT_FALSE(g->TextEntryIsOpen());
    EXPECT_EQ(take(), (std::vector<std::string>{"Text(Ab1 )"}));
    desk.Sync();
    EXPECT_EQ(desk.FocusedWindow(), before); // the closed entry gave the focus back
}

TEST_F(X11Editor, TheEntrysEditingKeysComeThroughTheKeyboard)
{
    SwatchControl* c = add(PixelRect{20, 20, 200, 60}, kGreen);
    c->mEntryLength = 20;
    ASSERT_TRUE(open());
    pump();
    g->TextEntry(c, &c->mStyle, c->mDrawRect, "name");
    pump();
    asUser(
        [](XDesktop& u)
        {
            u.Key("Home");   // lifts the selection, caret before "n"
            u.Key("Delete"); // "ame"
            u.Key("End");
            u.Type("s"); // "ames"
            // Two steps left from the end of "ames" put the caret between m and e, so BackSpace
            // takes the m. Right then passes the e, and the x lands before the s.
            u.Key("Left");
            u.Key("Left");
            u.Key("BackSpace"); // "aes"
            u.Key("Right");
            u.Type("x"); // "aexs"
            // The keypad's Home must act like the plain one: the z typed next goes to the front,
            // giving "zaexs".
            u.Key("KP_Home");
            u.Type("z");
            u.Key("Return");
        });
    EXPECT_FALSE(g->TextEntryIsOpen());
    EXPECT_EQ(take(), (std::vector<std::string>{"Text(zaexs)"}));
}

TEST_F(X11Editor, AnEntryOpenedWhileTheFocusFollowsThePointerIntoTheWindowKeepsItUntilReturn)
{
    // The server tells a window under a pointer-root focus that it loses the pointer's focus
    // when the entry takes the focus for itself: no loss of the entry's focus.
    SwatchControl* c = add(PixelRect{20, 20, 200, 60}, kGreen);
    c->mEntryLength = 20;
    ASSERT_TRUE(open());
    desk.FocusPointerRoot();
    // The point lies inside the window, so under a pointer-root focus the window already receives
    // the keyboard before the entry opens.
    asUser([&](XDesktop& u) { u.MoveTo(rootX(50), rootY(40)); });
    g->TextEntry(c, &c->mStyle, c->mDrawRect, "old");
    pump();
    // The focus events from opening have been handled by now; taking one of them for a loss would
    // have committed the entry already.
    EXPECT_TRUE(g->TextEntryIsOpen());
    asUser(
        [](XDesktop& u)
        {
            u.Type("typed");
            u.Key("Return");
        });
    EXPECT_FALSE(g->TextEntryIsOpen());
    EXPECT_EQ(take(), (std::vector<std::string>{"Text(typed)"}));
}

TEST_F(X11Editor, EscapeCancelsTheEntryAndAFocusTakenAwayCommitsIt)
{
    SwatchControl* c = add(PixelRect{20, 20, 200, 60}, kGreen);
    ASSERT_TRUE(open());
    pump();
    g->TextEntry(c, &c->mStyle, c->mDrawRect, "keep");
    pump();
    asUser(
        [](XDesktop& u)
        {
            u.Type("zz");
            u.Key("Escape");
        });
    EXPECT_FALSE(g->TextEntryIsOpen());
    // The typed "zz" is discarded without any Text event, not even one with the old text.
    EXPECT_TRUE(take().empty());

    g->TextEntry(c, &c->mStyle, c->mDrawRect, "keep");
    pump();
    asUser([](XDesktop& u) { u.Type("new"); });
    // Here the focus really goes elsewhere. No Return is typed, so the Text event expected below
    // can come only from that loss.
    desk.FocusPointerRoot();
    pump();
    EXPECT_EQ(take(), (std::vector<std::string>{"Text(new)"}));
}

TEST_F(X11Editor, AResizeChangesTheWindowsSize)
{
    ASSERT_TRUE(open());
    pump();
    window->Resize(400, 260);
    pump();
    PixelRect r;
    // The size is asked of the server, not of the window object, so a resize that changed just the
    // object's own numbers would fail.
    ASSERT_TRUE(desk.RootRect(window->WindowId(), &r));
    EXPECT_EQ(r.W(), 400);
    EXPECT_EQ(r.H(), 260);
}

TEST_F(X11Editor, AHostWindowDestroyedUnderTheEditorLeavesItTickingAndClosingWithoutHarm)
{
    // A host relies on its own error handler; nothing of ours may replace it or reach it.
    XDesktop_InstallHostErrorHandler();
    SwatchControl* c = add(PixelRect{0, 0, 320, 200}, kRed);
    ASSERT_TRUE(open());
    pump();
    // Destroying a window destroys its children with it, so the editor's window is gone while its
    // object still believes it open.
    desk.Destroy(parent);
    parent = 0;
    // Gives the coming ticks something to draw, so that they really send requests for the vanished
    // window.
    c->SetDirty();
    pump(120);
    g->CloseEditorWindow();
    EXPECT_EQ(run.loop.FdCount() + run.loop.TimerCount(), 0u);
    EXPECT_TRUE(XDesktop_HostErrorHandlerInPlace());
    // The failed requests must be absorbed on the editor's own side: the host's handler is still
    // installed and has counted nothing.
    EXPECT_EQ(XDesktop_HostErrors(), 0);
}

TEST_F(X11Editor, TwoEditorsOpenAtOnceEachKeepWorkingWhenTheOtherCloses)
{
    add(PixelRect{0, 0, 320, 200}, kRed);
    ASSERT_TRUE(open());
    XDesktop other;
    const unsigned long parent2 = desk.CreateTopLevel(400, 0, kEditorW, kEditorH, "host 2");
    // Each editor has its own loop and host, so closing the first must take away just its own
    // registrations.
    TestRunLoop run2;
    RecordingHost host2;
    auto w2 = std::make_unique<X11Window>();
    // Kept because the graphics object takes ownership of the window below, while the test still
    // needs to reach it.
    X11Window* window2 = w2.get();
    window2->SetRunLoop(&run2);
    IGraphics g2(&host2, kEditorW, kEditorH, std::move(w2));
    g2.AddControl(new SwatchControl(&g2, &log, PixelRect{0, 0, 320, 200}, kGreen));
    ASSERT_TRUE(g2.OpenEditorWindow(reinterpret_cast<void*>(uintptr_t(parent2))));
    pump();
    run2.loop.RunFor(80);
    g->CloseEditorWindow();
    EXPECT_TRUE(run2.Watching());
    g2.GetControl(0)->SetDirty();
    // Setting the colour after SetDirty() is fine, since nothing is drawn until the loop runs on
    // the next line.
    static_cast<SwatchControl*>(g2.GetControl(0))->color = kBlue;
    run2.loop.RunFor(80);
    // The picture is asked for by the desktop, not by this window, so the window's own drawing
    // must have reached the server first.
    window2->Sync();
    LICE_SysBitmap bm;
    desk.Capture(parent2, &bm);
    EXPECT_EQ(at(bm, 100, 100), kBlue);
    g2.CloseEditorWindow();
    desk.Destroy(parent2);
}

// Dialogs are kept above the host's window as the window manager knows it: the window with
// WM_STATE that holds the editor's parent, not the manager's frame around it, which many
// window managers do not take as an owner.
TEST(X11Display, TheHostsTopLevelIsTheWindowManagersClientWindowNotItsFrame)
{
    if (!XDesktop_DisplayAvailable()) GTEST_SKIP() << "no X display (scripts/test.sh starts one)";
    // A server busy with other test processes can refuse a connection for a moment.
    xcb_connection_t* c = nullptr;
    // At most 50 tries with 20 ms between them, about a second. xcb_connect returns an object even
    // when it fails, so each failed one is released and c set back to null, which keeps the loop
    // going and lets the assertion below notice that all tries failed.
    for (int attempt = 0; attempt < 50 && !c; ++attempt)
    {
        c = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(c)) break;
        xcb_disconnect(c);
        c = nullptr;
        usleep(20000);
    }
    ASSERT_NE(c, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The id is made on the client's side, so a child can be created in it at once without waiting
    // for the server. The windows stay unmapped, as just the tree matters here.
    auto child = [&](xcb_window_t parent)
    {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, 0, 0, 40, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    };
    // Each window is the parent of the next, so this order is required: root, frame, client,
    // embed.
    const xcb_window_t frame = child(root), client = child(frame), embed = child(client);
    EXPECT_EQ(X11_TopLevel(c, embed), frame) << "no window manager: the child of the root";
    const xcb_atom_t wmState = X11_Atom(c, "WM_STATE");
    // WM_STATE holds two 32-bit values, the state (1 is normal) and the icon window (0 is none),
    // and its property type is the WM_STATE atom itself.
    const uint32_t normal[2] = {1, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, client, wmState, wmState, 32, 2, normal);
    EXPECT_EQ(X11_TopLevel(c, embed), client);
    // The search begins at the window it is given, not at its parent, so the client is its own
    // answer.
    EXPECT_EQ(X11_TopLevel(c, client), client);
    // Takes client and embed along, so the next question is about a window that no longer exists.
    xcb_destroy_window(c, frame);
    EXPECT_EQ(X11_TopLevel(c, embed), 0u) << "gone";
    xcb_disconnect(c);
}

namespace
{

// A pointer grab on the connection, over the whole screen; its status.
uint8_t GrabPointer(xcb_connection_t* c, xcb_window_t root)
{
    // xcb hands out replies allocated with malloc, hence free as the deleter.
    std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> r(
        xcb_grab_pointer_reply(c,
                               xcb_grab_pointer(c, 0, root, XCB_EVENT_MASK_BUTTON_RELEASE,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                XCB_CURRENT_TIME),
                               nullptr),
        &std::free);
    // 0xFF is no grab status, so a missing reply matches neither the success nor the refusal that
    // the callers expect.
    return r ? r->status : uint8_t(0xFF);
}

} // namespace

// Regression: a press whose release never came (the host hid the editor while the button was
// held) kept its gesture open, and the host's touch automation went on writing until the
// next click. The press ends as soon as the window loses the pointer; the release that comes
// later goes nowhere. Another program cannot take the pointer from a held button: the server
// refuses its grab, and the press goes on to its release.
TEST_F(X11Editor, ARegressionAPressThatLosesThePointerEndsItsGestureAtOnceAndItsLateReleaseGoesNowhere)
{
    // The host embeds the editor into a part of its window, as DAWs do.
    const unsigned long outer = parent;
    // The editor now sits two levels deep, so the host can hide either the direct parent or the
    // window around it.
    parent = desk.CreateChild(outer, 0, 0, kEditorW, kEditorH);
    ASSERT_NE(parent, 0u);
    add(PixelRect{0, 0, kEditorW, kEditorH}, kRed);
    add(PixelRect{20, 20, 120, 120}, kGreen, 9);
    ASSERT_TRUE(open());
    pump();
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_window_t(desk.RootId());
    struct Row
    {
        const char* what;
        std::function<void()> take, giveBack; // the pointer, while the button is held
        // Selects the expectation: true means the press ends with CaptureLost before the release,
        // false that it lives on to a normal Up.
        bool lost;
    };
    // A held button already grabs the pointer for the client that got the press. That client may
    // replace its own grab, so the third row uses the window's connection and succeeds; the fourth
    // asks from a second connection and is told that the pointer is already grabbed.
    const Row rows[] = {
        {"the host hides the window it gave", [&] { desk.SetMapped(parent, false); },
         [&] { desk.SetMapped(parent, true); }, true},
        {"the host hides its window that holds the one it gave", [&] { desk.SetMapped(outer, false); },
         [&] { desk.SetMapped(outer, true); }, true},
        {"a grab takes the pointer",
         [&] { EXPECT_EQ(GrabPointer(window->Connection(), root), XCB_GRAB_STATUS_SUCCESS); },
         [&] { xcb_ungrab_pointer(window->Connection(), XCB_CURRENT_TIME); }, true},
        {"another program's grab is refused",
         [&] { EXPECT_EQ(GrabPointer(other, root), XCB_GRAB_STATUS_ALREADY_GRABBED); },
         [&] { xcb_ungrab_pointer(other, XCB_CURRENT_TIME); }, false},
    };
    // Reads and empties the record, so each check below sees just what happened since the one
    // before.
    auto calls = [&]
    {
        std::vector<std::string> out;
        for (const std::string& c : host.calls)
            if (c != "Idle") out.push_back(c);
        host.calls.clear();
        return out;
    };
    auto events = [&]
    {
        std::vector<std::string> out;
        for (const std::string& e : take())
            if (e != "Over" && e != "Out") out.push_back(e);
        return out;
    };
    using Texts = std::vector<std::string>;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        desk.MoveTo(rootX(50), rootY(60));
        desk.Press(1);
        pump(100);
        EXPECT_EQ(calls(), Texts{"Begin(9)"});
        r.take();
        xcb_flush(window->Connection());
        pump(100);
        EXPECT_EQ(calls(), r.lost ? Texts{"End(9)"} : Texts{}) << "heard at once, before any release";
        r.giveBack();
        // An ungrab has no reply to wait for and would otherwise sit in the connection's buffer;
        // both connections are flushed because either may have sent it.
        xcb_flush(window->Connection());
        xcb_flush(other);
        pump(100);
        // The pointer has been given back by now, so this release happens over the visible editor
        // again. After a lost press it must bring neither a second End(9) nor an Up.
        desk.Release(1);
        pump(100);
        EXPECT_EQ(calls(), r.lost ? Texts{} : Texts{"End(9)"});
        EXPECT_EQ(events(),
                  r.lost ? (Texts{"Down(50,60,l)", "CaptureLost"}) : (Texts{"Down(50,60,l)", "Up(50,60,)"}));
        EXPECT_EQ(g->Captured(), nullptr);
        // The next click is a click.
        desk.ClickAt(rootX(60), rootY(70));
        pump(100);
        // A press left half open by the row would show here as a missing Begin or an extra End.
        EXPECT_EQ(calls(), (Texts{"Begin(9)", "End(9)"}));
        EXPECT_EQ(events(), (Texts{"Down(60,70,l)", "Up(60,70,)"}));
    }
    xcb_disconnect(other);
    g->CloseEditorWindow();
    parent = outer; // destroyed with the editor's parent inside it
}
