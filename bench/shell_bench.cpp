// The plug-in through its VST3 interfaces: the processing call of a running arpeggio, and
// the life of a plug-in object. Targets: an hour of audio (48 kHz, 64-sample blocks) in
// under a second; create + initialize + destroy under 2 ms; an object under 512 KiB.
#include "bench/process_workload.h"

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
    ProcessWorkload w;
    for (auto _ : state)
    {
        w.Block();
        benchmark::DoNotOptimize(w.out.events.data());
    }
    // One hour is 2,700,000 blocks of 64 samples at 48 kHz.
    state.counters["hour_s"] = benchmark::Counter(double(state.iterations()) / 2700000.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
