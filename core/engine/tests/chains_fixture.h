// A test engine with every stored value at its definition's default, written straight
// into the storage arrays, and small helpers to build programs and chains.
#pragma once

#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/testing/fake_plug.h"

#include <array>
#include <vector>

inline void LoadBankDefaults(ArpEngine* e)
{
    for (int32_t i = 1; i < 20; ++i)
        e->BankParams[i] = int8_t(Param_GetDef(i).def);
    for (int32_t c = 0; c < kChainCount; ++c)
    {
        for (int32_t k = 0; k < 5; ++k)
            e->ChainParams[c][k] = int8_t(Param_GetDef(Par::ChainInitFlag + k).def);
        for (int32_t k = 0; k < kChainSlots; ++k)
            e->ChainProgs[c][k] = -1;
    }
    for (int32_t i = Par::Steps; i <= Par::RotateInputKeys; ++i)
    {
        const ParamDef& d = Param_GetDef(i);
        if (d.max < 1) continue;
        if (d.group == ParamGroup_Program)
            for (int32_t p = 0; p < kProgramCount; ++p)
                e->ProgParams[p][i - Par::PatchVerProg] = int8_t(d.def);
        else
            e->BankProgParams[i - Par::PatchVerProg] = int8_t(d.def);
    }
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
    {
        const ParamDef& d = Param_GetDef(Lane_StepIndex(lane, 0));
        int32_t v = d.kind == ParamKind_BitMask ? 1 << (d.def - d.min) : d.def;
        for (int32_t p = 0; p < kProgramCount; ++p)
            for (int32_t s = 0; s < kLaneSteps; ++s)
                e->LaneSteps[p][kLaneSteps * lane + s] = int8_t(v);
    }
    e->ArpModeSeen = e->BankParams[Par::ArpMode];
    e->StepsSeen = e->CurProgParams[Par::Steps - Par::PatchVerProg];
}

struct ChainsFixture : EngineFixture
{
    ChainsFixture()
    {
        LoadBankDefaults(get());
        plug.clear();
    }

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
