/*
 * Draws framed buttons and turns a press into a step or a menu, chosen by mAction, with the glyph
 * giving the direction. Page and pattern steps change the engine under its lock, inside a host
 * gesture. A program step goes through stepProgram, which opens the gestures, lets selectProgram
 * leave a chain and select the program, then refreshes the editor and closes the gestures. The
 * main menu button replaces the press with a callback and uses none of these actions.
 */
#include "editor/controls/button.h"

#include "core/engine/arp_engine.h"
#include "core/engine/chain.h"
#include "core/engine/program.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/control_edit.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/editor_plug.h"

#include <cstdio>

namespace
{

constexpr PixelRect kPlaceholder{0, 0, 1, 1};

// The previous or next program; none past the first or the last. False when there is none.
bool selectProgram(EditorPlug* plug, int32_t delta)
{
    ArpEngine* engine = plug->Engine;
    // The current program and chain move with a playing chain: read and change them at once.
    EngineLock hold(plug);
    const int32_t target = engine->ActiveProgram + delta;
    // This test comes before the chain is touched: at program 0 a step of -1 gives target -1, and
    // both the chain and the program stay as they are.
    if (target < 0 || target > kProgramCount - 1) return false;
    // Choosing a program by hand leaves the chain that chose it.
    if (engine->ActiveChain >= 0)
    {
        Param_Set(engine, Par::CurChain, engine->ActiveProgram, -1, 0);
        Chain_OnSelect(engine);
        plug->GUI_UpdateParam(Par::CurChain);
        Param_CommitGuiEdit(hold, engine, Par::CurChain);
    }
    Program_Select(engine, int16_t(target), 0);
    return true;
}

// The plug-in and its engine must exist; MouseDown checks both before it calls this.
void stepProgram(IControl* button, int32_t delta)
{
    EditorPlug* plug = button->mPlugin;
    // The host's program and a chain left are the press's edits.
    const int32_t ids[] = {int32_t(kPresetParamId), Par::CurChain};
    // Whether a chain will be left is known only under the lock, so both gestures are opened
    // beforehand. The flags remember which of them this press must close itself.
    bool own[2];
    for (int32_t k = 0; k < 2; ++k)
        own[k] = Control_BeginPressEdit(button, ids[k]);
    if (selectProgram(plug, delta))
    {
        // The refresh and the hook Program_Select would run, once the lock is released.
        plug->GUI_UpdateProgram();
        plug->ProgramSelectedHook();
    }
    // Closes in the reverse order of opening, so the chain's gesture ends inside the program's.
    for (int32_t k = 1; k >= 0; --k)
        if (own[k]) plug->EndHostParamEdit(ids[k]);
}

} // namespace

INimbButton::INimbButton(EditorPlug* plugin, IGraphics* graphics, const char* caption, int32_t glyph)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, BlendSpec{0, 1.0f}), mGlyph(glyph)
{
    // A null caption becomes empty, and one longer than 19 characters is cut to fit with its
    // terminator.
    std::snprintf(mCaption, sizeof mCaption, "%s", caption ? caption : "");
}

int32_t Button_GlyphSize()
{
    return int32_t(3.0f * g_GuiSizeInfo->mScaleX + 0.5f);
}

bool INimbButton::Draw(IGraphics* graphics)
{
    if (mIsHidden) return true;
    const PixelRect& r = mDrawRect;
    const int32_t g = Button_GlyphSize();
    const LICE_pixel ink = Skin_Color(mHover ? 35 : 34);
    graphics->FillRectangle(Skin_Color(mHover ? 31 : 30), r, &kBlendAlpha);
    graphics->DrawRectOutline(Skin_Color(mHover ? 33 : 32), r);
    const int32_t yc = (r.T + r.B) / 2, W = r.W();
    // W / 2 + 1.5 g in single precision, rounded by adding 0.5 in double.
    const int32_t reach = int32_t(double(float(W / 2) + 1.5f * float(g)) + 0.5);
    const int32_t apart = Gui_ScaleX(6);
    switch (mGlyph)
    {
    case ButtonGlyph_Caption:
    {
        const GuiSizeInfo& gs = *g_GuiSizeInfo;
        TextStyle style =
            Control_TextStyle("Oxanium ExtraBold", gs.mExtraBold14Size, mHover ? 35 : 34, kAlignCenter);
        PixelRect text{r.L, Control_InkTop(r, gs.mExtraBold14InkHeight, gs.mExtraBold14InkTop), r.R, r.B - 1};
        graphics->DrawTextInRect(&style, mCaption, &text);
        break;
    }
    case ButtonGlyph_Left:
        // Here a is the tip, with the base g to its right. A width of 40 and g = 3 give a reach of
        // int(20 + 4.5 + 0.5) = 25, so at scale 1 the tips lie 25 and 19 pixels left of R and the
        // last base 16, which puts the pair about the middle.
        for (int32_t a : {r.R - reach, r.R - reach + apart})
            graphics->FillTriangle(ink, a + g, yc - g, a, yc, a + g, yc + g, &kBlendCopy);
        break;
    case ButtonGlyph_Right:
        for (int32_t b : {r.L + reach, r.L + reach - apart})
            graphics->FillTriangle(ink, b - g, yc - g, b, yc, b - g, yc + g, &kBlendCopy);
        break;
    case ButtonGlyph_Down:
    {
        const int32_t cx = r.L + W / 2;
        // The base lies a third of g above yc and the tip two thirds below, so the triangle's
        // centre of mass sits near yc. With g = 5 integer division gives 1 above and 3 below.
        graphics->FillTriangle(ink, cx - g, yc - g / 3, cx, yc + 2 * g / 3, cx + g, yc - g / 3, &kBlendCopy);
        break;
    }
    default:
        break;
    }
    return true;
}

void INimbButton::MouseDown(int32_t, int32_t, const MouseMods*)
{
    if (!mPlugin || !mPlugin->Engine) return;
    ArpEngine* engine = mPlugin->Engine;
    // Any glyph but the left one counts as +1, so a caption button can step a page or a pattern
    // forward.
    const int8_t step = mGlyph == ButtonGlyph_Left ? -1 : 1;
    switch (mAction)
    {
    case ButtonAction_PageStep:
    case ButtonAction_PatternShift:
    {
        // The page or the shift the press steps is its edit for the host.
        const int32_t id = mAction == ButtonAction_PageStep ? Par::PageSelected : Par::PatternShift;
        const bool own = Control_BeginPressEdit(this, id);
        {
            EngineLock hold(mPlugin);
            if (mAction == ButtonAction_PageStep)
                Page_Step(engine, step);
            else
                Program_PatternShift(engine, step);
        }
        if (own) mPlugin->EndHostParamEdit(id);
        break;
    }
    case ButtonAction_ProgramStep:
        // Unlike the page and pattern steps, a program step needs an arrow: with a caption or the
        // down glyph the press does nothing.
        if (mGlyph == ButtonGlyph_Left || mGlyph == ButtonGlyph_Right) stepProgram(this, step);
        break;
    case ButtonAction_ProgramMenu:
        mPlugin->Menu_Programs(this, 1);
        break;
    default:
        break;
    }
}

void INimbButton::MouseOver(int32_t, int32_t, const MouseMods*)
{
    Control_SetHover(this, &mHover, 1);
}

void INimbButton::MouseOut()
{
    Control_SetHover(this, &mHover, 0);
}

void INimbMainMenuButton::MouseDown(int32_t, int32_t, const MouseMods*)
{
    if (mOpenMenu) mOpenMenu(this);
}
