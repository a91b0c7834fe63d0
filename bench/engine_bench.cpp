// ArpEngine_ProcessBlock through a plug that records nothing: 48 kHz, 120 BPM, transport
// playing, a held chord of 0, 4 or 16 keys, at "1/16" and "1/64", in blocks of 64 and 512
// samples. Target: 4 keys at "1/16" in 64-sample blocks under 185 ns a block (an hour of
// audio, 2.7 million blocks, in half a second).
#include "core/bank/program_edit.h"
#include "core/engine/midi_in.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/testing/quiet_plug.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

void ProcessBlock(benchmark::State& state)
{
    const int keys = int(state.range(0));
    const int sync = int(state.range(1));
    const int samples = int(state.range(2));

    QuietPlug plug;
    plug.playing = true;
    auto engine = std::make_unique<ArpEngine>();
    ArpEngine* e = engine.get();
    e->Plug = &plug;
    plug.Engine = e;
    ArpEngine_Init(e);
    Bank_Init(e, 1);
    Param_Set(e, Par::Sync, 0, sync, 1);
    // A pattern that walks the first keys up: k1 k2 k3 k4 ...
    for (int s = 0; s < 16; ++s)
        Param_Set(e, Lane_StepIndex(Lane_KeySelect, s), 0, 1 + s % 5, 1);
    for (int k = 0; k < keys; ++k)
        ArpEngine_ProcessMidiIn(e, 0x90, 0, uint8_t(48 + 3 * k), 100);

    for (auto _ : state)
    {
        plug.process(e, samples);
        if (plug.position > 1000.0f) plug.position = 0.0f; // keep float positions in the range of a real song
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["notes/block"] = benchmark::Counter(double(plug.total) / double(state.iterations()));
}

} // namespace

// keys, Sync value (4 "1/16", 0 "1/64"), samples per block
BENCHMARK(ProcessBlock)->ArgNames({"keys", "sync", "samples"})->ArgsProduct({{0, 4, 16}, {4, 0}, {64, 512}});

BENCHMARK_MAIN();
