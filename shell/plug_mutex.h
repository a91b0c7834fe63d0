// The plug-in's one lock. Taking and releasing it free costs one atomic operation each; a
// taker spins a short while before it sleeps, because every hold is short. Any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#if defined(_WIN32)

// The system's slim lock: the C++ library's atomic wait there can miss its wake-up and leave
// a taker asleep for good.
class PlugMutex
{
  public:
    bool try_lock();
    void lock();
    void unlock();

  private:
    void* mLock = nullptr; // an SRWLOCK, whose initial state is all zero
};

#else

// A word of three states: free, held, held with a sleeper.
class PlugMutex
{
  public:
    bool try_lock()
    {
        uint32_t expected = kFree;
        return mWord.compare_exchange_strong(expected, kHeld, std::memory_order_acquire,
                                             std::memory_order_relaxed);
    }

    void lock()
    {
        if (try_lock()) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicros);
        do
        {
            if (mWord.load(std::memory_order_relaxed) == kFree && try_lock()) return;
        } while (std::chrono::steady_clock::now() < until);
        // Marked as slept on, whoever releases it next wakes a sleeper.
        while (mWord.exchange(kSleeper, std::memory_order_acquire) != kFree)
            mWord.wait(kSleeper, std::memory_order_relaxed);
    }

    void unlock()
    {
        if (mWord.exchange(kFree, std::memory_order_release) == kSleeper) mWord.notify_one();
    }

  private:
    static constexpr uint32_t kFree = 0, kHeld = 1, kSleeper = 2;
    static constexpr int kSpinMicros = 100;
    std::atomic<uint32_t> mWord{kFree};
};

#endif
