/*
 * Turns a press on a tab into a switch of visible controls and a stored choice. The tab passes its
 * index to the selector, whose SelectBlock first has ShowBlock update the tabs and the groups,
 * then stores the index in the engine under the lock. The selector paints nothing: it places the
 * tabs, and they paint themselves and their LEDs. Its own rectangle must be set before Rescale,
 * because the tab and LED rectangles are derived from it.
 */
#include "editor/controls/block_selector.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/control_edit.h"
#include "editor/controls/led.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/editor_plug.h"
#include "editor/infra/skin_slots.h"

namespace
{

constexpr PixelRect kPlaceholder{0, 0, 1, 1};
const char* const kTabCaptions[2] = {"ARP / MAIN", "SETTINGS"};

void setSelected(INimbBlockSelectorBox* tab, uint8_t selected)
{
    if (tab->mSelected == selected) return;
    tab->mSelected = selected;
    tab->SetDirty();
}

} // namespace

INimbBlockSelectorBox::INimbBlockSelectorBox(EditorPlug* plugin, IGraphics* graphics,
                                             INimbBlockSelector* selector, int32_t index)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, kBlendAlpha),
      mLed(new INimbLED(plugin, graphics, 1, Slot::bar_FillColor)), mSelector(selector), mIndex(index)
{
}

INimbBlockSelectorBox::~INimbBlockSelectorBox()
{
    // The LED is never added to the graphics context here, so the tab has to scale, draw and
    // delete it.
    delete mLed;
}

void INimbBlockSelectorBox::MouseDown(int32_t, int32_t, const MouseMods*)
{
    if (mSelector) mSelector->SelectBlock(mIndex);
}

void INimbBlockSelectorBox::MouseOver(int32_t, int32_t, const MouseMods*)
{
    Control_SetHover(this, &mHover, 1);
}

void INimbBlockSelectorBox::MouseOut()
{
    Control_SetHover(this, &mHover, 0);
}

void INimbBlockSelectorBox::Rescale()
{
    // The offset that centres the LED vertically is also used from the left edge. A tab 25 high
    // with a 13 pixel LED gives o = 6.
    const int32_t s = Gui_ScaleX(13.0f), o = (mDrawRect.B - mDrawRect.T - s) / 2;
    const PixelRect& r = mDrawRect;
    mLed->mDrawRect = mLed->mMouseRect = PixelRect{r.L + o, r.T + o, r.L + o + s, r.T + o + s};
    mLed->Rescale();
}

bool INimbBlockSelectorBox::Draw(IGraphics* graphics)
{
    if (mIsHidden) return true;
    const PixelRect& r = mDrawRect;
    Control_DrawRoundBox(graphics, r, Slot::bar_FillColor, Slot::gui_OutlineColor);
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const int32_t h = r.B - r.T;
    TextStyle style = Control_TextStyle(
        "Oxanium Bold", gs.mBold14Size,
        mHover || mSelected ? Slot::bar_LabelFontColorSel : Slot::bar_LabelFontColorNrm, kAlignLeft);
    // The text is inset by the tab's height on both sides, which keeps it clear of the LED's
    // square.
    PixelRect text{r.L + h, Control_InkTop(r, gs.mBold14InkHeight, gs.mBold14InkTop), r.R - h, r.B - 1};
    graphics->DrawTextInRect(&style, kTabCaptions[mIndex == 1 ? 1 : 0], &text);
    // The LED takes its state here, at each draw, so changing mSelected needs no more than a
    // redraw of the tab.
    mLed->mLit = mSelected;
    mLed->Draw(graphics);
    return true;
}

INimbBlockSelector::INimbBlockSelector(EditorPlug* plugin, IGraphics* graphics)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, kBlendAlpha)
{
    mAcceptsMouse = 0;
    for (int32_t i = 0; i < 2; ++i)
    {
        mTabs[i] = new INimbBlockSelectorBox(plugin, graphics, this, i);
        graphics->AddControl(mTabs[i]);
    }
}

void INimbBlockSelector::Rescale()
{
    const PixelRect& r = mDrawRect;
    mGap = Gui_ScaleX(10.0f);
    // Both edges of a tab count as its pixels. From L = 0 to R = 209 with a gap of 10, each tab is
    // 100 wide: 0 to 99 and 110 to 209. An odd pixel left by the division widens the gap.
    mTabWidth = (r.R - r.L - mGap + 1) / 2;
    mTabs[0]->mDrawRect = mTabs[0]->mMouseRect = PixelRect{r.L, r.T, r.L + mTabWidth - 1, r.B};
    mTabs[1]->mDrawRect = mTabs[1]->mMouseRect = PixelRect{r.R - mTabWidth + 1, r.T, r.R, r.B};
    for (INimbBlockSelectorBox* tab : mTabs)
        tab->Rescale();
}

void INimbBlockSelector::SelectBlock(int32_t i)
{
    // The display switches before the engine is checked, so the tabs work without one.
    ShowBlock(i);
    if (!mPlugin || !mPlugin->Engine) return;
    // The host's gesture opens before the lock is taken and closes after its scope has ended.
    const bool own = Control_BeginPressEdit(this, Par::SelectedLayer);
    {
        EngineLock hold(mPlugin);
        Param_Set(mPlugin->Engine, Par::SelectedLayer, mPlugin->Engine->ActiveProgram, i, 0);
        Param_CommitGuiEdit(hold, mPlugin->Engine, Par::SelectedLayer);
    }
    if (own) mPlugin->EndHostParamEdit(Par::SelectedLayer);
}

void INimbBlockSelector::ShowBlock(int32_t i)
{
    const bool settings = i == 1;
    setSelected(mTabs[0], !settings);
    setSelected(mTabs[1], settings);
    // Hide first, then show: the two blocks share the same place.
    const int32_t hide = settings ? 1 : 2, show = settings ? 2 : 1;
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t k = 0; k < mGraphics->NControls(); ++k)
        {
            IControl* c = mGraphics->GetControl(k);
            if (c->mGroup == (pass == 0 ? hide : show)) c->Hide(pass == 0);
        }
    if (mLeftPanel) mLeftPanel->SetDirty();
    SetDirty();
    mTabs[0]->SetDirty();
    mTabs[1]->SetDirty();
}
