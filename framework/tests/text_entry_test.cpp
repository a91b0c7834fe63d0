#include "graphics_fixture.h"

#include <gtest/gtest.h>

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
        RecordingControl::MouseDown(x, y, m);
        mGraphics->TextEntry(this, &mStyle, mDrawRect, "name");
    }
};

struct EntryFixture : GraphicsFixture
{
    RecordingControl* field = add("field", {0, 0, 50, 10});

    void open(int32_t length, const char* text = "old")
    {
        field->mEntryLength = length;
        g.TextEntry(field, &field->mStyle, {0, 0, 50, 10}, text);
    }
};

} // namespace

TEST(TextEntry, A40CharacterEntryCommitsItsFirst31AtTheNextTick)
{
    EntryFixture f;
    f.paintAll();
    f.open(48);
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    ASSERT_EQ(typed.size(), 40u);
    f.g.OnEntryText(typed.c_str());
    EXPECT_EQ(std::string(f.g.TextEntryText()), typed) << "typing replaces the selected text";
    f.g.OnKeyDown(0, 0, kKeyEnter);
    EXPECT_EQ(f.take(), Events{}) << "the commit waits for the tick";
    f.g.OnTimer();
    EXPECT_EQ(f.take(), (Events{"Idle", "field:Text(" + typed.substr(0, 31) + ")"}));
    EXPECT_FALSE(f.g.TextEntryIsOpen());
}

TEST(TextEntry, TypingStopsAtTheControlsEntryLength)
{
    EntryFixture f;
    f.open(7, "a much longer old text");
    EXPECT_STREQ(f.g.TextEntryText(), "a much ");
    f.g.OnEntryText("123456789");
    EXPECT_STREQ(f.g.TextEntryText(), "1234567");
    f.g.OnEntryKey(kKeyBackspace);
    f.g.OnEntryKey('x');
    EXPECT_STREQ(f.g.TextEntryText(), "123456x");
}

TEST(TextEntry, HowEachWayOfLeavingEndsIt)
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
        {"press before a tick", false},
        {"wheel", false},
    };
    for (const Row& r : cases)
    {
        EntryFixture f;
        f.add("other", {60, 60, 70, 70});
        f.paintAll();
        f.open(20);
        f.g.OnEntryText("new");
        const std::string how = r.how;
        if (how == "press after a tick") f.g.OnTimer();
        if (how == "enter")
            f.g.OnEntryKey(kKeyEnter);
        else if (how == "escape")
            f.g.OnEntryKey(kKeyEscape);
        else if (how == "focus lost")
            f.g.OnEntryFocusLost();
        else if (how == "wheel")
            f.g.OnMouseWheel(65, 65, MouseMods{}, 120);
        else
            f.g.OnMouseDown(65, 65, Left());
        f.g.OnMouseUp(65, 65, Left());
        f.take();
        f.g.OnTimer();
        f.g.OnTimer();
        // A commit hands the text over; a cancel only has the field redrawn.
        const Events expected{r.commits ? "field:Text(new)" : "field:Draw"};
        Events got;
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
    f.g.OnMouseWheel(5, 25, MouseMods{}, 120);
    Events got;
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
    EXPECT_EQ(f.take(), (Events{"Idle", "field:Draw"})) << "redrawn, and no text handed over";
    EXPECT_EQ(f.g.TextEntryControl(), nullptr);
}
