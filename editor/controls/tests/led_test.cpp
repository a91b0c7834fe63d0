/*
 * Exercises single LEDs and LED bars on a test fixture. The LED tests fill the bitmap with a
 * marker colour, draw straight into it and read pixels back, so they see both the colours and the
 * area written. The bar tests check the layout, which LED is lit, and the step bar, where two
 * clicks swap two steps of the engine's lanes and blink ticks end the confirmation. The step bar
 * fixture takes a snapshot of the lane values at construction, before the first click, because the
 * swap check compares against it.
 */
#include "controls_fixture.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/led.h"
#include "editor/infra/skin_slots.h"
#include "editor/infra/skins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

namespace
{

constexpr LICE_pixel kUntouched = LICE_ARGB(255, 1, 2, 3);

void fillBitmap(ControlsFixture& fx, LICE_pixel p)
{
    LICE_SysBitmap* bm = fx.graphics->GetDrawBitmap();
    Lice_FillRectangle(bm, 0, 0, bm->getWidth(), bm->getHeight(), p, 1.0f, LICE_BLIT_MODE_COPY);
}

// Calls Draw directly instead of painting the fixture's controls, so this LED alone writes to the
// bitmap. The lit state and the rectangle are set first because the picture depends on them.
INimbLED* drawnLed(ControlsFixture& fx, PixelRect r, bool lit, uint8_t ring, int32_t bg)
{
    auto* led = fx.add(new INimbLED(&fx.plug, fx.graphics.get(), ring, bg));
    led->mLit = lit;
    fx.place(led, r);
    led->Draw(fx.graphics.get());
    return led;
}

} // namespace

TEST(Led, ASize13LedAtScale1CoversExactly13By13PixelsWithTheInnerColourAtItsCentre)
{
    ControlsFixture fx(0);
    fillBitmap(fx, kUntouched);
    drawnLed(fx, {100, 50, 112, 62}, true, 0, Slot::scr_BackColor);
    int32_t written = 0;
    // The scan reaches 10 pixels past the left and top edges and 12 past the right and bottom, so
    // stray writes are caught too. Rectangle edges are inclusive: 100 to 112 is 13 columns.
    for (int32_t y = 40; y < 75; ++y)
        for (int32_t x = 90; x < 125; ++x)
        {
            const bool inside = x >= 100 && x <= 112 && y >= 50 && y <= 62;
            EXPECT_EQ(fx.pixel(x, y) != kUntouched, inside) << x << "," << y;
            written += fx.pixel(x, y) != kUntouched;
        }
    EXPECT_EQ(written, 13 * 13);
    EXPECT_EQ(fx.pixel(106, 56), Skin_Color(Slot::led_OnColorInner));

    drawnLed(fx, {100, 50, 112, 62}, false, 0, Slot::scr_BackColor);
    EXPECT_EQ(fx.pixel(106, 56), Skin_Color(Slot::led_OffColorInner)) << "a dark LED is dark green";
}

// ARegression: shading rounded toward zero ended a fade to the darker background one step above it.
TEST(Led, TheRingIsReachedAtDistance5AndEveryPixelFrom6OnHoldsTheBackgroundExactly)
{
    ControlsFixture fx(0);
    for (bool lit : {true, false})
    {
        // Refilled in each pass, so pixels left by the lit LED cannot satisfy the checks for the
        // dark one.
        fillBitmap(fx, kUntouched);
        drawnLed(fx, {100, 50, 112, 62}, lit, 1, Slot::gui_LeftPanelColor);
        int32_t ringPixels = 0;
        for (int32_t y = 50; y <= 62; ++y)
            for (int32_t x = 100; x <= 112; ++x)
            {
                // Distance from the centre (106, 56). The root of 25 is exactly 5 in float, so the
                // == below finds the offsets (5, 0) and (3, 4) with their mirrored forms.
                const float e = std::sqrt(float((x - 106) * (x - 106) + (y - 56) * (y - 56)));
                if (e == 5.0f)
                {
                    EXPECT_EQ(fx.pixel(x, y), Skin_Color(Slot::gui_OutlineColor)) << x << "," << y;
                    ++ringPixels;
                }
                if (e >= 6.0f)
                {
                    EXPECT_EQ(fx.pixel(x, y), Skin_Color(Slot::gui_LeftPanelColor)) << x << "," << y;
                }
            }
        EXPECT_EQ(ringPixels, 12) << "the 4 axis points and the 8 (3, 4) points";
    }
}

TEST(Led, ARegressionAnLedOutsideTheBitmapWritesOnlyThePixelsInsideIt)
{
    ControlsFixture fx(0);
    const int32_t w = fx.graphics->Width(), h = fx.graphics->Height();
    fillBitmap(fx, kUntouched);
    // A paint between a resize and the new layout: rectangles of a larger size.
    for (PixelRect r : {PixelRect{-6, -6, 6, 6}, PixelRect{w - 6, h - 6, w + 6, h + 6},
                        PixelRect{w + 100, 10, w + 112, 22}, PixelRect{-40, -40, -28, -28}})
        drawnLed(fx, r, true, 1, Slot::scr_BackColor);
    EXPECT_EQ(fx.pixel(0, 0), Skin_Color(Slot::led_OnColorInner)) << "the centre of the first";
    // The second LED is centred on (w, h), just outside the bitmap, so its pixel at (w - 1, h - 1)
    // is one diagonal step from the centre, as (1, 1) is for the first.
    EXPECT_EQ(fx.pixel(w - 1, h - 1), fx.pixel(1, 1)) << "the second, mirrored";
    EXPECT_EQ(fx.pixel(7, 0), kUntouched);
    EXPECT_EQ(fx.pixel(0, 7), kUntouched);
    // Unclipped, a row's columns past an edge would land at the other end of a neighbouring row.
    EXPECT_EQ(fx.pixel(w - 3, 3), kUntouched);
    EXPECT_EQ(fx.pixel(3, h - 3), kUntouched);
}

TEST(LedBar, RescalePlacesEachLedUnderItsColumnAndThePageLedsAtTheirPitch)
{
    // xOffset, pitch and size are in size 0 pixels; bar, led0 and stride are in pixels at guiSize.
    // At size 0 the first LED of the 16 starts at 447 + 46 + 8 = 501, where 8 is half of the 30 -
    // 13 left over in its column.
    struct Case
    {
        int32_t guiSize, count, xOffset, pitch, size;
        PixelRect bar, led0;
        int32_t stride;
    };
    const Case cases[] = {
        {0, 16, 46, 30, 13, {447, 332, 983, 346}, {501, 333, 513, 345}, 30},
        {0, 4, 0, 17, 12, {371, 194, 441, 205}, {373, 194, 384, 205}, 17},
        // Size 2: 19-pixel LEDs at a pitch of 45 in the 22-row bar.
        {2, 16, 46, 30, 13, {670, 497, 1474, 518}, {751, 498, 769, 516}, 45},
    };
    for (const Case& c : cases)
    {
        ControlsFixture fx(c.guiSize);
        auto* bar = fx.add(new INimbLEDBar(&fx.plug, fx.graphics.get(), c.count, 0, 1, 0, c.xOffset, c.pitch,
                                           c.size, Slot::scr_BackColor));
        fx.place(bar, c.bar);
        EXPECT_EQ(bar->mFrame->mDrawRect, c.bar);
        EXPECT_EQ(bar->mLeds[0]->mDrawRect, c.led0);
        EXPECT_EQ(bar->mLeds[0]->mMouseRect, c.led0);
        EXPECT_EQ(bar->mLeds[c.count - 1]->mDrawRect.L, c.led0.L + (c.count - 1) * c.stride);
        EXPECT_EQ(fx.graphics->NControls(), 1 + c.count + 1) << "frame, LEDs, then the bar";
        EXPECT_EQ(fx.graphics->GetControl(0), bar->mFrame);
    }
}

TEST(LedBar, SetLitLedLightsOneLedAndMinusOneOrAnIndexPastTheBarDarkensThemAll)
{
    ControlsFixture fx(0);
    auto* bar =
        fx.add(new INimbLEDBar(&fx.plug, fx.graphics.get(), 4, 1, 0, 1, 0, 17, 12, Slot::gui_LeftPanelColor));
    auto lit = [bar]
    {
        std::string s;
        for (int32_t i = 0; i < bar->mCount; ++i)
            s += bar->mLeds[i]->mLit ? '*' : '.';
        return s;
    };
    bar->SetLitLed(2);
    EXPECT_EQ(lit(), "..*.");
    bar->SetLitLed(0);
    EXPECT_EQ(lit(), "*...");
    bar->SetLitLed(-1);
    EXPECT_EQ(lit(), "....");
    EXPECT_EQ(bar->mLitLed, -1);
    // LED 1 is lit first so that index 5, past the 4 LEDs, has something to darken. mLitLed then
    // keeps the 5 as given, so it is not an index that can be used without a range check.
    bar->SetLitLed(1);
    bar->SetLitLed(5);
    EXPECT_EQ(lit(), "....");
    EXPECT_EQ(bar->mLitLed, 5);
}

namespace
{

// The step bar laid out as at size 0, over an engine whose first 16 steps differ in every lane.
struct StepBarFixture
{
    ControlsFixture fx{0};
    INimbLEDBar* bar;
    int32_t before[Lane_Count][16];

    StepBarFixture()
    {
        bar = fx.add(
            new INimbLEDBar(&fx.plug, fx.graphics.get(), 16, 0, 1, 0, 46, 30, 13, Slot::scr_BackColor));
        fx.place(bar, PixelRect{447, 332, 983, 346});
        ArpEngine* e = fx.engine.get();
        Param_Set(e, Par::PolyOctave, e->ActiveProgram, 1, 0);
        Param_Set(e, Par::PolyKeySelect, e->ActiveProgram, 1, 0);
        for (int32_t s = 0; s < 16; ++s)
        {
            // Lanes 0 and 4 get a different value in each of the 16 steps, which makes a step
            // recognisable after it has moved. Other lanes repeat: lane 2 gives 3 for both step 3
            // and step 9, so swapping those two changes nothing there.
            const int32_t values[Lane_Count] = {s - 8,     1 << (s % 7), s % 6, (1 << (s % 7)) | 1,
                                                4 + s * 7, s % 9 - 3};
            for (int32_t l = 0; l < Lane_Count; ++l)
                Param_Set(e, Lane_StepIndex(l, s), e->ActiveProgram, values[l], 0);
        }
        // Read back rather than copied from values, so the snapshot holds what the store kept.
        for (int32_t l = 0; l < Lane_Count; ++l)
            for (int32_t s = 0; s < 16; ++s)
                before[l][s] = stored(l, s);
        fx.plug.clear();
    }
    int32_t stored(int32_t lane, int32_t step)
    {
        return Param_Get(fx.engine.get(), Lane_StepIndex(lane, step), fx.engine->ActiveProgram, 0);
    }
    // Column 6 of a 13-pixel LED is its middle, and row 339 is the middle of the bar's rows 332 to
    // 346.
    void clickLed(int32_t i) { fx.click(bar->mLeds[i]->mDrawRect.L + 6, 339); }
    // "3 9 t4 9": clicks on LEDs, and tN for N ticks.
    void run(const std::string& script)
    {
        std::istringstream in(script);
        for (std::string w; in >> w;)
            if (w[0] == 't')
                for (int32_t n = std::stoi(w.substr(1)); n > 0; --n)
                    bar->BlinkTick();
            else
                clickLed(std::stoi(w));
    }
    // The step pairs whose values traded places in all six lanes; false when any lane moved otherwise.
    bool swappedPairs(std::vector<std::pair<int32_t, int32_t>>* pairs)
    {
        // from[s] is the step whose six old values now sit in step s, or -1 when no old step
        // matches in all lanes.
        int32_t from[16];
        for (int32_t s = 0; s < 16; ++s)
        {
            from[s] = -1;
            for (int32_t t = 0; t < 16; ++t)
            {
                bool all = true;
                for (int32_t l = 0; l < Lane_Count; ++l)
                    all = all && stored(l, s) == before[l][t];
                if (all) from[s] = t;
            }
            if (from[s] < 0) return false;
        }
        for (int32_t s = 0; s < 16; ++s)
        {
            // The move has to be its own inverse, so a rotation such as 3 to 5 to 9 to 3 is
            // refused.
            if (from[from[s]] != s) return false;
            // Unmoved steps have from[s] == s and are skipped, and a pair is recorded once, at its
            // lower step, so the list is in ascending order.
            if (from[s] > s) pairs->push_back({s, from[s]});
        }
        return true;
    }
};

} // namespace

TEST(StepBar, ClickSequencesSwapTheStepsOfAllSixLanesAndLeaveTheBarInItsState)
{
    struct Case
    {
        const char* clicks;
        std::vector<std::pair<int32_t, int32_t>> swapped;
        // selLed is the LED marked as selected, selStep the step waiting for its partner, -1 for
        // none. After a swap the second LED stays marked for 4 ticks while selStep is already -1.
        // In "3 9 5" the third click moves the mark to 5 without choosing a step.
        int32_t selLed, selStep, confirmBlinks, refreshes;
    };
    const Case cases[] = {
        {"3 9", {{3, 9}}, 9, -1, 4, 1},
        {"3 9 t4", {{3, 9}}, -1, -1, 0, 1},
        {"3 3", {}, -1, -1, 0, 0},
        {"3 9 5", {{3, 9}}, 5, -1, 4, 1},
        {"3 t7 9", {{3, 9}}, 9, -1, 4, 1},
        // ARegression: a deselect during the confirm ticks clears them, so they cannot end the next
        // selection before its second click.
        {"3 9 9 5 t4 7", {{3, 9}, {5, 7}}, 7, -1, 4, 2},
        {"0 15 t4 15 0", {}, 0, -1, 4, 2}, // swapped there and back
    };
    for (const Case& c : cases)
    {
        StepBarFixture f;
        f.run(c.clicks);
        std::vector<std::pair<int32_t, int32_t>> pairs;
        ASSERT_TRUE(f.swappedPairs(&pairs)) << c.clicks;
        EXPECT_EQ(pairs, c.swapped) << c.clicks;
        EXPECT_EQ(f.bar->mSelLed, c.selLed) << c.clicks;
        EXPECT_EQ(f.bar->mSelStep, c.selStep) << c.clicks;
        EXPECT_EQ(f.bar->mConfirmBlinks, c.confirmBlinks) << c.clicks;
        EXPECT_EQ(int32_t(f.fx.plug.callNames("GUI_UpdateProgram").size()), c.refreshes) << c.clicks;
        EXPECT_EQ(f.fx.plug.hostCallsUnderLock, 0);
    }
}

TEST(StepBar, ASwapIsAHostEditOfEachStepItChangedAndOfNoOther)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> sameLanes; // lanes whose two steps are made equal first
        std::vector<int32_t> lanes;     // the lanes whose steps 3 and 9 the host hears of
    };
    const Case cases[] = {
        // The fixture's step types of steps 3 and 9 are equal (3 % 6, 9 % 6).
        {"every other lane differs", {}, {0, 1, 3, 4, 5}},
        {"the velocity and octave lanes equal too", {Lane_Velocity, Lane_Octave}, {0, 3, 5}},
        {"all lanes equal", {0, 1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases)
    {
        StepBarFixture f;
        ArpEngine* e = f.fx.engine.get();
        for (int32_t l : c.sameLanes)
            Param_Set(e, Lane_StepIndex(l, 9), e->ActiveProgram, f.stored(l, 3), 0);
        f.fx.plug.clear();
        f.run("3 9");
        // The begins come first, then the values, then the ends in the reverse order of the
        // begins. Lanes {0, 3, 5} give 6 calls of each kind, and step 9 of lane 0 is begun first
        // and ended last. With no lanes the list stays empty.
        std::vector<std::string> expected;
        for (int32_t l : c.lanes)
            for (int32_t s : {9, 3})
                expected.push_back("BeginHostParamEdit(" + std::to_string(Lane_StepIndex(l, s)) + ")");
        for (int32_t l : c.lanes)
            for (int32_t s : {9, 3})
                expected.push_back("NotifyHostParam(" + std::to_string(Lane_StepIndex(l, s)) + ")");
        for (size_t k = c.lanes.size(); k-- > 0;)
            for (int32_t s : {3, 9})
                expected.push_back("EndHostParamEdit(" + std::to_string(Lane_StepIndex(c.lanes[k], s)) + ")");
        EXPECT_EQ(f.fx.hostCalls(), expected) << c.what;
        EXPECT_TRUE(HostEditsArePaired(f.fx.hostCalls())) << c.what;
        EXPECT_EQ(f.fx.plug.hostCallsUnderLock, 0) << c.what;
    }
}

// A star in the tick text is a lit LED. A selected LED is dark for two ticks, lit for two, and
// goes on so; after a swap it changes on each of the 4 confirm ticks, then stays dark and the mark
// is gone.
TEST(StepBar, ASelectedStepFlipsOnEverySecondTickAndASwappedOneOnFourTicksThenGoesDark)
{
    struct Case
    {
        const char* clicks;
        int32_t led;
        const char* ticks; // the LED after each tick
        int32_t selLedAfter;
    };
    const Case cases[] = {
        {"4", 4, "..**..**", 4},
        {"3 9", 9, "*.*.....", -1},
    };
    for (const Case& c : cases)
    {
        StepBarFixture f;
        f.run(c.clicks);
        std::string seen;
        for (size_t t = 0; t < std::string(c.ticks).size(); ++t)
        {
            f.bar->BlinkTick();
            seen += f.bar->mLeds[c.led]->mLit ? '*' : '.';
        }
        EXPECT_EQ(seen, c.ticks) << c.clicks;
        EXPECT_EQ(f.bar->mSelLed, c.selLedAfter) << c.clicks;
        EXPECT_FALSE(f.bar->mLeds[3]->mLit) << c.clicks;
    }
}

TEST(StepBar, OnlyTheLeftButtonOfA16LedBarReachesTheSteps)
{
    StepBarFixture f;
    f.fx.graphics->OnMouseDown(f.bar->mLeds[3]->mDrawRect.L + 6, 339, kRightButton);
    f.fx.graphics->OnMouseUp(f.bar->mLeds[3]->mDrawRect.L + 6, 339, kRightButton);
    EXPECT_EQ(f.bar->mSelLed, -1) << "a right press";
    // Between two LEDs, and above them: the columns count, not the height.
    f.fx.click(f.bar->mLeds[3]->mDrawRect.R + 5, 339);
    EXPECT_EQ(f.bar->mSelLed, -1);
    // Row 332 is one above the LED, whose rows start at 333, and L is its first column; the press
    // still selects step 3.
    f.fx.click(f.bar->mLeds[3]->mDrawRect.L, 332);
    EXPECT_EQ(f.bar->mSelStep, 3);

    ControlsFixture fx(0);
    auto* page =
        fx.add(new INimbLEDBar(&fx.plug, fx.graphics.get(), 4, 1, 0, 1, 0, 17, 12, Slot::gui_LeftPanelColor));
    fx.place(page, PixelRect{371, 194, 441, 205});
    for (int32_t i = 0; i < 4; ++i)
        fx.click(page->mLeds[i]->mDrawRect.L + 5, 199);
    EXPECT_EQ(page->mSelLed, -1) << "clicks on a page bar do nothing";
    EXPECT_EQ(page->mSelStep, -1);
    EXPECT_TRUE(fx.plug.callNames("GUI_UpdateProgram").empty());
}
