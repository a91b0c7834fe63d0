// The initial program is copied from defaults worked out once, not written value by value
// through the store. These tests hold the copy to the store's per-value result, byte for
// byte over the whole engine, from states where the store's ranges differ (velocity
// setting, the current program's gate lane mode, a current chain, a short chain count).
#include "core/bank/chain_edit.h"
#include "core/bank/program_defaults.h"
#include "core/bank/program_edit.h"
#include "core/bank/tests/edit_test_support.h"
#include "core/engine/block.h"
#include "core/params/param_store.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// The initialisation as it was done before: every default through the store, one value at a time.
void PerValueProgramInit(ArpEngine* e, int32_t p, bool resetGlobals)
{
    for (int32_t index = 0; index <= Par::HostLast; ++index)
    {
        const ParamDef& d = Param_GetDef(index);
        if (d.max > 0 && (d.group == ParamGroup_Program || resetGlobals)) Param_Set(e, index, p, d.def, 1);
    }
    std::snprintf(e->ProgNames[p], kNameLength, "Program %02d", int(p + 1));
}

// Bank_Init's state changes with the per-value program initialisation (its notifications
// are pinned by the editing tests).
void PerValueBankInit(ArpEngine* e)
{
    for (int32_t p = 0; p < kProgramCount; ++p)
        PerValueProgramInit(e, p, p == 0);
    e->ActiveProgram = 0;
    e->BankParams[Par::CurProgram] = 0;
    e->CurProgParams = e->ProgParams[0];
    e->PatternShiftAcc = 0;
    Page_Update(e);
    for (int32_t c = 0; c < kChainCount; ++c)
        Chain_Init(e, int8_t(c), 0);
    e->ActiveChain = -1;
    e->ArpModeSeen = e->BankParams[Par::ArpMode];
    e->PageCount = e->SelectedPage = e->PrevSelectedPage = 0;
    e->PlayingPage = e->StepsOnPage = e->SelectedStep = 0;
    e->PrevPlayingPage = -1;
    Page_Update(e);
}

// Every byte of the engine; the pointers into it as offsets, the plug left out.
std::vector<uint8_t> EngineBytes(const ArpEngine* e)
{
    ArpEngine copy;
    std::memcpy(static_cast<void*>(&copy), e, sizeof copy);
    copy.Plug = nullptr;
    copy.ProgParamsPtr = nullptr;
    copy.LaneStepsPtr = nullptr;
    copy.ProgNamesPtr = nullptr;
    copy.ChainNamesPtr = nullptr;
    copy.CurProgParams = reinterpret_cast<int8_t*>(e->CurProgParams - &e->ProgParams[0][0]);
    copy.StoreChanges = 0; // counts the per-value path's writes, not a value
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&copy);
    return std::vector<uint8_t>(bytes, bytes + sizeof copy);
}

// The first differing byte's offset, to make a failure readable.
std::ptrdiff_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return std::ptrdiff_t(i);
    return -1;
}

// Storage full of values no default has, names with bytes behind their terminator.
void Scribble(ArpEngine* e)
{
    uint32_t seed = 12345;
    auto next = [&seed]
    {
        seed = seed * 1103515245u + 12345u;
        return int8_t((seed >> 16) % 7 + 2);
    };
    for (int8_t& v : e->BankParams)
        v = next();
    for (auto& chain : e->ChainParams)
        for (int8_t& v : chain)
            v = next();
    for (auto& chain : e->ChainProgs)
        for (int8_t& v : chain)
            v = next();
    for (int8_t& v : e->BankProgParams)
        v = next();
    for (auto& row : e->ProgParams)
        for (int8_t& v : row)
            v = next();
    for (auto& lanes : e->LaneSteps)
        for (int8_t& v : lanes)
            v = next();
    for (auto& name : e->ProgNames)
        std::memset(name, 'x', kNameLength);
    for (auto& name : e->ChainNames)
        std::memset(name, 'y', kNameLength);
}

struct StartState
{
    const char* what;
    int8_t fineVelocity;
    int32_t activeProgram;
    int8_t activeGateMode; // the current program's GATE lane mode
    int32_t activeChain;
    int8_t numChains;
};

const StartState kStates[] = {
    {"coarse velocity, no chain", 0, 5, 0, -1, 8},
    {"fine velocity, no chain", 1, 5, 0, -1, 8},
    {"channel gate lane in the current program", 0, 5, 1, -1, 8},
    {"channel gate lane, fine velocity", 1, 5, 1, -1, 8},
    {"a current chain", 0, 5, 0, 3, 8},
    {"four chains, the current one past them", 1, 5, 1, 10, 4},
    {"no current program", 0, -1, 0, -1, 8},
};

void Prepare(ArpEngine* e, const StartState& s)
{
    Scribble(e);
    e->BankParams[Par::FineVelocity] = s.fineVelocity;
    e->BankParams[Par::NumChains] = s.numChains;
    e->BankParams[Par::CurChain] = int8_t(s.activeChain);
    e->ActiveProgram = s.activeProgram;
    if (s.activeProgram >= 0)
    {
        e->ProgParams[s.activeProgram][Par::GateLaneMode - Par::PatchVerProg] = s.activeGateMode;
        e->CurProgParams = e->ProgParams[s.activeProgram];
    }
    e->ActiveChain = s.activeChain;
}

} // namespace

TEST(ProgramDefaults, ProgramInitWritesWhatThePerValuePathWrites)
{
    for (const StartState& s : kStates)
        for (int32_t p : {0, 5, 99, 127})
            for (bool resetGlobals : {false, true})
            {
                EngineFixture fast, perValue;
                Prepare(fast.get(), s);
                Prepare(perValue.get(), s);
                Program_Init(fast.get(), int8_t(p), resetGlobals ? 1 : 0, 0);
                PerValueProgramInit(perValue.get(), p, resetGlobals);
                const auto a = EngineBytes(fast.get()), b = EngineBytes(perValue.get());
                EXPECT_EQ(FirstDifference(a, b), -1)
                    << s.what << ", program " << p << ", reset globals " << resetGlobals;
            }
}

TEST(ProgramDefaults, BankInitWritesWhatThePerValuePathWrites)
{
    // The constructor's engine, and a used one from each start state.
    {
        EngineFixture fast, perValue;
        ArpEngine_Init(fast.get());
        ArpEngine_Init(perValue.get());
        Bank_Init(fast.get(), 1);
        PerValueBankInit(perValue.get());
        EXPECT_EQ(FirstDifference(EngineBytes(fast.get()), EngineBytes(perValue.get())), -1) << "new engine";
    }
    for (const StartState& s : kStates)
    {
        EngineFixture fast, perValue;
        Prepare(fast.get(), s);
        Prepare(perValue.get(), s);
        Bank_Init(fast.get(), 1);
        PerValueBankInit(perValue.get());
        EXPECT_EQ(FirstDifference(EngineBytes(fast.get()), EngineBytes(perValue.get())), -1) << s.what;
    }
}

TEST(ProgramDefaults, TheNameIsWrittenUpToItsTerminatorOnly)
{
    for (int32_t p : {0, 8, 9, 98, 99, 127})
    {
        char fast[kNameLength], printed[kNameLength];
        std::memset(fast, 'x', sizeof fast);
        std::memset(printed, 'x', sizeof printed);
        Program_WriteDefaultName(fast, p);
        std::snprintf(printed, sizeof printed, "Program %02d", int(p + 1));
        EXPECT_EQ(std::memcmp(fast, printed, sizeof fast), 0) << p;
    }
}
