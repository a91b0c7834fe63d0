// What the window shows of the whole editor when the window system asks for parts of it
// again, on the headless backend that keeps the picture it was shown.
#include "editor/controls/matrix_editor.h"
#include "editor/notify/notify_replay.h"
#include "shell/testing/editor_fixture.h"

#include <gtest/gtest.h>

using editortest::PluginEditor;

namespace
{

struct EditorScreen : ::testing::Test
{
    void SetUp() override { editortest::UseHeadlessEditors(NIMBREL_DATA_DIR); }
    void TearDown() override { Editor_SetSize(0); }
};

constexpr int32_t kMenuButtonItem = 106;

// Where the screen differs from the bitmap inside rect; 0 when it shows all of it.
int32_t stalePixels(const HeadlessWindow& window, const LICE_SysBitmap& bitmap, const PixelRect& rect)
{
    int32_t stale = 0;
    for (int32_t y = rect.T; y <= rect.B; ++y)
        for (int32_t x = rect.L; x <= rect.R; ++x)
            stale += Lice_GetPixel(&window.mScreen, x, y) != Lice_GetPixel(&bitmap, x, y);
    return stale;
}

} // namespace

// Regression: after a main-menu action that shows a status message, the exposure of the
// closed menus' area drew the matrix editor with its message, marked it clean and showed
// only the exposed part: the rest of the message box never reached the screen.
TEST_F(EditorScreen, ARegressionAStatusMessageAfterAMainMenuActionIsShownWholeAtEverySize)
{
    for (int32_t size = 0; size < 3; ++size)
    {
        SCOPED_TRACE(size);
        PluginEditor e;
        Editor_SetSize(size);
        HeadlessWindow* window = e.graphics()->Headless();
        window->mKeepScreen = true;
        e.paintAll();
        const IControl* matrix = e.controls().mMatrixEditor;
        ASSERT_EQ(stalePixels(*window, *e.graphics()->GetDrawBitmap(), matrix->mDrawRect), 0);

        e.script().menuPicks.push_back({1, 3}); // Program, "Copy ... "
        const PixelRect& button = e.item(kMenuButtonItem)->mDrawRect;
        const int32_t x = (button.L + button.R) / 2, y = (button.T + button.B) / 2;
        e.graphics()->OnMouseDown(x, y, MouseMods{1, 0, 0, 0, 0});
        e.graphics()->OnMouseUp(x, y, MouseMods{});
        ASSERT_EQ(e.script().menusShown.size(), 1u);
        // The menu and its submenu beside it covered the matrix editor's left part.
        const HeadlessScript::ShownMenu& shown = e.script().menusShown[0];
        window->Expose({shown.x, shown.y, shown.x + 400, shown.y + 250});
        e.tick();
        EXPECT_EQ(stalePixels(*window, *e.graphics()->GetDrawBitmap(), matrix->mDrawRect), 0);
    }
}
