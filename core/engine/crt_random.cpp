#include "core/engine/crt_random.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> g_RandomState{1};
}

int32_t Crt_Random()
{
    // The classic linear congruential step; a lost update between threads only repeats a value.
    uint32_t next = g_RandomState.load(std::memory_order_relaxed) * 1103515245u + 12345u;
    g_RandomState.store(next, std::memory_order_relaxed);
    return int32_t((next >> 16) & 0x7FFF);
}

void Crt_SeedRandom(uint32_t seed) { g_RandomState.store(seed, std::memory_order_relaxed); }
