// The engine fixture (a freshly initialised bank) with small helpers to build programs
// and chains and to read the queued MIDI.
#pragma once

#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/testing/fake_plug.h"

#include <array>
#include <vector>

struct ChainsFixture : EngineFixture
{
    int32_t get(int32_t index) { return Param_Get(engine.get(), index, engine->ActiveProgram, 0); }
    ArpEngine* get() { return engine.get(); }
    void set(int32_t index, int32_t value)
    {
        Param_Set(engine.get(), index, engine->ActiveProgram, value, 0);
    }

    void program(int32_t p, int32_t steps, int32_t sync)
    {
        engine->ProgParams[p][Par::Steps - Par::PatchVerProg] = int8_t(steps);
        engine->ProgParams[p][Par::Sync - Par::PatchVerProg] = int8_t(sync);
    }
    void slot(int32_t chain, int32_t slotIndex, int32_t p)
    {
        engine->ChainProgs[chain][slotIndex] = int8_t(p);
    }
    void chainValue(int32_t chain, int32_t index, int32_t v)
    {
        engine->ChainParams[chain][index - Par::ChainInitFlag] = int8_t(v);
    }

    // The queued messages as {status, data1, data2}.
    std::vector<std::array<int, 3>> midi() const
    {
        std::vector<std::array<int, 3>> out;
        for (const MidiMsg& m : plug.midiOut)
            out.push_back({m.status, m.data1, m.data2});
        return out;
    }
};

using Midi = std::vector<std::array<int, 3>>;

// Sync values and what they are.
constexpr int32_t kSync_1_16 = 4, kSync_1_12 = 5, kSync_1_8 = 6;
// Chain quantize values.
constexpr int32_t kQuantize_None = 0, kQuantize_1_4 = 5, kQuantize_1Bar = 7;
