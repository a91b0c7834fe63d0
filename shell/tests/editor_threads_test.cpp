// The editor beside a playing audio thread: what the audio thread tells the editor waits
// for the UI tick, the editor's edits and requests change the engine under the plug-in's
// lock, and the paint reads the engine under it. Run in the ThreadSanitizer build, where a
// data race between the two threads is a failure.
#include "core/engine/arp_engine.h"
#include "core/engine/chain.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/lane_mark.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/controls/value_box.h"
#include "shell/testing/editor_fixture.h"
#include "shell/tests/shell_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace
{

using namespace shelltest;

struct EditorBesideAudio : ::testing::Test
{
    void SetUp() override { editortest::UseHeadlessEditors(NIMBREL_DATA_DIR); }
};

MouseMods LeftButton()
{
    MouseMods m;
    m.l = 1;
    return m;
}

// A press, a drag of a few pixels and the release, at the middle of a control.
void Drag(IGraphics* g, const IControl* c, int32_t dy)
{
    const int32_t x = (c->mDrawRect.L + c->mDrawRect.R) / 2, y = (c->mDrawRect.T + c->mDrawRect.B) / 2;
    const MouseMods left = LeftButton();
    g->OnMouseDown(x, y, left);
    g->OnMouseMove(x, y + dy, left);
    g->OnMouseUp(x, y + dy, left);
}

void Click(IGraphics* g, const IControl* c)
{
    Drag(g, c, 0);
}

void Wheel(IGraphics* g, const IControl* c, int32_t notches)
{
    g->OnMouseWheel((c->mDrawRect.L + c->mDrawRect.R) / 2, (c->mDrawRect.T + c->mDrawRect.B) / 2, MouseMods{},
                    120 * notches);
}

TEST_F(EditorBesideAudio, AChainPlaysWithHeldKeysWhileTheEditorEditsPastesImportsAndTicks)
{
    Plugin p;
    p.Start(48000.0, 64);
    Nimbrel* plug = p.plug;
    plug->GUI_Create();
    IGraphics* g = plug->mGraphics;
    ASSERT_NE(g, nullptr);
    const std::string fxp = (std::filesystem::path(::testing::TempDir()) /
                             ("nimbrel-threads-" + std::to_string(::getpid()) + ".fxp"))
                                .string();
    // The current program, read as the editor reads it: the audio thread's chain moves it.
    auto current = [plug]
    {
        EngineLock hold(plug);
        return int32_t(plug->ArpEngine->ActiveProgram);
    };
    g->Headless()->mScript.fileAnswers.push_back(fxp);
    plug->Program_SaveFxp(current());
    g->OnTimer(); // the dialog answers at the tick
    {
        // The first factory chain, as the chain box would choose it.
        EngineLock hold(plug);
        Param_Set(plug->ArpEngine, Par::CurChain, plug->ArpEngine->ActiveProgram, 0, 0);
        Chain_OnSelect(plug->ArpEngine);
    }

    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio(
        [&]
        {
            ProcessContext context = host::Transport(48000.0, 480.0, 0.0, true);
            host::EventList keys;
            for (int16 pitch : {60, 64, 67})
                keys.NoteOn(0, 0, pitch, 0.8f);
            host::ParamChanges gate;
            ProcessBlock(p.processor, 64, &keys, &context);
            for (int32_t n = 0; !stop.load(); ++n)
            {
                context.projectTimeMusic += 64.0 / 48000.0 * 8.0;
                context.projectTimeSamples += 64;
                // The host automates the gate now and then: the monitor line follows it.
                host::ParamChanges* changes = nullptr;
                if (n % 50 == 0)
                {
                    gate = host::ParamChanges();
                    gate.Add(Par::Gate, 0, (n / 50 % 100) / 125.0);
                    changes = &gate;
                }
                ProcessBlock(p.processor, 64, nullptr, &context, changes);
                blocks.fetch_add(1);
            }
        });

    const EditorControls& c = *plug;
    for (int32_t round = 0; round < 60 || blocks.load() < 2000; ++round)
    {
        auto* gate = static_cast<INimbDragBoxBt*>(c.mItems[32]);
        Drag(g, gate->mBox, round % 2 ? -20 : 20);
        Wheel(g, gate->mBox, round % 2 ? -1 : 1);
        Click(g, gate->mSecondArrow);
        Click(g, c.mItems[104]); // the matrix
        Wheel(g, c.mItems[104], 1);
        Click(g, c.mItems[117]);                         // "auto scroll"
        Click(g, c.mLaneRows[round % 6]->mBarLabel);     // a lane title
        Click(g, c.mLaneRows[Lane_Octave]->mToggleMark); // polyphonic octave
        Click(g, c.mStepLedBar->mLeds[round % 16]);      // select or swap a step
        Click(g, c.mItems[109]);                         // page +1
        Click(g, c.mItems[120]);                         // pattern shift +1
        Click(g, c.mItems[15]);                          // the program's name
        g->OnEntryText("renamed");
        g->OnEntryKey(kKeyEnter);
        if (round % 10 == 9)
        {
            Click(g, c.mItems[14]); // the next program, which leaves the chain
            EngineLock hold(plug);
            Param_Set(plug->ArpEngine, Par::CurChain, plug->ArpEngine->ActiveProgram, round / 10 % 4, 0);
            Chain_OnSelect(plug->ArpEngine);
        }
        plug->Program_Copy(1, 0);
        plug->Program_Paste(2, 0);
        plug->Page_Copy(0, 2, 0);
        plug->Page_Paste(1, 2, 0);
        plug->Chain_Copy(0, 0);
        plug->Chain_Paste(3, 0);
        g->Headless()->mScript.fileAnswers.push_back(fxp);
        plug->Program_LoadFxp(current());
        g->OnTimer(); // the dialog answers at the tick
        for (int32_t tick = 0; tick < 3; ++tick)
            g->OnTimer();
        if (round > 2000) break;
    }
    stop = true;
    audio.join();
    g->OnTimer();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GE(plug->ArpEngine->Step, 0) << "still playing";
    std::filesystem::remove(fxp);
}

} // namespace
