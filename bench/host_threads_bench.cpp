// The processing call while another thread saves and restores the state, as a host does on
// its UI thread: the longest process call with the state calls running in a loop, against
// the longest without them, and with a host stream whose reads and writes sleep (a slow
// disk, a network share). Target: the state calls never hold up processing, whatever the
// stream does: the longest call stays within a few microseconds of the longest alone.
#include "bench/process_workload.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

using Clock = std::chrono::steady_clock;

// A stream that hands over its bytes in pieces and sleeps before each piece.
class SlowStream final : public IBStream
{
  public:
    explicit SlowStream(std::vector<uint8_t> b) : mInner(std::move(b)) { mInner.readPiece = 4096; }
    tresult PLUGIN_API read(void* buffer, int32 n, int32* got) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return mInner.read(buffer, n, got);
    }
    tresult PLUGIN_API write(void* buffer, int32 n, int32* wrote) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // In pieces, as a slow medium takes them.
        return mInner.write(buffer, std::min(n, int32(4096)), wrote);
    }
    tresult PLUGIN_API seek(int64 p, int32 mode, int64* result) override
    {
        return mInner.seek(p, mode, result);
    }
    tresult PLUGIN_API tell(int64* p) override { return mInner.tell(p); }
    HOST_OBJECT_REFS(IBStream)

  private:
    host::MemoryStream mInner;
};

enum StateLoad
{
    kAlone,
    kStateCalls,
    kSlowStream,
};

void BM_LongestProcessCall(benchmark::State& state)
{
    ProcessWorkload w;
    IComponent* component = w.component;
    host::MemoryStream saved;
    component->getState(&saved);

    // The host's UI thread: restore and save, over and over.
    std::atomic<bool> stop{false};
    std::atomic<int64_t> stateCalls{0};
    std::thread ui;
    if (state.range(0) != kAlone)
        ui = std::thread(
            [&]
            {
                while (!stop)
                {
                    if (state.range(0) == kSlowStream)
                    {
                        SlowStream in(saved.bytes), out({});
                        component->setState(&in);
                        component->getState(&out);
                    }
                    else
                    {
                        host::MemoryStream in(saved.bytes), out;
                        component->setState(&in);
                        component->getState(&out);
                    }
                    stateCalls += 2;
                }
            });

    std::vector<double> micros;
    micros.reserve(size_t(state.max_iterations));
    for (auto _ : state)
    {
        const auto start = Clock::now();
        w.Block();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    stop = true;
    if (ui.joinable()) ui.join();

    std::sort(micros.begin(), micros.end());
    state.counters["longest_us"] = micros.back();
    state.counters["p999_us"] = micros[micros.size() * 999 / 1000];
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["over_50us"] = double(micros.end() - std::upper_bound(micros.begin(), micros.end(), 50.0));
    state.counters["over_1ms"] =
        double(micros.end() - std::upper_bound(micros.begin(), micros.end(), 1000.0));
    state.counters["state_calls"] = double(stateCalls.load());
}
BENCHMARK(BM_LongestProcessCall)
    ->ArgName("load")
    ->Arg(kAlone)
    ->Arg(kStateCalls)
    ->Arg(kSlowStream)
    ->Iterations(2000000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
