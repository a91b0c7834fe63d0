/*
 * Builds and lays out one lane row and turns presses on its title and menu button into edits of
 * the active program. INimbDragBoxBar creates the parts and hands out their rectangles in Rescale;
 * the title and the cell line then place their own parts from theirs. A title press stores the
 * row's lane in SelectedBar. A menu press remembers the program, and the later choice runs one
 * lane request on that program, by way of the loss question.
 */
#include "editor/controls/lane_row.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/control_edit.h"
#include "editor/controls/label.h"
#include "editor/controls/lane_mark.h"
#include "editor/controls/led.h"
#include "editor/controls/value_box.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/editor_plug.h"
#include "editor/infra/skin_slots.h"
#include "editor/menus/loss_question.h"
#include "framework/popup_menu.h"

#include <cstdio>
#include <memory>

namespace
{

constexpr PixelRect kPlaceholder{0, 0, 1, 1};
constexpr int32_t kGateLaneFirst = Par::LaneFirst + kLaneSteps * Lane_Gate;

// The rectangle is stored before Rescale runs, because the title and the cell line read it there
// to place their own parts.
void setRects(IControl* c, const PixelRect& r)
{
    c->mDrawRect = c->mMouseRect = r;
    c->Rescale();
}

// What a lane menu item asks of the plug-in.
enum class LaneAction
{
    None,
    Initialize,
    ShiftUp,
    ShiftDown,
    AllOff,
    FlipValues,
    AllFixed,
};

// One row of a lane menu. The chosen index is used directly on the table, so a separator needs an
// entry as well: in kPlainMenu "Shift up" is entry 2, after "Initialize" and the separator.
struct LaneMenuItem
{
    const char* text; // nullptr: a separator
    LaneAction action;
};

constexpr LaneMenuItem kPlainMenu[] = {{"Initialize", LaneAction::Initialize},
                                       {nullptr, LaneAction::None},
                                       {"Shift up", LaneAction::ShiftUp},
                                       {"Shift down", LaneAction::ShiftDown}};
constexpr LaneMenuItem kStepTypeMenu[] = {{"Initialize", LaneAction::Initialize},
                                          {nullptr, LaneAction::None},
                                          {"Set all to 'Off'", LaneAction::AllOff}};
constexpr LaneMenuItem kKeySelectMenu[] = {{"Initialize", LaneAction::Initialize},
                                           {nullptr, LaneAction::None},
                                           {"Shift up", LaneAction::ShiftUp},
                                           {"Shift down", LaneAction::ShiftDown},
                                           {nullptr, LaneAction::None},
                                           {"Flip values", LaneAction::FlipValues},
                                           {"Set all to 'Fixed'", LaneAction::AllFixed}};

// Fills the menu in table order and hands the table back with its length. The pointer outlives the
// caller because the tables are namespace constants; the menu's callback depends on that.
template <size_t N>
void addItems(PopupMenuDef* menu, const LaneMenuItem (&items)[N], const LaneMenuItem** out, int32_t* count)
{
    for (const LaneMenuItem& item : items)
        item.text ? menu->AddItem(item.text) : menu->AddSeparator();
    *out = items;
    *count = int32_t(N);
}

} // namespace

// --- INimbFrameRect

INimbFrameRect::INimbFrameRect(EditorPlug* plugin, IGraphics* graphics, const PixelRect& rect)
    : IControl(plugin, rect, graphics, -1, 1, kBlendAlpha)
{
}

bool INimbFrameRect::Draw(IGraphics* graphics)
{
    Control_DrawRoundBox(graphics, mDrawRect, Slot::bar_FillColor, Slot::gui_OutlineColor);
    return true;
}

// --- INimbBarLabel

INimbBarLabel::INimbBarLabel(EditorPlug* plugin, IGraphics* graphics)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, kBlendAlpha),
      mLED(new INimbLED(plugin, graphics, 1, Slot::bar_FillColor)),
      mLabel(new INimbLabel(plugin, graphics, 5, 0, 0, Slot::bar_FillColor))
{
}

// Neither part was passed to AddControl, so the title frees them itself.
INimbBarLabel::~INimbBarLabel()
{
    delete mLED;
    delete mLabel;
}

// The LED is centred in the square at the left end: with h 21 and s 13, o is 4 and the LED spans 4
// to 17 both ways. The text starts at h, where that square ends.
void INimbBarLabel::Rescale()
{
    const PixelRect& r = mDrawRect;
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const int32_t h = r.H();
    setRects(mLabel, {r.L + h, Control_InkTop(r, gs.mBold14InkHeight, gs.mBold14InkTop), r.R, r.B - 1});
    const int32_t s = Gui_ScaleX(13.0f), o = (h - s) / 2;
    setRects(mLED, {r.L + o, r.T + o, r.L + o + s, r.T + o + s});
}

bool INimbBarLabel::Draw(IGraphics* graphics)
{
    mLED->Draw(graphics);
    mLabel->Draw(graphics);
    return true;
}

void INimbBarLabel::MouseDown(int32_t, int32_t, const MouseMods*)
{
    if (!mRow || !mPlugin || !mPlugin->Engine) return;
    ArpEngine* engine = mPlugin->Engine;
    // The title has no parameter of its own: the press's edit is this one change.
    const bool own = Control_BeginPressEdit(this, Par::SelectedBar);
    {
        EngineLock hold(mPlugin);
        Param_Set(engine, Par::SelectedBar, engine->ActiveProgram, mRow->mLane, 0);
        mPlugin->GUI_UpdateParam(Par::SelectedBar);
        mPlugin->GUI_ShowParamInfo(Par::SelectedBar);
        // The lane is read back from the parameter instead of taken from mRow, so the matrix
        // editor shows what was really stored.
        mPlugin->GUI_SelectLane(Param_Get(engine, Par::SelectedBar, engine->ActiveProgram, 0));
        Param_CommitGuiEdit(hold, engine, Par::SelectedBar);
    }
    // Ended after the lock is released, and just when this press opened the edit.
    if (own) mPlugin->EndHostParamEdit(Par::SelectedBar);
}

void INimbBarLabel::MouseOver(int32_t, int32_t, const MouseMods*)
{
    if (!mHover) mHover = 1;
    if (mLabel->mIsHighlighted) return;
    mLabel->mIsHighlighted = 1;
    mLabel->SetDirty();
    SetDirty();
}

void INimbBarLabel::MouseOut()
{
    if (mHover) mHover = 0;
    if (!mLabel->mIsHighlighted) return;
    mLabel->mIsHighlighted = 0;
    mLabel->SetDirty();
    SetDirty();
}

// --- INimbDragBoxBarMenu

INimbDragBoxBarMenu::INimbDragBoxBarMenu(EditorPlug* plugin, IGraphics* graphics, int32_t lane)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, kBlendAlpha), mLane(lane)
{
}

bool INimbDragBoxBarMenu::Draw(IGraphics* graphics)
{
    if (mIsHidden) return true;
    const PixelRect& r = mDrawRect;
    graphics->FillRectangle(Skin_Color(mHover ? Slot::boxArw_FillColorSel : Slot::boxArw_FillColorNrm), r,
                            &mBlend);
    graphics->DrawRectOutline(Skin_Color(mHover ? Slot::boxArw_LineColorSel : Slot::boxArw_LineColorNrm), r);
    // The triangle keeps its size at every scale.
    const int32_t cx = r.L + r.W() / 2, cy = (r.T + r.B) / 2;
    Lice_FillTriangle(graphics->GetDrawBitmap(), cx - 3, cy - 1, cx, cy + 2, cx + 3, cy - 1,
                      Skin_Color(mHover ? Slot::boxArw_MarkColorSel : Slot::boxArw_MarkColorNrm), 1.0f,
                      LICE_BLIT_MODE_COPY);
    return true;
}

namespace
{

// Turns a menu choice into a request for one lane of the given program. Set all to 'Off' writes 0
// and 'Fixed' writes 1. None is what a separator maps to and does nothing.
void runLaneAction(EditorPlug* plug, int32_t lane, int32_t program, LaneAction action)
{
    switch (action)
    {
    case LaneAction::Initialize:
        plug->Lane_SetDefault(lane, program, 0);
        break;
    case LaneAction::ShiftUp:
        plug->Lane_Transpose(lane, program, 0, +1);
        break;
    case LaneAction::ShiftDown:
        plug->Lane_Transpose(lane, program, 0, -1);
        break;
    case LaneAction::AllOff:
        plug->Lane_SetAll(lane, program, 0, 0);
        break;
    case LaneAction::FlipValues:
        plug->Lane_Flip(lane, program, 0);
        break;
    case LaneAction::AllFixed:
        plug->Lane_SetAll(lane, program, 0, 1);
        break;
    case LaneAction::None:
        break;
    }
}

// The chosen action on the lane of the program the menu was shown for, after its question
// when it would lose steps; asked without the lock, like the main menu's questions.
void chooseLaneAction(IGraphics* graphics, EditorPlug* plug, int32_t lane, int32_t program, LaneAction action)
{
    LossQuestion question{};
    // Initialize is the one action whose losses are looked up; the others pass the question on as
    // it was created.
    if (action == LaneAction::Initialize)
    {
        EngineLock hold(plug);
        LossQuestion_LaneInit(plug->Engine, lane, program, &question);
    }
    LossQuestion_Confirm(graphics, question,
                         [plug, lane, program, action] { runLaneAction(plug, lane, program, action); });
}

} // namespace

void INimbDragBoxBarMenu::MouseDown(int32_t, int32_t, const MouseMods*)
{
    if (!mGraphics || !mPlugin || !mPlugin->Engine) return;
    auto menu = std::make_unique<PopupMenuDef>();
    const LaneMenuItem* items = nullptr;
    int32_t count = 0;
    if (mLane == Lane_StepType)
        addItems(menu.get(), kStepTypeMenu, &items, &count);
    else if (mLane == Lane_KeySelect)
        addItems(menu.get(), kKeySelectMenu, &items, &count);
    else
        addItems(menu.get(), kPlainMenu, &items, &count);
    // The program the menu is shown for: a playing chain may move on meanwhile.
    int32_t program;
    {
        EngineLock hold(mPlugin);
        program = mPlugin->Engine->ActiveProgram;
    }
    IGraphics* graphics = mGraphics;
    EditorPlug* plug = mPlugin;
    // The callback copies what it needs and does not capture this, so the choice does not depend
    // on the button's later state.
    mGraphics->PopupMenu(std::move(menu), mDrawRect,
                         [graphics, plug, lane = mLane, program, items, count](const PopupMenuDef* chosen)
                         {
                             // A null result ends here, and the index is checked before it reaches
                             // the table: kStepTypeMenu has 3 entries, so 3 and above are refused.
                             if (!chosen || chosen->mChosen < 0 || chosen->mChosen >= count) return;
                             chooseLaneAction(graphics, plug, lane, program, items[chosen->mChosen].action);
                         });
}

void INimbDragBoxBarMenu::MouseOver(int32_t, int32_t, const MouseMods*)
{
    Control_SetHover(this, &mHover, 1);
}

void INimbDragBoxBarMenu::MouseOut()
{
    Control_SetHover(this, &mHover, 0);
}

// --- INimbDragBoxLine

INimbDragBoxLine::INimbDragBoxLine(EditorPlug* plugin, IGraphics* graphics, int32_t firstParam,
                                   int32_t cellCount, int32_t pageCount)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, kBlendAlpha),
      mCellCount(cellCount < 0               ? 0
                 : cellCount > kMaxLineCells ? kMaxLineCells
                                             : cellCount)
{
    // The count is already held to 0..kMaxLineCells, so mCells cannot overrun: a request for 20
    // cells makes 16.
    for (int32_t k = 0; k < mCellCount; ++k)
    {
        mCells[k] = new INimbDragBox(plugin, graphics, firstParam + k, pageCount);
        graphics->AddControl(mCells[k]);
    }
    graphics->KeepControl(this);
}

void INimbDragBoxLine::SetDirty()
{
    for (int32_t k = 0; k < mCellCount; ++k)
        mCells[k]->SetDirty();
}

// mCellWidth must be set before this runs. Right edges are inclusive, so w - 2 leaves one free
// column: with w 30, cell 0 spans 0 to 28, cell 1 spans 30 to 58, and column 29 stays empty.
void INimbDragBoxLine::Rescale()
{
    const PixelRect& r = mDrawRect;
    const int32_t w = mCellWidth;
    for (int32_t k = 0; k < mCellCount; ++k)
        setRects(mCells[k], {r.L + k * w, r.T, r.L + k * w + w - 2, r.B});
}

// --- INimbDragBoxBar

INimbDragBoxBar::INimbDragBoxBar(EditorPlug* plugin, IGraphics* graphics, int32_t lane, const char* name,
                                 int32_t firstParam)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, kBlendAlpha), mLane(lane)
{
    // A null name becomes an empty title, and a name longer than 23 characters is cut.
    std::snprintf(mName, sizeof mName, "%s", name ? name : "");
    mFrame = new INimbFrameRect(plugin, graphics, mDrawRect);
    graphics->AddControl(mFrame);
    mBarLabel = new INimbBarLabel(plugin, graphics);
    mBarLabel->mLabel->SetText(mName);
    mBarLabel->mRow = this;
    graphics->AddControl(mBarLabel);
    if (firstParam == kGateLaneFirst)
    {
        mGateMark = new INimbMark(plugin, graphics, Par::GateLaneMode, Mark_Selector);
        graphics->AddControl(mGateMark);
    }
    // The parameter's kind decides who gets the toggle. A bit-mask lane other than octave is tied
    // to PolyKeySelect, so a further lane of that kind would need its own case here.
    if (Param_GetDef(firstParam).kind == ParamKind_BitMask)
    {
        const int32_t poly =
            firstParam == Lane_StepIndex(Lane_Octave, 0) ? Par::PolyOctave : Par::PolyKeySelect;
        mToggleMark = new INimbMark(plugin, graphics, poly, Mark_Toggle);
        graphics->AddControl(mToggleMark);
    }
    mMenu = new INimbDragBoxBarMenu(plugin, graphics, lane);
    graphics->AddControl(mMenu);
    // The line is not passed to AddControl: its constructor lists the cells and keeps the line
    // itself. Four pages of 16 cells reach 64 steps.
    mLine = new INimbDragBoxLine(plugin, graphics, firstParam, kMaxLineCells, 4);
    graphics->KeepControl(this);
}

void INimbDragBoxBar::SetDirty()
{
    mLine->SetDirty();
}

void INimbDragBoxBar::Rescale()
{
    const PixelRect& r = mDrawRect;
    const float sX = g_GuiSizeInfo->mScaleX;
    const int32_t h = r.H();
    setRects(mFrame, r);
    setRects(mBarLabel, {r.L + 2, r.T + 1, r.L + Gui_ScaleX(90.0f), r.B - 1});

    // A mark is a square inset by the scaled 3 at top and bottom, with its right edge at the
    // scaled 104. At scale 1 and h 23, d is 17 and the mark runs from 87 to 104. Both kinds share
    // this place, so a row has room for one.
    const int32_t d = h - 2 * Gui_ScaleX(3.0f), markRight = r.L + Gui_ScaleX(104.0f),
                  markTop = r.T + Gui_ScaleX(3.0f);
    for (INimbMark* mark : {mGateMark, mToggleMark})
        if (mark) setRects(mark, {markRight - d, markTop, markRight, markTop + d});

    // Set before the line's rectangle, because setRects runs the line's Rescale, which spaces the
    // cells by this width.
    mLine->mCellWidth = Gui_ScaleX(30.0f);
    const int32_t left = r.L + Gui_ScaleX(124.0f);
    // Centres a height of 15 units, rounding a half up: at scale 1 an h of 23 gives 4, while 24
    // gives 4.5 and so 5.
    const int32_t top = r.T + int32_t(double((float(h) - 15.0f * sX) * 0.5f) + 0.5);
    setRects(mLine,
             {left, top, left + mLine->mCellWidth * mLine->mCellCount, top + g_GuiSizeInfo->mBoxHeight - 1});

    // The button copies its top and bottom from the line, so the line must be placed first.
    // Unscaled it takes 108 to 120, between the marks ending at 104 and the cells starting at 124.
    const int32_t menuLeft = r.L + Gui_ScaleX(108.0f);
    setRects(mMenu, {menuLeft, mLine->mDrawRect.T, menuLeft + Gui_ScaleX(12.0f), mLine->mDrawRect.B});
}

// Changes the shown text and leaves mName as built. The title is marked too, since its Draw is
// what draws the label.
void INimbDragBoxBar::SetTitle(const char* text)
{
    mBarLabel->mLabel->SetText(text);
    mBarLabel->SetDirty();
}

// mSelected is kept apart from the hover highlight, so MouseOut does not clear the selection.
void INimbDragBoxBar::SetSelected(bool selected)
{
    mBarLabel->mLabel->mSelected = selected;
    mBarLabel->mLabel->SetDirty();
    mBarLabel->mLED->mLit = selected;
    mBarLabel->mLED->SetDirty();
    mBarLabel->SetDirty();
}
