/*
 * Implements the plug-in's lock on a Windows SRW lock, retrying for about 100 microseconds before
 * the system blocks the taker.
 */
#include "shell/plug_mutex.h"

#include <windows.h>

static_assert(sizeof(SRWLOCK) == sizeof(void*), "the lock's storage holds one SRWLOCK");

namespace
{

constexpr int kSpinMicros = 100;

PSRWLOCK srw(void** storage)
{
    return reinterpret_cast<PSRWLOCK>(storage);
}

} // namespace

bool PlugMutex::try_lock()
{
    return TryAcquireSRWLockExclusive(srw(&mLock)) != 0;
}

// A thread that already holds the lock must not call this, since SRW locks are not recursive.
void PlugMutex::lock()
{
    if (try_lock()) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicros);
    do
    {
        if (try_lock()) return;
        YieldProcessor();
    } while (std::chrono::steady_clock::now() < until);
    AcquireSRWLockExclusive(srw(&mLock));
}

void PlugMutex::unlock()
{
    ReleaseSRWLockExclusive(srw(&mLock));
}
