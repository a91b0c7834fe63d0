// The matrix editor's geometry and mouse rules; its drawing is in matrix_grid.cpp.
#include "editor/controls/matrix_editor.h"

#include "core/engine/arp_engine.h"
#include "core/engine/reactions.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/control_edit.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/editor_plug.h"

#include <algorithm>

namespace
{

constexpr int32_t kKeySelectLane = Par::LaneFirst + kLaneSteps * Lane_KeySelect;
constexpr int32_t kVelocityLane = Par::LaneFirst + kLaneSteps * Lane_Velocity;

bool isPolyphonic(const ArpEngine* engine, int32_t index)
{
    if (Param_GetDef(index).kind != ParamKind_BitMask) return false;
    const int32_t poly = Param_LaneOf(index) == Lane_Octave ? Par::PolyOctave : Par::PolyKeySelect;
    return Param_Get(engine, poly, engine->ActiveProgram, 0) != 0;
}

bool coarseVelocity(const ArpEngine* engine, int32_t lane)
{
    return lane == kVelocityLane && engine->BankParams[Par::FineVelocity] == 0;
}

} // namespace

INimbMatrixEditor::INimbMatrixEditor(EditorPlug* plugin, IGraphics* graphics)
    : IControl(plugin, PixelRect{0, 0, 1, 1}, graphics, -1, 1, BlendSpec{0, 1.0f})
{
}

void INimbMatrixEditor::Rescale()
{
    mLabelWidth = Gui_ScaleX(46.0f);
    mBottomPad = Gui_ScaleX(10.0f);
    mTopPad = Gui_ScaleX(5.0f);
    mStepWidth = Gui_ScaleX(30.0f);
}

bool INimbMatrixEditor::IsKeyOrderDescending() const
{
    if (!mPlugin || !mPlugin->Engine) return false;
    const int32_t order = Param_Get(mPlugin->Engine, Par::OrderAlgorithm, mPlugin->Engine->ActiveProgram, 0);
    return order == 1 || order == 3 || order == 5;
}

bool INimbMatrixEditor::shownLane() const
{
    return mPlugin && mPlugin->Engine && Param_IsLaneIndex(mLaneParam) &&
           (mLaneParam - Par::LaneFirst) % kLaneSteps == 0;
}

void INimbMatrixEditor::MouseDown(int32_t x, int32_t y, const MouseMods* mods)
{
    mPaintBit = -1;
    mGestureClosed = false;
    if (mOverlayMode != 0)
    {
        mOverlayMode = 0;
        SetDirty();
        mLastStep = -1;
        mGestureClosed = true;
        return;
    }
    // A press the grid does not take must not leave a stale column for the next drag to fill from.
    if (!pressColumn(x, y, mods)) mLastStep = -1;
}

bool INimbMatrixEditor::pressColumn(int32_t x, int32_t y, const MouseMods* mods)
{
    if (!shownLane() || !mods || !mods->l) return false;
    const int32_t u = x - mGridLeft;
    if (u < 0 || u >= mGridWidth) return false;
    ArpEngine* engine = mPlugin->Engine;
    const int32_t b = mLaneParam;
    const int32_t c = 16 * u / mGridWidth;
    int32_t index, row;
    {
        // The lane's range, the page and the program are the engine's, which the audio thread moves.
        EngineLock hold(mPlugin);
        if (c >= engine->StepsOnPage)
        {
            mLastStep = c;
            return true;
        }
        ParamRange r;
        Param_GetRange(engine, b, &r);
        if (r.rows < 1) return false;

        // Half a row is a margin above the top value and below the bottom one.
        const float half = float(mGridHeight) / float(r.rows) * 0.5f;
        const float span = float(mGridHeight) - 2.0f * half;
        const float up =
            span > 0.0f ? std::clamp(1.0f - (float(y - mGridTop) - half) / span, 0.0f, 1.0f) : 0.0f;
        int32_t k = int32_t(double(up * float(r.values - 1)) + 0.5);
        if (coarseVelocity(engine, b)) k = (k + 8) / 16 * 16;
        if (b == kKeySelectLane && IsKeyOrderDescending()) k = r.rows - 1 - k;
        index = b + 16 * std::clamp<int32_t>(engine->SelectedPage, 0, 3) + c;
        row = r.first + k;
    }
    setRow(index, row);
    mLastStep = c;
    return true;
}

void INimbMatrixEditor::setRow(int32_t index, int32_t row)
{
    ArpEngine* engine = mPlugin->Engine;
    // Begun before the change, so the hold's release hands the host this gesture's edit.
    const bool own = Control_BeginPressEdit(this, index);
    {
        EngineLock hold(mPlugin);
        const int32_t program = engine->ActiveProgram;
        if (isPolyphonic(engine, index))
        {
            // The gesture's press toggles its row; the columns a drag passes then take the same
            // state, so passing one again does not undo it.
            const int32_t mask = Param_Get(engine, index, program, 0);
            const bool set = row >= 0 && row < 8 && (mask >> row & 1);
            if (mPaintBit < 0 || set != (mPaintBit == 1)) Param_ToggleBit(engine, index, row);
            if (mPaintBit < 0 && row >= 0 && row < 8)
                mPaintBit = int8_t(Param_Get(engine, index, program, 0) >> row & 1);
        }
        else
            Param_ToggleBit(engine, index, row);
        ArpEngine_OnParamChange(engine, index, 1);
        Param_CommitGuiEdit(hold, engine, index);
    }
    if (own) mPlugin->EndHostParamEdit(index);
}

void INimbMatrixEditor::MouseDrag(int32_t x, int32_t y, int32_t, int32_t, const MouseMods* mods)
{
    if (mOverlayMode != 0 || mGestureClosed || !shownLane() || !mods || !mods->l) return;
    const int32_t u = x - mGridLeft, v = y - mGridTop;
    if (u < 0 || u >= mGridWidth || v < 0 || v >= mGridHeight) return;
    const int32_t c = 16 * u / mGridWidth;
    int32_t steps;
    {
        EngineLock hold(mPlugin);
        steps = mPlugin->Engine->StepsOnPage;
    }
    if (c >= steps)
    {
        mLastStep = c;
        return;
    }
    if (c == mLastStep) return;
    const int32_t last = mLastStep;
    if (last < 0)
        pressColumn(x, y, mods);
    else
        // The columns between the last handled one and this one, each once; the last handled
        // one is not pressed again.
        for (int32_t e = std::min(c, last); e <= std::max(c, last); ++e)
            if (e != last)
                pressColumn(mGridLeft + int32_t((float(e) + 0.5f) * float(mGridWidth) / 16.0f), y, mods);
    mLastStep = c;
}

void INimbMatrixEditor::MouseWheel(int32_t x, int32_t, const MouseMods*, int32_t d)
{
    if (mOverlayMode != 0 || !shownLane()) return;
    ArpEngine* engine = mPlugin->Engine;
    const int32_t u = x - mGridLeft;
    if (u < 0 || u >= mGridWidth) return;
    const int32_t c = 16 * u / mGridWidth;
    const int32_t b = mLaneParam;
    int32_t index;
    bool own;
    {
        // The page, the program and the step are the engine's, which the audio thread moves.
        EngineLock hold(mPlugin);
        if (c >= engine->StepsOnPage) return;
        const int32_t delta = b == kKeySelectLane && IsKeyOrderDescending() ? -d : d;
        index = b + 16 * std::clamp<int32_t>(engine->SelectedPage, 0, 3) + c;
        const int32_t v = Param_Get(engine, index, engine->ActiveProgram, 1);
        const int32_t w = coarseVelocity(engine, b) ? ((v + 8) / 16 + delta) * 16 : v + delta;
        if (w == v) return;
        // A notch is a gesture of its own, unless the press holds the step already.
        own = Control_BeginOwnEdit(this, index);
        Param_Set(engine, index, engine->ActiveProgram, w, 1);
        ArpEngine_OnParamChange(engine, index, 1);
        Param_CommitGuiEdit(hold, engine, index);
    }
    if (own) mPlugin->EndHostParamEdit(index);
}
