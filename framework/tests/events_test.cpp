/*
 * Drives a graphics context through its window calls (mouse, wheel, keys, tick, paint, resize,
 * close) and compares what reached the host and the controls with an expected list. A test adds
 * controls to a GraphicsFixture, where their rectangles and add order decide who is hit and who is
 * drawn first. It then reads the log with take(), which also empties it. As take() puts host calls
 * before control events, a list shows the order inside each of the two groups but not between
 * them. Painting tests also read the areas the headless window recorded.
 */
#include "graphics_fixture.h"

#include <gtest/gtest.h>

using Events = std::vector<std::string>;

TEST(HitSearch, RectanglesAreHalfOpenAndAnEmptyOneIsNeverHit)
{
    GraphicsFixture f;
    RecordingControl* c = f.add("box", {10, 20, 30, 40});
    RecordingControl* none = f.add("none", {0, 0, 0, 0});
    // The first two points are the box's first and last pixel, (10,20) and (29,39). The others
    // step just past one side each: x 30 and y 40 are the right and bottom edges, which no longer
    // belong to the box.
    struct Row
    {
        int32_t x, y;
        bool hit;
    } cases[] = {{10, 20, true},  {29, 39, true}, {30, 25, false},
                 {15, 40, false}, {9, 25, false}, {15, 19, false}};
    for (const Row& r : cases)
        EXPECT_EQ(c->IsHit(r.x, r.y), r.hit) << r.x << "," << r.y;
    // The point (0,0) meets the inclusive left and top of the empty rectangle; it is the exclusive
    // right and bottom of 0 that reject it.
    EXPECT_FALSE(none->IsHit(0, 0));
}

TEST(MousePress, TheControlAddedLaterWinsUnlessItIsHiddenOrGrayed)
{
    GraphicsFixture f;
    f.add("below", {0, 0, 50, 50});
    RecordingControl* top = f.add("top", {0, 0, 50, 50});
    f.g.OnMouseDown(5, 5, Left());
    f.g.OnMouseUp(5, 5, Left());
    EXPECT_EQ(f.take(), (Events{"top:Down(5,5)", "top:Up(5,5)"}));

    // State 0 hides the top control, 1 grays it and 2 makes it refuse the mouse. Each pass sets
    // all three again, so the reason of the pass before is undone and only one is at work.
    for (int state = 0; state < 3; ++state)
    {
        top->Hide(state == 0);
        top->GrayOut(state == 1);
        top->mAcceptsMouse = state != 2;
        f.g.OnMouseDown(5, 5, Left());
        EXPECT_EQ(f.take(), (Events{"below:Down(5,5)"})) << "state " << state;
        f.g.OnMouseUp(5, 5, Left());
        // Drops the release that below received, so that the next state compares against an empty
        // log.
        f.take();
    }
}

TEST(MousePress, APressOnAParameterControlIsAHostEditGesture)
{
    GraphicsFixture f;
    f.add("box", {0, 0, 50, 50}, 62);
    f.g.OnMouseDown(5, 6, Left());
    f.g.OnMouseUp(7, 8, Left());
    // End(62) stands before box:Down only because host calls are listed first. The list proves
    // that the press gives one Begin and one End of the same index, not when they came relative to
    // the control's events.
    EXPECT_EQ(f.take(), (Events{"Begin(62)", "End(62)", "box:Down(5,6)", "box:Up(7,8)"}));
}

TEST(MousePress, ARightPressOnAParameterControlOpensTheHostMenuAndTheControlSeesNothing)
{
    GraphicsFixture f;
    f.add("box", {0, 0, 50, 50}, 62);
    f.g.OnMouseDown(5, 6, Right());
    // A move with the button held must give no drag, and the release no Up, because the press went
    // to the host alone.
    f.g.OnMouseMove(9, 9, Right());
    f.g.OnMouseUp(5, 6, Right());
    EXPECT_EQ(f.take(), (Events{"Menu(62,5,6)"}));
}

TEST(MousePress, ARightPressReachesAControlWithoutAParameter)
{
    GraphicsFixture f;
    f.add("button", {0, 0, 50, 50});
    f.g.OnMouseDown(5, 6, Right());
    f.g.OnMouseUp(5, 6, Right());
    EXPECT_EQ(f.take(), (Events{"button:Down(5,6,r)", "button:Up(5,6,r)"}));
}

TEST(MouseDrag, ADragThatLeavesTheControlKeepsGoingToItUntilTheRelease)
{
    GraphicsFixture f;
    f.add("box", {0, 0, 10, 10}, 5);
    // Covers both drag points, (20,3) and (40,1). That nothing is logged for it shows the moves go
    // to the control that was pressed and not to the one under the pointer.
    f.add("other", {10, 0, 100, 80});
    f.g.OnMouseDown(5, 5, Left());
    f.g.OnMouseMove(5, 5, Left()); // no movement, no drag
    f.g.OnMouseMove(20, 3, Left());
    f.g.OnMouseMove(40, 1, Left());
    f.g.OnMouseUp(40, 1, Left());
    f.g.OnMouseMove(50, 1, Left()); // released: nothing is captured
    // The last two numbers of a drag are the step from the point before: (5,5) to (20,3) is 15,-2
    // and (20,3) to (40,1) is 20,-2.
    EXPECT_EQ(f.take(), (Events{"Begin(5)", "End(5)", "box:Down(5,5)", "box:Drag(20,3,15,-2)",
                                "box:Drag(40,1,20,-2)", "box:Up(40,1)"}));
}

TEST(MouseHover, OverAndOutFollowThePointerAndLeavingTheWindowClearsAll)
{
    GraphicsFixture f;
    f.add("a", {0, 0, 10, 10});
    f.add("b", {20, 0, 30, 10});
    f.g.OnMouseMove(5, 5, MouseMods{});
    EXPECT_EQ(f.take(), Events{}) << "hover is off until the editor enables it";
    f.g.mMouseOverEnabled = 1;
    f.g.OnMouseMove(5, 5, MouseMods{});
    f.g.OnMouseMove(6, 5, MouseMods{});
    f.g.OnMouseMove(25, 5, MouseMods{});
    f.g.OnMouseMove(50, 50, MouseMods{}); // nothing there: nothing changes
    // Over is sent again for a move inside a, so it is no sign of entering. When the pointer
    // passes to b, b hears Over before a hears Out.
    EXPECT_EQ(f.take(), (Events{"a:Over", "a:Over", "b:Over", "a:Out"}));
    // Index 1 is b. It stays hovered although the pointer has since moved to an empty place.
    EXPECT_EQ(f.g.Hovered(), f.g.GetControl(1));
    f.g.OnMouseLeave();
    // Leaving the window tells a as well, which had its Out when b took over, so MouseOut has to
    // cope with being called twice in a row.
    EXPECT_EQ(f.take(), (Events{"a:Out", "b:Out"}));
    EXPECT_EQ(f.g.Hovered(), nullptr);
}

TEST(MouseHover, AGrayedControlIsHoveredOnlyWhenItAsksForIt)
{
    GraphicsFixture f;
    f.g.mMouseOverEnabled = 1;
    f.add("below", {0, 0, 10, 10});
    RecordingControl* top = f.add("top", {0, 0, 10, 10});
    top->GrayOut(true);
    EXPECT_FLOAT_EQ(top->mBlend.weight, 0.25f);
    f.g.OnMouseMove(5, 5, MouseMods{});
    // Until this is set the grayed control is passed over and the move reaches below. Afterwards
    // top, being added later, wins again and below gets its Out.
    top->mHoverWhenGrayed = 1;
    f.g.OnMouseMove(6, 5, MouseMods{});
    EXPECT_EQ(f.take(), (Events{"below:Over", "top:Over", "below:Out"}));
}

TEST(MouseDoubleClick, ArrivesAsAPressUnlessTheControlAsksOtherwise)
{
    GraphicsFixture f;
    RecordingControl* box = f.add("box", {0, 0, 10, 10}, 7);
    f.g.OnMouseDblClick(3, 3, Left());
    f.g.OnMouseUp(3, 3, Left());
    EXPECT_EQ(f.take(), (Events{"Begin(7)", "End(7)", "box:Down(3,3)", "box:Up(3,3)"}))
        << "quick clicks on an arrow hold their host edit to the release as any press";
    // With this off, the double click arrives as an event of its own and no host edit is begun for
    // it.
    box->mDoubleClickAsDown = 0;
    f.g.OnMouseDblClick(3, 3, Left());
    EXPECT_EQ(f.take(), (Events{"box:DblClick(3,3)"}));
}

// Regression: the release after a double click ended a host edit that was never begun, and
// a lane cell whose parameter followed the page mid-drag ended another index than it began.
TEST(HostEdit, EveryEndIsOfTheEditThePressBegan)
{
    GraphicsFixture f;
    RecordingControl* cell = f.add("cell", {0, 0, 10, 10}, 128, 4);
    f.g.OnMouseDown(3, 3, Left());
    f.g.OnMouseUp(3, 3, Left());
    f.g.OnMouseDblClick(3, 3, Left());
    f.g.OnMouseUp(3, 3, Left());
    f.g.OnMouseUp(3, 3, Left()); // a second release without a press
    // Two presses, one of them a double click, give two Begin and End pairs. The stray third
    // release still reaches the cell under the pointer as Up, but must bring no third End.
    EXPECT_EQ(f.take(), (Events{"Begin(128)", "End(128)", "Begin(128)", "End(128)", "cell:Down(3,3)",
                                "cell:Up(3,3)", "cell:Down(3,3)", "cell:Up(3,3)", "cell:Up(3,3)"}));

    f.g.OnMouseDown(3, 3, Left());
    // Pages lie 16 indices apart, so 144 is this cell's second page. The edit has to end as 128
    // all the same, which means the index must be remembered from the press and not read from the
    // control at the release.
    cell->mParamIndex = 144; // the page changed while the button was down
    f.g.OnMouseUp(3, 3, Left());
    f.g.OnMouseUp(3, 3, Left()); // a second release without a press
    EXPECT_EQ(f.take(), (Events{"Begin(128)", "End(128)", "cell:Down(3,3)", "cell:Up(3,3)", "cell:Up(3,3)"}));
}

TEST(HostEdit, AWindowClosedUnderAPressEndsItsEditAndTellsTheCapturedControlOnce)
{
    // In the first row the first End(128) comes from closing the window, as no release follows
    // that press; the second comes from the ordinary release. CaptureLost stands once although the
    // window is closed twice.
    struct Row
    {
        const char* what;
        int32_t param;
        Events expected;
    } rows[] = {
        {"a control with a parameter",
         128,
         {"Begin(128)", "End(128)", "Begin(128)", "End(128)", "cell:Down(3,3)", "cell:CaptureLost",
          "cell:Down(3,3)", "cell:Up(3,3)"}},
        {"a control without one",
         -1,
         {"cell:Down(3,3)", "cell:CaptureLost", "cell:Down(3,3)", "cell:Up(3,3)"}},
    };
    for (const Row& r : rows)
    {
        GraphicsFixture f;
        f.add("cell", {0, 0, 10, 10}, r.param);
        f.g.OnMouseDown(3, 3, Left());
        f.g.CloseEditorWindow();
        f.g.CloseEditorWindow(); // closed again, as the context's end does
        // A new press after the close shows that neither the capture nor the edit is left over: it
        // gives a full Down and Up of its own.
        f.g.OnMouseDown(3, 3, Left());
        f.g.OnMouseUp(3, 3, Left());
        EXPECT_EQ(f.take(), r.expected) << r.what;
    }
}

// Regression: a right double click arrived as MouseDown with the right button on a control
// with a parameter, where a right press opens the host's menu.
TEST(MouseDoubleClick, ARightDoubleClickIsARightPress)
{
    GraphicsFixture f;
    f.add("box", {0, 0, 10, 10}, 7);
    f.add("button", {20, 0, 30, 10});
    f.g.OnMouseDblClick(3, 3, Right());
    f.g.OnMouseUp(3, 3, Right());
    f.g.OnMouseDblClick(25, 3, Right());
    f.g.OnMouseUp(25, 3, Right());
    // The box has parameter 7, so its right double click gives the menu and nothing else. The
    // button has no parameter and gets a plain Down with the right button marked, not a DblClick.
    EXPECT_EQ(f.take(), (Events{"Menu(7,3,3)", "button:Down(25,3,r)", "button:Up(25,3,r)"}));
}

TEST(MouseWheel, NotchesOf120GoToTheCapturedControlElseTheOneHit)
{
    GraphicsFixture f;
    f.add("a", {0, 0, 10, 10});
    f.add("b", {20, 0, 30, 10});
    f.g.OnMouseWheel(5, 5, MouseMods{}, 240);
    f.g.OnMouseWheel(5, 5, MouseMods{}, -120);
    f.g.OnMouseWheel(5, 5, MouseMods{}, 119); // less than a notch
    f.g.OnMouseDown(25, 5, Left());
    // The pointer is over a, but b was pressed and not released, so the wheel goes to b.
    f.g.OnMouseWheel(5, 5, Left(), -360);
    // Deltas are divided by 120: 240 gives 2 and -360 gives -3. The 119 is dropped and not carried
    // into the next turn, where 119 - 360 = -241 would have made only -2.
    EXPECT_EQ(f.take(), (Events{"a:Wheel(2)", "a:Wheel(-1)", "b:Down(25,5)", "b:Wheel(-3)"}));
}

TEST(Keys, LettersDigitsSpaceAndArrowsAreOfferedToTheControlUnderThePointer)
{
    GraphicsFixture f;
    RecordingControl* c = f.add("a", {0, 0, 10, 10});
    // The control is asked and logged even when it refuses the key; the return value passes on its
    // answer.
    EXPECT_FALSE(f.g.OnKeyDown(5, 5, 'q'));
    EXPECT_FALSE(f.g.OnKeyDown(5, 5, kKeyLeft));
    EXPECT_FALSE(f.g.OnKeyDown(5, 5, kKeyEnter)) << "not offered";
    EXPECT_FALSE(f.g.OnKeyDown(50, 50, '7')) << "no control there";
    c->takesKeys = true;
    EXPECT_TRUE(f.g.OnKeyDown(5, 5, ' '));
    // The codes are 113 for 'q', 256 for kKeyLeft and 32 for the space. Enter and the '7' over an
    // empty place left no entry.
    EXPECT_EQ(f.take(), (Events{"a:Key(113)", "a:Key(256)", "a:Key(32)"}));
}

TEST(ParamControlMap, APagedControlRegistersEveryPageAndALaterOneReplacesIt)
{
    GraphicsFixture f;
    RecordingControl* cell = f.add("cell", {}, 128, 4);
    const ParamControlMap& map = *f.g.GetParamMap();
    // Page k is registered at 128 + 16 * k, so the cell holds 128, 144, 160 and 176. The next
    // step, 192, would be a fifth page and has to stay free.
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(map.entries[128 + 16 * k].control, cell);
        EXPECT_EQ(map.entries[128 + 16 * k].page, k);
    }
    EXPECT_EQ(map.entries[192].control, nullptr);
    // Takes over only entry 144, where the cell had its page 1. The page number there becomes 0,
    // as it counts within the new control, and the cell keeps its other entries.
    RecordingControl* later = f.add("later", {}, 144);
    EXPECT_EQ(map.entries[144].control, later);
    EXPECT_EQ(map.entries[144].page, 0);
    EXPECT_EQ(map.entries[128].control, cell);
}

TEST(ParamControlMap, PagesPastTheTableAreLeftOut)
{
    GraphicsFixture f;
    RecordingControl* c = f.add("edge", {}, 990, 4); // 990 and 1006, 1022, 1038
    EXPECT_EQ(f.g.GetParamMap()->entries[990].control, c);
    // Indices past the table are dropped, not moved to a free entry near its end.
    EXPECT_EQ(f.g.GetParamMap()->entries[999].control, nullptr);
}

TEST(Paint, TheTickDrawsOnlyDirtyShownControlsInAddOrderAndPresentsTheirRectanglesGrownByOne)
{
    GraphicsFixture f;
    RecordingControl* a = f.add("a", {10, 10, 20, 20});
    RecordingControl* b = f.add("b", {15, 15, 40, 30});
    RecordingControl* c = f.add("c", {50, 50, 60, 60});
    // A tick calls the host's GUI_Idle whether or not there is something to paint, so Idle heads
    // each list below.
    f.g.OnTimer();
    EXPECT_EQ(f.take(), (Events{"Idle", "a:Draw", "b:Draw", "c:Draw"})) << "every control starts dirty";

    auto* window = static_cast<HeadlessWindow*>(f.g.Window());
    window->mPresented.clear();
    b->SetDirty();
    f.g.OnTimer();
    EXPECT_EQ(f.take(), (Events{"Idle", "b:Draw"})) << "a overlaps b but is clean";
    ASSERT_EQ(window->mPresented.size(), 1u);
    // This is b's {15, 15, 40, 30} with one pixel added on each side.
    EXPECT_EQ(window->mPresented[0], (PixelRect{14, 14, 41, 31}));

    f.g.OnTimer();
    EXPECT_EQ(f.take(), (Events{"Idle"})) << "nothing dirty, nothing painted";
    EXPECT_EQ(window->mPresented.size(), 1u);

    // The control was clean after the first tick, so hiding it is what marks it dirty. The mark
    // then waits until it is shown, when the tick draws it.
    c->Hide(true);
    f.g.OnTimer();
    EXPECT_EQ(f.take(), (Events{"Idle"}));
    EXPECT_TRUE(c->IsDirty()) << "a hidden control stays dirty";
    c->Hide(false);
    f.g.OnTimer();
    EXPECT_EQ(f.take(), (Events{"Idle", "c:Draw"}));
    (void)a;
}

TEST(Paint, ControlsMadeDirtyInAnyOrderAreDrawnInAddOrderEachOnce)
{
    // The rows cover an order other than the add order, one control made dirty three times, one
    // cleaned before the tick, and one cleaned and made dirty again. Stale or doubled entries in
    // the record of dirty controls would show up here.
    struct Case
    {
        std::vector<int> dirtied; // indices into a, b, c; -1 - k makes control k clean again
        Events drawn;
    } cases[] = {
        {{2, 0, 1}, {"Idle", "a:Draw", "b:Draw", "c:Draw"}},
        {{1, 1, 1}, {"Idle", "b:Draw"}},
        {{2, 0, -1 - 2}, {"Idle", "a:Draw"}},
        {{0, -1 - 0, 0}, {"Idle", "a:Draw"}},
    };
    for (const Case& k : cases)
    {
        GraphicsFixture f;
        RecordingControl* controls[] = {f.add("a", {0, 0, 10, 10}), f.add("b", {20, 0, 30, 10}),
                                        f.add("c", {40, 0, 50, 10})};
        // Controls start dirty, so a first paint makes them clean and leaves only the row's own
        // calls to count.
        f.paintAll();
        // A plain minus could not stand for cleaning control 0, hence the shift by one: -1 means a
        // and -3 means c, since -1 - (-3) = 2.
        for (int i : k.dirtied)
            if (i >= 0)
                controls[i]->SetDirty();
            else
                controls[-1 - i]->SetClean();
        f.g.OnTimer();
        EXPECT_EQ(f.take(), k.drawn) << k.dirtied.size();
        f.g.OnTimer();
        EXPECT_EQ(f.take(), (Events{"Idle"})) << "drawn once";
    }
}

TEST(Paint, AControlADrawingMakesDirtyIsDrawnInTheSamePassOnlyWhenItComesLater)
{
    // Draws like the others, then makes the given controls dirty.
    struct Dirtying : RecordingControl
    {
        using RecordingControl::RecordingControl;
        std::vector<IControl*> others;
        bool Draw(IGraphics* g) override
        {
            RecordingControl::Draw(g);
            for (IControl* o : others)
                o->SetDirty();
            // Emptied after use, or each later drawing of this control would make the others dirty
            // again.
            others.clear();
            return true;
        }
    };
    // a and c both meet b's area.
    GraphicsFixture f;
    RecordingControl* a = f.add("a", {15, 0, 25, 10});
    // Built and added by hand because the fixture's add() makes plain RecordingControls only.
    auto* b = new Dirtying(&f.g, &f.log, "b", {20, 0, 30, 10});
    f.g.AddControl(b);
    RecordingControl* c = f.add("c", {25, 0, 35, 10});
    f.paintAll();
    // While b is drawn, c is still ahead in the pass and is reached, but a has been passed
    // already. Both overlap b, so it is the add order that decides and not the area.
    b->others = {c, a};
    b->SetDirty();
    f.g.OnTimer();
    EXPECT_EQ(f.take(), (Events{"Idle", "b:Draw", "c:Draw"}));
    f.g.OnTimer();
    EXPECT_EQ(f.take(), (Events{"Idle", "a:Draw"})) << "a comes before b: the next paint draws it";
}

// Regression: a dirty control on the bitmap's edge made the window show an area grown past
// the bitmap, which a real window would copy from outside the pixel memory.
TEST(Paint, TheWindowIsShownOnlyTheBitmapsPartOfThePaintedArea)
{
    GraphicsFixture f;
    f.add("corner", {0, 0, 10, 10});
    f.add("edge", {95, 75, 130, 90});
    auto* window = static_cast<HeadlessWindow*>(f.g.Window());
    f.g.OnTimer();
    // Growing gives {-1, -1, 11, 11} and {94, 74, 131, 91}. Cut to the fixture's bitmap of 100 by
    // 80 they become the two areas expected here.
    EXPECT_EQ(window->mPresented, (std::vector<PixelRect>{{0, 0, 11, 11}, {94, 74, 100, 80}}));
    window->mPresented.clear();
    f.g.GetControl(1)->SetDirty();
    f.g.OnTimer();
    ASSERT_EQ(window->mPresented.size(), 1u);
    EXPECT_EQ(window->mPresented[0], (PixelRect{94, 74, 100, 80}));
    window->mPresented.clear();
    f.g.Paint({-20, -20, -5, -5});
    EXPECT_TRUE(window->mPresented.empty()) << "nothing of the bitmap to show";
}

// The tick shows each dirty control's own area: a change in one corner and one in the other
// cost their own pixels, not the window between them.
TEST(Paint, DirtyControlsApartArePresentedEachOnItsOwnAndOverlappingOnesTogether)
{
    GraphicsFixture f;
    RecordingControl* led = f.add("led", {2, 2, 8, 8});
    RecordingControl* text = f.add("text", {80, 60, 96, 70});
    RecordingControl* beside = f.add("beside", {90, 64, 99, 76});
    f.paintAll();
    auto* window = static_cast<HeadlessWindow*>(f.g.Window());
    window->mPresented.clear();
    led->SetDirty();
    text->SetDirty();
    beside->SetDirty();
    f.g.OnTimer();
    // The led's area grows to {1, 1, 9, 9}. The other two overlap, so they are joined to {80, 60,
    // 99, 76} first and then grown by one, giving a single area.
    EXPECT_EQ(window->mPresented, (std::vector<PixelRect>{{1, 1, 9, 9}, {79, 59, 100, 77}}));
}

// Regression: the hidden controls of the block page not shown stay dirty, and every tick
// showed their areas again (most of the left panel, 30 times a second) with nothing drawn.
TEST(Paint, ARegressionADirtyHiddenControlAddsNoAreaUntilItIsShown)
{
    GraphicsFixture f;
    RecordingControl* page = f.add("page", {0, 0, 40, 60});
    RecordingControl* led = f.add("led", {60, 10, 66, 16});
    // Hidden before the first paint, so the page keeps the dirty mark it started with.
    page->Hide(true);
    f.paintAll();
    auto* window = static_cast<HeadlessWindow*>(f.g.Window());
    window->mPresented.clear();
    led->SetDirty();
    f.g.OnTimer();
    // On this second tick only the hidden page is dirty. If its area still counted, further
    // rectangles would follow the led's in the list.
    f.g.OnTimer();
    EXPECT_EQ(window->mPresented, (std::vector<PixelRect>{{59, 9, 67, 17}}));
    EXPECT_TRUE(page->IsDirty());
    EXPECT_EQ(f.take(), (Events{"Idle", "Idle", "led:Draw"}));
    page->Hide(false);
    window->mPresented.clear();
    f.g.OnTimer();
    EXPECT_EQ(f.take(), (Events{"Idle", "page:Draw"}));
    // The page touches the left and top edges, so it grows by one only to the right and down.
    EXPECT_EQ(window->mPresented, (std::vector<PixelRect>{{0, 0, 41, 61}}));
}

// Regression: an exposure (a closed menu's area) drew a dirty control that reached past it,
// marked it clean and showed only the exposed part: the rest of it stayed old on the
// screen, and no later tick drew it again.
TEST(Paint, ARegressionAnExposureOfPartOfADirtyControlShowsAllOfIt)
{
    GraphicsFixture f;
    struct Swatch : RecordingControl
    {
        using RecordingControl::RecordingControl;
        LICE_pixel colour = LICE_ARGB(255, 10, 10, 10);
        bool Draw(IGraphics* g) override
        {
            // Fills real pixels, because this test compares the screen and not only the log.
            g->FillRectangle(colour, mDrawRect, nullptr);
            return RecordingControl::Draw(g);
        }
    };
    auto* box = new Swatch(&f.g, &f.log, "box", {20, 20, 80, 40});
    f.g.AddControl(box);
    auto* window = static_cast<HeadlessWindow*>(f.g.Window());
    // Makes the window keep the pixels it was shown in mScreen, so the loop below checks what is
    // on the screen and not what is in the bitmap.
    window->mKeepScreen = true;
    f.paintAll();
    box->colour = LICE_ARGB(255, 200, 0, 0);
    box->SetDirty();
    // Of the box this exposes only x 20 to 39 and y 20 to 29. The rest must reach the screen too,
    // through the exposure itself or through the tick after it.
    window->Expose({0, 0, 40, 30}); // the menu covered the box's left top corner
    f.g.OnTimer();
    for (int32_t y = 20; y < 40; ++y)
        for (int32_t x = 20; x < 80; ++x)
            ASSERT_EQ(Lice_GetPixel(&window->mScreen, x, y), box->colour) << x << ", " << y;
}

TEST(Paint, OnlyControlsMeetingThePaintedAreaAreDrawn)
{
    GraphicsFixture f;
    f.add("a", {0, 0, 10, 10});
    f.add("b", {50, 50, 60, 60});
    f.g.Paint({0, 0, 20, 20});
    EXPECT_EQ(f.take(), (Events{"a:Draw"}));
    // Not being drawn, b must keep its dirty mark, or no later tick would draw it.
    EXPECT_TRUE(f.g.GetControl(1)->IsDirty());
}

TEST(Resize, ResizingClearsTheBitmapAsksTheHostAndMarksEveryControlDirty)
{
    GraphicsFixture f;
    f.add("a", {0, 0, 10, 10});
    // Makes the control clean first, so that the dirty mark found later can only come from the
    // resize.
    f.paintAll();
    f.g.ResizeEditor(1238, 726);
    EXPECT_EQ(f.g.Width(), 1238);
    EXPECT_EQ(f.g.Height(), 726);
    EXPECT_TRUE(f.g.GetControl(0)->IsDirty());
    // There is no Draw in the list: resizing marks the controls but leaves the drawing to a later
    // paint.
    EXPECT_EQ(f.take(), (Events{"Resize(1238x726)"}));
}

TEST(Live, EveryGraphicsContextIsListedWhileItLives)
{
    // Counted from what is there already, so that contexts living elsewhere in the test program do
    // not matter.
    const int32_t before = IGraphics_LiveCount();
    {
        GraphicsFixture a, b;
        EXPECT_EQ(IGraphics_LiveCount(), before + 2);
        // The fixture b is constructed after a, so its context is the last in the list.
        EXPECT_EQ(IGraphics_Live(before + 1), &b.g);
    }
    EXPECT_EQ(IGraphics_LiveCount(), before);
}

TEST(Controls, AKeptControlIsNeitherDrawnNorHitAndGoesWithTheContext)
{
    struct Counted : RecordingControl
    {
        using RecordingControl::RecordingControl;
        // Counts through a pointer to the test's own variable, which is still there after the
        // control is gone. The pointer has to be set before the control is deleted.
        ~Counted() override { ++*gone; }
        int32_t* gone = nullptr;
    };
    int32_t gone = 0;
    {
        GraphicsFixture f;
        auto* kept = new Counted(&f.g, &f.log, "kept", {0, 0, 50, 50});
        kept->gone = &gone;
        f.g.KeepControl(kept);
        f.g.OnTimer();
        f.g.OnMouseDown(5, 5, Left());
        // Reads the log directly, as take() would add the Idle that the tick sent to the host.
        EXPECT_EQ(f.log, std::vector<std::string>{}) << "not in the control list";
        EXPECT_EQ(f.g.NControls(), 0);
    }
    // Exactly one deletion: the context owns the kept control and deletes it at its end, so the
    // test must not.
    EXPECT_EQ(gone, 1);
}
