// What the preset-file tests read out of files and engines.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/persist/tests/old_chunks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// The big-endian 32-bit number at b[at], as the file headers hold them.
inline int32_t BE(const Bytes& b, size_t at)
{
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// Every stored value of the bank, to compare two engines or one before and after.
inline Bytes BankBytes(const ArpEngine* e)
{
    Bytes b;
    auto add = [&](const void* p, size_t n)
    {
        const uint8_t* u = static_cast<const uint8_t*>(p);
        b.insert(b.end(), u, u + n);
    };
    add(e->BankParams, sizeof e->BankParams);
    add(e->ChainParams, sizeof e->ChainParams);
    add(e->ChainProgs, sizeof e->ChainProgs);
    add(e->BankProgParams, sizeof e->BankProgParams);
    add(e->ProgParams, sizeof e->ProgParams);
    add(e->LaneSteps, sizeof e->LaneSteps);
    add(e->ProgNames, sizeof e->ProgNames);
    add(e->ChainNames, sizeof e->ChainNames);
    return b;
}

// The bank as its saved chunk holds it: the same values with the format version 17 in the
// version bytes, which saving writes into the chunk only.
inline Bytes SavedBankBytes(const ArpEngine* e)
{
    auto saved = std::make_unique<ArpEngine>();
    std::memcpy(saved.get(), e, sizeof(ArpEngine));
    saved->BankParams[0] = 17;
    for (int32_t p = 0; p < kProgramCount; p++)
        saved->ProgParams[p][0] = 17;
    return BankBytes(saved.get());
}
