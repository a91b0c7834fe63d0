/*
 * Shows a parameter of the current program as a box with a caption and flips it on a left press.
 * Draw reads the value afresh each time, so no copy is kept in the control. A press reads the
 * value under the lock, then hands the opposite one to the shared edit sequence.
 */
#include "editor/controls/check_box.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_store.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/control_edit.h"
#include "editor/infra/editor_plug.h"

#include <cstdio>

INimbCheckBox::INimbCheckBox(EditorPlug* plugin, IGraphics* graphics, int32_t paramIndex, const char* caption,
                             int32_t backgroundSlot)
    : IControl(plugin, PixelRect{0, 0, 1, 1}, graphics, paramIndex, 1, BlendSpec{0, 1.0f}),
      mBgSlot(backgroundSlot)
{
    std::snprintf(mCaption, sizeof mCaption, "%s", caption ? caption : "");
}

bool INimbCheckBox::Draw(IGraphics* graphics)
{
    if (mIsHidden) return true;
    const PixelRect& r = mDrawRect;
    if (mBgSlot != 0) Control_Fill(graphics, r.L, r.T, r.W(), r.H(), mBgSlot, true);
    // The square is 13 design pixels wide but as high as the control, so it is square only if the
    // control's height matches.
    const int32_t boxR = r.L + Gui_ScaleX(13) - 1;
    graphics->DrawRectOutline(Skin_Color(mHover ? 8 : 7), {r.L, r.T, boxR, r.B});
    const ArpEngine* engine = mPlugin ? mPlugin->Engine : nullptr;
    // Param_Get is called directly because drawing already runs under the plug-in's lock. With L =
    // 0 and boxR = 12 the mark covers pixels 2 to 10, which leaves one clear pixel inside the
    // outline.
    if (engine && Param_Get(engine, mParamIndex, engine->ActiveProgram, 0) != 0)
        Control_Fill(graphics, r.L + 2, r.T + 2, (boxR - 1) - (r.L + 2), (r.B - 1) - (r.T + 2), 7, true);
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    TextStyle style = Control_TextStyle("Oxanium Medium", Gui_ScaleY(14), mHover ? 8 : 7, kAlignLeft);
    PixelRect text{boxR + Gui_ScaleX(5), Control_InkTop(r, gs.mMedium14XInkHeight, gs.mMedium14XInkTop), r.R,
                   r.B};
    graphics->DrawTextInRect(&style, mCaption, &text);
    return true;
}

void INimbCheckBox::MouseDown(int32_t, int32_t, const MouseMods* mods)
{
    const ArpEngine* engine = mPlugin ? mPlugin->Engine : nullptr;
    if (!mods || !mods->l || !engine) return;
    // 1 - value turns 0 into 1 and 1 into 0, which relies on the parameter holding nothing else.
    Control_ApplyEdit(this, mParamIndex, 1 - Control_ReadParam(mPlugin, mParamIndex, 0), 0);
}

void INimbCheckBox::MouseOver(int32_t, int32_t, const MouseMods*)
{
    Control_SetHover(this, &mHover, 1);
}

void INimbCheckBox::MouseOut()
{
    Control_SetHover(this, &mHover, 0);
}
