// Small helpers shared by the editing tests: identities stamped on chains and programs so
// a test can read where each one went, and the editor calls an operation made.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/testing/fake_plug.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Chain c carries c as its SendPatchNum, "id c" as its name and c as its first slot.
inline void StampChains(ArpEngine* e)
{
    for (int c = 0; c < kChainCount; ++c)
    {
        e->ChainParams[c][Par::SendPatchNum - Par::ChainInitFlag] = int8_t(c);
        e->ChainProgs[c][0] = int8_t(c);
        std::snprintf(e->ChainNames[c], kNameLength, "id %d", c);
    }
}

// The identity of the chain at each position; -1 for an initial chain. A chain whose
// parts came apart reads -2.
inline std::vector<int> ChainIds(const ArpEngine* e)
{
    std::vector<int> ids;
    for (int c = 0; c < kChainCount; ++c)
    {
        int id = -1;
        if (std::sscanf(e->ChainNames[c], "id %d", &id) != 1) id = -1;
        const int patch = e->ChainParams[c][Par::SendPatchNum - Par::ChainInitFlag];
        if (patch != id || e->ChainProgs[c][0] != id) id = -2;
        ids.push_back(id);
    }
    return ids;
}

inline std::vector<int> Iota(int n, int from = 0)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + i);
    return v;
}

// Program p carries p % 64 as Steps, p as its last gate step and "id p" as its name.
inline void StampPrograms(ArpEngine* e)
{
    for (int p = 0; p < kProgramCount; ++p)
    {
        e->ProgParams[p][Par::Steps - Par::PatchVerProg] = int8_t(p % 64);
        e->LaneSteps[p][Lane_Count * kLaneSteps - 1] = int8_t(p);
        std::snprintf(e->ProgNames[p], kNameLength, "id %d", p);
    }
}

// The identity of the program at each position; -1 for an initial program, -2 when its
// parts came apart.
inline std::vector<int> ProgramIds(const ArpEngine* e)
{
    std::vector<int> ids;
    for (int p = 0; p < kProgramCount; ++p)
    {
        int id = -1;
        if (std::sscanf(e->ProgNames[p], "id %d", &id) == 1)
        {
            if (e->ProgParams[p][Par::Steps - Par::PatchVerProg] != id % 64 ||
                e->LaneSteps[p][Lane_Count * kLaneSteps - 1] != id)
                id = -2;
        }
        else
        {
            id = -1;
        }
        ids.push_back(id);
    }
    return ids;
}

// The refreshes and status texts, in order; other notifications (page bookkeeping) left out.
inline std::vector<std::string> EditCalls(const FakePlug& plug)
{
    std::vector<std::string> out;
    for (const std::string& n : plug.callNames("GUI_"))
        if (n == "GUI_UpdateGlobals" || n == "GUI_UpdateProgram" || n == "GUI_UpdateChains" ||
            n.rfind("GUI_ShowMessageTimed(", 0) == 0)
            out.push_back(n);
    return out;
}

inline std::string Timed(const std::string& text)
{
    return "GUI_ShowMessageTimed(\"" + text + "\")";
}

inline std::vector<std::string> RefreshAllThen(const std::string& text)
{
    return {"GUI_UpdateGlobals", "GUI_UpdateProgram", "GUI_UpdateChains", Timed(text)};
}

// Every stored byte of the bank, to show that a refused operation changed nothing.
struct BankImage
{
    std::vector<int8_t> bytes;
    explicit BankImage(const ArpEngine* e)
    {
        auto add = [this](const void* p, size_t n)
        {
            const int8_t* b = static_cast<const int8_t*>(p);
            bytes.insert(bytes.end(), b, b + n);
        };
        add(e->BankParams, sizeof e->BankParams);
        add(e->ChainParams, sizeof e->ChainParams);
        add(e->ChainProgs, sizeof e->ChainProgs);
        add(e->BankProgParams, sizeof e->BankProgParams);
        add(e->ProgParams, sizeof e->ProgParams);
        add(e->LaneSteps, sizeof e->LaneSteps);
        add(e->ProgNames, sizeof e->ProgNames);
        add(e->ChainNames, sizeof e->ChainNames);
    }
    bool operator==(const BankImage& o) const { return bytes == o.bytes; }
};
