// What the window shows of the whole editor when the window system asks for parts of it
// again, on the headless backend that keeps the picture it was shown.
#include "editor/controls/matrix_editor.h"
#include "editor/notify/notify_replay.h"
#include "shell/testing/editor_fixture.h"
#include "shell/testing/host_objects.h"

#include <gtest/gtest.h>

using editortest::PluginEditor;
using namespace Steinberg;
using namespace Steinberg::Vst;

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
        e.tick(); // the menu answers, the copy runs
        ASSERT_EQ(e.script().menusShown.size(), 1u);
        // The menu and its submenu beside it covered the matrix editor's left part.
        const HeadlessScript::ShownMenu& shown = e.script().menusShown[0];
        window->Expose({shown.x, shown.y, shown.x + 400, shown.y + 250});
        e.tick();
        EXPECT_EQ(stalePixels(*window, *e.graphics()->GetDrawBitmap(), matrix->mDrawRect), 0);
    }
}

// The tick shows only the areas that changed, each on its own: after every tick of a playing
// transport (the step LEDs, the position and note texts) the window shows the whole picture.
TEST_F(EditorScreen, WhileTheTransportPlaysEveryTickLeavesTheWindowShowingTheBitmap)
{
    PluginEditor e;
    Editor_SetSize(1);
    HeadlessWindow* window = e.graphics()->Headless();
    window->mKeepScreen = true;
    e.paintAll();
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    e.plug->queryInterface(IComponent::iid, reinterpret_cast<void**>(&component));
    e.plug->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
    component->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 1600, 48000.0};
    processor->setupProcessing(setup);
    component->setActive(true);
    ProcessContext transport = host::Transport(48000.0, 120.0, 0.0, true);
    host::EventList keys, none;
    for (int16 pitch : {60, 64, 67})
        keys.NoteOn(0, 0, pitch, 0.8f);
    const LICE_SysBitmap& bitmap = *e.graphics()->GetDrawBitmap();
    const PixelRect whole{0, 0, bitmap.getWidth() - 1, bitmap.getHeight() - 1};
    size_t areas = 0;
    for (int32_t tick = 0; tick < 40; ++tick)
    {
        host::EventList out;
        ProcessData data;
        data.numSamples = 1600; // 33 ms
        data.processContext = &transport;
        data.inputEvents = tick == 0 ? &keys : &none;
        data.outputEvents = &out;
        processor->process(data);
        transport.projectTimeMusic += 1600.0 / 48000.0 * 2.0;
        transport.projectTimeSamples += 1600;
        window->mPresented.clear();
        e.tick();
        areas += window->mPresented.size();
        ASSERT_EQ(stalePixels(*window, bitmap, whole), 0) << "after tick " << tick;
    }
    EXPECT_GT(areas, 40u) << "the playing step and the texts changed";
    component->setActive(false);
    component->terminate();
    processor->release();
    component->release();
}
