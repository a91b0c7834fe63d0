#include "editor/controls/lane_mark.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_store.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/control_edit.h"
#include "editor/infra/editor_plug.h"
#include "editor/infra/skin_slots.h"
#include "editor/menus/loss_question.h"
#include "framework/igraphics.h"
#include "framework/popup_menu.h"

#include <memory>

INimbMark::INimbMark(EditorPlug* plugin, IGraphics* graphics, int32_t paramIndex, int32_t mode)
    : IControl(plugin, PixelRect{0, 0, 1, 1}, graphics, paramIndex, 1, kBlendAlpha), mMode(mode)
{
}

int32_t INimbMark::storedValue() const
{
    const ArpEngine* engine = mPlugin ? mPlugin->Engine : nullptr;
    return engine ? Param_Get(engine, mParamIndex, engine->ActiveProgram, 0) : 0;
}

bool INimbMark::Draw(IGraphics* graphics)
{
    if (mMode == Mark_Toggle)
        DrawToggle(graphics);
    else if (mMode == Mark_Selector)
        DrawSelector(graphics);
    return true;
}

void INimbMark::drawFrame(IGraphics* g)
{
    const PixelRect& r = mDrawRect;
    Control_Fill(g, r.L + 1, r.T + 1, r.W() - 1, r.H() - 1, Slot::scr_BackColor, true);
    // The corners are cut.
    const int32_t frame = mLitFrame ? Slot::led_OnColorInner : Slot::led_OffColorInner;
    Control_Line(g, r.L + 1, r.T, r.R - 1, r.T, frame, false);
    Control_Line(g, r.L + 1, r.B, r.R - 1, r.B, frame, false);
    Control_Line(g, r.L, r.T + 1, r.L, r.B - 1, frame, false);
    Control_Line(g, r.R, r.T + 1, r.R, r.B - 1, frame, false);
}

void INimbMark::DrawToggle(IGraphics* g)
{
    if (mIsHidden) return;
    drawFrame(g);
    const PixelRect& r = mDrawRect;
    const int32_t s = Gui_ScaleX(2.7f), n = (r.H() + 1) - (2 * s + 6);
    const int32_t y0 = r.T + (r.H() + 1) / 2 - n / 2;
    const int32_t outer = storedValue() != 0 ? Slot::led_OnColorInner : Slot::led_OffColorInner;
    Control_Fill(g, r.L + 2, y0, r.W() - 3, n, Slot::led_OnColorInner, true);
    Control_Fill(g, r.L + 2, r.T + 2, r.W() - 3, s, outer, true);
    Control_Fill(g, r.L + 2, r.B - s - 1, r.W() - 3, s, outer, true);
}

void INimbMark::DrawSelector(IGraphics* g)
{
    if (mIsHidden) return;
    drawFrame(g);
    const PixelRect& r = mDrawRect;
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const char digit[2] = {char('1' + storedValue()), 0};
    TextStyle style = Control_TextStyle("Oxanium Bold", gs.mBold14Size, Slot::led_OnColorInner, kAlignCenter);
    PixelRect text{r.L + 1, Control_InkTop(r, gs.mBold14InkHeight, gs.mBold14InkTop), r.R, r.B - 1};
    g->DrawTextInRect(&style, digit, &text);
}

namespace
{

// The choice is an edit of its own. Another mode clears the gate lane, whose old values mean
// something else in it: where the lane holds more than its defaults the user is asked first,
// and no keeps the lane and the mode. The question names the program the menu was shown for;
// a program that is no longer current by the answer is left alone.
void chooseGateMode(IGraphics* graphics, EditorPlug* plug, int32_t index, const EditTarget& target,
                    int32_t mode)
{
    LossQuestion question{};
    {
        EngineLock hold(plug);
        const ArpEngine* e = plug->Engine;
        if (!e || e->ActiveProgram != target.program) return;
        LossQuestion_GateModeChange(e, target.program, mode, &question);
    }
    LossQuestion_Confirm(graphics, question,
                         [plug, index, target, mode]
                         { Control_ApplyGestureEdit(plug, index, mode, 0, &target); });
}

} // namespace

void INimbMark::MouseDown(int32_t, int32_t, const MouseMods*)
{
    if (mMode == Mark_Toggle)
    {
        Control_ApplyEdit(this, mParamIndex, 1 - Control_ReadParam(mPlugin, mParamIndex, 0), 0);
        return;
    }
    if (mMode != Mark_Selector || !mGraphics) return;
    auto menu = std::make_unique<PopupMenuDef>();
    menu->AddItem("1: GATE / STEP");
    menu->AddItem("2: CHANNEL / STEP");
    const PixelRect& r = mDrawRect;
    // The program the menu is shown for: a playing chain may move on meanwhile.
    const EditTarget target = Control_EditTarget(mPlugin);
    mGraphics->PopupMenu(
        std::move(menu), PixelRect{r.L, r.T + 1, r.R, r.B},
        [graphics = mGraphics, plug = mPlugin, index = mParamIndex, target](const PopupMenuDef* chosen)
        {
            if (chosen) chooseGateMode(graphics, plug, index, target, chosen->mChosen);
        });
}

// The frame is lit while hovered.
void INimbMark::MouseOver(int32_t, int32_t, const MouseMods*)
{
    mLitFrame = 1;
    Control_SetHover(this, &mHover, 1);
}

void INimbMark::MouseOut()
{
    mLitFrame = 0;
    Control_SetHover(this, &mHover, 0);
}
