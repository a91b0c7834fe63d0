// Editor edits of host parameters as the host's component handler receives them: one
// begin, the performs (each the value the controller then reads), one end, after the lock
// is released; never absorbed into a plain "values changed" by the comparison of the
// host's values that the release of the editor's hold runs.
#include "shell_fixture.h"

#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "core/params/settings.h"
#include "editor/controls/block_selector.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/value_box.h"
#include "editor/infra/edit_sequence.h"
#include "shell/testing/editor_fixture.h"
#include "shell/testing/editor_mouse.h"

#include <functional>
#include <string>

using namespace shelltest;

namespace
{

PixelRect Centre(const PixelRect& r)
{
    const int32_t x = (r.L + r.R) / 2, y = (r.T + r.B) / 2;
    return {x, y, x, y};
}

// The plug-in with its editor at GUI size 0, in a host that has read its values.
struct EditorGestures : ::testing::Test
{
    Plugin p;
    host::ComponentHandler handler;
    ArpEngine* e = p.plug->ArpEngine;
    Settings saved = g_Settings;

    void SetUp() override
    {
        g_Settings.gui_size = 0;
        editortest::UseHeadlessEditors(NIMBREL_DATA_DIR);
        p.controller->setComponentHandler(&handler);
        p.Start(48000.0, 512);
        p.plug->GUI_Create();
        // The first paint places the matrix editor's grid, as a window's first paint does.
        g()->SetAllControlsDirty();
        g()->Paint(PixelRect{0, 0, g()->Width(), g()->Height()});
        for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            p.controller->getParameterInfo(i, info);
            p.controller->getParamNormalized(info.id);
        }
        handler.calls.clear();
        handler.restarts.clear();
    }
    void TearDown() override
    {
        p.controller->setComponentHandler(nullptr);
        g_Settings = saved;
    }
    IGraphics* g() const { return p.plug->mGraphics; }
    INimbDragBox* steps() const { return static_cast<INimbDragBoxBt*>(p.plug->mItems[30])->mBox; }
    void click(int32_t x, int32_t y)
    {
        g()->OnMouseDown(x, y, Left());
        g()->OnMouseUp(x, y, Left());
    }
    void click(const PixelRect& r) { click(Centre(r).L, Centre(r).T); }
    // "begin 320", "perform 320", ...; and every perform's value the one the controller reads.
    std::vector<std::string> calls()
    {
        std::vector<std::string> out;
        for (const host::HandlerCall& c : handler.calls)
        {
            out.push_back(c.what + " " + std::to_string(c.id));
            if (c.what == "perform")
            {
                EXPECT_EQ(c.value, p.controller->getParamNormalized(c.id)) << "the value of " << c.id;
            }
        }
        return out;
    }
    static std::vector<std::string> gesture(int32_t id)
    {
        const std::string n = std::to_string(id);
        return {"begin " + n, "perform " + n, "end " + n};
    }
};

} // namespace

// The way an edit lost its gesture: stored under the hold, told the host once it was released.
// The release compares the host's values with the store and took the change for one the host
// must read again. Told under the same hold, it is the edit of its own id.
TEST_F(EditorGestures, AnEditToldUnderItsHoldIsAGestureOfItsOwnAndOneOnlyStoredIsReadAgain)
{
    const int32_t step = Lane_StepIndex(Lane_Velocity, 3);
    for (bool told : {true, false})
    {
        SCOPED_TRACE(told ? "told under the hold" : "only stored");
        const int32_t v = Param_Get(e, step, e->ActiveProgram, 1);
        p.plug->BeginHostParamEdit(step);
        {
            EngineLock hold(p.plug);
            Param_Set(e, step, e->ActiveProgram, v == 64 ? 32 : 64, 1);
            if (told) Param_CommitGuiEdit(hold, e, step);
        }
        p.plug->EndHostParamEdit(step);
        if (told)
        {
            EXPECT_EQ(calls(), gesture(step));
            EXPECT_TRUE(handler.restarts.empty());
        }
        else
        {
            EXPECT_TRUE(calls().empty());
            EXPECT_EQ(handler.restarts, (std::vector<int32>{kParamValuesChanged}));
        }
        handler.calls.clear();
        handler.restarts.clear();
    }
}

TEST_F(EditorGestures, TheEditsThatHadLostTheirGestureAndTheOnesOfTheSameKindSendOne)
{
    INimbMatrixEditor* matrix = p.plug->mMatrixEditor;
    // The matrix shows KEY SELECT: its column c at the top row (k5), step c of the page.
    auto column = [&](int32_t c) { return matrix->mGridLeft + (2 * c + 1) * matrix->mGridWidth / 32; };
    const int32_t top = matrix->mGridTop + 3;
    const int32_t key = Lane_StepIndex(Lane_KeySelect, 0), velocity = Lane_StepIndex(Lane_Velocity, 0);
    ASSERT_EQ(matrix->mLaneParam, key);
    struct Row
    {
        const char* what;
        std::function<void()> edit;
        std::vector<std::string> expected;
    } rows[] = {
        {"a click in the matrix", [&] { click(column(0), top); }, gesture(key)},
        {"a wheel notch over the matrix",
         [&] { g()->OnMouseWheel(column(1), matrix->mGridTop + matrix->mGridHeight - 3, MouseMods{}, -120); },
         gesture(key + 1)},
        {"a click on a lane row's title",
         [&] { click(p.plug->mLaneRows[Lane_Velocity]->mBarLabel->mDrawRect); }, gesture(Par::SelectedBar)},
        {"the SETTINGS tab", [&] { click(p.plug->mBlockSelector->mTabs[1]->mDrawRect); },
         gesture(Par::SelectedLayer)},
        {"two LEDs of the step bar: steps 1 and 2 swapped",
         [&]
         {
             click(p.plug->mStepLedBar->mLeds[0]->mDrawRect);
             click(p.plug->mStepLedBar->mLeds[1]->mDrawRect);
         },
         {"begin " + std::to_string(key), "perform " + std::to_string(key),
          "begin " + std::to_string(key + 1), "perform " + std::to_string(key + 1),
          "begin " + std::to_string(velocity), "perform " + std::to_string(velocity),
          "begin " + std::to_string(velocity + 1), "perform " + std::to_string(velocity + 1),
          "end " + std::to_string(velocity), "end " + std::to_string(velocity + 1),
          "end " + std::to_string(key), "end " + std::to_string(key + 1)}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        r.edit();
        EXPECT_EQ(calls(), r.expected);
        handler.calls.clear();
        handler.restarts.clear();
    }
}

TEST_F(EditorGestures, AWindowClosedUnderAPressEndsTheGesturesItBegan)
{
    INimbMatrixEditor* matrix = p.plug->mMatrixEditor;
    const int32_t x = matrix->mGridLeft + matrix->mGridWidth / 32, top = matrix->mGridTop + 3;
    const int32_t key = Lane_StepIndex(Lane_KeySelect, 0);
    struct Row
    {
        const char* what;
        std::function<void()> press;
        std::vector<std::string> expected;
    } rows[] = {
        {"a press in the matrix, dragged to the next column",
         [&]
         {
             g()->OnMouseDown(x, top, Left());
             g()->OnMouseMove(x + matrix->mGridWidth / 16, top, Left());
         },
         {"begin " + std::to_string(key), "perform " + std::to_string(key),
          "begin " + std::to_string(key + 1), "perform " + std::to_string(key + 1),
          "end " + std::to_string(key + 1), "end " + std::to_string(key)}},
        {"a value box dragged",
         [&]
         {
             const PixelRect r = Centre(steps()->mDrawRect);
             g()->OnMouseDown(r.L, r.T, Left());
             g()->OnMouseMove(r.L, r.T - 20, Left());
         },
         gesture(Par::Steps)},
    };
    int32_t next = 4; // a column whose step no press made k5 yet
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        r.press();
        g()->CloseEditorWindow();
        EXPECT_EQ(calls(), r.expected);
        // The next press begins anew: nothing of the closed one is left open.
        handler.calls.clear();
        click(x + next * matrix->mGridWidth / 16, top);
        EXPECT_EQ(calls(), gesture(key + next));
        handler.calls.clear();
        ++next;
    }
}
