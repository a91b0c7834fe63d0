// The editor's presses as a host's touch automation needs them, in the hosts that behave as
// DAWs do (shell/testing/daw_host.h): each edit a press makes is one gesture that begins at
// the press and ends at the release, however long the button is held, with no callback
// inside one of the host's calls.
#include "shell/tests/daw_fixture.h"

#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "editor/controls/block_selector.h"
#include "editor/controls/check_box.h"
#include "editor/controls/lane_mark.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/value_box.h"
#include "shell/host_calls.h"
#include "shell/testing/editor_mouse.h"
#include "shell/testing/menu_component_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace shelltest;

namespace
{

// These numbers index the editor's mItems array. Box casts an item without a check, so kSwingBox
// and kChainsBox must stay the positions of INimbDragBoxBt controls; the other three are used as
// plain IControl pointers.
constexpr int32_t kSwingBox = 33;
constexpr int32_t kChainsBox = 49; // Num. chains, read-only for the host
constexpr int32_t kLatchBox = 28;
constexpr int32_t kNextProgram = 14;
constexpr int32_t kShiftRight = 120;

// Inherits the SetUp of DawHosts, which selects headless editors before a test body opens one, and
// gives the gesture tests a suite name of their own.
struct DawGestures : DawHosts
{
};

// Leaves the button down, so the caller decides what happens while it is held and must end the
// press itself.
void Press(IGraphics* g, const IControl* c)
{
    g->OnMouseDown(MidX(c), MidY(c), Left());
}
// The distance is measured from the control's centre, not from the last position: MoveUp by 10 and
// then by 20 leaves the pointer 20 pixels up. Screen y grows downward, hence the subtraction.
void MoveUp(IGraphics* g, const IControl* c, int32_t up)
{
    g->OnMouseMove(MidX(c), MidY(c) - up, Left());
}
// After a drag, pass the distance of the last MoveUp, so that the button comes up where the
// pointer already is and the release is no further move.
void Release(IGraphics* g, const IControl* c, int32_t up = 0)
{
    g->OnMouseUp(MidX(c), MidY(c) - up, Left());
}

// The cast is unchecked: item must be the index of a value box with arrows, or the result is
// undefined.
INimbDragBoxBt* Box(DawWithEditor& d, int32_t item)
{
    return static_cast<INimbDragBoxBt*>(d.controls().mItems[item]);
}

// The user's hand holds still: the host's loop turns, it plays and reads values and texts.
void Hold(DawWithEditor& d)
{
    // Each Settle runs the timers and a block twice, so a hold is six turns of the host's loop. A
    // gesture closed by a timer or by the host's echo, not by the release, would show up here.
    for (int k = 0; k < 3; ++k)
    {
        d.Settle();
        d.host.Read(Par::Swing);
        d.host.Text(Par::Swing, 0.5);
    }
}

// The UI thread inside one of the host's calls into the plug-in, as both sides count it.
void InsideAHostCall(DawWithEditor& d, const std::function<void()>& what)
{
    // Two counters have to agree: Calling marks the call on the host's side, HostCallScope on the
    // plug-in's side. Both last until what() has returned, so everything it triggers synchronously
    // counts as inside the call.
    host::DawHost::Calling call(&d.host, "a host's call");
    HostCallScope scope;
    what();
}

// "begin 55" -> {'b', 55}
std::pair<char, int64_t> Parse(const std::string& edit)
{
    // The first letter is enough to tell begin, perform and end apart. Text without a number after
    // its first space makes std::stoll throw, which fails the test.
    return {edit[0], std::stoll(edit.substr(edit.find(' ') + 1))};
}

// What is wrong with the edits heard while a press was held and then at its release: each
// id begun while held was performed then and is ended once, after the release, and nothing
// else comes with the release.
std::vector<std::string> HeldGestureFaults(const std::vector<std::string>& held,
                                           const std::vector<std::string>& atRelease)
{
    // Faults are collected as text, not asserted one by one, so that a failure prints the whole
    // list; an empty list means the gesture was right.
    std::vector<std::string> faults;
    std::set<int64_t> begun, performed;
    for (const std::string& e : held)
    {
        const auto [kind, id] = Parse(e);
        if (kind == 'b') begun.insert(id);
        if (kind == 'p') performed.insert(id);
        if (kind == 'e') faults.push_back(e + " while the button is held");
        // Checked in the order heard: "perform 55" before "begin 55" is a fault even though the
        // begin follows later.
        if (kind == 'p' && !begun.count(id)) faults.push_back(e + " outside a gesture");
    }
    // Without this a press that did nothing would pass, as both lists would be empty.
    if (begun.empty()) faults.push_back("no gesture begun at the press");
    for (int64_t id : begun)
        if (!performed.count(id)) faults.push_back("no perform of " + std::to_string(id) + " while held");
    std::map<int64_t, int> ends;
    for (const std::string& e : atRelease)
    {
        const auto [kind, id] = Parse(e);
        if (kind != 'e')
            faults.push_back(e + " at the release");
        else
            ++ends[id];
    }
    // Indexing the map gives 0 for an id that was never ended, so a missing end is reported as "0
    // ends of 55" and a doubled one as "2 ends of 55".
    for (int64_t id : begun)
        if (ends[id] != 1) faults.push_back(std::to_string(ends[id]) + " ends of " + std::to_string(id));
    return faults;
}

} // namespace

// Runs each row in a fresh plug-in, splits the host's edits into those heard before the release
// and those heard after it, and lets HeldGestureFaults judge the two lists.
TEST_F(DawGestures, EveryControlKindHoldsThePressesGestureFromThePressToTheRelease)
{
    struct Row
    {
        const char* what;
        // A function and not a pointer, because the controls belong to an editor that is created
        // anew for each row and does not exist when the table is built.
        std::function<IControl*(DawWithEditor&)> control;
        int32_t dragUp; // a move with the button held, 0 none
        // Preparation that is not part of the press under test, such as choosing the first LED of
        // a swap. Its edits are cleared before the press.
        std::function<void(DawWithEditor&)> before = nullptr;
    } rows[] = {
        {"a value box's right arrow", [](DawWithEditor& d) { return Box(d, kSwingBox)->mSecondArrow; }, 0},
        {"a value box's left arrow", [](DawWithEditor& d) { return Box(d, kSwingBox)->mFirstArrow; }, 0},
        {"a value box dragged", [](DawWithEditor& d) { return Box(d, kSwingBox)->mBox; }, 20},
        {"a lane cell dragged",
         [](DawWithEditor& d) { return d.controls().mLaneRows[Lane_Velocity]->mLine->mCells[0]; }, 20},
        {"a check box", [](DawWithEditor& d) { return d.controls().mItems[kLatchBox]; }, 0},
        {"a lane mark", [](DawWithEditor& d) { return d.controls().mLaneRows[Lane_KeySelect]->mToggleMark; },
         0},
        {"a lane row's title",
         [](DawWithEditor& d) { return d.controls().mLaneRows[Lane_Velocity]->mBarLabel; }, 0},
        {"the matrix editor", [](DawWithEditor& d) { return d.controls().mMatrixEditor; }, 0},
        {"the SETTINGS tab", [](DawWithEditor& d) { return d.controls().mBlockSelector->mTabs[1]; }, 0},
        {"the LED of the second step of a swap",
         [](DawWithEditor& d) { return d.controls().mStepLedBar->mLeds[1]; }, 0,
         [](DawWithEditor& d) { Click(d.graphics(), d.controls().mStepLedBar->mLeds[0]); }},
        {"the next-program button", [](DawWithEditor& d) { return d.controls().mItems[kNextProgram]; }, 0},
        {"a pattern shift button", [](DawWithEditor& d) { return d.controls().mItems[kShiftRight]; }, 0},
    };
    for (host::Keeping keeping : {host::Keeping::PlainValues, host::Keeping::SixDigits})
        for (const Row& r : rows)
        {
            // Declared before the plug-in, so the trace is still active when the fixture's
            // destructor checks the host's faults, and a fault found there names its row.
            SCOPED_TRACE(std::string(Name(keeping)) + ": " + r.what);
            DawWithEditor d(keeping);
            IGraphics* g = d.graphics();
            if (r.before)
            {
                r.before(d);
                d.Settle();
            }
            IControl* c = r.control(d);
            // Drops what opening the editor and the preparation sent; from here on the list
            // belongs to this press alone.
            d.host.edits.clear();
            Press(g, c);
            Hold(d);
            if (r.dragUp)
            {
                // A value box that is only pressed changes nothing, so its perform can come only
                // from this move. The second hold then proves that the gesture stays open after a
                // change too.
                MoveUp(g, c, r.dragUp);
                Hold(d);
            }
            // Copied before the list is cleared, since the host goes on recording into the same
            // vector.
            const std::vector<std::string> held = d.host.edits;
            d.host.edits.clear();
            Release(g, c, r.dragUp);
            // Gives late or stray edits the time to arrive before the list is judged.
            d.Settle();
            EXPECT_EQ(HeldGestureFaults(held, d.host.edits), std::vector<std::string>{})
                << ::testing::PrintToString(held) << " then " << ::testing::PrintToString(d.host.edits);
        }
}

// One press may change two parameters: going to the next program while a chain is current edits
// the chain as well as the preset, and both gestures stay open until the release.
TEST_F(DawGestures, TheNextProgramButtonHoldsPresetAndTheChainItLeaves)
{
    DawWithEditor d(host::Keeping::PlainValues);
    // The host writes normalized values, so chain 2 is first mapped from the range -1 to 15. The
    // assertion below stops the test if the chain did not become current, since there would be no
    // chain to leave.
    d.host.Write(Par::CurChain, Param_ValueToNormalized(2, -1, 15));
    d.Settle();
    ASSERT_EQ(d.engine()->ActiveChain, 2);
    const std::string preset = std::to_string(kPresetParamId), chain = std::to_string(Par::CurChain);
    d.host.edits.clear();
    IControl* next = d.controls().mItems[kNextProgram];
    Press(d.graphics(), next);
    Hold(d);
    // The order is part of the check: the chain is begun and performed before the preset is begun.
    EXPECT_EQ(d.host.edits, (std::vector<std::string>{"begin " + chain, "perform " + chain, "begin " + preset,
                                                      "perform " + preset}));
    d.host.edits.clear();
    Release(d.graphics(), next);
    // There is no Settle after the release, so both ends must be sent during it, in the order in
    // which the gestures were begun.
    EXPECT_EQ(d.host.edits, (std::vector<std::string>{"end " + chain, "end " + preset}));
}

// A gesture opens with the first change, not with the button, so a press without effect must not
// send even an empty begin and end pair.
TEST_F(DawGestures, APressThatChangesNothingSendsNothing)
{
    struct Row
    {
        const char* what;
        std::function<void(DawWithEditor&)> press;
    } rows[] = {
        {"a right arrow at the top of the range",
         [](DawWithEditor& d)
         {
             // 1.0 is the top of the normalized range. The plug-in has to take it in before the
             // click, and the list is cleared so that only the click is judged.
             d.host.Write(Par::Swing, 1.0);
             d.Settle();
             d.host.edits.clear();
             Click(d.graphics(), Box(d, kSwingBox)->mSecondArrow);
         }},
        {"a value box pressed and released where it was pressed",
         [](DawWithEditor& d) { Click(d.graphics(), Box(d, kSwingBox)->mBox); }},
        {"a value box dragged less than a step",
         [](DawWithEditor& d) { Drag(d.graphics(), Box(d, kSwingBox)->mBox, -1); }},
        {"the title of the lane already shown",
         [](DawWithEditor& d) { Click(d.graphics(), d.controls().mLaneRows[Lane_KeySelect]->mBarLabel); }},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        DawWithEditor d(host::Keeping::PlainValues);
        d.host.edits.clear();
        r.press(d);
        // An edit held back for a timer would be missed without these turns of the loop.
        d.Settle();
        EXPECT_EQ(d.host.edits, std::vector<std::string>{});
    }
}

TEST_F(DawGestures, AWheelNotchIsAGestureOfItsOwnUnlessItsBoxIsHeld)
{
    DawWithEditor d(host::Keeping::PlainValues);
    INimbDragBox* box = Box(d, kSwingBox)->mBox;
    const std::string swing = std::to_string(Par::Swing);
    d.host.edits.clear();
    Wheel(d.graphics(), box, 1);
    // Checked straight after the notch with no turn of the loop: the wheel has no release to wait
    // for, so it closes its gesture at once.
    EXPECT_EQ(d.host.edits, (std::vector<std::string>{"begin " + swing, "perform " + swing, "end " + swing}))
        << "with nothing pressed";
    d.host.edits.clear();
    Press(d.graphics(), box);
    Wheel(d.graphics(), box, 1);
    Hold(d);
    // Pressing the box sends nothing by itself, so this begin comes from the notch, and the hold
    // shows that the notch did not end it.
    EXPECT_EQ(d.host.edits, (std::vector<std::string>{"begin " + swing, "perform " + swing}))
        << "turned while the box is held: inside its press's gesture";
    Release(d.graphics(), box);
    EXPECT_EQ(d.host.edits.back(), "end " + swing);
}

// However the press is cut short, the host must hear exactly one end, or the parameter would stay
// touched in its automation.
TEST_F(DawGestures, APressEndedWithoutItsReleaseEndsItsGesture)
{
    struct Row
    {
        const char* what;
        std::function<void(DawWithEditor&)> end;
    } rows[] = {
        {"the host closes the window (its call: the end comes after it)",
         [](DawWithEditor& d) { d.host.CloseEditor(); }},
        {"another press takes the pointer",
         [](DawWithEditor& d) { Press(d.graphics(), d.controls().mItems[kLatchBox]); }},
        {"the window closes under it", [](DawWithEditor& d) { d.graphics()->CloseEditorWindow(); }},
    };
    const std::string swing = std::to_string(Par::Swing);
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        DawWithEditor d(host::Keeping::PlainValues);
        d.host.edits.clear();
        Press(d.graphics(), Box(d, kSwingBox)->mSecondArrow);
        Hold(d);
        EXPECT_EQ(d.host.edits, (std::vector<std::string>{"begin " + swing, "perform " + swing}));
        r.end(d);
        // When the host closes the window, the end may not be sent inside that call, so the loop
        // has to turn before the edits are compared.
        d.Settle();
        // Guards the iterator range below, which would run past the end of a shorter list.
        ASSERT_GE(d.host.edits.size(), 3u);
        // Only the first three edits are compared, because the press on the check box opens a
        // gesture of its own that may follow them.
        EXPECT_EQ(std::vector<std::string>(d.host.edits.begin(), d.host.edits.begin() + 3),
                  (std::vector<std::string>{"begin " + swing, "perform " + swing, "end " + swing}));
        // The release that may still come ends nothing more.
        if (d.host.view) Release(d.graphics(), Box(d, kSwingBox)->mSecondArrow);
        d.Settle();
        EXPECT_EQ(std::count(d.host.edits.begin(), d.host.edits.end(), "end " + swing), 1);
        EXPECT_TRUE(d.host.faults.empty()) << ::testing::PrintToString(d.host.faults);
    }
}

// A host that runs the editor's events from inside one of its calls hears nothing there: what
// the press changed and its end come at the next chance outside, the changes inside the gesture.
TEST_F(DawGestures, AHeldGestureReachesTheHostOnlyOutsideItsCalls)
{
    const std::string swing = std::to_string(Par::Swing);
    const std::vector<std::string> gesture{"begin " + swing, "perform " + swing, "end " + swing};
    struct Row
    {
        const char* what;
        std::function<void(DawWithEditor&, IControl*)> press;
        std::vector<std::string> expected;
    } rows[] = {
        {"the press's first change inside a call, the release outside",
         [](DawWithEditor& d, IControl* c)
         {
             // The plug-in has to remember both the begin and the perform here; the hold that
             // follows gives it the first chance to send them.
             InsideAHostCall(d, [&] { Press(d.graphics(), c); });
             EXPECT_EQ(d.host.edits, std::vector<std::string>{});
             Hold(d);
             EXPECT_EQ(d.host.edits.size(), 2u) << "begun and performed at the next chance, still open";
             Release(d.graphics(), c);
         },
         gesture},
        {"the end asked for inside a call",
         [](DawWithEditor& d, IControl* c)
         {
             Press(d.graphics(), c);
             InsideAHostCall(d, [&] { Release(d.graphics(), c); });
             // Still only begin and perform: the end waits until the Settle after the row's press.
             EXPECT_EQ(d.host.edits.size(), 2u);
         },
         gesture},
        {"a drag step inside a call, the release outside before any tick",
         [](DawWithEditor& d, IControl* c)
         {
             Press(d.graphics(), c);
             MoveUp(d.graphics(), c, 10);
             // The move to 10 is performed at once, the one to 20 has to wait. The release must
             // send that waiting perform before its end, without help from a timer, which gives
             // the four edits expected.
             InsideAHostCall(d, [&] { MoveUp(d.graphics(), c, 20); });
             Release(d.graphics(), c, 20);
         },
         {"begin " + swing, "perform " + swing, "perform " + swing, "end " + swing}},
        {"the whole press inside a call",
         [](DawWithEditor& d, IControl* c) { InsideAHostCall(d, [&] { Click(d.graphics(), c); }); }, gesture},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        DawWithEditor d(host::Keeping::PlainValues);
        // The row expecting four edits is the drag and needs the box itself; the others press the
        // arrow, where one click is one change. A new row with four edits would get the box too.
        const bool drag = r.expected.size() == 4;
        IControl* c =
            drag ? static_cast<IControl*>(Box(d, kSwingBox)->mBox) : Box(d, kSwingBox)->mSecondArrow;
        d.host.edits.clear();
        r.press(d, c);
        d.Settle();
        EXPECT_EQ(d.host.edits, r.expected);
        EXPECT_TRUE(d.host.faults.empty()) << ::testing::PrintToString(d.host.faults);
    }
}

TEST_F(DawGestures, AComponentHandlerSetMidPressHearsTheRestOfTheGestureAndTheOldOneNoMore)
{
    DawWithEditor d(host::Keeping::PlainValues);
    INimbDragBox* box = Box(d, kSwingBox)->mBox;
    const std::string swing = std::to_string(Par::Swing);
    d.host.edits.clear();
    Press(d.graphics(), box);
    MoveUp(d.graphics(), box, 10);
    EXPECT_EQ(d.host.edits, (std::vector<std::string>{"begin " + swing, "perform " + swing}));
    host::MenuComponentHandler other;
    {
        // The inner block ends the host's call before the drag goes on; otherwise the next move
        // would count as inside it and be held back.
        host::DawHost::Calling call(&d.host, "setComponentHandler");
        d.host.controller->setComponentHandler(&other);
    }
    MoveUp(d.graphics(), box, 20);
    Release(d.graphics(), box, 20);
    // The new handler never heard the first begin, so it gets one of its own before the perform.
    // This handler records "begin(id)" where the DAW host records "begin id".
    EXPECT_EQ(other.calls, (std::vector<std::string>{"begin(" + swing + ")", "perform(" + swing + ")",
                                                     "end(" + swing + ")"}));
    EXPECT_EQ(d.host.edits.size(), 2u) << "nothing more to the handler that went";
    host::DawHost::Calling call(&d.host, "setComponentHandler");
    // The other handler is destroyed before the plug-in, whose closing still runs with a handler
    // set, so the host's own must be put back first.
    d.host.controller->setComponentHandler(&d.host);
}

// The press changes the value in the bank, but the host may not be sent an edit of a read-only
// parameter; it is told by a restart to read the values again.
TEST_F(DawGestures, AReadOnlyParameterAPressChangesIsReadAgainNeverEdited)
{
    DawWithEditor d(host::Keeping::WholeSteps);
    const std::string chains = std::to_string(Par::NumChains);
    d.host.edits.clear();
    // Cleared so that a restart sent while the editor opened cannot satisfy the search below.
    d.host.callbacks.clear();
    IControl* arrow = Box(d, kChainsBox)->mFirstArrow;
    const int32_t before = d.Value(Par::NumChains);
    Press(d.graphics(), arrow);
    Hold(d);
    Release(d.graphics(), arrow);
    d.Settle();
    EXPECT_EQ(d.Value(Par::NumChains), before - 1);
    EXPECT_EQ(d.host.edits, std::vector<std::string>{});
    const bool readAgain =
        std::any_of(d.host.callbacks.begin(), d.host.callbacks.end(),
                    [](const std::string& c) {
                        // The prefix test comes first, so only text after "restart " is parsed,
                        // from its ninth character. The flags are a bit mask: kParamValuesChanged
                        // is 4, so "restart 4" and "restart 6" both match.
                        return c.rfind("restart ", 0) == 0 && (std::stoi(c.substr(8)) & kParamValuesChanged);
                    });
    EXPECT_TRUE(readAgain) << ::testing::PrintToString(d.host.callbacks);
}
