#include "shell/host_calls.h"

#include <atomic>
#include <thread>

namespace
{

// One slot per thread that is inside a call; hosts call from a few threads at most. A thread
// that finds no free slot counts in the overflow, which makes every such thread count as
// inside: news then waits longer, but never reaches a host inside its call.
constexpr int32_t kSlotCount = 32;

struct Slot
{
    std::atomic<std::thread::id> owner{};
    int32_t depth = 0; // written only by the owner
};

Slot g_Slots[kSlotCount];
std::atomic<int32_t> g_Overflow{0};

Slot* own_slot(std::thread::id self)
{
    for (Slot& s : g_Slots)
        if (s.owner.load(std::memory_order_acquire) == self) return &s;
    return nullptr;
}

} // namespace

HostCallScope::HostCallScope()
{
    const std::thread::id self = std::this_thread::get_id();
    if (Slot* s = own_slot(self))
    {
        ++s->depth;
        return;
    }
    for (Slot& s : g_Slots)
    {
        std::thread::id none{};
        if (s.owner.compare_exchange_strong(none, self, std::memory_order_acq_rel))
        {
            s.depth = 1;
            return;
        }
    }
    g_Overflow.fetch_add(1, std::memory_order_acq_rel);
}

HostCallScope::~HostCallScope()
{
    if (Slot* s = own_slot(std::this_thread::get_id()))
    {
        if (--s->depth == 0) s->owner.store(std::thread::id{}, std::memory_order_release);
        return;
    }
    g_Overflow.fetch_sub(1, std::memory_order_acq_rel);
}

bool HostCalls_Inside()
{
    if (const Slot* s = own_slot(std::this_thread::get_id())) return s->depth > 0;
    return g_Overflow.load(std::memory_order_acquire) > 0;
}
