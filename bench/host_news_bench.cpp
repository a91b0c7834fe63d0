// What the host hears of, on its UI thread: the check an editor's hold of the lock ends with
// (the editor ticks 30 times a second, each tick a hold), with nothing changed and after a
// program change, which compares every value the host keeps. The check runs under the
// plug-in's lock, which the audio thread waits for. Target: nothing changed well under 10 us,
// a program change under 100 us.
#include "bench/process_workload.h"

#include "core/engine/program.h"

#include <benchmark/benchmark.h>

namespace
{

struct NewsWorkload
{
    ProcessWorkload w;
    host::ComponentHandler handler;
    Nimbrel* plug = static_cast<Nimbrel*>(w.processor);

    NewsWorkload()
    {
        plug->setComponentHandler(&handler);
        plug->getParamNormalized(0); // the first delivery: the host reads every value
    }
    ~NewsWorkload() { plug->setComponentHandler(nullptr); }
};

void BM_EditorHoldWithNothingChanged(benchmark::State& state)
{
    NewsWorkload n;
    for (auto _ : state)
    {
        EngineLock hold(n.plug);
    }
    state.counters["restarts"] = double(n.handler.restarts.size());
}
BENCHMARK(BM_EditorHoldWithNothingChanged);

void BM_EditorHoldAfterAProgramChange(benchmark::State& state)
{
    NewsWorkload n;
    int16_t program = 0;
    for (auto _ : state)
    {
        EngineLock hold(n.plug);
        program = int16_t(1 - program);
        ::Program_Select(n.plug->ArpEngine, program, 0);
    }
    state.counters["restarts"] = double(n.handler.restarts.size()) / double(state.iterations());
}
BENCHMARK(BM_EditorHoldAfterAProgramChange);

} // namespace

BENCHMARK_MAIN();
