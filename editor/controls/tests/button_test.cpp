/*
 * Tests the editor's small buttons: those that step the program, the page or the pattern shift,
 * and those that open a menu. A test makes a button with an action and a glyph, clicks its centre
 * through the graphics context, then reads the engine's state and the calls the plugin recorded.
 * The order of those calls matters as much as their presence, since host edits must open, tell and
 * close in sequence. The last tests paint the button and probe single pixels for the glyphs, the
 * hover colour and the caption.
 */
#include "controls_fixture.h"

#include "core/engine/program.h"
#include "core/params/param_host.h"
#include "editor/controls/button.h"
#include "editor/menus/main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

using Calls = std::vector<std::string>;

namespace
{

struct ButtonFixture : ControlsFixture
{
    using ControlsFixture::ControlsFixture;

    // The previous-program button's place at the GUI size: S(760), S(8), S(35) x S(15).
    PixelRect programButtonRect() const
    {
        // Rectangles include their last column and row, hence the - 1: at a scale of 1 this is
        // {760, 8, 794, 22}, 35 x 15 pixels.
        const int32_t L = Gui_ScaleX(760), T = Gui_ScaleX(8);
        return {L, T, L + Gui_ScaleX(35) - 1, T + Gui_ScaleX(15) - 1};
    }
    // Each button made here lands on the same rectangle, so a test that makes a second one hides
    // the first before it clicks or paints. The action is set after construction and must be there
    // before the click.
    INimbButton* button(int32_t action, int32_t glyph, const char* caption = "")
    {
        auto* b = place(add(new INimbButton(&plug, graphics.get(), caption, glyph)), programButtonRect());
        b->mAction = action;
        return b;
    }
    void clickAt(const IControl* c, MouseMods mods = kLeftButton)
    {
        click((c->mDrawRect.L + c->mDrawRect.R) / 2, (c->mDrawRect.T + c->mDrawRect.B) / 2, mods);
    }
    // A chain plays and chose the current program.
    void chainCurrent(int32_t chain)
    {
        // Both places are written directly: the engine's running chain, and the bank parameter
        // through which the tests read the current chain back.
        engine->ActiveChain = chain;
        engine->BankParams[Par::CurChain] = int8_t(chain);
    }
    // A program of 64 steps (four pages), page `page` shown.
    void fourPages(int32_t page)
    {
        set(Par::Steps, 64);
        // The program is selected again once it has its 64 steps, and only then is the page
        // chosen. The clear afterwards drops the calls of this set-up, leaving those of the press
        // under test.
        Program_Select(engine.get(), int16_t(engine->ActiveProgram), 0);
        Page_Select(engine.get(), int8_t(page));
        plug.clear();
    }
    // Matches whole entries, arguments included. A name that was not recorded gives calls.size(),
    // so an EXPECT_LT whose first name is missing fails, as no index is larger.
    static ptrdiff_t indexOf(const Calls& calls, const std::string& name)
    {
        return std::find(calls.begin(), calls.end(), name) - calls.begin();
    }
};

// mOpenMenu takes a plain function, which can carry no state of its own, so what it saw is kept in
// these globals. The count runs on between tests and has to be reset before use.
IControl* g_MenuOpenedFor = nullptr;
int32_t g_MenusOpened = 0;
void RecordMainMenu(IControl* button)
{
    g_MenuOpenedFor = button;
    ++g_MenusOpened;
}

} // namespace

// The glyph alone gives the direction, whichever mouse button is used. A step that would leave 0
// to 127 is dropped before the chain is touched: at program 0 with chain 3, "previous" keeps both.
// From 5 with chain 3 it goes to 4 and the chain becomes -1, which means none.
TEST(Button, ProgramStepButtonsStepWithinTheBankAndLeaveAChainFirst)
{
    struct Row
    {
        const char* what;
        int32_t glyph, program, chain, expected;
        bool right;
    } rows[] = {
        {"previous at 0 does nothing", ButtonGlyph_Left, 0, -1, 0, false},
        {"next at 127 does nothing", ButtonGlyph_Right, 127, -1, 127, false},
        {"previous at 0 with a chain does not leave it", ButtonGlyph_Left, 0, 3, 0, false},
        {"next at 127 with a chain does not leave it", ButtonGlyph_Right, 127, 3, 127, false},
        {"previous", ButtonGlyph_Left, 5, -1, 4, false},
        {"next", ButtonGlyph_Right, 5, -1, 6, false},
        {"next by a right click", ButtonGlyph_Right, 5, -1, 6, true},
        {"previous by a right click with a chain", ButtonGlyph_Left, 5, 3, 4, true},
        {"next with a chain", ButtonGlyph_Right, 5, 3, 6, false},
        {"a down glyph steps nothing", ButtonGlyph_Down, 5, -1, 5, false},
        {"a caption steps nothing", ButtonGlyph_Caption, 5, -1, 5, false},
    };
    for (const Row& r : rows)
    {
        ButtonFixture f;
        Program_Select(f.engine.get(), int16_t(r.program), 0);
        if (r.chain >= 0) f.chainCurrent(r.chain);
        INimbButton* b = f.button(ButtonAction_ProgramStep, r.glyph);
        f.plug.clear();
        f.clickAt(b, r.right ? kRightButton : kLeftButton);
        EXPECT_EQ(f.engine->ActiveProgram, r.expected) << r.what;
        const Calls calls = f.plug.callNames();
        // With any other glyph the press opens no host edit at all, so the expected list is empty
        // rather than an empty gesture.
        const bool steps = r.glyph == ButtonGlyph_Left || r.glyph == ButtonGlyph_Right;
        // The press holds the host's program ("Preset") and Cur_Chain from the press to the release.
        const std::string preset = std::to_string(kPresetParamId);
        // The two edits are nested: the program's opens first and closes last, with that of
        // Cur_Chain (11) inside it.
        const Calls held{std::string("BeginHostParamEdit(").append(preset).append(")"),
                         "BeginHostParamEdit(11)", "EndHostParamEdit(11)",
                         std::string("EndHostParamEdit(").append(preset).append(")")};
        // At either end of the bank an arrow still opens and closes both edits, but nothing is
        // told between them and neither the GUI nor the program hook hears of it.
        if (r.expected == r.program)
        {
            EXPECT_EQ(f.hostCalls(), steps ? held : Calls{}) << r.what << ": no change told";
            EXPECT_EQ(f.calls({"GUI_", "ProgramSelectedHook"}), Calls{}) << r.what;
            EXPECT_EQ(f.value(Par::CurChain), r.chain) << r.what;
            continue;
        }
        EXPECT_EQ(f.calls({"ProgramSelectedHook"}), Calls{"ProgramSelectedHook"}) << r.what;
        if (r.chain < 0)
        {
            EXPECT_EQ(f.hostCalls(), held) << r.what;
            continue;
        }
        EXPECT_EQ(f.value(Par::CurChain), -1) << r.what;
        // Only the chain's change shows up as a NotifyHostParam, and it must fall while both edits
        // are open. The program's own change is seen through ProgramSelectedHook instead.
        EXPECT_EQ(f.hostCalls(), (Calls{held[0], held[1], "NotifyHostParam(11)", held[2], held[3]}))
            << r.what;
        EXPECT_LT(ButtonFixture::indexOf(calls, "GUI_UpdateParam(11)"),
                  ButtonFixture::indexOf(calls, "NotifyHostParam(11)"));
        EXPECT_LT(ButtonFixture::indexOf(calls, "NotifyHostParam(11)"),
                  ButtonFixture::indexOf(calls, "GUI_UpdateProgram"))
            << r.what << ": the chain is left before the program changes";
        EXPECT_EQ(f.plug.hostCallsUnderLock, 0) << r.what;
    }
}

TEST(Button, PageAndShiftButtonsStepBackOnlyWithTwoLeftArrows)
{
    struct Row
    {
        int32_t glyph, delta;
        bool right;
    } rows[] = {
        {ButtonGlyph_Left, -1, false}, {ButtonGlyph_Right, 1, false}, {ButtonGlyph_Caption, 1, false},
        {ButtonGlyph_Down, 1, false},  {ButtonGlyph_Left, -1, true},  {ButtonGlyph_Right, 1, true},
    };
    for (const Row& r : rows)
    {
        ButtonFixture f;
        // Starting on page 1 of 0 to 3 leaves room for a step either way, to page 0 or to page 2.
        f.fourPages(1);
        INimbButton* page = f.button(ButtonAction_PageStep, r.glyph);
        f.clickAt(page, r.right ? kRightButton : kLeftButton);
        EXPECT_EQ(f.engine->SelectedPage, 1 + r.delta) << "glyph " << r.glyph << " right " << r.right;
        EXPECT_EQ(f.hostCalls(),
                  (Calls{"BeginHostParamEdit(61)", "NotifyHostParam(61)", "EndHostParamEdit(61)"}))
            << "the press's edit, told once the lock is released";
        EXPECT_EQ(f.plug.hostCallsUnderLock, 0);

        // The shift button takes the same rectangle, so the page button must be out of the way of
        // the next click.
        page->Hide(true);
        INimbButton* shift = f.button(ButtonAction_PatternShift, r.glyph);
        // Marks step 0 of the velocity lane, so that the place where the 11 turns up shows how far
        // and which way the pattern moved.
        f.engine->LaneSteps[0][Lane_Velocity * kLaneSteps] = 11;
        f.clickAt(shift, r.right ? kRightButton : kLeftButton);
        EXPECT_EQ(f.value(Par::PatternShift), r.delta) << "glyph " << r.glyph;
        // The page press's calls with index 61 are still in the record, so the filter names index
        // 62 in full.
        EXPECT_EQ(f.calls({"BeginHostParamEdit(62)", "NotifyHostParam(62)", "EndHostParamEdit(62)"}),
                  (Calls{"BeginHostParamEdit(62)", "NotifyHostParam(62)", "EndHostParamEdit(62)"}));
        // The shift wraps round the 64 steps: forward takes step 0 to 1, back takes it to 63.
        const int32_t landed = r.delta > 0 ? 1 : 63;
        EXPECT_EQ(f.engine->LaneSteps[0][Lane_Velocity * kLaneSteps + landed], 11) << "glyph " << r.glyph;
        EXPECT_EQ(f.plug.lockDepth, 0);
    }
}

TEST(Button, TheProgramMenuButtonAsksForTheMenuWithLoadOnAnyPress)
{
    for (MouseMods mods : {kLeftButton, kRightButton})
    {
        ButtonFixture f;
        INimbButton* b = f.button(ButtonAction_ProgramMenu, ButtonGlyph_Down);
        f.clickAt(b, mods);
        EXPECT_EQ(f.calls({"Menu_Programs"}), Calls{"Menu_Programs(1)"});
    }
}

TEST(Button, TheMenuButtonOpensTheMainMenuWithItselfOnAnyPress)
{
    ButtonFixture f;
    auto* menu =
        f.place(f.add(new INimbMainMenuButton(&f.plug, f.graphics.get(), "MENU", ButtonGlyph_Caption)),
                PixelRect{369, 126, 439, 141});
    g_MenusOpened = 0;
    f.clickAt(menu); // nothing set yet: nothing happens
    EXPECT_EQ(g_MenusOpened, 0);
    // The three clicks share one button: the first finds no function set, the next two each call
    // it once, with the left and then the right mouse button.
    menu->mOpenMenu = RecordMainMenu;
    f.clickAt(menu);
    f.clickAt(menu, kRightButton);
    EXPECT_EQ(g_MenusOpened, 2);
    EXPECT_EQ(g_MenuOpenedFor, menu);
    EXPECT_EQ(f.plug.callNames(), Calls{}) << "its action field is not used";
}

TEST(Button, TheBuilderPlugsTheMainMenuIntoTheMenuButton)
{
    ButtonFixture f;
    auto* menu =
        f.place(f.add(new INimbMainMenuButton(&f.plug, f.graphics.get(), "MENU", ButtonGlyph_Caption)),
                PixelRect{369, 126, 439, 141});
    menu->mOpenMenu = MainMenu_Popup;
    f.clickAt(menu);
    // An ASSERT, since the lines below index the list and must not run when it is empty.
    ASSERT_EQ(f.script().menusShown.size(), 1u);
    EXPECT_EQ(f.script().menusShown[0].x, 369);
    EXPECT_EQ(f.script().menusShown[0].y, 141) << "under the button";
}

// Checks tips and base corners, each against the pixel just outside it. At size 0 with a scale of
// 1, g = 3 and yc = 15: 17 + 1.5 * 3 + 0.5 gives 22, so the left arrow's tip is at column 794 - 22
// = 772. Its base is at 775, rows 12 to 18, and the second tip 6 columns on, at 778.
TEST(Button, ArrowGlyphsAre3And4And5PixelsInHalfHeightAndTheirTrianglesInt6SxApart)
{
    for (int32_t size : {0, 1, 2})
    {
        ButtonFixture f(size);
        const int32_t g = size + 3;
        EXPECT_EQ(Button_GlyphSize(), g);
        INimbButton* left = f.button(ButtonAction_ProgramStep, ButtonGlyph_Left);
        f.paintAll();
        const PixelRect r = left->mDrawRect;
        const int32_t yc = (r.T + r.B) / 2;
        const int32_t a = r.R - int32_t(double(float(r.W() / 2) + 1.5f * float(g)) + 0.5);
        const int32_t apart = Gui_ScaleX(6);
        const LICE_pixel ink = Skin_Color(34), fill = Skin_Color(30);
        const std::string at = "size " + std::to_string(size);
        EXPECT_EQ(f.pixel(a, yc), ink) << at << ": the tip";
        EXPECT_EQ(f.pixel(a - 1, yc), fill) << at;
        EXPECT_EQ(f.pixel(a + g, yc - g), ink) << at;
        EXPECT_EQ(f.pixel(a + g, yc - g - 1), fill) << at << ": half-height " << g << " above";
        EXPECT_EQ(f.pixel(a + g, yc + g), ink) << at;
        EXPECT_EQ(f.pixel(a + g, yc + g + 1), fill) << at << ": and below";
        EXPECT_EQ(f.pixel(a + apart, yc), ink) << at << ": the second tip";
        EXPECT_EQ(f.pixel(a + apart - 1, yc), fill) << at;
        EXPECT_EQ(f.pixel(a + apart + g, yc - g), ink) << at;

        left->Hide(true);
        INimbButton* right = f.button(ButtonAction_ProgramStep, ButtonGlyph_Right);
        f.paintAll();
        // The mirror image, counted from the left edge: the tip is at 760 + 22 = 782 and the
        // second one at 776.
        const int32_t b = r.L + int32_t(double(float(r.W() / 2) + 1.5f * float(g)) + 0.5);
        EXPECT_EQ(f.pixel(b, yc), ink) << at;
        EXPECT_EQ(f.pixel(b + 1, yc), fill) << at;
        EXPECT_EQ(f.pixel(b - g, yc - g), ink) << at;
        EXPECT_EQ(f.pixel(b - g, yc - g - 1), fill) << at;
        EXPECT_EQ(f.pixel(b - apart, yc), ink) << at;
        EXPECT_EQ(f.pixel(b - apart + 1, yc), fill) << at;

        right->Hide(true);
        f.button(ButtonAction_ProgramMenu, ButtonGlyph_Down);
        f.paintAll();
        // The down triangle hangs a third of g above yc and two thirds below: for g = 3 and yc =
        // 15 its base is row 14, from 774 to 780, and its tip is (777, 17).
        const int32_t cx = r.L + r.W() / 2;
        EXPECT_EQ(f.pixel(cx, yc + 2 * g / 3), ink) << at << ": the down triangle's tip";
        EXPECT_EQ(f.pixel(cx, yc + 2 * g / 3 + 1), fill) << at;
        EXPECT_EQ(f.pixel(cx - g, yc - g / 3), ink) << at;
        EXPECT_EQ(f.pixel(cx + g, yc - g / 3), ink) << at;
        EXPECT_EQ(f.pixel(cx, yc - g / 3 - 1), fill) << at;
    }
}

TEST(Button, HoverRedrawsOnlyOnAChangeInTheSelectedColours)
{
    ButtonFixture f;
    // Slot 31 gets a colour of its own, so the hovered fill can't be mistaken for the plain one in
    // slot 30. The skin is global, so the defaults are put back at the end for the tests that
    // follow.
    g_SkinManager->mColors[31] = ArgbColor{255, 1, 2, 3};
    INimbButton* b = f.button(ButtonAction_PageStep, ButtonGlyph_Left);
    f.paintAll();
    EXPECT_EQ(f.pixel(b->mDrawRect.L + 1, b->mDrawRect.T + 1), Skin_Color(30));
    b->MouseOver(0, 0, nullptr);
    EXPECT_TRUE(b->IsDirty());
    f.paintAll();
    EXPECT_EQ(f.pixel(b->mDrawRect.L + 1, b->mDrawRect.T + 1), LICE_ARGB(255, 1, 2, 3));
    b->MouseOver(0, 0, nullptr);
    EXPECT_FALSE(b->IsDirty()) << "no change, no redraw";
    b->MouseOut();
    EXPECT_TRUE(b->IsDirty());
    Skin_SetDefaults();
}

TEST(Button, TheCaptionIsDrawnCentredByItsInk)
{
    // A first fixture has to exist before the fonts are asked for; the one that is painted comes
    // after the check.
    ButtonFixture registers;
    if (!EditorFixture_HasFonts()) GTEST_SKIP() << "no Oxanium fonts";
    ButtonFixture f;
    INimbButton* b = f.button(ButtonAction_PageStep, ButtonGlyph_Caption, "MENU");
    f.paintAll();
    const PixelRect& r = b->mDrawRect;
    // Grows a box round each pixel that differs from the fill, leaving out the button's outermost
    // pixels so that its outline isn't taken for ink. The start values lie outside the button, so
    // the first such pixel replaces all four.
    int32_t top = 10000, bottom = -1, left = 10000, right = -1;
    for (int32_t y = r.T + 1; y < r.B; ++y)
        for (int32_t x = r.L + 1; x < r.R; ++x)
            if (f.pixel(x, y) != Skin_Color(30))
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    EXPECT_EQ(top,
              Control_InkTop(r, gs.mExtraBold14InkHeight, gs.mExtraBold14InkTop) + gs.mExtraBold14InkTop);
    EXPECT_EQ(bottom - top + 1, gs.mExtraBold14InkHeight);
    // Compares the free space on both sides, allowing two pixels: margins of 5 and 6 differ by 1
    // and pass.
    EXPECT_LE(std::abs((left - r.L) - (r.R - right)), 2) << "centred";
}
