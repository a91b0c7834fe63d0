/*
 * Drives an in-place text entry through a headless graphics context and compares the log its
 * controls write, the entry's text and caret, and the pixels of the drawn box. Opening selects the
 * given text, and keys and typed text edit it. Enter, Escape, a wheel turn, a press or a lost
 * focus only mark the entry as ending; a following timer tick hands over the text or reports the
 * cancel. Tests therefore tick before reading the log, and tick twice for a fresh paint while the
 * entry stays open. Closing the window is the exception and commits without a tick.
 */
#include "graphics_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Events = std::vector<std::string>;

namespace
{

// A name field: a press opens an entry over it.
class EntryOnPress : public RecordingControl
{
  public:
    using RecordingControl::RecordingControl;
    void MouseDown(int32_t x, int32_t y, const MouseMods* m) override
    {
        // Logged before the entry opens, so the press comes first in the log; the entry then opens
        // while the press is still being handled.
        RecordingControl::MouseDown(x, y, m);
        mGraphics->TextEntry(this, &mStyle, mDrawRect, "name");
    }
};

struct EntryFixture : GraphicsFixture
{
    RecordingControl* field = add("field", {0, 0, 50, 10});

    void open(int32_t length, const char* text = "old")
    {
        // The limit belongs to the control and is set before the call, because the opening text is
        // cut to it as well.
        field->mEntryLength = length;
        g.TextEntry(field, &field->mStyle, {0, 0, 50, 10}, text);
    }
};

} // namespace

// Regression: a commit handed over only the first 31 characters of what the entry had
// taken, so a field that took 48 stored fewer than it showed.
TEST(TextEntry, ARegressionACommitHandsOverEveryCharacterTheEntryTookAtTheNextTick)
{
    // 52 characters, more than the largest limit below, so each case fills its entry and leaves
    // the rest out.
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOP";
    for (const int32_t length : {47, 31, 7})
    {
        EntryFixture f;
        f.paintAll();
        f.open(length);
        f.g.OnEntryText(typed.c_str());
        const std::string taken = typed.substr(0, size_t(length));
        EXPECT_EQ(std::string(f.g.TextEntryText()), taken) << "typing replaces the selected text";
        // An ordinary key press goes to the open entry, which is only marked as done; the control
        // hears of it in OnTimer.
        f.g.OnKeyDown(0, 0, kKeyEnter);
        EXPECT_EQ(f.take(), Events{}) << "the commit waits for the tick";
        f.g.OnTimer();
        EXPECT_EQ(f.take(), (Events{"Idle", "field:Text(" + taken + ")"})) << length;
        EXPECT_FALSE(f.g.TextEntryIsOpen());
    }
}

TEST(TextEntry, TypingStopsAtTheControlsEntryLength)
{
    EntryFixture f;
    f.open(7, "a much longer old text");
    EXPECT_STREQ(f.g.TextEntryText(), "a much ");
    // The cut text is still selected, so the digits replace it and the first seven of the nine
    // stay.
    f.g.OnEntryText("123456789");
    EXPECT_STREQ(f.g.TextEntryText(), "1234567");
    f.g.OnEntryKey(kKeyBackspace);
    // A printable key code is inserted like typed text, in the place Backspace freed.
    f.g.OnEntryKey('x');
    EXPECT_STREQ(f.g.TextEntryText(), "123456x");
}

// Regression: the wheel and an early press threw the typed text away; only Esc does now.
TEST(TextEntry, ARegressionEveryWayOfLeavingButEscapeKeepsWhatWasTyped)
{
    struct Row
    {
        const char* how;
        bool commits;
    } cases[] = {
        {"enter", true},
        {"escape", false},
        {"focus lost", true},
        {"press after a tick", true},
        {"press before a tick", true},
        {"wheel", true},
        {"wheel, then escape", false},
    };
    for (const Row& r : cases)
    {
        EntryFixture f;
        f.add("other", {60, 60, 70, 70});
        f.paintAll();
        f.open(20);
        f.g.OnEntryText("new");
        const std::string how = r.how;
        // Both press cases end in the last branch; they differ only in whether a tick has passed
        // since the entry opened.
        if (how == "press after a tick") f.g.OnTimer();
        if (how == "enter")
            f.g.OnEntryKey(kKeyEnter);
        else if (how == "escape")
            f.g.OnEntryKey(kKeyEscape);
        else if (how == "focus lost")
            f.g.OnEntryFocusLost();
        else if (how == "wheel")
            f.g.OnMouseWheel(65, 65, MouseMods{}, 120);
        else if (how == "wheel, then escape")
        {
            // Esc before the tick that carries the wheel's commit out still cancels.
            f.g.OnMouseWheel(65, 65, MouseMods{}, 120);
            f.g.OnEntryKey(kKeyEscape);
        }
        else
            f.g.OnMouseDown(65, 65, Left());
        f.g.OnMouseUp(65, 65, Left());
        f.take();
        // Paint takes only every other tick while an entry is open, so two are run, whichever turn
        // the case left.
        f.g.OnTimer();
        f.g.OnTimer();
        // A commit hands the text over; a cancel tells the field, which is redrawn.
        const Events expected =
            r.commits ? Events{"field:Text(new)"} : Events{"field:Cancelled", "field:Draw"};
        Events got;
        // With position 0, rfind can match only at the start, so this keeps the entries of the two
        // controls and drops Idle.
        for (const std::string& e : f.take())
            if (e.rfind("field:", 0) == 0 || e.rfind("other:", 0) == 0) got.push_back(e);
        EXPECT_EQ(got, expected) << how << ": the press or wheel reaches no control";
        EXPECT_FALSE(f.g.TextEntryIsOpen()) << how;
    }
}

TEST(TextEntry, WhileOpenTheIdleCallAndPaintRunOnlyEveryOtherTick)
{
    EntryFixture f;
    f.paintAll();
    f.open(20);
    for (int i = 0; i < 4; ++i)
        f.g.OnTimer();
    int idles = 0;
    for (const std::string& e : f.take())
        idles += e == "Idle";
    EXPECT_EQ(idles, 2);
}

TEST(TextEntry, OnlyOneEntryIsOpenAtATime)
{
    EntryFixture f;
    RecordingControl* other = f.add("other", {60, 60, 70, 70});
    f.open(20, "first");
    f.g.TextEntry(other, &other->mStyle, {60, 60, 70, 70}, "second");
    EXPECT_STREQ(f.g.TextEntryText(), "first");
}

// Regression: the release of the press that opened an entry was dropped, so the field stayed
// captured and the wheel went on reaching it instead of the control under the pointer.
TEST(TextEntry, ThePressThatOpensAnEntryGetsItsReleaseAndGivesUpTheCapture)
{
    GraphicsFixture f;
    auto* name = new EntryOnPress(&f.g, &f.log, "name", {0, 0, 50, 10});
    f.g.AddControl(name);
    f.add("box", {0, 20, 50, 30});
    f.g.OnMouseDown(5, 5, Left());
    ASSERT_TRUE(f.g.TextEntryIsOpen());
    f.g.OnMouseUp(5, 5, Left());
    EXPECT_EQ(f.g.Captured(), nullptr);
    f.g.OnEntryKey(kKeyEnter);
    f.g.OnTimer();
    // The point lies in the box control. The tick has to come first, because a wheel turn over an
    // open entry ends that entry and reaches no control.
    f.g.OnMouseWheel(5, 25, MouseMods{}, 120);
    Events got;
    // Idle calls and redraws are dropped, as only the order of the input and text events is
    // compared. The text comes back as "name" because nothing was typed over it.
    for (const std::string& e : f.take())
        if (e != "Idle" && e.find(":Draw") == std::string::npos) got.push_back(e);
    EXPECT_EQ(got, (Events{"name:Down(5,5)", "name:Up(5,5)", "name:Text(name)", "box:Wheel(1)"}));
}

// Regression: a cancelled entry told its control nothing, so a field that hides itself while
// editing had no way to show its text again.
TEST(TextEntry, ACancelMarksTheControlDirtyAndTheEntryNoLongerNamesIt)
{
    EntryFixture f;
    f.paintAll();
    f.open(20);
    EXPECT_EQ(f.g.TextEntryControl(), f.field);
    f.g.OnEntryKey(kKeyEscape);
    f.g.OnTimer();
    // One tick carries out the whole cancel in this order: the idle call, the notice to the
    // control, then the redraw.
    EXPECT_EQ(f.take(), (Events{"Idle", "field:Cancelled", "field:Draw"}))
        << "redrawn, and no text handed over";
    EXPECT_EQ(f.g.TextEntryControl(), nullptr);
}

TEST(TextEntry, ClosingTheWindowCommitsAnOpenEntryAtOnceAndDestroyingTheContextHandsOverNothing)
{
    EntryFixture f;
    f.g.OpenEditorWindow(nullptr);
    f.open(20);
    f.g.OnEntryText("typed");
    f.take();
    // No tick follows, so the text has to arrive before this call returns.
    f.g.CloseEditorWindow();
    EXPECT_FALSE(f.g.TextEntryIsOpen());
    EXPECT_EQ(f.take(), Events{"field:Text(typed)"});

    auto g = std::make_unique<IGraphics>(nullptr, 100, 100);
    std::vector<std::string> log;
    auto* c = new RecordingControl(g.get(), &log, "gone", {0, 0, 50, 10});
    g->AddControl(c);
    g->TextEntry(c, &c->mStyle, c->mDrawRect, "name");
    // The log is declared after the context and would be destroyed before it, so the context is
    // ended here, while the log its control writes to still exists. The pointer c is not to be
    // used afterwards.
    g.reset();
    EXPECT_EQ(log, std::vector<std::string>{}) << "the control goes with the context";
}

TEST(TextEntry, TheWindowHasTheKeyboardFocusExactlyWhileAnEntryIsOpen)
{
    EntryFixture f;
    // focusChanges counts both directions: opening makes it 1 and closing 2, then the second round
    // adds 3 and 4.
    HeadlessScript& script = f.g.Headless()->mScript;
    f.open(20);
    EXPECT_EQ(script.focusChanges, 1);
    f.g.TextEntry(f.field, &f.field->mStyle, {0, 0, 50, 10}, "again"); // refused: one is open
    EXPECT_EQ(script.focusChanges, 1);
    f.g.OnEntryKey(kKeyEnter);
    f.g.OnTimer();
    EXPECT_EQ(script.focusChanges, 2);
    f.open(20);
    f.g.OnEntryKey(kKeyEscape);
    f.g.OnTimer();
    EXPECT_EQ(script.focusChanges, 4);
}

namespace
{

// The entry box as a name field opens it: Oxanium SemiBold, the default entry colours.
struct DrawnEntryFixture : GraphicsFixture
{
    RecordingControl* field = add("field", {10, 10, 90, 30});
    TextStyle style = TextStyle_Make("Oxanium SemiBold", 14, LICE_ARGB(255, 240, 240, 240));
    // Both are read from style and so must stay declared after it, as members are initialised in
    // declaration order.
    const LICE_pixel back = style.mEntryBackColor, ink = style.mEntryTextColor;

    DrawnEntryFixture()
    {
        Font_AddFile((DataDir() + "fonts/Oxanium-SemiBold.ttf").c_str());
        paintAll();
        // A colour unlike either entry colour marks the pixels the box has not touched. It is
        // filled in after paintAll, as a later draw of the controls could cover it.
        Lice_FillRectangle(g.GetDrawBitmap(), 0, 0, 100, 80, LICE_ARGB(255, 1, 2, 3), 1.0f,
                           LICE_BLIT_MODE_COPY);
        field->mEntryLength = 20;
        // Without blended edges a pixel of the box is either back or ink, which lets the tests
        // count pixels exactly.
        style.mQuality = kTextQualityNonAntialiased;
        g.TextEntry(field, &style, {10, 12, 90, 28}, "name");
    }
    // Counts exact matches only. R and B are exclusive, so {x, T, x + 1, B} is a single column.
    int32_t count(LICE_pixel c, const PixelRect& r)
    {
        int32_t n = 0;
        for (int32_t y = r.T; y < r.B; ++y)
            for (int32_t x = r.L; x < r.R; ++x)
                n += Lice_GetPixel(g.GetDrawBitmap(), x, y) == c;
        return n;
    }
};

} // namespace

TEST(TextEntry, TheBoxIsDrawnIntoTheBitmapOverItsRectangleAndNowhereElse)
{
    DrawnEntryFixture f;
    if (!Font_IsInstalled("Oxanium SemiBold")) GTEST_SKIP() << "no Oxanium fonts";
    f.g.OnTimer();
    // 80 by 16, so 1280 pixels of the whole bitmap must carry an entry colour; a blended pixel
    // inside or a stray one outside would shift the sum.
    const PixelRect box{10, 12, 90, 28};
    EXPECT_EQ(f.count(f.back, {0, 0, 100, 80}) + f.count(f.ink, {0, 0, 100, 80}), box.W() * box.H())
        << "only entry colours inside, not a pixel of them outside";
    EXPECT_EQ(Lice_GetPixel(f.g.GetDrawBitmap(), 10, 12), f.back);
    EXPECT_EQ(Lice_GetPixel(f.g.GetDrawBitmap(), 9, 12), LICE_ARGB(255, 1, 2, 3));
    const int32_t selected = f.count(f.ink, box);
    EXPECT_GT(selected, box.H() * 10) << "the text opens selected: a block in the text colour";

    f.g.OnEntryText("ab");
    f.g.OnTimer(); // every other tick paints while an entry is open
    f.g.OnTimer();
    EXPECT_LT(f.count(f.ink, box), selected) << "typing replaced the selection";
    int32_t caretColumns = 0;
    // A column counts as the caret only when all 16 of its pixels are ink, a height the letters
    // "ab" do not fill.
    for (int32_t x = box.L; x < box.R; ++x)
        caretColumns += f.count(f.ink, {x, box.T, x + 1, box.B}) == box.H();
    EXPECT_EQ(caretColumns, 1) << "a caret after the text";
}

TEST(TextEntry, OnlyTheEntryColoursAreUsedWithoutAntiAliasing)
{
    DrawnEntryFixture f;
    if (!Font_IsInstalled("Oxanium SemiBold")) GTEST_SKIP() << "no Oxanium fonts";
    f.g.OnEntryText("Wavy Ag");
    f.g.OnTimer();
    const PixelRect box{10, 12, 90, 28};
    EXPECT_EQ(f.count(f.back, box) + f.count(f.ink, box), box.W() * box.H());
    // The caret alone gives 16 pixels, so a larger count means that letters were drawn too.
    EXPECT_GT(f.count(f.ink, box), box.H()) << "text and caret";
}

TEST(TextEntry, TheEditingKeysOfAOneLineFieldActAtTheCaret)
{
    // Each row starts with "name" selected and a limit of 6. After Home and Right the caret is at
    // 1, and XYZ has room for two characters, giving nXYame and caret 3. Right, Left, Left goes to
    // 4, 3 and 2, where Backspace takes the a.
    struct Row
    {
        const char* what;
        std::vector<int32_t> keys; // then "typed", when not empty
        const char* typed;
        const char* text;
        int32_t caret;
    } rows[] = {
        {"typing replaces the selection", {}, "ab", "ab", 2},
        {"Left lifts the selection to the start", {kKeyLeft}, "x", "xname", 1},
        {"Right lifts it to the end", {kKeyRight}, "x", "namex", 5},
        {"Home, Delete", {kKeyHome, kKeyDelete}, "", "ame", 0},
        {"End, Backspace", {kKeyEnd, kKeyBackspace}, "", "nam", 3},
        {"Backspace at the caret", {kKeyRight, kKeyLeft, kKeyLeft, kKeyBackspace}, "", "nme", 1},
        {"Delete at the caret", {kKeyHome, kKeyRight, kKeyDelete}, "", "nme", 1},
        {"Delete at the end", {kKeyEnd, kKeyDelete}, "", "name", 4},
        {"Backspace at the start", {kKeyHome, kKeyBackspace}, "", "name", 0},
        {"Left at the start, Right at the end", {kKeyHome, kKeyLeft, kKeyEnd, kKeyRight}, "", "name", 4},
        {"insertion at the caret, within the limit", {kKeyHome, kKeyRight}, "XYZ", "nXYame", 3},
        {"Backspace clears the selection", {kKeyBackspace}, "", "", 0},
        {"Delete clears the selection", {kKeyDelete}, "", "", 0},
        {"Up and Down leave the selection", {kKeyUp, kKeyDown}, "x", "x", 1},
    };
    for (const Row& r : rows)
    {
        EntryFixture f;
        f.paintAll();
        f.open(6, "name");
        for (int32_t key : r.keys)
            EXPECT_TRUE(f.g.OnKeyDown(0, 0, key)) << r.what << ": the entry takes every key";
        // Called for the rows with an empty text as well; their keys have already lifted or
        // cleared the selection, so there is nothing left for it to replace.
        f.g.OnEntryText(r.typed);
        EXPECT_STREQ(f.g.TextEntryText(), r.text) << r.what;
        EXPECT_EQ(f.g.TextEntryCaret(), r.caret) << r.what;
        f.g.OnKeyDown(0, 0, kKeyEnter);
        f.g.OnTimer();
        EXPECT_EQ(f.take().back(), std::string("field:Text(") + r.text + ")") << r.what;
    }
}

TEST(TextEntry, TheCaretIsDrawnWhereTypingGoes)
{
    DrawnEntryFixture f;
    if (!Font_IsInstalled("Oxanium SemiBold")) GTEST_SKIP() << "no Oxanium fonts";
    const PixelRect box{10, 12, 90, 28};
    // The one column of the box that is ink from top to bottom.
    auto caretAt = [&]
    {
        f.g.OnTimer(); // every other tick paints while an entry is open
        f.g.OnTimer();
        // Counting the matches besides keeping the last one catches a second full column, which
        // would leave the caret's position in doubt.
        int32_t at = -1, columns = 0;
        for (int32_t x = box.L; x < box.R; ++x)
            if (f.count(f.ink, {x, box.T, x + 1, box.B}) == box.H())
            {
                at = x;
                ++columns;
            }
        EXPECT_EQ(columns, 1);
        return at;
    };
    f.g.OnEntryText("abc");
    const int32_t end = caretAt();
    f.g.OnKeyDown(0, 0, kKeyLeft);
    const int32_t beforeC = caretAt();
    f.g.OnKeyDown(0, 0, kKeyHome);
    const int32_t start = caretAt();
    EXPECT_LT(beforeC, end);
    EXPECT_LT(start, beforeC);
    LICE_CachedFont* font = Font_Get(f.style);
    ASSERT_NE(font, nullptr);
    // The caret stood after "abc" and then before the c, so the two positions differ by that
    // letter's width. The second argument is the number of characters to measure.
    EXPECT_EQ(end - beforeC, font->LineWidth("c", 1)) << "one character's advance";
}

namespace
{

// Counts the notices that the entry over it is full.
class CountsFull : public RecordingControl
{
  public:
    using RecordingControl::RecordingControl;
    void TextEntryFull() override { ++fulls; }
    int32_t fulls = 0;
};

} // namespace

TEST(TextEntry, ACharacterLeftOutOfAFullEntryTellsItsControlEachTime)
{
    GraphicsFixture f;
    auto* field = new CountsFull(&f.g, &f.log, "field", PixelRect{0, 0, 50, 10}, -1, 1);
    f.g.AddControl(field);
    field->mEntryLength = 5;
    f.g.TextEntry(field, &field->mStyle, field->mDrawRect, "old");
    // The limit is 5, and filling it exactly with abcde sends no notice. The f makes the count 1,
    // and gh adds only one more, as the notice goes out once per call and not per character. A tab
    // is ignored without a notice. After Backspace the x fits and the y does not, so "xy" counts
    // again.
    const struct
    {
        const char* typed;
        int32_t key; // instead of typed, when not 0
        int32_t fulls;
        const char* text;
    } steps[] = {
        {"abc", 0, 0, "abc"},  {"de", 0, 0, "abcde"},      {"f", 0, 1, "abcde"},
        {"\t", 0, 1, "abcde"}, {"gh", 0, 2, "abcde"},      {nullptr, kKeyBackspace, 2, "abcd"},
        {"xy", 0, 3, "abcdx"}, {nullptr, 'z', 4, "abcdx"},
    };
    for (const auto& s : steps)
    {
        if (s.key)
            f.g.OnEntryKey(s.key);
        else
            f.g.OnEntryText(s.typed);
        EXPECT_EQ(field->fulls, s.fulls) << (s.typed ? s.typed : "key");
        EXPECT_STREQ(f.g.TextEntryText(), s.text);
    }
}

// Regression: with a text wider than the box, Home and typing scrolled the box so that what
// was just typed lay hidden left of the caret.
TEST(TextEntry, ARegressionAWideTextScrollsSoThatTheCaretAndTheTextBesideItStayInView)
{
    DrawnEntryFixture f;
    if (!Font_IsInstalled("Oxanium SemiBold")) GTEST_SKIP() << "no Oxanium fonts";
    const PixelRect box{10, 12, 90, 28};
    // The fixture has already opened an entry with a limit of 20, and a second is refused while it
    // is open, so it is cancelled and ticked away first.
    f.g.OnEntryKey(kKeyEscape);
    f.g.OnTimer();
    // Room for the longest text the steps build: 26 letters, XY and 12 make 30.
    f.field->mEntryLength = 40;
    f.g.TextEntry(f.field, &f.style, box, "name");
    LICE_CachedFont* font = Font_Get(f.style);
    ASSERT_NE(font, nullptr);
    const int32_t two = font->LineWidth("ab", 2); // what must show beside the caret, at the least
    const struct
    {
        const char* what;
        const char* typed;
        int32_t key, times;
    } steps[] = {
        {"typed past the box", "abcdefghijklmnopqrstuvwxyz", 0, 1},
        {"Home", nullptr, kKeyHome, 1},
        {"typed at the start", "XY", 0, 1},
        {"a few to the right", nullptr, kKeyRight, 4},
        {"End", nullptr, kKeyEnd, 1},
        {"back a few", nullptr, kKeyLeft, 5},
        {"typed in the middle", "12", 0, 1},
        {"Backspace", nullptr, kKeyBackspace, 3},
        {"Home again", nullptr, kKeyHome, 1},
        {"one to the right", nullptr, kKeyRight, 1},
    };
    for (const auto& s : steps)
    {
        for (int32_t k = 0; k < s.times; ++k)
            if (s.key)
                f.g.OnEntryKey(s.key);
            else
                f.g.OnEntryText(s.typed);
        f.g.OnTimer(); // every other tick paints while an entry is open
        f.g.OnTimer();
        const char* text = f.g.TextEntryText();
        const int32_t caret = f.g.TextEntryCaret();
        // Widths of the text on either side of the caret. Together they are the whole line, which
        // must stay wider than the 80-pixel box, or nothing would need to scroll.
        const int32_t before = font->LineWidth(text, caret);
        const int32_t after = font->LineWidth(text, int32_t(std::strlen(text))) - before;
        const int32_t x = f.g.TextEntryCaretX();
        ASSERT_GT(font->LineWidth(text, int32_t(std::strlen(text))), box.W()) << s.what;
        EXPECT_EQ(f.count(f.ink, {x, box.T, x + 1, box.B}), box.H())
            << s.what << ": the caret is drawn there";
        // The caret must keep two letters' width from the edge, or the width of all the text on
        // that side where that is less: after Home before is 0, so it may stand at the edge.
        EXPECT_GE(x - (box.L + 1), std::min(before, two)) << s.what << ": what lies before the caret shows";
        EXPECT_GE(box.R - 2 - x, std::min(after, two)) << s.what << ": what lies after it shows";
        // After Home no text lies left of the caret, so no ink can be expected there.
        if (before > 0)
        {
            EXPECT_GT(f.count(f.ink, {box.L, box.T, x, box.B}), 0) << s.what;
        }
    }
    // Home and one step right: the text's start is still shown, the box did not jump.
    EXPECT_LT(f.g.TextEntryCaretX() - box.L, box.W() / 2);
}
