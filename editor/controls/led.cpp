/*
 * Draws round LEDs pixel by pixel and groups them into bars that show one lit position or let the
 * user swap two steps. INimbLEDBar places its frame and LEDs in Rescale and lights them through
 * setLed. A press leads to SelectOrSwapStep, which selects a first step and swaps it with a second
 * through swapSteps. BlinkTick, called repeatedly, blinks the selection and ends it after a swap;
 * mSelLed at -1 means there is none.
 */
#include "editor/controls/led.h"

#include "core/engine/arp_engine.h"
#include "core/engine/program.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/control_edit.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/editor_plug.h"
#include "editor/infra/skin_slots.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr PixelRect kPlaceholder{0, 0, 1, 1};

// a + (z - a) * s per channel, rounded half up and kept to 8 bits, with the given alpha.
// Rounded down, not toward zero: a fade to a darker colour must end on it, not one above.
LICE_pixel shade(const ArgbColor& a, const ArgbColor& z, float s, int32_t alpha)
{
    // Fading from 10 to 0 with s at 1 gives floor(-9.5) = -10 and so 0; cutting toward zero would
    // give -9 and leave 1. The mask does not clamp, so s has to stay within 0..1.
    auto channel = [s](int32_t from, int32_t to)
    { return uint32_t(from + int32_t(std::floor(double(float(to - from) * s) + 0.5))) & 0xFF; };
    return LICE_ARGB(uint32_t(alpha), channel(a.R, z.R), channel(a.G, z.G), channel(a.B, z.B));
}

} // namespace

INimbLED::INimbLED(EditorPlug* plugin, IGraphics* graphics, uint8_t ring, int32_t bgSlot)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, kBlendAlpha), mRing(ring), mBgSlot(bgSlot)
{
}

bool INimbLED::Draw(IGraphics* graphics)
{
    LICE_SysBitmap* bm = graphics->GetDrawBitmap();
    const PixelRect& r = mDrawRect;
    const float cx = float(r.L + r.R) * 0.5f, cy = float(r.T + r.B) * 0.5f;
    // The 3 pixels taken off hold the three one-pixel bands around the core, so the colour is back
    // at the background at rho + 3, half the longer side. A side of 12 gives rho 3 and bands
    // ending at 4, 5 and 6.
    const float rho = float(std::max(r.R - r.L, r.B - r.T)) * 0.5f - 3.0f;

    const ArgbColor outer = Skin_Argb(mLit ? Slot::led_OnColorOuter : Slot::led_OffColorOuter);
    const ArgbColor inner = Skin_Argb(mLit ? Slot::led_OnColorInner : Slot::led_OffColorInner);
    const ArgbColor back = Skin_Argb(mBgSlot);
    // Without a ring both colours are the background, which turns the two outer bands flat.
    const ArgbColor ring = mRing ? Skin_Argb(Slot::gui_OutlineColor) : back;

    // A rectangle left over from another size may reach past the bitmap: write only what lies in it.
    const int32_t x0 = std::max(r.L, 0), x1 = std::min(r.R, bm->getWidth() - 1);
    const int32_t y0 = std::max(r.T, 0), y1 = std::min(r.B, bm->getHeight() - 1);
    LICE_pixel* bits = bm->getBits();
    const int32_t span = bm->getRowSpan();
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
        {
            const float dx = float(x) - cx, dy = float(y) - cy;
            const float e = sqrtf(dx * dx + dy * dy);
            LICE_pixel p;
            // The strict test also protects the division and the root: with rho at 0 or below no
            // pixel gets here. Halfway out the mix is sqrt(0.5), about 0.71 of the way to the
            // inner colour.
            if (e < rho)
                p = shade(outer, inner, sqrtf(1.0f - e / rho), outer.A);
            else if (e <= rho + 1.0f)
                p = shade(outer, back, e - rho, outer.A);
            else if (e <= rho + 2.0f)
                p = shade(back, ring, e - rho - 1.0f, back.A);
            else
                p = shade(ring, back, std::min(1.0f, e - rho - 2.0f), ring.A);
            bits[size_t(y) * size_t(span) + size_t(x)] = p;
        }
    return true;
}

INimbLEDBarFrame::INimbLEDBarFrame(EditorPlug* plugin, IGraphics* graphics, int32_t count, uint8_t ring,
                                   uint8_t fill, uint8_t separators, int32_t xOffset, int32_t pitch,
                                   int32_t size)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, kBlendAlpha), mCount(count), mXOffset(xOffset),
      mPitch(pitch), mRing(ring), mFill(fill), mSeparators(separators), mSize(size)
{
}

bool INimbLEDBarFrame::Draw(IGraphics* graphics)
{
    const PixelRect& r = mDrawRect;
    if (mFill) Control_DrawRoundBox(graphics, r, Slot::scr_BackColor, Slot::gui_OutlineColor);
    if (!mSeparators) return true;
    const int32_t pitch = Gui_ScaleX(float(mPitch)), size = Gui_ScaleX(float(mSize)) - 2;
    const int32_t my = r.T + (r.B - r.T) / 2;
    // The line's width follows the parity of the gap so that it sits in the middle. At scale 1,
    // size 13 and pitch 20 leave 7 columns between LEDs and a line of 1; pitch 19 leaves 6 and a
    // line of 2.
    const int32_t w = (pitch - size) % 2 == 0 ? 2 : 1;
    int32_t top = size <= 10 ? my : my - 1;
    int32_t h = size <= 10 ? 1 : 3;
    // Even sizes get one more row: size 10 draws 2 rows, 11 draws 3 and 12 draws 4.
    if (size % 2 == 0) ++h;
    for (int32_t k = 0; k + 1 < mCount; ++k)
    {
        // The offset is not scaled here: the page bars have none.
        const int32_t x = r.L + mXOffset + pitch + k * pitch - 1;
        Lice_FillRectangle(graphics->GetDrawBitmap(), x, top, w, h, Skin_Color(Slot::gui_OutlineColor), 1.0f,
                           LICE_BLIT_MODE_COPY);
    }
    return true;
}

INimbLEDBar::INimbLEDBar(EditorPlug* plugin, IGraphics* graphics, int32_t count, uint8_t ring, uint8_t fill,
                         uint8_t separators, int32_t xOffset, int32_t pitch, int32_t size, int32_t ledBgSlot)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, kBlendAlpha), mCount(std::clamp(count, 1, kMaxBarLeds)),
      mXOffset(xOffset), mPitch(pitch), mSize(size)
{
    // The frame is listed before the LEDs, so that its fill lies under them.
    mFrame = new INimbLEDBarFrame(plugin, graphics, mCount, ring, fill, separators, xOffset, pitch, size);
    graphics->AddControl(mFrame);
    for (int32_t i = 0; i < mCount; ++i)
    {
        mLeds[i] = new INimbLED(plugin, graphics, ring, ledBgSlot);
        graphics->AddControl(mLeds[i]);
    }
}

void INimbLEDBar::Rescale()
{
    const float sX = g_GuiSizeInfo->mScaleX;
    const int32_t h = mDrawRect.B - mDrawRect.T;
    // The + 1 accounts for inclusive edges: at scale 1, h 20 and size 13 give 4, so the LED covers
    // rows 4 to 16 with 4 free on either side.
    const int32_t y0 = mDrawRect.T + int32_t(double((float(h) - float(mSize) * sX + 1.0f) * 0.5f) + 0.5);
    const int32_t x0 = mDrawRect.L + Gui_ScaleX(float(mXOffset)) +
                       int32_t(double(float(mPitch - mSize - 1) * sX * 0.5f) + 0.5);
    mFrame->mDrawRect = mFrame->mMouseRect = mDrawRect;
    mFrame->Rescale();
    const int32_t pitch = Gui_ScaleX(float(mPitch)), side = Gui_ScaleX(float(mSize));
    for (int32_t i = 0; i < mCount; ++i)
    {
        const int32_t left = x0 + i * pitch;
        mLeds[i]->mDrawRect = mLeds[i]->mMouseRect = PixelRect{left, y0, left + side - 1, y0 + side - 1};
        mLeds[i]->Rescale();
    }
}

// An index outside the bar is ignored, so callers can pass -1 for no LED.
void INimbLEDBar::setLed(int32_t i, uint8_t lit)
{
    if (i < 0 || i >= mCount) return;
    mLeds[i]->mLit = lit;
    mLeds[i]->SetDirty();
}

void INimbLEDBar::SetLitLed(int32_t i)
{
    if (i == mLitLed) return;
    setLed(mLitLed, 0);
    setLed(i, 1);
    mLitLed = i;
}

// Only a bar of kMaxBarLeds LEDs takes presses, with the left button. Just x is compared, so a
// press above or below an LED counts, while one between two LEDs does nothing.
void INimbLEDBar::MouseDown(int32_t x, int32_t, const MouseMods* mods)
{
    if (mCount != kMaxBarLeds || !mods || !mods->l) return;
    for (int32_t i = 0; i < mCount; ++i)
        if (mLeds[i]->mDrawRect.L <= x && x <= mLeds[i]->mDrawRect.R) SelectOrSwapStep(i);
}

// Selection goes by LED, not by step: a step whose remainder matches the selected LED cancels, as
// does a negative one.
void INimbLEDBar::SelectOrSwapStep(int32_t s)
{
    const int32_t j = s % kMaxBarLeds;
    if (j == mSelLed || s < 0)
    {
        setLed(mSelLed, 0);
        mSelStep = -1;
        mSelLed = -1;
        // Leftover confirm ticks would otherwise clear the next selection before it swaps.
        mConfirmBlinks = 0;
        return;
    }
    if (mSelLed >= 0)
    {
        setLed(mSelLed, 0);
        // After a swap mSelStep is -1 while the confirmation blinks, so pressing another LED then
        // swaps nothing and moves the confirmation there.
        if (mSelStep >= 0 && mPlugin && mPlugin->Engine) swapSteps(s, mSelStep);
        mSelLed = j;
        mSelStep = -1;
        mConfirmBlinks = kConfirmBlinks;
        return;
    }
    mSelLed = j;
    setLed(j, 1);
    mSelStep = s;
}

void INimbLEDBar::swapSteps(int32_t a, int32_t b)
{
    if (a < 0 || a >= kLaneSteps || b < 0 || b >= kLaneSteps) return;
    ArpEngine* engine = mPlugin->Engine;
    // Each step of each lane that changed is an edit of its own for the host.
    int32_t changed[2 * Lane_Count];
    bool own[2 * Lane_Count];
    int32_t n = 0;
    {
        EngineLock hold(mPlugin);
        const int32_t program = engine->ActiveProgram;
        for (int32_t lane = 0; lane < Lane_Count; ++lane)
            if (Param_Get(engine, Lane_StepIndex(lane, a), program, 0) !=
                Param_Get(engine, Lane_StepIndex(lane, b), program, 0))
            {
                changed[n++] = Lane_StepIndex(lane, a);
                changed[n++] = Lane_StepIndex(lane, b);
            }
        // The edits are opened before the swap changes any value and committed after it under the
        // same lock. Steps that differ in two lanes make four edits.
        for (int32_t k = 0; k < n; ++k)
            own[k] = Control_BeginPressEdit(this, changed[k]);
        Program_SwapSteps(engine, int8_t(a), int8_t(b));
        mPlugin->GUI_UpdateProgram();
        for (int32_t k = 0; k < n; ++k)
            Param_CommitGuiEdit(hold, engine, changed[k]);
    }
    // Closed in reverse order of opening, once the lock is released.
    for (int32_t k = n - 1; k >= 0; --k)
        if (own[k]) mPlugin->EndHostParamEdit(changed[k]);
}

bool INimbLEDBar::BlinkTick()
{
    if (mSelLed == -1) return true;
    // A plain selection toggles on every second tick, as the phase goes from 2 through 1 to 0. A
    // confirmation toggles on each tick, and its last one darkens the LED and clears the
    // selection.
    if (mBlinkPhase == 0 || mConfirmBlinks > 0)
    {
        // The test guards the read of mLeds, which setLed's own range check would come too late
        // for.
        if (mSelLed < mCount) setLed(mSelLed, !mLeds[mSelLed]->mLit);
        mBlinkPhase = 2;
        if (mConfirmBlinks > 0 && --mConfirmBlinks == 0)
        {
            setLed(mSelLed, 0);
            mSelStep = -1;
            mSelLed = -1;
        }
    }
    --mBlinkPhase;
    return true;
}
