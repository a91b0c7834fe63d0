/*
 * Turns mouse input on value boxes into parameter edits and draws the boxes, their arrow buttons
 * and their badges. The box works out new values from drags and wheel notches itself, while an
 * arrow button calls back into the container that created it, which steps the value or opens a
 * list. Draw reads the value from the engine on each call, so the text shown does not depend on a
 * copy kept in the control. A press has to precede a drag, because the drag measures from what
 * MouseDown recorded. Engine reads that prepare an edit or a list are grouped under EngineLock,
 * which is released before the edit runs or the menu opens.
 */
#include "editor/controls/value_box.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/control_edit.h"
#include "editor/controls/label.h"
#include "editor/infra/editor_plug.h"
#include "framework/popup_menu.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// The controls here are constructed with this rectangle; a container gives its children their real
// ones in Rescale.
constexpr PixelRect kPlaceholder{0, 0, 1, 1};
constexpr int32_t kVelocityFirst = Par::LaneFirst + kLaneSteps * Lane_Velocity;

// Null when the control has no plug-in, so callers test the result before using the engine.
ArpEngine* engineOf(const IControl* c)
{
    return c->mPlugin ? c->mPlugin->Engine : nullptr;
}

// max - min + 1 of the definition as the engine sees it, as a 16-bit number.
int16_t valueCount(const ParamDef& d)
{
    // Both ends count: a range of -24 to 24 gives 49.
    return int16_t(d.max - d.min + 1);
}

// Velocity cells while Fine velocity adj. is off move in steps of 16.
bool coarseVelocity(const IControl* c, const ArpEngine* engine)
{
    // Dereferences the engine, so the caller must have tested it; both callers also hold the
    // EngineLock here.
    return c->mBaseParamIdx >= kVelocityFirst && c->mBaseParamIdx < kVelocityFirst + kLaneSteps &&
           engine->BankParams[Par::FineVelocity] == 0;
}

// A bit mask with more than one of its lowest n bits set shows no single value.
bool severalBits(int32_t mask, int32_t n)
{
    // With n = 3, mask 5 has bits 0 and 2 set and gives true, while mask 4 gives false. Bits from
    // n upward are ignored.
    int32_t count = 0;
    for (int32_t b = 0; b < n; ++b)
        count += (mask >> b) & 1;
    return count > 1;
}

// Keeps the drawn and the clickable area identical, then lets the control rebuild whatever depends
// on its size. Rescale must come last, as it may read the new rectangle.
void setRects(IControl* c, const PixelRect& r)
{
    c->mDrawRect = r;
    c->mMouseRect = r;
    c->Rescale();
}

} // namespace

// --- INimbDragBox

INimbDragBox::INimbDragBox(EditorPlug* plugin, IGraphics* graphics, int32_t paramIndex, int32_t pageCount)
    : IControl(plugin, kPlaceholder, graphics, paramIndex, pageCount, BlendSpec{0, 1.0f})
{
}

bool INimbDragBox::Draw(IGraphics* graphics)
{
    if (mIsHidden) return true;
    const ArpEngine* engine = engineOf(this);
    if (!engine) return true;
    const PixelRect& r = mDrawRect;
    const int32_t i = mParamIndex;
    // A marked box keeps its frame colour under the pointer; hover then shows only in the fill.
    const int32_t frame = mMarked ? 6 : mHover ? 2 : 1;
    graphics->FillRectangle(Skin_Color(mHover ? 4 : 3), r, &kBlendCopy);
    graphics->DrawRectOutline(Skin_Color(frame), r);

    const int32_t v = Param_Get(engine, i, engine->ActiveProgram, 1);
    char text[kParamTextLength];
    if (i >= Par::LaneFirst)
        Param_FormatValue(engine, i, text, -1);
    else
        Param_GetDisplayText(engine, i, text);

    const ParamDef& def = Param_GetDef(i);
    // The text has one colour at the definition's reference value and another away from it. For a
    // bit mask equality is not enough: with several bits set it is coloured as away from the
    // reference.
    bool atReference = v == def.ref;
    if (atReference && def.kind == ParamKind_BitMask)
    {
        // The number of values serves as the number of bits to test, at most 7: a count of 12 is
        // cut to 7, a count of 4 stays.
        const int32_t n = std::min<int32_t>(valueCount(Param_GetDefEx(engine, i)), 7);
        atReference = !severalBits(Param_Get(engine, i, engine->ActiveProgram, 0), n);
    }
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    TextStyle style =
        Control_TextStyle("Oxanium SemiBold", gs.mSemiBold14Size, atReference ? 5 : 6, kAlignCenter);
    PixelRect box{r.L, Control_InkTop(r, gs.mSemiBold14InkHeight, gs.mSemiBold14InkTop), r.R, r.B - 1};
    graphics->DrawTextInRect(&style, text, &box);
    return true;
}

void INimbDragBox::MouseDown(int32_t, int32_t y, const MouseMods* mods)
{
    const ArpEngine* engine = engineOf(this);
    if (!mods || !mods->l || !engine) return;
    // The value and the height at the press are the fixed origin of the whole drag. mLastValue
    // starts equal to the value, so a movement too small to change it causes no edit.
    mDragStartValue = Control_ReadParam(mPlugin, mParamIndex, 1);
    mLastValue = mDragStartValue;
    mDragStartY = y;
    SetDirty();
}

void INimbDragBox::MouseUp(int32_t, int32_t, const MouseMods*)
{
    // Nothing is stored here: the drag has already applied its edits as the pointer moved.
    SetDirty();
}

void INimbDragBox::MouseDrag(int32_t, int32_t y, int32_t, int32_t, const MouseMods* mods)
{
    const ArpEngine* engine = engineOf(this);
    if (!mods || !mods->l || !engine) return;
    int16_t range;
    bool coarse;
    {
        // The range and the velocity grid are the engine's, which the audio thread may change.
        EngineLock hold(mPlugin);
        // Taken again on each movement, so a range that changes during the drag affects the next
        // step at once.
        range = valueCount(Param_GetDefEx(engine, mParamIndex));
        coarse = coarseVelocity(this, engine);
    }
    // The square root keeps wide ranges manageable. With 100 values, 30 pixels up give 10 * (600 *
    // 0.07) / 100 = 4.2, which becomes 4 steps; in coarse mode 12.6 becomes 13.
    float delta = std::sqrt(float(range)) * (float(20 * (mDragStartY - y)) * 0.07f) / 100.0f;
    if (mListMode) delta = -delta;
    if (coarse) delta *= 3.0f;
    const int32_t n = mDragStartValue + int32_t(double(delta) + 0.5);
    // Computed from the press, not from the previous event, so rounding does not add up and moving
    // back to the start restores the value. n is not limited to the range here, and mLastValue
    // holds the value requested, not the one stored.
    if (n != mLastValue) Control_ApplyEdit(this, mParamIndex, n, 1);
    mLastValue = n;
}

void INimbDragBox::MouseWheel(int32_t, int32_t, const MouseMods*, int32_t d)
{
    const ArpEngine* engine = engineOf(this);
    if (!engine) return;
    const int32_t step = mListMode ? -d : d;
    int32_t c;
    bool coarse;
    {
        EngineLock hold(mPlugin);
        // Value and grid are read under one lock, so they belong to the same moment.
        c = Param_Get(engine, mParamIndex, engine->ActiveProgram, 1);
        coarse = coarseVelocity(this, engine);
    }
    // The + 8 rounds to the nearest multiple before stepping: from 70 one notch up gives (78 / 16
    // + 1) * 16 = 80, and from 72 it gives 96.
    const int32_t n = coarse ? ((c + 8) / 16 + step) * 16 : c + step;
    if (n != c) Control_ApplyGestureEdit(this, mParamIndex, n, 1);
}

void INimbDragBox::MouseOver(int32_t, int32_t, const MouseMods*)
{
    // The caption follows only when Control_SetHover returns true. mLabel is null for a bare box
    // and may be another container's caption when two boxes share one.
    if (Control_SetHover(this, &mHover, 1) && mLabel)
    {
        mLabel->mIsHighlighted = 1;
        mLabel->SetDirty();
    }
}

void INimbDragBox::MouseOut()
{
    if (Control_SetHover(this, &mHover, 0) && mLabel)
    {
        mLabel->mIsHighlighted = 0;
        mLabel->SetDirty();
    }
}

// --- INimbArrowButton

INimbArrowButton::INimbArrowButton(EditorPlug* plugin, IGraphics* graphics, INimbDragBoxBt* owner)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, BlendSpec{0, 1.0f}), mOwner(owner)
{
}

bool INimbArrowButton::Draw(IGraphics* graphics)
{
    if (mIsHidden) return true;
    const PixelRect& r = mDrawRect;
    graphics->FillRectangle(Skin_Color(mHover ? 13 : 12), r, &mBlend);
    graphics->DrawRectOutline(Skin_Color(mHover ? 11 : 10), r);
    const LICE_pixel mark = Skin_Color(mHover ? 15 : 14);
    // p is 1 for an odd height and moves the lower corner of a sideways triangle down by one
    // pixel.
    const int32_t g = Gui_ScaleX(3), cy = (r.T + r.B) / 2, p = r.H() % 2;
    if (mDirection == Arrow_Left)
    {
        // The tip lies a third of the way in and the base g pixels to its right; the right arrow
        // mirrors this at two thirds.
        const int32_t cx = r.L + r.W() / 3;
        graphics->FillTriangle(mark, cx + g, cy - g, cx, cy, cx + g, cy + p + g, &kBlendCopy);
    }
    else if (mDirection == Arrow_Right)
    {
        const int32_t cx = r.L + 2 * r.W() / 3;
        graphics->FillTriangle(mark, cx - g, cy - g, cx, cy, cx - g, cy + p + g, &kBlendCopy);
    }
    else
    {
        const int32_t cx = r.L + r.W() / 2;
        graphics->FillTriangle(mark, cx - g, cy - 1, cx, cy - 1 + g, cx + g, cy - 1, &kBlendCopy);
    }
    return true;
}

void INimbArrowButton::MouseDown(int32_t, int32_t, const MouseMods* mods)
{
    if (!mods || !mods->l || !mOwner) return;
    // A down arrow also passes 1, which has no effect because the list branch does not use the
    // delta.
    mOwner->StepOrChooseValue(mDirection == Arrow_Left ? -1 : 1);
}

void INimbArrowButton::MouseOver(int32_t, int32_t, const MouseMods*)
{
    Control_SetHover(this, &mHover, 1);
}

void INimbArrowButton::MouseOut()
{
    Control_SetHover(this, &mHover, 0);
}

// --- INimbDragBoxBt

INimbDragBoxBt::INimbDragBoxBt(EditorPlug* plugin, IGraphics* graphics, int32_t paramIndex, uint8_t listMode,
                               const char* caption, int32_t group, int32_t labelBackgroundSlot)
    : IControl(plugin, kPlaceholder, graphics, paramIndex, 1, BlendSpec{0, 1.0f}), mListMode(listMode)
{
    mGroup = group;
    if (graphics) graphics->KeepControl(this);

    // The box registers after the container, so parameter notifications reach the box.
    mBox = new INimbDragBox(plugin, graphics, paramIndex, 1);
    mBox->mListMode = listMode;
    mBox->mGroup = group;
    mFirstArrow = new INimbArrowButton(plugin, graphics, this);
    mFirstArrow->mDirection = listMode ? Arrow_Down : Arrow_Left;
    mFirstArrow->mGroup = group;
    mSecondArrow = new INimbArrowButton(plugin, graphics, this);
    mSecondArrow->mDirection = listMode ? Arrow_Down : Arrow_Right;
    mSecondArrow->mGroup = group;
    mCaption = new INimbLabel(plugin, graphics, 0, 0, 0, labelBackgroundSlot);
    mCaption->SetText(caption);
    mCaption->mGroup = group;
    mBox->mLabel = mCaption;
    mBadge = new INimbDragBoxMark(plugin, graphics);
    // The letter follows from the parameter's definition, so callers do not choose it.
    mBadge->mParamGroup = Param_GetDef(paramIndex).group;
    mBadge->mGroup = group;
    // Without graphics the children exist but join no control list.
    if (!graphics) return;
    for (IControl* child : {static_cast<IControl*>(mBox), static_cast<IControl*>(mFirstArrow),
                            static_cast<IControl*>(mSecondArrow), static_cast<IControl*>(mCaption),
                            static_cast<IControl*>(mBadge)})
        graphics->AddControl(child);
}

void INimbDragBoxBt::Hide(bool hide)
{
    // The children are drawn from the control list on their own, so the flag has to be set on each
    // of them.
    for (IControl* child : {static_cast<IControl*>(mBox), static_cast<IControl*>(mFirstArrow),
                            static_cast<IControl*>(mSecondArrow), static_cast<IControl*>(mCaption),
                            static_cast<IControl*>(mBadge)})
        child->Hide(hide);
}

void INimbDragBoxBt::Rescale()
{
    // Works from mDrawRect, which must be set before the call. With r = {0, 0, 100, 40}, a = 15
    // and b = 20, the first arrow spans 0 to 14, the box 16 to 84 and the second arrow 86 to 100,
    // all from row 21 to 40.
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const PixelRect& r = mDrawRect;
    const int32_t a = gs.mArrowWidth, b = gs.mBoxHeight;
    setRects(mBox, {r.L + a + 1, r.B - b + 1, r.R - a - 1, r.B});
    setRects(mFirstArrow, {r.L, r.B - b + 1, r.L + a - 1, r.B});
    setRects(mSecondArrow, {r.R - a + 1, r.B - b + 1, r.R, r.B});
    const int32_t inkH = gs.mMedium14InkHeight, inkT = gs.mMedium14InkTop;
    // In the same example the caption ends at row 20, and its height is the ink height plus the
    // space above the ink.
    setRects(mCaption, {r.L, r.B - inkH - inkT - b, r.R, r.B - b});
    const int32_t w = gs.mBadgeWidth, h = gs.mBadgeHeight;
    setRects(mBadge, {r.R - w, r.B - b - 1 - h, r.R, r.B - b - 1});
}

void INimbDragBoxBt::StepOrChooseValue(int32_t delta)
{
    ArpEngine* engine = engineOf(this);
    if (!engine || !mBox) return;
    const int32_t i = mBox->mParamIndex;
    if (!mListMode)
    {
        int32_t c = Control_ReadParam(mPlugin, i, 0);
        // A Cur_Chain below -1 stands for a program, not a chain: only stepping up leaves it, to -1.
        if (i == Par::CurChain && c < -1)
        {
            // With c = -5 a step down does nothing, while a step up counts from -1 and so requests
            // 0.
            if (delta < 1) return;
            c = -1;
        }
        Control_ApplyEdit(this, i, c + delta, 0);
        return;
    }
    // The items and the value stored come from one definition, the engine's, so a box
    // whose range depends on the context stores the value it showed.
    // Built under the lock, shown without it.
    ParamDef def;
    // Filled under the lock and copied into the callback, so the choice is applied to the program
    // and chain the list was built for.
    EditTarget target;
    auto menu = std::make_unique<PopupMenuDef>();
    {
        EngineLock hold(mPlugin);
        // The program the items are for, which a playing chain may move on from meanwhile.
        target = EditTarget{engine->ActiveProgram, engine->ActiveChain};
        def = Param_GetDefEx(engine, i);
        const int16_t count = valueCount(def);
        // Item k stands for the value min + k, which the callback relies on; skipping an item here
        // would shift the values stored for those after it.
        for (int32_t k = 0; k < count; ++k)
        {
            char text[kParamTextLength];
            Param_GetValueText(engine, i, text, k, 1);
            menu->AddItem(text);
        }
    }
    if (!mGraphics) return;
    // The choice is an edit of its own, when the menu answers, of the value the box showed.
    EditorPlug* plug = mPlugin;
    // The callback captures copies and neither this control nor the local definition, since it can
    // run after this method has returned.
    mGraphics->PopupMenu(std::move(menu), mDrawRect,
                         [plug, i, min = def.min, target](const PopupMenuDef* chosen)
                         {
                             // With a minimum of -2, choosing item 3 stores 1. A null pointer
                             // means nothing was chosen, and the value stays.
                             if (chosen) Control_ApplyGestureEdit(plug, i, min + chosen->mChosen, 0, &target);
                         });
}

// --- INimbDragBoxMark

INimbDragBoxMark::INimbDragBoxMark(EditorPlug* plugin, IGraphics* graphics)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, BlendSpec{0, 1.0f})
{
}

bool INimbDragBoxMark::Draw(IGraphics* graphics)
{
    // Program and chain badges share one background colour, bank and settings badges the other.
    const bool program = mParamGroup == ParamGroup_Program || mParamGroup == ParamGroup_Chain;
    const bool bank = mParamGroup == ParamGroup_Bank || mParamGroup == ParamGroup_Setting;
    if (mIsHidden || (!program && !bank)) return true;
    const PixelRect& r = mDrawRect;
    const int32_t L = r.L, T = r.T, R = r.R, B = r.B, H = r.H();
    graphics->FillRoundedRect(Skin_Color(program ? 16 : 17), {L, T + 1, R + 1, B}, &kBlendCopy, 1, true);
    // Heights of the middle bars: for H = 11, mP is T + 5 and mBS is T + 4, and the bar is drawn
    // one row below.
    const int32_t mP = T + int32_t(0.5f * float(H)), mBS = T + int32_t(0.4f * float(H));
    auto line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    { Control_Line(graphics, x1, y1, x2, y2, 69, false); };
    auto dot = [&](int32_t x, int32_t y)
    { Lice_PutPixel(graphics->GetDrawBitmap(), x, y, Skin_Color(69), 1.0f, LICE_BLIT_USE_ALPHA); };
    switch (mParamGroup)
    {
    case ParamGroup_Program: // P
        // The strokes leave out the corner pixels where the letter is round, here the two on the
        // right of the bowl.
        line(L + 2, T + 2, L + 2, B - 2);
        line(R - 2, T + 3, R - 2, mP);
        line(L + 3, T + 2, R - 3, T + 2);
        line(L + 3, mP + 1, R - 3, mP + 1);
        break;
    case ParamGroup_Bank: // B
        line(L + 2, T + 2, L + 2, B - 2);
        line(R - 2, T + 3, R - 2, mBS);
        line(R - 2, mBS + 2, R - 2, B - 3);
        line(L + 3, T + 2, R - 3, T + 2);
        line(L + 3, mBS + 1, R - 3, mBS + 1);
        line(L + 3, B - 2, R - 3, B - 2);
        break;
    case ParamGroup_Chain: // C
        line(L + 2, T + 3, L + 2, B - 3);
        line(L + 3, T + 2, R - 3, T + 2);
        // Single pixels end the two arms of the C and leave its right side open.
        dot(R - 2, T + 3);
        line(L + 3, B - 2, R - 3, B - 2);
        dot(R - 2, B - 3);
        break;
    // Only ParamGroup_Setting arrives here, as groups without a badge returned earlier.
    default: // S
        line(L + 2, T + 3, L + 2, mBS);
        line(R - 2, mBS + 2, R - 2, B - 3);
        line(L + 3, T + 2, R - 2, T + 2);
        line(L + 3, mBS + 1, R - 3, mBS + 1);
        line(L + 2, B - 2, R - 3, B - 2);
        break;
    }
    return true;
}
