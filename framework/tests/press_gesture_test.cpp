// The press under way and the host edits it holds: each one gesture from the press to the
// release, or to the moment the press ends without it.
#include "graphics_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using Events = std::vector<std::string>;

namespace
{

// A control without a parameter whose press and drag make host edits of their own (the
// matrix editor, an arrow, a tab), and one with a parameter.
struct PressFixture : GraphicsFixture
{
    // Has no parameter, so its press begins no edit by itself: each Begin and End seen for it
    // comes from a HoldHostEdit call in its handler.
    RecordingControl* holder = add("holder", {0, 0, 40, 40});
    RecordingControl* box = add("box", {50, 0, 90, 40}, 7);

    PressFixture()
    {
        // The press asks for 5 twice to show that an edit already held is not begun again. Tests
        // that need other calls replace this handler.
        holder->onEvent = [this](const std::string& e)
        {
            if (e == "Down")
            {
                g.HoldHostEdit(5);
                g.HoldHostEdit(9);
                g.HoldHostEdit(5);
            }
            if (e == "Drag") g.HoldHostEdit(12);
        };
    }
    // Hands over the host's calls since the last look and drops the controls' events with them, so
    // a later take() starts from nothing.
    std::vector<std::string> hostCalls()
    {
        std::vector<std::string> calls = host.calls;
        host.calls.clear();
        log.clear();
        return calls;
    }
};

} // namespace

TEST(PressGesture, APressHoldsEveryHostEditItMakesOnceUntilItsRelease)
{
    PressFixture f;
    f.g.OnMouseDown(5, 5, Left());
    EXPECT_EQ(f.hostCalls(), (Events{"Begin(5)", "Begin(9)"}));
    EXPECT_TRUE(f.g.HoldsHostEdit(9));
    f.g.OnMouseMove(8, 5, Left());
    f.g.OnTimer();
    // The second drag asks for 12 again after a tick; one Begin(12) for both moves shows that the
    // tick left the edit held.
    f.g.OnMouseMove(12, 5, Left());
    EXPECT_EQ(f.hostCalls(), (Events{"Begin(12)", "Idle"})) << "nothing ends while the button is held";
    f.g.OnMouseUp(12, 5, Left());
    EXPECT_EQ(f.hostCalls(), (Events{"End(12)", "End(9)", "End(5)"})) << "the last held first";
    EXPECT_FALSE(f.g.HoldsHostEdit(5));

    f.g.OnMouseDown(60, 5, Left());
    f.g.OnMouseUp(60, 5, Left());
    EXPECT_EQ(f.hostCalls(), (Events{"Begin(7)", "End(7)"})) << "a control's own parameter";
}

TEST(PressGesture, WithNoPressUnderWayNothingIsHeld)
{
    PressFixture f;
    // Starts true, so the false expected below also proves that the wheel handler ran.
    bool heldByWheel = true;
    f.holder->onEvent = [&](const std::string& e)
    {
        if (e == "Wheel") heldByWheel = f.g.HoldHostEdit(5);
    };
    f.g.OnMouseWheel(5, 5, MouseMods{}, 120);
    EXPECT_FALSE(heldByWheel) << "a wheel notch with no button held";
    EXPECT_FALSE(f.g.HoldHostEdit(5)) << "from outside any event";
    f.g.OnMouseDown(95, 70, Left());
    EXPECT_FALSE(f.g.HoldHostEdit(5)) << "a press that hit nothing";
    f.g.OnMouseUp(95, 70, Left());
    f.g.OnMouseDown(60, 5, Right());
    EXPECT_FALSE(f.g.HoldHostEdit(5)) << "a right press that went to the host's menu";
    f.g.OnMouseUp(60, 5, Right());
    // The refused holds reached the host with nothing: no Begin(5) stands beside the menu call.
    EXPECT_EQ(f.hostCalls(), (Events{"Menu(7,60,5)"}));
    EXPECT_FALSE(f.g.HoldsHostEdit(5));
}

TEST(PressGesture, AWheelNotchDuringAPressSeesWhatThePressHolds)
{
    PressFixture f;
    std::vector<bool> seen;
    f.holder->onEvent = [&](const std::string& e)
    {
        if (e == "Down") f.g.HoldHostEdit(5);
        // Asked inside the wheel handler, while the press is still under way: 5 was held at the
        // press, 6 by nobody.
        if (e == "Wheel") seen = {f.g.HoldsHostEdit(5), f.g.HoldsHostEdit(6)};
    };
    f.g.OnMouseDown(5, 5, Left());
    f.g.OnMouseWheel(5, 5, MouseMods{}, -120);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    f.g.OnMouseUp(5, 5, Left());
}

TEST(PressGesture, APressEndedWithoutItsReleaseEndsItsEditsOnceAndTellsItsControl)
{
    struct Row
    {
        const char* what;
        std::function<void(PressFixture&)> end;
        Events expected; // host calls, then the controls' events, from the end on
    } rows[] = {
        {"the window closes",
         [](PressFixture& f) { f.g.CloseEditorWindow(); },
         {"End(9)", "End(5)", "holder:CaptureLost"}},
        {"another press",
         [](PressFixture& f) { f.g.OnMouseDown(60, 5, Left()); },
         {"End(9)", "End(5)", "Begin(7)", "holder:CaptureLost", "box:Down(60,5)"}},
        {"a double click elsewhere",
         [](PressFixture& f) { f.g.OnMouseDblClick(60, 5, Left()); },
         {"End(9)", "End(5)", "Begin(7)", "holder:CaptureLost", "box:Down(60,5)"}},
    };
    for (const Row& r : rows)
    {
        PressFixture f;
        f.g.OnMouseDown(5, 5, Left());
        // Drops Begin(5), Begin(9) and the press itself, so each row lists only what its ending
        // causes.
        f.take();
        r.end(f);
        EXPECT_EQ(f.take(), r.expected) << r.what;
        // Nothing of the first press comes again: not when the window closes, nor at its release.
        f.g.CloseEditorWindow();
        // In the last two rows box has a press of its own, which this close ends with its own
        // events. The loop therefore looks for the first press's three events by name instead of
        // expecting silence.
        f.g.OnMouseUp(5, 5, Left());
        for (const std::string& e : f.take())
            EXPECT_TRUE(e != "End(9)" && e != "End(5)" && e != "holder:CaptureLost") << r.what << ": " << e;
    }
}

TEST(PressGesture, AHostThatClosesTheWindowFromAnEndHearsEveryOtherEndOnce)
{
    PressFixture f;
    // The close comes from inside the release, at End(9), while 5 is still held. Both the release
    // and the nested close could end 5, and the host must hear it just once; the handler closes
    // again at End(5), which must add nothing.
    f.host.onEnd = [&](int32_t) { f.g.CloseEditorWindow(); };
    f.g.OnMouseDown(5, 5, Left());
    f.take();
    f.g.OnMouseUp(5, 5, Left());
    EXPECT_EQ(f.hostCalls(), (Events{"End(9)", "End(5)"}));
}

TEST(PressGesture, APressHoldsAsManyEditsAsItsRecordThenEachMoreIsAGestureOfItsOwn)
{
    PressFixture f;
    int32_t held = 0;
    f.holder->onEvent = [&](const std::string& e)
    {
        // Asks for ids 0 to 599 in one press. The first 512, ids 0 to 511, are held; the other 88
        // return false. Testing the event in the loop condition keeps later events from asking
        // again.
        for (int32_t id = 0; e == "Down" && id < 600; ++id)
            held += f.g.HoldHostEdit(id) ? 1 : 0;
    };
    f.g.OnMouseDown(5, 5, Left());
    EXPECT_EQ(held, 512);
    f.g.OnMouseUp(5, 5, Left());
    EXPECT_EQ(std::count(f.host.calls.begin(), f.host.calls.end(), "End(511)"), 1);
    // A refused hold sends no Begin, so the caller learns only from the false result that the
    // press will not end that edit for it.
    EXPECT_EQ(std::count(f.host.calls.begin(), f.host.calls.end(), "Begin(512)"), 0);
}
