// The matrix editor's drawing: grid, row labels, step numbers, thru notices, bricks and the
// message box.
#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/matrix_editor.h"
#include "editor/infra/editor_plug.h"
#include "editor/infra/skin_slots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// Parameter index of the lane's step 0; adding 16 * page + column gives the index of a step, as
// drawBricks does.
constexpr int32_t kKeySelectLane = Par::LaneFirst + kLaneSteps * Lane_KeySelect;
constexpr int32_t kStepTypeLane = Par::LaneFirst + kLaneSteps * Lane_StepType;
constexpr int32_t kStepTypeOff = 0;
constexpr int32_t kStepTypeRest = 2;

// Row labels spell out the short value names.
const char* longName(const char* text)
{
    static const char* const kNames[][2] = {{"Rst", "Rest"},  {"Chr", "Chord"}, {"Nrm", "Norm"},
                                            {"Fix", "Fixed"}, {"Rt", "Root"},   {"Rnd", "Rndm"}};
    // An unmatched name comes back as the very pointer passed in, and RowLabel compares pointers
    // to see whether it has anything to copy.
    for (const auto& n : kNames)
        if (!std::strcmp(text, n[0])) return n[1];
    return text;
}

void line(IGraphics* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t slot)
{
    // Copied at full weight without smoothing, so where two lines cross the later one wins
    // outright: in DrawGrid, the row line over the column line.
    Lice_DrawLine(g->GetDrawBitmap(), x1, y1, x2, y2, Skin_Color(slot), 1.0f, LICE_BLIT_MODE_COPY, false);
}

void text(IGraphics* g, int32_t size, int32_t slot, int32_t align, PixelRect r, const char* s,
          int32_t style = kStyleNormal)
{
    if (!s[0]) return;
    TextStyle t = Control_TextStyle("Oxanium SemiBold", size, slot, align);
    t.mStyle = style;
    g->DrawTextInRect(&t, s, &r);
}

// Line j of the default row's frame, or every third line outward from it.
bool brightRowLine(int32_t j, int32_t d)
{
    return j == d || j == d + 1 || (j >= d + 4 && (j - d - 1) % 3 == 0) || (j <= d - 3 && (d - j) % 3 == 0);
}

} // namespace

void INimbMatrixEditor::RowLabel(int32_t k, char* out) const
{
    // Cleared first, so that every early return leaves an empty label, which text() then skips.
    out[0] = 0;
    if (!shownLane()) return;
    const ArpEngine* engine = mPlugin->Engine;
    const int32_t b = mLaneParam;
    ParamRange r;
    Param_GetRange(engine, b, &r);
    const ParamDef ex = Param_GetDefEx(engine, b);
    // Mirrored before any lookup: over a range of eight values, row 0 of a descending key-select
    // lane takes the label of offset 7.
    const int32_t m = b == kKeySelectLane && IsKeyOrderDescending() ? (ex.max - ex.min + 1) - 1 - k : k;
    // With more than twelve rows, only even offsets get a label. The test uses m, not k, so it
    // follows the value rather than the screen row.
    if (k < 0 || k >= r.rows || (r.rows > 12 && m % 2 != 0)) return;
    // The top velocity row stands for 127, the most the lane holds.
    Param_GetValueText(engine, b, out, std::min(r.step * m + r.first, r.first + r.values - 1), 0);
    const char* name = longName(out);
    if (name != out) std::snprintf(out, kParamTextLength, "%s", name);
}

int32_t INimbMatrixEditor::rowLine(int32_t j, int32_t rows) const
{
    const float rowHeight = float(mGridHeight) / float(rows);
    return mGridTop + int32_t(float(rows - j) * rowHeight);
}

bool INimbMatrixEditor::Draw(IGraphics* graphics)
{
    DrawGrid(graphics);
    // Drawn after the grid so that it covers it. Only mode 1 shows a box, but the mouse handlers
    // treat every non-zero mode as an overlay.
    if (mOverlayMode == 1) DrawMessage(graphics);
    return true;
}

void INimbMatrixEditor::DrawGrid(IGraphics* g)
{
    if (!shownLane()) return;
    ArpEngine* engine = mPlugin->Engine;
    // The clamp keeps 16 * page + column inside the lane's 64 steps: at most 16 * 3 + 15 = 63.
    const int32_t b = mLaneParam, page = std::clamp<int32_t>(engine->SelectedPage, 0, 3);
    const int32_t steps = std::clamp<int32_t>(engine->StepsOnPage, 0, 16), w = mStepWidth;
    ParamRange r;
    Param_GetRange(engine, b, &r);
    const PixelRect& rc = mDrawRect;
    Control_DrawRoundBox(g, rc, Slot::scr_BackColor, Slot::gui_OutlineColor);

    // The mouse handlers turn pointer positions into columns and rows with these fields, so a
    // change here moves the hit test too. mGridWidth spans 16 columns even when fewer steps are in
    // use; mUsedWidth spans only those in use.
    mGridLeft = rc.L + mLabelWidth;
    mGridTop = rc.T + mTopPad;
    mGridWidth = 16 * w;
    mUsedWidth = steps * w;
    mGridHeight = (rc.B - rc.T) - 2 * mTopPad - mBottomPad;
    const int32_t gl = mGridLeft, gt = mGridTop, gh = mGridHeight;
    // One pixel taller than the grid, so that the bottom row line at gt + gh still has the
    // background under it.
    Lice_FillRectangle(g->GetDrawBitmap(), gl, gt, mGridWidth, gh + 1, Skin_Color(Slot::scr_GridBackColor),
                       1.0f, LICE_BLIT_USE_ALPHA);
    for (int32_t i = 0; i <= steps; ++i)
        line(g, gl + i * w, gt, gl + i * w, gt + gh,
             i % 4 == 0 ? Slot::scr_LineColorBright : Slot::scr_LineColorDark);
    // rowLine divides by the row count. The geometry above is already stored by then.
    if (r.rows < 1) return;

    const ParamDef ex = Param_GetDefEx(engine, b);
    // How far the default value lies above the first one shown; brightRowLine places its pattern
    // round it.
    const int32_t d = (Param_GetDef(b).def - ex.min) - r.first;
    for (int32_t j = 0; j <= r.rows; ++j)
        line(g, gl + 1, rowLine(j, r.rows), gl + mUsedWidth, rowLine(j, r.rows),
             brightRowLine(j, d) ? Slot::scr_LineColorBright : Slot::scr_LineColorDark);

    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const int32_t h = gs.mSemiBold12InkHeight, a = gs.mSemiBold12InkTop, size12 = Gui_ScaleY(12.0f);
    char label[kParamTextLength];
    for (int32_t k = 0; k < r.rows; ++k)
    {
        RowLabel(k, label);
        const int32_t top = rowLine(k + 1, r.rows), bottom = rowLine(k, r.rows);
        // The rectangle starts above the ink by its offset a, so the visible glyphs are centred,
        // not the text cell. For a row from 100 to 120 with h = 8 and a = 3, the top is 103 and
        // the ink starts at 106.
        text(g, size12, Slot::scr_LabelColorBright, kAlignRight,
             {rc.L, (top + bottom - h) / 2 - a, rc.L + mLabelWidth - 5, bottom}, label);
    }

    for (int32_t i = 0; i < steps; ++i)
    {
        // Numbering runs on across pages: page 2 starts at s = 32, shown as 33 and bright like
        // every fourth step.
        const int32_t s = 16 * page + i;
        std::snprintf(label, sizeof label, "%d", s + 1);
        text(g, size12, s % 4 == 0 ? Slot::scr_LabelColorBright : Slot::scr_LabelColorDark, kAlignCenter,
             {gl + i * w, (rc.B - h + gt + gh) / 2 - a + 1, gl + (i + 1) * w, rc.B}, label);
    }

    const int32_t stepCount = Param_Get(engine, Par::Steps, engine->ActiveProgram, 0);
    if (stepCount == 0 || stepCount == 1)
    {
        const int32_t x0 = gl + mGridWidth / 2 - 100, y0 = gt + gh / 2 - Gui_ScaleX(15.0f);
        text(g, Gui_ScaleY(14.0f), Slot::scr_LabelColorBright, kAlignCenter,
             {x0, y0, x0 + 200, y0 + Gui_ScaleX(30.0f)},
             stepCount == 0 ? "steps=0, simple thru mode" : "steps=1, quantized thru mode");
    }
    drawBricks(g, page, steps);
}

// Column by column from the last: a step's brick widens over the "Rst" steps after it, drawn
// over their own.
void INimbMatrixEditor::drawBricks(IGraphics* g, int32_t page, int32_t steps)
{
    ArpEngine* engine = mPlugin->Engine;
    const int32_t b = mLaneParam, program = engine->ActiveProgram, w = mStepWidth;
    const int32_t gl = mGridLeft, gt = mGridTop, gh = mGridHeight;
    ParamRange r;
    Param_GetRange(engine, b, &r);
    const ParamDef& def = Param_GetDef(b);
    const ParamDef ex = Param_GetDefEx(engine, b);
    const bool mask = def.kind == ParamKind_BitMask;
    const bool keyLane = b == kKeySelectLane, flipped = keyLane && IsKeyOrderDescending();
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const int32_t size14 = Gui_ScaleY(14.0f);
    char keyText[kParamTextLength] = "", brickText[kParamTextLength];

    // Number of consecutive rest steps directly right of the current column. It starts at 0, so
    // rests on the next page do not widen a brick on this one.
    int32_t rests = 0;
    for (int32_t i = steps - 1; i >= 0; --i)
    {
        const int32_t index = b + 16 * page + i;
        const int32_t keyIndex = kKeySelectLane + 16 * page + i;
        // Outside the key-select lane, a brick is captioned with the key-select value of the same
        // step, not with its own value.
        if (!keyLane) Param_FormatValue(engine, keyIndex, keyText, Param_Get(engine, keyIndex, program, 0));
        const int32_t stored = Param_Get(engine, index, program, 0);
        const int32_t type = Param_Get(engine, kStepTypeLane + 16 * page + i, program, 0);
        const LICE_pixel color = Skin_Color(
            type == kStepTypeOff || type == kStepTypeRest ? Slot::scr_BrickColorOff : Slot::scr_BrickColorOn);

        // A bit mask tries each value of its range and may draw several bricks; any other lane
        // makes one pass, with v equal to the stored value.
        for (int32_t v = mask ? def.min : stored; v <= (mask ? def.max : stored); ++v)
        {
            const int32_t bit = v - ex.min;
            // The bounds are tested before the shift, so the shift count stays within 0 to 7.
            if (mask && (bit < 0 || bit >= 8 || !(stored & (1 << bit)))) continue;
            if (v < r.min || v > r.max) continue;
            int32_t row = v - ex.min - r.first;
            // Kept for the caption, which names the value; the flip below changes only where the
            // brick is drawn.
            const int32_t unflipped = row;
            if (flipped) row = (ex.max - ex.min + 1) - 1 - row;
            if (row == 127) row = 128; // so that velocity 127 reaches the top edge
            // Distance from the grid's top to the brick's lower edge, in rows. With 8 rows of step
            // 1, height 160 and row 2, f is 6: the brick runs from 102 to 119 below the top, just
            // inside the row lines at 100 and 120.
            const float f = float(r.rows) - float(row) / float(r.step);
            const int32_t left = gl + 2 + i * w, right = left + (rests + 1) * w - 3;
            const int32_t top = int32_t(double((f - 1.0f) * float(gh) / float(r.rows)) + gt + 2.0);
            const int32_t bottom = int32_t(double(float(gh) * f / float(r.rows)) + gt - 1.0);
            Lice_FillRectangle(g->GetDrawBitmap(), left, top, right - left, bottom - top, color, 1.0f,
                               LICE_BLIT_USE_ALPHA);
            // Lanes of ten or more rows get bricks without captions.
            if (r.rows >= 10) continue;
            if (keyLane) Param_GetValueText(engine, index, brickText, unflipped, 0);
            text(g, size14, Slot::scr_GridBackColor, kAlignCenter,
                 {left, (top + bottom - gs.mSemiBold14InkHeight) / 2 - gs.mSemiBold14InkTop, right, bottom},
                 keyLane ? brickText : keyText);
        }
        // Updated after drawing, for the step to the left. An "on" step before two rests sees
        // rests = 2 and, with w = 30, gets a brick 3 * 30 - 3 = 87 pixels wide.
        rests = type == kStepTypeRest ? rests + 1 : 0;
    }
}

PixelRect Matrix_MessageBox(const PixelRect& rc, int32_t textWidth, int32_t textHeight)
{
    int32_t left = rc.L + Gui_ScaleX(100.0f), right = rc.R - Gui_ScaleX(100.0f);
    const int32_t pad = Gui_ScaleX(8.0f);
    const int32_t width = std::min(textWidth + 2 * pad, rc.W() - 2 * pad);
    // At scale 1, an editor 600 wide gives a default box of 400. A text of 450 needs 466, so the
    // box grows to run from 67 to 533; a text of 300 leaves it at 400.
    if (width > right - left)
    {
        left = rc.L + (rc.W() - width) / 2;
        right = left + width;
    }
    const int32_t height = std::max(Gui_ScaleX(50.0f), std::min(textHeight + pad, rc.H() - 2 * pad));
    const int32_t top = (rc.T + rc.B) / 2 - height / 2;
    return {left, top, right, top + height};
}

void INimbMatrixEditor::DrawMessage(IGraphics* g)
{
    // Ends the buffer whatever was written to it, so measuring and drawing cannot read past it.
    mMessage[kMatrixMessageLength - 1] = 0;
    TextStyle t =
        Control_TextStyle("Oxanium SemiBold", Gui_ScaleY(14.0f), Slot::scr_LineColorBright, kAlignCenter);
    t.mStyle = kStyleBold;
    PixelRect measured{0, 0, 0, 0};
    const bool text = g->MeasureText(&t, mMessage, &measured);
    // If measuring fails, zero sizes give the default box, which is then drawn without text.
    const PixelRect box = Matrix_MessageBox(mDrawRect, text ? measured.W() : 0, text ? measured.H() : 0);
    Control_DrawRoundBox(g, box, Slot::scr_BackColor, Slot::scr_LineColorDark);
    if (!text) return;
    PixelRect r{box.L, box.T + (box.H() - measured.H()) / 2, box.R, box.B};
    g->DrawTextInRect(&t, mMessage, &r);
}
