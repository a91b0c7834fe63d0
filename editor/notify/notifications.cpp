/*
 * Turns changes in the engine into new field values and dirty marks on the editor's controls. A
 * single parameter finds its control through the graphics' parameter map, and the program and
 * globals refreshes run ranges of indices through that same path before renewing names, titles or
 * the selected lane. LEDs, page cells and the sequence row are reached directly through
 * EditorControls. The monitor works in two halves: Monitor_Read copies engine state into a plain
 * struct, and Monitor_Show compares it with what was last shown. Message overlays are started here
 * and ended by the periodic tick.
 */
#include "editor/notify/notifications.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"
#include "editor/controls/label.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/name_field.h"
#include "editor/controls/value_box.h"
#include "framework/igraphics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

constexpr int32_t kSequenceCells = 8;
constexpr int32_t kStepsPerPage = 16;

// The graphics context is borrowed from item 1, so without that item the lookups by index find
// nothing.
IGraphics* graphicsOf(const EditorControls& c)
{
    return c.mItems[1] ? c.mItems[1]->mGraphics : nullptr;
}

// Null means no graphics or an index outside the map, and a parameter without a control gives null
// too; callers must test it.
IControl* controlOf(const EditorControls& c, int32_t index)
{
    IGraphics* g = graphicsOf(c);
    if (!g || index < 0 || index >= kParamMapSize) return nullptr;
    return g->GetParamMap()->entries[index].control;
}

// A name into a field of its own size: cut to what the source may hold and terminated.
template <size_t N> void copyName(char (&to)[N], const char* from, size_t limit)
{
    // Stops at the first of three ends: limit characters, N - 1 characters, or a terminator. The
    // source therefore needs no terminator within limit, and a null source gives an empty text.
    size_t n = 0;
    if (from)
        while (n < limit && n + 1 < N && from[n])
            ++n;
    if (n) std::memcpy(to, from, n);
    to[n] = 0;
}

// Positions outside the row are ignored, so callers can pass -1 for "no cell".
void markCell(INimbDragBoxLine* row, int32_t cell, uint8_t marked)
{
    if (cell < 0 || cell >= kSequenceCells || !row->mCells[cell]) return;
    row->mCells[cell]->mMarked = marked;
    row->mCells[cell]->SetDirty();
}

} // namespace

void Notify_SetStepLed(EditorControls& c, int32_t led)
{
    c.mStepLedBar->SetLitLed(led);
}

void Notify_SetPageLed(EditorControls& c, int32_t led)
{
    c.mPlayPageLedBar->SetLitLed(led);
}

void Notify_ShowPage(EditorControls& c, const ArpEngine* engine, int32_t page)
{
    c.mEditPageLedBar->SetLitLed(page);
    // While stopped the step is -1: page 0, column -1, which lights nothing.
    const int32_t s = engine->Step;
    // Step 37 lies on page 2, column 5. With another page in view the step LED has to go out, or
    // it would point at a column of the wrong page.
    if (s / kStepsPerPage == page)
        c.mStepLedBar->SetLitLed(s % kStepsPerPage);
    else
    {
        INimbLEDBar* bar = c.mStepLedBar;
        // The lit index may already be -1, hence the range check before it is used on the array.
        if (bar->mLitLed >= 0 && bar->mLitLed < bar->mCount)
        {
            bar->mLeds[bar->mLitLed]->mLit = 0;
            bar->mLeds[bar->mLitLed]->SetDirty();
        }
        bar->mLitLed = -1;
    }
    for (INimbDragBoxBar* row : c.mLaneRows)
        for (int32_t k = 0; k < row->mLine->mCellCount; ++k)
        {
            INimbDragBox* cell = row->mLine->mCells[k];
            // Counted from the fixed base and not from the current index, so repeated page changes
            // don't add up: page 2 is always base + 32.
            cell->mParamIndex = cell->mBaseParamIdx + kStepsPerPage * page;
            cell->mPage = page;
            cell->SetDirty();
        }
    Notify_RedrawMatrix(c);
    Notify_UpdatePageButtons(c, page);
}

// The old cell is cleared before the new one is marked. An out-of-range pos is still remembered,
// so going from 2 to -1 unmarks cell 2 and leaves the row without a mark.
void Notify_SetSequencePos(EditorControls& c, int32_t pos)
{
    INimbDragBoxLine* row = c.mSequenceRow;
    if (pos == row->mMarkedCell) return;
    markCell(row, row->mMarkedCell, 0);
    markCell(row, pos, 1);
    row->mMarkedCell = pos;
}

void Notify_SelectLane(EditorControls& c, int32_t lane)
{
    // An invalid lane leaves the matrix on the lane it had, while the loop below still puts out
    // every title.
    if (lane >= 0 && lane < Lane_Count) c.mMatrixEditor->mLaneParam = Lane_StepIndex(lane, 0);
    for (int32_t k = 0; k < Lane_Count; ++k)
    {
        INimbBarLabel* title = c.mLaneRows[k]->mBarLabel;
        const uint8_t selected = k == lane ? 1 : 0;
        title->mLabel->mSelected = selected;
        title->mLabel->SetDirty();
        title->mLED->mLit = selected;
        title->mLED->SetDirty();
        title->SetDirty();
    }
    Notify_RedrawMatrix(c);
}

// The expiry is a point in time on the clock that Editor_TickControls is given, not a duration. A
// new message overwrites both the text and the expiry of the one before.
void Notify_ShowMessage(EditorControls& c, const char* text, int32_t expiry)
{
    INimbMatrixEditor* m = c.mMatrixEditor;
    copyName(m->mMessage, text, sizeof m->mMessage - 1);
    m->mExpiry = expiry;
    m->mOverlayMode = 1;
    m->SetDirty();
}

void Notify_UpdateParam(EditorControls& c, const ArpEngine* engine, int32_t index)
{
    if (index < 0 || index >= kParamMapSize) return;
    if (Param_GetDef(index).max >= 1)
        if (IControl* control = controlOf(c, index)) control->SetDirty();
    // The matrix draws the lane steps too, so a changed step dirties it as well as its own cell.
    if (Param_IsLaneIndex(index)) c.mMatrixEditor->SetDirty();
    if (index == Par::CurChain)
    {
        // The chosen chain waits for the chain grid, or the playing one will repeat once.
        uint8_t mark = 0;
        // While stopped the mark stays 0. While playing, chain 5 chosen with chain 2 active gives
        // 1; so does choosing the active chain again, through ChainReselected.
        if (engine->Step >= 0)
            mark = Param_Get(engine, Par::CurChain, engine->ActiveProgram, 0) != engine->ActiveChain ||
                   engine->ChainReselected;
        INimbDragBox* box = c.mCurrentChainBox->mBox;
        if (box->mMarked != mark)
        {
            box->mMarked = mark;
            box->SetDirty();
        }
    }
}

void Notify_UpdateProgram(EditorControls& c, const ArpEngine* engine)
{
    for (int32_t i = Par::Steps; i <= Par::RotateInputKeys; ++i)
        if (Param_GetDef(i).max >= 1) Notify_UpdateParam(c, engine, i);
    for (int32_t i = Par::LaneFirst; i < Par::LaneEnd; ++i)
        if (Param_GetDef(i).max >= 1) Notify_UpdateParam(c, engine, i);
    // Notify_UpdateParam only repaints controls. Texts derived from engine state, such as the
    // names and the gate title, have to be rebuilt separately.
    Notify_UpdateProgramName(c, engine);
    Notify_UpdateLaneTitle(c, engine, Lane_Gate);
    c.mMatrixEditor->SetDirty();
}

void Notify_UpdateGlobals(EditorControls& c, const ArpEngine* engine)
{
    for (int32_t i = 1; i <= Par::ChainRestartOnSwitch; ++i)
        if (Param_GetDef(i).max >= 1) Notify_UpdateParam(c, engine, i);
    // A repaint alone would not move the selection: the matrix's lane and the title LEDs are
    // fields that Notify_SelectLane sets from the stored value.
    Notify_SelectLane(c, Param_Get(engine, Par::SelectedBar, engine->ActiveProgram, 0));
}

// Goes straight to the controls, so neither the max test nor the current-chain mark of
// Notify_UpdateParam takes part.
void Notify_UpdateChains(EditorControls& c, const ArpEngine* engine)
{
    for (int32_t i = Par::ChainInitFlag; i <= Par::NextChain; ++i)
        if (IControl* control = controlOf(c, i)) control->SetDirty();
    for (int32_t i = Par::ChainProg1; i < Par::ChainProg1 + kSequenceCells; ++i)
        if (IControl* control = controlOf(c, i)) control->SetDirty();
    Notify_UpdateChainName(c, engine);
}

void Notify_UpdateProgramName(EditorControls& c, const ArpEngine* engine)
{
    char number[32];
    // Programs count from 0 inside and from 1 on screen, and the stored count is 8 too low:
    // program 0 with a stored 120 reads "01 / 128".
    std::snprintf(number, sizeof number, "%02d / %02d", engine->ActiveProgram + 1,
                  Param_Get(engine, Par::NumPrograms, engine->ActiveProgram, 0) + 8);
    c.mProgramNumberLabel->SetText(number);
    const int32_t p = engine->ActiveProgram;
    copyName(c.mProgramNameEdit->mText, p >= 0 && p < kProgramCount ? engine->ProgNames[p] : "", kNameLength);
    c.mProgramNameEdit->SetDirty();
}

void Notify_UpdateChainName(EditorControls& c, const ArpEngine* engine)
{
    const int32_t chain = engine->ActiveChain;
    copyName(c.mChainNameEdit->mText,
             chain >= 0 && chain < kChainCount ? engine->ChainNames[chain] : "- no chain -", kNameLength);
    c.mChainNameEdit->SetDirty();
}

void Notify_RedrawMatrix(EditorControls& c)
{
    c.mMatrixEditor->SetDirty();
}

void Notify_RedrawLane(EditorControls& c, int32_t lane)
{
    if (lane >= 0 && lane < Lane_Count) c.mLaneRows[lane]->SetDirty();
}

void Notify_UpdateLaneTitle(EditorControls& c, const ArpEngine* engine, int32_t lane)
{
    if (lane != Lane_Gate) return;
    const bool channel = Param_Get(engine, Par::GateLaneMode, engine->ActiveProgram, 0) != 0;
    c.mLaneRows[Lane_Gate]->SetTitle(channel ? "CHANNEL" : "GATE TIME");
}

// A label is highlighted only when its page is both edited and playing. The playing page is read
// from the LED bar, not the engine, so Notify_SetPageLed has to come first when both change.
void Notify_UpdatePageButtons(EditorControls& c, int32_t page)
{
    for (int32_t k = 0; k < 4; ++k)
    {
        c.mPageLabels[k]->mIsHighlighted = page == k && c.mPlayPageLedBar->mLitLed == k;
        c.mPageLabels[k]->SetDirty();
    }
}

void Notify_ShowParamInfo(EditorControls& c, const ArpEngine* engine, int32_t index)
{
    if (!controlOf(c, index)) return;
    const int32_t v = Param_Get(engine, index, engine->ActiveProgram, 1);
    const ParamDef d = Param_GetDefEx(engine, index);
    // Scales the value to 0..127 over the number of possible values, rounding up: in a range of
    // 0..3, 3 gives 3 * 127 / 4 = 95.25, shown as 96. The + 1 also keeps the divisor from being
    // zero when min equals max.
    const float f = std::ceil(float(v - d.min) * 127.0f / float(d.max - d.min + 1));
    char name[kParamTextLength];
    Param_GetName(index, name);
    char text[kParamTextLength + 48];
    // head is the length of the "P041:" part, and so the place where the name starts. The label
    // gets the name's start and end to know which span it may shorten.
    const int32_t head = std::snprintf(text, sizeof text, "P%03d:", index);
    std::snprintf(text + head, sizeof text - size_t(head), "%s = %d / %.0f", name, v, double(f));
    // Too long for the line, the name gives way: the value stays readable.
    c.mParamInfoLabel->SetText(text, head, head + int32_t(std::strlen(name)));
}

void Notify_RedrawAll(IGraphics* graphics)
{
    if (graphics) graphics->SetAllControlsDirty();
}

// While stopped, the positions read 0. The text fields are written only when keyTexts is true, so
// a reader must check that flag before using them.
void Monitor_Read(ArpEngine* engine, MonitorTexts* out)
{
    if (engine->TextsDirty) ArpEngine_UpdateKeyTexts(engine);
    out->playing = engine->Step >= 0;
    out->extPos = out->playing ? int32_t(engine->AbsPos) : 0;
    out->intPos = out->playing ? int32_t(engine->Pos) : 0;
    out->step = out->playing ? int32_t(engine->ShownStepPos) : 0;
    out->keyTexts = engine->TextsDirty != 0;
    if (out->keyTexts)
    {
        engine->TextsDirty = 0;
        copyName(out->keysPre, engine->InputKeysText, kMonitorTextLength);
        copyName(out->keysPost, engine->PlayListText, kMonitorTextLength);
        copyName(out->chord, engine->ChordText, kMonitorTextLength);
        copyName(out->notesOut, engine->NotesOutText, kMonitorTextLength);
    }
}

void Monitor_Show(EditorControls& c, const MonitorTexts& t)
{
    EditorControls::MonitorShown& shown = c.mMonitorShown;
    // Comparing values is not enough when play starts or stops: a stopped 0 shows "-" and a
    // playing 0 shows "000". Such a change, like the first call, renews all three positions.
    const bool again = !shown.known || shown.playing != t.playing;
    auto show = [&](INimbLabel* label, int32_t& was, int32_t value, const char* format)
    {
        if (!again && was == value) return;
        was = value;
        char text[16];
        if (t.playing) std::snprintf(text, sizeof text, format, value);
        label->SetText(t.playing ? text : "-");
    };
    show(c.mExtPosValue, shown.extPos, t.extPos, "%03d");
    show(c.mIntPosValue, shown.intPos, t.intPos, "%03d");
    show(c.mStepValue, shown.step, t.step, "%02d");
    shown.known = true;
    shown.playing = t.playing;
    // Without new key texts the strings in t were not filled in, so they must not reach the
    // labels.
    if (!t.keyTexts) return;
    c.mKeysPreValue->SetText(t.keysPre);
    c.mKeysPostValue->SetText(t.keysPost);
    c.mChordValue->SetText(t.chord);
    c.mNoteOutValue->SetText(t.notesOut);
}

void Editor_TickControls(EditorControls& c, uint32_t nowMs)
{
    c.mStepLedBar->BlinkTick();
    INimbMatrixEditor* m = c.mMatrixEditor;
    // The signed difference still works when the millisecond counter wraps: expiry 0xFFFFFFF0 and
    // now 0x10 differ by 32. At the expiry itself the difference is 0 and the message stays for
    // that tick. Zeroing mExpiry makes the ending happen once.
    if (m->mExpiry != 0 && int32_t(nowMs - uint32_t(m->mExpiry)) > 0)
    {
        m->mOverlayMode = 0;
        m->SetDirty();
        m->mExpiry = 0;
    }
}
