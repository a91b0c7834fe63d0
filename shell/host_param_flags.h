// Host notifications that could not be delivered where they were made (inside processing
// without an output parameter list, or inside a state call): one bit per parameter index,
// set lock-free from any thread, taken on the UI thread. A bit set twice is delivered
// once, with the value of the moment of delivery, which is the newest one.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t kHostParamFlagCount = 1024; // every index the editor may report (0..955)

struct HostParamFlags
{
    std::atomic<uint64_t> words[kHostParamFlagCount / 64];
};

// Any thread. Indices outside 0..1023 are ignored.
inline void HostParamFlags_Set(HostParamFlags* flags, int32_t index)
{
    if (index < 0 || index >= kHostParamFlagCount) return;
    flags->words[index / 64].fetch_or(uint64_t(1) << (index % 64), std::memory_order_release);
}

// Whether any bit is set; one set meanwhile may be missed, and waits for the next look.
inline bool HostParamFlags_Any(const HostParamFlags* flags)
{
    for (const auto& word : flags->words)
        if (word.load(std::memory_order_relaxed)) return true;
    return false;
}

// UI thread: calls deliver(index) for every set bit, clearing it first so that a bit set
// again meanwhile is delivered by the next call.
template <typename Fn> void HostParamFlags_Take(HostParamFlags* flags, Fn&& deliver)
{
    for (int32_t w = 0; w < kHostParamFlagCount / 64; ++w)
    {
        uint64_t bits = flags->words[w].exchange(0, std::memory_order_acq_rel);
        while (bits)
        {
            int32_t b = __builtin_ctzll(bits);
            bits &= bits - 1;
            deliver(w * 64 + b);
        }
    }
}

// Plain bit sets of the same indices, for one thread's own records (the gestures of the UI
// thread). Indices outside 0..1023 read false and are ignored.
inline bool EditBits_Test(const uint64_t* bits, int32_t index)
{
    return index >= 0 && index < kHostParamFlagCount && (bits[index / 64] >> (index % 64) & 1);
}

inline void EditBits_Put(uint64_t* bits, int32_t index, bool on)
{
    if (index < 0 || index >= kHostParamFlagCount) return;
    const uint64_t bit = uint64_t(1) << (index % 64);
    bits[index / 64] = on ? bits[index / 64] | bit : bits[index / 64] & ~bit;
}

inline bool EditBits_Any(const uint64_t* bits)
{
    for (int32_t w = 0; w < kHostParamFlagCount / 64; ++w)
        if (bits[w]) return true;
    return false;
}

// Calls each(index) for every set bit, clearing them all first.
template <typename Fn> void EditBits_Take(uint64_t* bits, Fn&& each)
{
    for (int32_t w = 0; w < kHostParamFlagCount / 64; ++w)
    {
        uint64_t word = bits[w];
        bits[w] = 0;
        while (word)
        {
            const int32_t b = __builtin_ctzll(word);
            word &= word - 1;
            each(w * 64 + b);
        }
    }
}
