// The plug-in through its VST3 interfaces: the processing call of a running arpeggio, and
// the life of a plug-in object. Targets: an hour of audio (48 kHz, 64-sample blocks) in
// under a second; create + initialize + destroy under 2 ms; an object under 512 KiB.
#include "shell/nimbrel.h"
#include "shell/plugin_factory.h"
#include "shell/testing/host_objects.h"

#include <benchmark/benchmark.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

IComponent* NewComponent()
{
    IPluginFactory* factory = PluginFactory_Get();
    void* obj = nullptr;
    factory->createInstance(kNimbrelClassId, IComponent::iid, &obj);
    factory->release();
    return static_cast<IComponent*>(obj);
}

void BM_ProcessCall(benchmark::State& state)
{
    IComponent* component = NewComponent();
    component->initialize(nullptr);
    IAudioProcessor* processor = nullptr;
    component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
    ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
    processor->setupProcessing(setup);
    component->setActive(true);

    ProcessContext context = host::Transport(48000.0, 120.0, 0.0, true);
    host::EventList keys, none, out;
    for (int16 pitch : {60, 64, 67, 71})
        keys.NoteOn(0, 0, pitch, 0.8f);
    ProcessData data;
    data.numSamples = 64;
    data.processContext = &context;
    data.outputEvents = &out;
    data.inputEvents = &keys;
    processor->process(data);
    data.inputEvents = &none;
    for (auto _ : state)
    {
        out.events.clear();
        context.projectTimeMusic += 64.0 / 48000.0 * 2.0;
        context.projectTimeSamples += 64;
        processor->process(data);
        benchmark::DoNotOptimize(out.events.data());
    }
    // One hour is 2,700,000 blocks of 64 samples at 48 kHz.
    state.counters["hour_s"] = benchmark::Counter(double(state.iterations()) / 2700000.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    component->setActive(false);
    component->terminate();
    processor->release();
    component->release();
}
BENCHMARK(BM_ProcessCall);

void BM_CreateInitializeDestroy(benchmark::State& state)
{
    for (auto _ : state)
    {
        IComponent* component = NewComponent();
        component->initialize(nullptr);
        component->terminate();
        component->release();
    }
}
BENCHMARK(BM_CreateInitializeDestroy)->Unit(benchmark::kMicrosecond);

void BM_ObjectSize(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sizeof(Nimbrel));
    state.counters["object_KiB"] = double(sizeof(Nimbrel)) / 1024.0;
}
BENCHMARK(BM_ObjectSize);

} // namespace

BENCHMARK_MAIN();
