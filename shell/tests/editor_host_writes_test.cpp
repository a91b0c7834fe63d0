// What the editor shows of a value the host's controller stores while nothing processes
// (a stopped transport, a sleeping track, a validator's automation): the controls showing it
// are drawn anew by the next tick, and the engine's reaction waits for the processing call.
// Run in the ThreadSanitizer build too, where the host's thread racing the tick fails.
#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "editor/controls/control_edit.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/value_box.h"
#include "editor/infra/skins.h"
#include "shell/testing/editor_fixture.h"
#include "shell/tests/shell_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using namespace shelltest;

// The value texts' two colours: at the reference value and at any other.
constexpr int32_t kTextAtReference = 5, kTextOther = 6;

struct EditorOfAHost : ::testing::Test
{
    void SetUp() override
    {
        editortest::UseHeadlessEditors(NIMBREL_DATA_DIR);
        p.plug->GUI_Create();
        g = p.plug->mGraphics;
        ASSERT_NE(g, nullptr);
        tick();
    }
    Plugin p;
    IGraphics* g = nullptr;

    ArpEngine* engine() const { return p.plug->ArpEngine; }
    const EditorControls& controls() const { return *p.plug; }
    // The window's timer: the idle call, then the paint of what is dirty.
    void tick() const { g->OnTimer(); }
    // The host's own control moved to value v.
    void hostWrites(int32_t index, int32_t v) const
    {
        ASSERT_EQ(p.controller->setParamNormalized(ParamID(index), Param_PlainToHost(engine(), index, v)),
                  kResultOk);
    }
    int32_t stored(int32_t index) const { return Param_Get(engine(), index, engine()->ActiveProgram, 1); }
    // How many pixels of the control's picture have exactly the colour of a skin slot.
    int32_t pixelsOf(const IControl* c, int32_t slot) const
    {
        const LICE_pixel want = Skin_Color(slot) & 0xFFFFFF;
        const LICE_SysBitmap* bm = g->GetDrawBitmap();
        int32_t n = 0;
        for (int32_t y = c->mDrawRect.T; y <= c->mDrawRect.B; ++y)
            for (int32_t x = c->mDrawRect.L; x <= c->mDrawRect.R; ++x)
                n += (Lice_GetPixel(bm, x, y) & 0xFFFFFF) == want ? 1 : 0;
        return n;
    }
    // The text of the control is drawn in the reference colour, or in the other one.
    void expectTextColour(const IControl* c, int32_t slot, const char* when) const
    {
        const int32_t other = slot == kTextAtReference ? kTextOther : kTextAtReference;
        EXPECT_GT(pixelsOf(c, slot), 0) << when;
        EXPECT_EQ(pixelsOf(c, other), 0) << when;
    }
};

// The value box showed the host's value only once the processing call brought it too.
TEST_F(EditorOfAHost, ARegressionAValueTheHostSetsWithNothingProcessingIsShownByTheNextTick)
{
    ASSERT_NE(Skin_Color(kTextAtReference) & 0xFFFFFF, Skin_Color(kTextOther) & 0xFFFFFF);
    const IControl* swing = static_cast<INimbDragBoxBt*>(controls().mItems[33])->mBox;
    ASSERT_EQ(swing->mParamIndex, Par::Swing);
    for (int32_t v : {0, 20, 0}) // 0 is the reference value
    {
        hostWrites(Par::Swing, v);
        tick();
        ASSERT_EQ(stored(Par::Swing), v);
        expectTextColour(swing, v == 0 ? kTextAtReference : kTextOther, v == 0 ? "at 0" : "at 20");
    }
}

// A lane cell shows the step of the page the lanes show: the host's write of that step is
// drawn, one of the same cell's step on another page changes nothing it shows.
TEST_F(EditorOfAHost, ALaneCellShowsTheHostsWriteOfTheStepOfItsPage)
{
    Control_ApplyGestureEdit(p.plug, Par::Steps, 64, 0);
    Control_ApplyGestureEdit(p.plug, Par::PageSelected, 1, 0);
    tick();
    const IControl* cell = controls().mLaneRows[Lane_Velocity]->mLine->mCells[2];
    const int32_t shown = Lane_StepIndex(Lane_Velocity, 16 + 2), other = Lane_StepIndex(Lane_Velocity, 2);
    ASSERT_EQ(cell->mParamIndex, shown);
    const int32_t reference = Param_GetDef(shown).ref;
    hostWrites(shown, reference);
    hostWrites(other, 64);
    tick();
    expectTextColour(cell, kTextAtReference, "page 2's step at the reference value");
    hostWrites(shown, 64);
    hostWrites(other, reference);
    tick();
    expectTextColour(cell, kTextOther, "page 2's step away from it");
}

// Choosing the lane is the reaction to SelectedBar: shown in the editor only once the
// processing call brings the value, as the store's value is shown at once.
TEST_F(EditorOfAHost, TheReactionToAHostsValueWaitsForTheProcessingCall)
{
    const int32_t lane = Lane_Gate;
    const int32_t before = controls().mMatrixEditor->mLaneParam;
    ASSERT_NE(before, Lane_StepIndex(lane, 0));
    hostWrites(Par::SelectedBar, lane);
    for (int32_t k = 0; k < 3; ++k)
        tick();
    EXPECT_EQ(stored(Par::SelectedBar), lane);
    EXPECT_EQ(controls().mMatrixEditor->mLaneParam, before) << "no reaction without processing";

    p.Start();
    host::ParamChanges changes;
    changes.Add(Par::SelectedBar, 0, Param_PlainToHost(engine(), Par::SelectedBar, lane));
    p.Process(64, nullptr, nullptr, &changes);
    tick();
    EXPECT_EQ(controls().mMatrixEditor->mLaneParam, Lane_StepIndex(lane, 0));
}

// A host's controller thread writes values every moment while its audio thread plays and the
// editor ticks and paints; the last value written is the one shown.
TEST_F(EditorOfAHost, AHostWritingFromAThreadOfItsOwnIsShownByTheTicksWhileTheAudioThreadPlays)
{
    p.Start(48000.0, 64);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> writes{0};
    const int32_t ids[] = {Par::Swing,
                           Par::Gate,
                           Par::CurChain,
                           Par::SelectedBar,
                           Lane_StepIndex(Lane_Velocity, 2),
                           Lane_StepIndex(Lane_KeySelect, 18),
                           Lane_StepIndex(Lane_Gate, 5)};
    std::thread audio(
        [&]
        {
            ProcessContext context = host::Transport(48000.0, 120.0, 0.0, true);
            while (!stop.load())
            {
                context.projectTimeMusic += 64.0 / 48000.0 * 2.0;
                context.projectTimeSamples += 64;
                ProcessBlock(p.processor, 64, nullptr, &context);
            }
        });
    std::thread controller(
        [&]
        {
            for (uint32_t n = 0; !stop.load(); ++n)
            {
                p.controller->setParamNormalized(ParamID(ids[n % std::size(ids)]), double(n % 97) / 97.0);
                writes.fetch_add(1);
            }
        });
    // A loaded machine may start the threads late: the ticks go on until they have met many
    // writes, or for ten seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int32_t round = 0;
         (round < 200 || writes.load() < 2000) && std::chrono::steady_clock::now() < deadline; ++round)
        tick();
    stop = true;
    controller.join();
    audio.join();
    // With the chains' program changes over, one more write from the host's thread.
    std::thread([&] { hostWrites(Par::Swing, 20); }).join();
    tick();
    EXPECT_GT(writes.load(), 0);
    expectTextColour(static_cast<INimbDragBoxBt*>(controls().mItems[33])->mBox, kTextOther,
                     "the last write, 20");
}

} // namespace
