// The audio path allocates nothing: every allocation through operator new is counted
// while the engine's MIDI input and block processing run.
#include "core/bank/program_edit.h"
#include "core/engine/engine_params.h"
#include "core/engine/midi_in.h"
#include "core/testing/quiet_plug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
// The replaced operator new serves the whole process, so counting is switched on just for the
// stretch under test. Both variables are atomic because any thread may allocate.
std::atomic<bool> g_Counting{false};
std::atomic<int> g_Allocations{0};

// A request for zero bytes asks malloc for one, since malloc(0) may return null, which would be
// mistaken for exhausted memory. Throwing keeps the contract of the plain operator new, which may
// not return null.
void* counted_alloc(std::size_t n)
{
    if (g_Counting.load(std::memory_order_relaxed)) g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n)
{
    return counted_alloc(n);
}
void* operator new[](std::size_t n)
{
    return counted_alloc(n);
}
// Memory from the replaced operator new comes from malloc, so every matching delete form, sized or
// not, has to hand it to free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

// Counts while it is in scope. Two of them must not overlap: the second would reset the count of
// the first, and whichever ends first switches counting off for both.
struct CountAllocations
{
    CountAllocations()
    {
        g_Allocations = 0;
        g_Counting = true;
    }
    ~CountAllocations() { g_Counting = false; }
    int count() const { return g_Allocations.load(); }
};

// A control for the test below: if the replacement operators were not linked in, a count of zero
// would prove nothing.
TEST(NoAllocation, TheCounterSeesAnAllocation)
{
    CountAllocations counter;
    auto p = std::make_unique<int>(1);
    EXPECT_EQ(counter.count(), 1);
}

TEST(NoAllocation, MidiInputAndBlockProcessingAllocateNothing)
{
    QuietPlug plug;
    auto engine = std::make_unique<ArpEngine>();
    ArpEngine* e = engine.get();
    e->Plug = &plug;
    plug.Engine = e;
    ArpEngine_Init(e);
    Bank_Init(e, 1);
    Param_Set(e, Par::InputRangeLow, 0, 36, 1);
    Param_Set(e, Par::InputRangeMode, 0, kInputRangePassThru, 1);
    Param_Set(e, Par::FltOtherCC, 0, 1, 1);
    Param_Set(e, Par::OrderAlgorithm, 0, 6, 1);
    Param_Set(e, Par::RandomStart, 0, 50, 1);

    // Created after the engine and its bank are set up, because only the audio path has to do
    // without allocations, not the setup.
    CountAllocations counter;
    for (int arpMode : {ArpMode_On, ArpMode_Thru, ArpMode_Off})
    {
        // Stored directly in the bank, so the reaction that normally follows an edit does not run
        // inside the counted stretch.
        e->BankParams[Par::ArpMode] = int8_t(arpMode);
        for (int round = 0; round < 2; ++round)
        {
            // The first round runs with the transport playing and the second with it stopped.
            plug.playing = round == 0;
            for (int b = 0; b < 400; ++b)
            {
                // Note 30 is below the lower bound of 36 and takes the pass-through path; the
                // other four are arpeggio keys.
                if (b == 10)
                    for (int k : {60, 64, 67, 71, 30})
                        ArpEngine_ProcessMidiIn(e, 0x90, 0, uint8_t(k), 100);
                if (b == 200)
                {
                    ArpEngine_ProcessMidiIn(e, 0xB0, 0, 64, 127);
                    ArpEngine_ProcessMidiIn(e, 0xE0, 0, 0, 70);
                }
                if (b == 300)
                    for (int k : {60, 64, 67, 71, 30})
                        ArpEngine_ProcessMidiIn(e, 0x80, 0, uint8_t(k), 0);
                if (b == 350) ArpEngine_ProcessMidiIn(e, 0xB0, 0, 123, 0);
                plug.process(e, 256);
            }
        }
    }
    EXPECT_EQ(counter.count(), 0);
    // An engine that did nothing would allocate nothing either, so the run must also have produced
    // output.
    EXPECT_GT(plug.total, 100);
}

} // namespace
