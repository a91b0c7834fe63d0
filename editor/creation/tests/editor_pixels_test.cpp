// A few pixels of the painted editor whose colours the design fixes, with the built-in skin.
#include "editor/controls/block_selector.h"
#include "editor/controls/led.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/name_field.h"
#include "editor/controls/panel.h"
#include "editor/infra/skins.h"
#include "editor/notify/notify_replay.h"
#include "shell/testing/editor_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editortest::PluginEditor;

namespace
{

std::string rgb(LICE_pixel p)
{
    return std::to_string(LICE_GETR(p)) + ", " + std::to_string(LICE_GETG(p)) + ", " +
           std::to_string(LICE_GETB(p));
}

struct Place
{
    const char* what;
    int32_t x, y;
    LICE_pixel colour;
};

struct EditorPixels : ::testing::Test
{
    void SetUp() override { editortest::UseHeadlessEditors(NIMBREL_DATA_DIR); }
    void TearDown() override { Editor_SetSize(0); }
};

// The built-in skin: a new user's first build takes skin 1, the first of the skin files.
struct BuiltInSkinEditor : PluginEditor
{
    BuiltInSkinEditor() { Editor_SetSkin(0); }
};

// Just inside a panel's bottom-left corner: nothing stands there but the panel's fill.
Place inside(const char* what, const IControl* panel, LICE_pixel colour)
{
    return {what, panel->mDrawRect.L + 4, panel->mDrawRect.B - 4, colour};
}

TEST_F(EditorPixels, PanelsGapsAndTheMatrixGridShowTheirSkinColoursAtEverySize)
{
    BuiltInSkinEditor e;
    for (int32_t size = 0; size < 3; ++size)
    {
        Editor_SetSize(size);
        e.paintAll();
        const EditorControls& c = e.controls();
        const INimbMatrixEditor* m = c.mMatrixEditor;
        // The top grid row of the first program's key-select lane holds no brick.
        const int32_t rowHeight = m->mGridHeight / 7;
        const Place places[] = {
            {"background between the left and main panels", c.mLeftPanel->mDrawRect.R + 1, 300,
             LICE_ARGB(255, 0, 0, 22)},
            inside("top panel", c.mTopPanel, LICE_ARGB(255, 22, 22, 108)),
            inside("left panel", c.mLeftPanel, LICE_ARGB(255, 11, 11, 72)),
            inside("main panel", c.mMainPanel, LICE_ARGB(255, 11, 11, 72)),
            inside("chains panel", c.mChainsPanel, LICE_ARGB(255, 11, 11, 72)),
            inside("info panel", c.mInfoPanel, LICE_ARGB(255, 4, 4, 47)),
            inside("author strip", c.mAuthorPanel, LICE_ARGB(255, 11, 11, 72)),
            {"matrix grid", m->mGridLeft + m->mStepWidth / 2, m->mGridTop + rowHeight / 2,
             LICE_ARGB(255, 29, 27, 55)},
            {"matrix frame", m->mDrawRect.L + 2, m->mDrawRect.T + 20, LICE_ARGB(255, 5, 5, 53)},
        };
        const LICE_SysBitmap* bm = e.graphics()->GetDrawBitmap();
        for (const Place& p : places)
            EXPECT_EQ(rgb(Lice_GetPixel(bm, p.x, p.y)), rgb(p.colour))
                << p.what << " at " << p.x << ", " << p.y << ", size " << size;
    }
}

TEST_F(EditorPixels, TheLitTabLedShinesAtItsCentreAndTheOtherTabsIsDark)
{
    BuiltInSkinEditor e;
    e.paintAll();
    const LICE_SysBitmap* bm = e.graphics()->GetDrawBitmap();
    auto centre = [&](const INimbBlockSelectorBox* tab)
    {
        const PixelRect& r = tab->mLed->mDrawRect;
        return Lice_GetPixel(bm, (r.L + r.R) / 2, (r.T + r.B) / 2);
    };
    // A 14-pixel disc of radius 3.5 (its rectangle includes both edges): the pixels nearest
    // its centre lie 0.71 from it, nine tenths of the way from the outer to the inner colour.
    EXPECT_EQ(rgb(centre(e.plug->mBlockSelector->mTabs[0])), "247, 249, 106")
        << "led_OnColor 177,197,10 .. 255,255,117";
    EXPECT_EQ(rgb(centre(e.plug->mBlockSelector->mTabs[1])), "0, 119, 57")
        << "led_OffColor 0,47,0 .. 0,128,64";

    e.plug->mBlockSelector->SelectBlock(1);
    e.tick();
    EXPECT_EQ(rgb(centre(e.plug->mBlockSelector->mTabs[1])), "247, 249, 106");
    EXPECT_EQ(rgb(centre(e.plug->mBlockSelector->mTabs[0])), "0, 119, 57");
}

// Regression: the background stopped one column and one row short of the window (its
// rectangle holds its last column and row), so the window's last row at sizes 1 and 2 and
// the gaps between the panels' rounded corners at its right edge were never drawn: black
// on the screen, transparent in the snapshots.
TEST_F(EditorPixels, ARegressionEveryPixelOfTheWindowIsDrawnOpaqueAtEverySizeAndSkin)
{
    PluginEditor e;
    const int32_t skins = g_SkinManager->mCount;
    ASSERT_GE(skins, 2) << "the built-in skin and ours";
    for (int32_t skin = 0; skin < skins; ++skin)
    {
        Editor_SetSkin(skin);
        for (int32_t size = 0; size < 3; ++size)
        {
            Editor_SetSize(size);
            e.paintAll();
            const LICE_SysBitmap* bm = e.graphics()->GetDrawBitmap();
            int32_t undrawn = 0, firstX = -1, firstY = -1;
            for (int32_t y = 0; y < bm->getHeight(); ++y)
                for (int32_t x = 0; x < bm->getWidth(); ++x)
                {
                    if (LICE_GETA(Lice_GetPixel(bm, x, y)) == 255) continue;
                    if (undrawn++ == 0) firstX = x, firstY = y;
                }
            EXPECT_EQ(undrawn, 0) << "first at " << firstX << ", " << firstY << ", size " << size << ", skin "
                                  << skin;
        }
    }
    Editor_SetSkin(0);
    for (int32_t size = 0; size < 3; ++size)
    {
        Editor_SetSize(size);
        e.paintAll();
        const LICE_SysBitmap* bm = e.graphics()->GetDrawBitmap();
        const EditorControls& c = e.controls();
        const int32_t W = bm->getWidth(), H = bm->getHeight();
        const LICE_pixel background = Skin_Color(65);
        // The gap rows between the panels on the right, where the rounded corners left notches.
        const IControl* above[] = {c.mTopPanel, c.mMainPanel, c.mChainsPanel, c.mInfoPanel};
        for (const IControl* panel : above)
            EXPECT_EQ(rgb(Lice_GetPixel(bm, W - 1, panel->mDrawRect.B + 1)), rgb(background))
                << "right edge below a panel at row " << panel->mDrawRect.B + 1 << ", size " << size;
        // Below the author strip at sizes 1 and 2 only the background lies.
        if (c.mAuthorPanel->mDrawRect.B < H - 1)
        {
            for (int32_t x = 0; x < W; ++x)
                ASSERT_EQ(rgb(Lice_GetPixel(bm, x, H - 1)), rgb(background))
                    << "last row at " << x << ", size " << size;
        }
    }
}

// Regression: at size 1 the author strip's scaled rectangle ended two rows above the
// window's edge, so its frame stood above a strip of background.
TEST_F(EditorPixels, ARegressionTheBottomFrameLiesOnTheWindowsLastRowAtEverySize)
{
    BuiltInSkinEditor e;
    for (int32_t size = 0; size < 3; ++size)
    {
        Editor_SetSize(size);
        e.paintAll();
        const LICE_SysBitmap* bm = e.graphics()->GetDrawBitmap();
        const int32_t W = bm->getWidth(), H = bm->getHeight();
        const PixelRect& r = e.controls().mAuthorPanel->mDrawRect;
        EXPECT_EQ(r.B, H - 1) << "size " << size;
        EXPECT_EQ(r.R, W - 1) << "size " << size;
        for (const int32_t x : {W / 4, W / 2, 3 * W / 4})
            EXPECT_EQ(rgb(Lice_GetPixel(bm, x, H - 1)), rgb(Skin_Color(66)))
                << "x " << x << ", size " << size;
    }
}

std::vector<LICE_pixel> picture(const LICE_SysBitmap* bm)
{
    std::vector<LICE_pixel> p;
    for (int32_t y = 0; y < bm->getHeight(); ++y)
        for (int32_t x = 0; x < bm->getWidth(); ++x)
            p.push_back(Lice_GetPixel(bm, x, y));
    return p;
}

bool inside(const PixelRect& r, int32_t x, int32_t y)
{
    return x >= r.L && x <= r.R && y >= r.T && y <= r.B;
}

// The pixels within a rectangle but not except that differ between two pictures of one
// size, at most the first few.
std::string differences(const std::vector<LICE_pixel>& a, const std::vector<LICE_pixel>& b, int32_t width,
                        const PixelRect& within, const PixelRect& except)
{
    std::string found;
    int32_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        const int32_t x = int32_t(i) % width, y = int32_t(i) / width;
        if (a[i] == b[i] || !inside(within, x, y) || inside(except, x, y)) continue;
        if (n++ < 3) found += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    return n ? std::to_string(n) + " pixels, as" + found : "";
}

// Regression: a 47-character program name was drawn centred past both ends of its field,
// over the logo's lines and, in a dark skin, the window's border; after another program was
// chosen the field repainted only its own rectangle, and "Acid" and a "." stayed beside it.
TEST_F(EditorPixels, ARegressionALongProgramNameStaysInsideItsFieldAndLeavesNothingBehind)
{
    for (int32_t skin : {0, 1})
        for (int32_t size = 0; size < 3; ++size)
        {
            SCOPED_TRACE("skin " + std::to_string(skin) + ", size " + std::to_string(size));
            PluginEditor e;
            Editor_SetSkin(skin);
            Editor_SetSize(size);
            e.paintAll();
            e.tick();
            const LICE_SysBitmap* bm = e.graphics()->GetDrawBitmap();
            const int32_t W = bm->getWidth();
            const std::vector<LICE_pixel> before = picture(bm);
            INimbEdit* field = e.controls().mProgramNameEdit;
            const PixelRect r = field->mDrawRect;
            e.graphics()->OnMouseDown((r.L + r.R) / 2, (r.T + r.B) / 2, MouseMods{1, 0});
            e.graphics()->OnMouseUp((r.L + r.R) / 2, (r.T + r.B) / 2, MouseMods{1, 0});
            e.graphics()->OnEntryText("Acid Bassline With Ghost Notes And Octave Jumps v2");
            e.graphics()->OnEntryKey(kKeyEnter);
            for (int tick = 0; tick < 3; ++tick)
                e.tick();
            ASSERT_STREQ(field->mText, "Acid Bassline With Ghost Notes And Octave Jumps");
            // The top panel, where nothing else changed (the message that the name is full shows
            // in the matrix).
            EXPECT_EQ(differences(before, picture(bm), W, e.controls().mTopPanel->mDrawRect, r), "")
                << "the name drew outside its field";

            IControl* next = e.item(14);
            e.graphics()->OnMouseDown((next->mDrawRect.L + next->mDrawRect.R) / 2, next->mDrawRect.T + 3,
                                      MouseMods{1, 0});
            e.graphics()->OnMouseUp((next->mDrawRect.L + next->mDrawRect.R) / 2, next->mDrawRect.T + 3,
                                    MouseMods{1, 0});
            for (int tick = 0; tick < 3; ++tick)
                e.tick();
            ASSERT_STRNE(field->mText, "Acid Bassline With Ghost Notes And Octave Jumps");
            const std::vector<LICE_pixel> shown = picture(bm);
            e.paintAll();
            EXPECT_EQ(differences(shown, picture(bm), W, PixelRect{0, 0, W, bm->getHeight()},
                                  PixelRect{-1, -1, -1, -1}),
                      "")
                << "a repaint of the whole window differs from what the program change left";
        }
    Editor_SetSkin(0);
}

} // namespace
