// The whole editor of a plug-in object at GUI size 2 on the headless window. Targets: a
// full redraw into its bitmap under 4 ms; the idle tick (the window's 33 ms timer, paint
// included) with the transport playing under 0.2 ms on average; building the editor of a
// second instance under 20 ms.
#include "editor/controls/label.h"
#include "editor/notify/notify_replay.h"
#include "shell/testing/editor_fixture.h"
#include "shell/testing/host_objects.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>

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

// An audio thread that plays a chord with the transport running, 33 ms of audio at a time.
class AudioThread
{
  public:
    explicit AudioThread(Nimbrel* plug) : mPlug(plug)
    {
        mPlug->queryInterface(IComponent::iid, reinterpret_cast<void**>(&mComponent));
        mComponent->initialize(nullptr);
        mPlug->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor));
        ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
        mProcessor->setupProcessing(setup);
        mComponent->setActive(true);
        mContext = host::Transport(48000.0, 120.0, 0.0, true);
        for (int16 pitch : {60, 64, 67, 71})
            mKeys.NoteOn(0, 0, pitch, 0.8f);
        mThread = std::thread([this] { run(); });
    }
    ~AudioThread()
    {
        mQuit = true;
        mRequest.fetch_add(1);
        mThread.join();
        mComponent->setActive(false);
        mComponent->terminate();
        mProcessor->release();
        mComponent->release();
    }
    // Plays the next 33 ms and returns when they are done.
    void Play()
    {
        const int32_t n = mRequest.fetch_add(1) + 1;
        while (mDone.load() != n)
            std::this_thread::yield();
    }

  private:
    void run()
    {
        int32_t seen = 0;
        while (true)
        {
            while (mRequest.load() == seen)
                std::this_thread::yield();
            seen = mRequest.load();
            if (mQuit) return;
            for (int32_t block = 0; block < 25; ++block) // 25 x 64 samples = 33 ms
            {
                host::EventList out, none;
                ProcessData data;
                data.numSamples = 64;
                data.processContext = &mContext;
                data.outputEvents = &out;
                data.inputEvents = mFirst ? &mKeys : &none;
                mFirst = false;
                mProcessor->process(data);
                mContext.projectTimeMusic += 64.0 / 48000.0 * 2.0;
                mContext.projectTimeSamples += 64;
            }
            mDone.store(seen);
        }
    }

    Nimbrel* mPlug;
    IComponent* mComponent = nullptr;
    IAudioProcessor* mProcessor = nullptr;
    ProcessContext mContext{};
    host::EventList mKeys;
    bool mFirst = true;
    std::atomic<int32_t> mRequest{0}, mDone{0};
    std::atomic<bool> mQuit{false};
    std::thread mThread;
};

void BM_IdleTickWhilePlayingSize2(benchmark::State& state)
{
    PluginEditor e;
    Editor_SetSize(2);
    e.paintAll();
    AudioThread audio(e.plug);
    for (auto _ : state)
    {
        state.PauseTiming();
        audio.Play();
        state.ResumeTiming();
        e.tick();
    }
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
