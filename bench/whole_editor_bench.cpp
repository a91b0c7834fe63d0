// The whole editor of a plug-in object at GUI size 2 on the headless window. Targets: a
// full redraw into its bitmap under 4 ms; the idle tick (the window's 33 ms timer, paint
// included) with the transport playing under 0.2 ms on average; building the editor of a
// second instance under 20 ms.
#include "bench/playing_audio.h"
#include "editor/controls/label.h"
#include "editor/notify/notify_replay.h"
#include "shell/testing/editor_fixture.h"
#include "shell/testing/host_objects.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;
using editortest::PluginEditor;

namespace
{

// Editors built from now on are headless and find the build's fonts and skins.
bool g_Headless = (editortest::UseHeadlessEditors(NIMBREL_DATA_DIR), true);

void BM_FullRedrawSize2(benchmark::State& state)
{
    PluginEditor e;
    Editor_SetSize(2);
    e.paintAll();
    for (auto _ : state)
        e.paintAll();
    benchmark::DoNotOptimize(e.graphics()->GetDrawBitmap()->getBits());
}
BENCHMARK(BM_FullRedrawSize2)->Unit(benchmark::kMillisecond);

void BM_IdleTickWhilePlayingSize2(benchmark::State& state)
{
    PluginEditor e;
    Editor_SetSize(2);
    e.paintAll();
    IComponent* component = nullptr;
    e.plug->queryInterface(IComponent::iid, reinterpret_cast<void**>(&component));
    component->initialize(nullptr);
    {
        PlayingAudio audio(e.plug, PlayingAudio::Pace::OnRequest);
        for (auto _ : state)
        {
            state.PauseTiming();
            audio.Play();
            state.ResumeTiming();
            e.tick();
        }
    }
    component->terminate();
    component->release();
    if (e.plug->ArpEngine->Step < 0 || !std::strcmp(e.plug->mStepValue->mText, "-"))
        state.SkipWithError("the transport did not play");
    state.counters["step"] = e.plug->ArpEngine->Step;
}
BENCHMARK(BM_IdleTickWhilePlayingSize2)->Unit(benchmark::kMicrosecond);

void BM_BuildSecondInstanceEditorSize2(benchmark::State& state)
{
    PluginEditor first;
    Editor_SetSize(2);
    for (auto _ : state)
    {
        state.PauseTiming();
        Nimbrel* plug = Plugin_New();
        state.ResumeTiming();
        plug->GUI_Create();
        state.PauseTiming();
        plug->release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildSecondInstanceEditorSize2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
