/*
 * Drives an INimbEdit name field from the click that opens its text entry to the stored name.
 * Clicks, typed text and keys go in through the graphics object, which holds the open entry; the
 * result then reaches the field's mText and, for a program or a real chain, the engine's name
 * array. Tests compare those places with each other, with the calls the plugin recorded and with
 * painted pixels. Ending an entry takes effect on the timer, so ticks() has to run between the
 * ending and the checks on what was stored.
 */
#include "controls_fixture.h"

#include "editor/controls/name_field.h"

#include <gtest/gtest.h>

#include <cstring>

using Calls = std::vector<std::string>;

namespace
{

struct NameFieldFixture : ControlsFixture
{
    using ControlsFixture::ControlsFixture;

    // The program name field of the top panel at size 0.
    INimbEdit* field(int32_t kind, const char* text = "Program 01")
    {
        // The control is handed to the graphics object first and given its rectangle afterwards.
        // The text is written straight into mText, so it need not match the engine's name for the
        // same program.
        auto* e = place(add(new INimbEdit(&plug, graphics.get(), 68)), PixelRect{760, 26, 980, 44});
        e->mKind = kind;
        std::snprintf(e->mText, sizeof e->mText, "%s", text);
        return e;
    }
    // Column 870 is halfway between 760 and 980, and row 40 lies between 26 and 44, so the press
    // lands on the field.
    void clickField() { click(870, 40); }
    // The whole string goes in as one text event, which is why three surplus characters typed
    // together later count as one message.
    void type(const char* text) { graphics->OnEntryText(text); }
    void key(int32_t k) { graphics->OnKeyDown(0, 0, k); }
    // Two ticks: the commit or cancel, and (every other tick while an entry is open) a paint.
    void ticks()
    {
        graphics->OnTimer();
        graphics->OnTimer();
    }
};

// Five characters longer than the 47 a name holds, and no character occurs twice, so a cut or a
// shift at any place changes the comparison.
const char kFiftyTwo[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOP";

} // namespace

// Regression: the field took 48 characters and showed them, then 31 were stored. It takes
// what a stored name holds, 47, and stores and shows every one.
TEST(NameField, ARegressionTheFieldTakesWhatANameHoldsAndStoresAndShowsAllOfIt)
{
    NameFieldFixture f;
    ASSERT_EQ(std::strlen(kFiftyTwo), 52u);
    INimbEdit* e = f.field(NameField_Program);
    // A slot other than 0, so a commit that ignored ActiveProgram would be noticed.
    f.engine->ActiveProgram = 7;
    f.paintAll();
    f.clickField();
    ASSERT_TRUE(f.graphics->TextEntryIsOpen());
    EXPECT_EQ(f.graphics->TextEntryControl(), e);
    EXPECT_TRUE(e->mEditing);
    EXPECT_STREQ(f.graphics->TextEntryText(), "Program 01") << "the entry opens with the name, selected";
    EXPECT_EQ(f.graphics->TextEntryRect(), e->TextRect());
    f.type(kFiftyTwo);
    const std::string held = std::string(kFiftyTwo).substr(0, kNameLength - 1);
    EXPECT_EQ(std::string(f.graphics->TextEntryText()), held) << "the entry stops where the name would";
    f.key(kKeyEnter);
    f.ticks();
    EXPECT_FALSE(e->mEditing);
    EXPECT_EQ(std::string(e->mText), held);
    EXPECT_EQ(std::string(f.engine->ProgNames[7]), held);
    // 47 rather than 48 means the slot's last byte is still the terminator; strnlen stops at 48
    // even if it were not.
    EXPECT_EQ(strnlen(f.engine->ProgNames[7], kNameLength), size_t(kNameLength - 1));
    EXPECT_EQ(f.calls({"GUI_UpdateProgramName"}), Calls{"GUI_UpdateProgramName"});
    f.graphics->OnTimer();
    EXPECT_FALSE(e->IsDirty()) << "drawn at the first paint after the commit";
    EXPECT_EQ(f.plug.lockDepth, 0);
}

TEST(NameField, WhileTheEntryIsOpenTheFieldDrawsNothingUnderIt)
{
    NameFieldFixture f;
    INimbEdit* e = f.field(NameField_Program);
    f.clickField();
    // Paints a marker colour over the field's area while the entry is open. SetDirty then forces a
    // repaint, and the marker survives only if the field drew nothing there.
    Lice_FillRectangle(f.graphics->GetDrawBitmap(), 760, 26, 220, 18, LICE_ARGB(255, 9, 9, 9), 1.0f,
                       LICE_BLIT_MODE_COPY);
    e->SetDirty();
    f.paintAll();
    EXPECT_EQ(f.pixel(760, 27), LICE_ARGB(255, 9, 9, 9)) << "above the entry box nothing was drawn";
}

// Regression: a cancelled entry never told the field, which stayed hidden and in its editing
// state, so it was not drawn again; every way of ending must give the field back. Only Esc
// leaves the name; a wheel turn while typing threw the typed name away.
TEST(NameField, ARegressionAnEndedEntryKeepsTheTypedNameUnlessEscapedAndTheFieldIsDrawnAndAcceptsTheNextClick)
{
    const char* ways[] = {"escape", "wheel", "press before a tick", "window closed"};
    for (const char* way : ways)
    {
        const bool kept = std::string(way) != "escape";
        NameFieldFixture f;
        INimbEdit* e = f.field(NameField_Program);
        // The stored name differs from the field's "Program 01" on purpose: after Esc each must
        // keep its own text, which shows that a cancel neither writes to the engine nor reloads
        // the field from it.
        std::snprintf(f.engine->ProgNames[0], kNameLength, "Old name");
        f.graphics->OpenEditorWindow(nullptr);
        f.paintAll();
        f.clickField();
        f.type("New name");
        const std::string w = way;
        if (w == "escape")
            f.key(kKeyEscape);
        else if (w == "wheel")
            f.wheel(870, 40, 1);
        else if (w == "press before a tick")
            f.click(10, 10);
        else
            f.graphics->CloseEditorWindow();
        // None of the four endings is checked before the timer has run, including the press at
        // (10, 10), which lies outside the field.
        f.ticks();
        EXPECT_STREQ(f.engine->ProgNames[0], kept ? "New name" : "Old name") << way;
        EXPECT_STREQ(e->mText, kept ? "New name" : "Program 01") << way;
        EXPECT_FALSE(e->mEditing) << way;
        EXPECT_EQ(f.calls({"GUI_UpdateProgramName"}), kept ? Calls{"GUI_UpdateProgramName"} : Calls{}) << way;
        f.paintAll();
        EXPECT_EQ(f.pixel(870, 44), Skin_Color(26)) << way << ": the underline is drawn";
        EXPECT_EQ(f.pixel(762, 30), Skin_Color(68)) << way << ": and the background, over the entry box";

        f.clickField();
        EXPECT_EQ(f.graphics->TextEntryControl(), e) << way << ": the next click opens an entry";
    }
}

TEST(NameField, ARightClickOpensTheEntryToo)
{
    NameFieldFixture f;
    INimbEdit* e = f.field(NameField_Program);
    f.click(870, 40, kRightButton);
    EXPECT_EQ(f.graphics->TextEntryControl(), e);
}

TEST(NameField, TheChainFieldOpensNoEntryWithoutACurrentChain)
{
    NameFieldFixture f;
    INimbEdit* e = f.field(NameField_Chain, "- no chain -");
    f.engine->ActiveChain = -1;
    f.clickField();
    EXPECT_FALSE(f.graphics->TextEntryIsOpen());
    EXPECT_FALSE(e->mEditing);
    EXPECT_EQ(f.script().focusChanges, 0);
}

TEST(NameField, TheChainFieldStoresTheCurrentChainsNameOrOnlyShowsItForAProgramStandIn)
{
    struct Row
    {
        int32_t chain;
        bool stored;
    } rows[] = {{3, true}, {-3, false}};
    for (const Row& r : rows)
    {
        NameFieldFixture f;
        INimbEdit* e = f.field(NameField_Chain, "Chain 4");
        f.engine->ActiveChain = r.chain;
        std::snprintf(f.engine->ChainNames[3], kNameLength, "Chain 4");
        f.clickField();
        ASSERT_TRUE(f.graphics->TextEntryIsOpen()) << r.chain;
        f.type("Verse");
        f.key(kKeyEnter);
        f.ticks();
        EXPECT_STREQ(e->mText, "Verse") << r.chain;
        EXPECT_STREQ(f.engine->ChainNames[3], r.stored ? "Verse" : "Chain 4") << r.chain;
        EXPECT_EQ(f.calls({"GUI_UpdateChainName"}), r.stored ? Calls{"GUI_UpdateChainName"} : Calls{})
            << r.chain;
    }
}

TEST(NameField, TheNameIsCentredAboveTheUnderlineInSlot25)
{
    NameFieldFixture registers;
    if (!EditorFixture_HasFonts()) GTEST_SKIP() << "no Oxanium fonts";
    NameFieldFixture f;
    // Pure red text stands out from the background by its red channel, so the scan below can find
    // ink, including softened edges more than 60 above the background.
    g_SkinManager->mColors[25] = ArgbColor{255, 255, 0, 0};
    f.field(NameField_Program, "TIyg");
    f.paintAll();
    // With no ink found bottom stays -1 and the check for 42 fails. The scan ends at row 43,
    // leaving out the underline in row 44.
    int32_t top = 10000, bottom = -1;
    for (int32_t y = 26; y < 44; ++y)
        for (int32_t x = 760; x < 980; ++x)
            if (LICE_GETR(f.pixel(x, y)) > LICE_GETR(Skin_Color(68)) + 60)
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Skin_SetDefaults();
    // Drawn from B - h - t - 1, the sample's ink ends at B - 2, a row clear of the underline.
    EXPECT_EQ(bottom, 42);
    EXPECT_EQ(bottom - top + 1, g_GuiSizeInfo->mMedium14InkHeight);
}

// Regression: typing stopped at 47 characters without a sign, so " v2" went missing unseen.
TEST(NameField, ARegressionACharacterTypedIntoAFullNameShowsWhyItDidNotGoIn)
{
    // The counts are running totals. The entry opens with its text selected, so the first string
    // replaces "Program 01" and fills 46 places, "s" fills the 47th, and the two later events each
    // add one message.
    const struct
    {
        const char* typed;
        int32_t messages; // how many timed messages so far
    } steps[] = {
        {"Acid Bassline With Ghost Notes And Octave Jump", 0}, // 46
        {"s", 0},                                              // 47: full, nothing left out
        {" v2", 1},
        {"x", 2},
    };
    for (const int32_t kind : {NameField_Program, NameField_Chain})
    {
        NameFieldFixture f;
        f.field(kind);
        f.engine->ActiveChain = 2;
        f.clickField();
        ASSERT_TRUE(f.graphics->TextEntryIsOpen());
        for (const auto& s : steps)
        {
            f.type(s.typed);
            const Calls shown = f.calls({"GUI_ShowMessageTimed"});
            EXPECT_EQ(int32_t(shown.size()), s.messages) << s.typed;
        }
        EXPECT_EQ(f.plug.messages.back(), kNameFieldFullMessage);
        EXPECT_EQ(std::strlen(f.graphics->TextEntryText()), size_t(kNameLength - 1));
        // Backspace brings the entry down to 46 characters, so "!" fits and the total stays at 2.
        f.key(kKeyBackspace);
        f.type("!");
        EXPECT_EQ(int32_t(f.calls({"GUI_ShowMessageTimed"}).size()), 2) << "room again after a Backspace";
    }
}
