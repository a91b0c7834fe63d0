// The LED and its bars. An LED is a shaded disc written pixel by pixel into the editor's
// bitmap; a bar is a row of them with an optional rounded box and separator marks. The
// editor has three bars: the 16-LED step bar under the matrix editor (it shows the playing
// step and swaps two steps clicked in turn) and the two 4-LED page bars.
//
// Step bar states: idle -> selected (first click; its LED blinks every second tick) ->
// idle (the same LED again) or confirming (another LED: the two steps swap, the new LED
// blinks on four ticks) -> idle. A click during the confirm ticks only moves them.
//
// UI thread only. What the audio thread tells a bar (the playing step) reaches it through
// the editor's idle tick.
#pragma once

#include "framework/icontrol.h"

#include <cstdint>

class INimbLED : public IControl
{
  public:
    INimbLED(EditorPlug* plugin, IGraphics* graphics, uint8_t ring, int32_t bgSlot);

    // Every pixel of the rectangle, right and bottom edges included, that lies inside the
    // bitmap.
    bool Draw(IGraphics* graphics) override;

    uint8_t mLit = 0;
    uint8_t mRing = 0; // a ring in gui_OutlineColor round the disc
    int32_t mBgSlot = 0;
};

// The box and separators behind a bar's LEDs. Lengths are design units.
class INimbLEDBarFrame : public IControl
{
  public:
    INimbLEDBarFrame(EditorPlug* plugin, IGraphics* graphics, int32_t count, uint8_t ring, uint8_t fill,
                     uint8_t separators, int32_t xOffset, int32_t pitch, int32_t size);

    bool Draw(IGraphics* graphics) override;

    int32_t mCount;
    int32_t mXOffset;
    int32_t mPitch;
    uint8_t mRing;
    uint8_t mFill;
    uint8_t mSeparators;
    int32_t mSize;
};

constexpr int32_t kMaxBarLeds = 16;
constexpr int32_t kConfirmBlinks = 4;

class INimbLEDBar : public IControl
{
  public:
    // Appends its frame, then its count LEDs (1..16), to the graphics context; its builder
    // appends the bar after them, so a click on an LED reaches the bar.
    INimbLEDBar(EditorPlug* plugin, IGraphics* graphics, int32_t count, uint8_t ring, uint8_t fill,
                uint8_t separators, int32_t xOffset, int32_t pitch, int32_t size, int32_t ledBgSlot);

    // A left press on a 16-LED bar selects or swaps the step of each LED whose columns it
    // hits (the height is not looked at); other bars and buttons do nothing.
    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    bool Draw(IGraphics*) override { return true; }
    // Places the frame on the bar and the LEDs in a row by offset and pitch.
    void Rescale() override;

    // LED i becomes the bar's one lit LED; -1 or an index past the bar darkens them all.
    void SetLitLed(int32_t i);
    // The step bar's click on step s (0..15) of the program's first 16 steps; -1 deselects.
    void SelectOrSwapStep(int32_t s);
    // One 33 ms tick of the step bar's blinking.
    bool BlinkTick();

    INimbLED* mLeds[kMaxBarLeds] = {};
    INimbLEDBarFrame* mFrame = nullptr;
    int32_t mLitLed = -1;
    int32_t mSelStep = -1;
    int32_t mSelLed = -1;
    int32_t mBlinkPhase = 0;
    int32_t mConfirmBlinks = 0;
    int32_t mCount;
    int32_t mXOffset;
    int32_t mPitch;
    int32_t mSize;

  private:
    void setLed(int32_t i, uint8_t lit);
    void swapSteps(int32_t a, int32_t b);
};
