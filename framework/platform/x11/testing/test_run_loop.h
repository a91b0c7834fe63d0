// The window's run-loop seam on a PollLoop, for the backend's tests and benchmarks. It
// measures each call it makes into the window, as a host that watches its loop would.
#pragma once

#include "framework/platform/run_loop.h"
#include "framework/platform/x11/testing/poll_loop.h"

#include <time.h>

#include <algorithm>
#include <cstdint>

class TestRunLoop : public PlatformRunLoop
{
  public:
    PollLoop loop;
    bool refuse = false;   // a host that offers no loop
    bool tickless = false; // the timer is registered but never fires

    bool Watch(int fd, RunLoopClient* client) override
    {
        if (refuse || mFdId) return false;
        mFdId = loop.AddFd(fd, [this, client](int f) { timed([&] { client->OnReadable(f); }); });
        return true;
    }
    void Unwatch(RunLoopClient*) override
    {
        loop.Remove(mFdId);
        mFdId = 0;
    }
    bool StartTimer(int32_t ms, RunLoopClient* client) override
    {
        if (refuse || mTimerId) return false;
        mTimerId = loop.AddTimer(ms,
                                 [this, client]
                                 {
                                     if (!tickless) timed([&] { client->OnTick(); });
                                 });
        return true;
    }
    void StopTimer(RunLoopClient*) override
    {
        loop.Remove(mTimerId);
        mTimerId = 0;
    }
    bool Watching() const { return mFdId != 0; }
    bool Ticking() const { return mTimerId != 0; }

    // The longest of the calls into the window since the last reset, in microseconds, and
    // how many there were.
    int64_t longestCallUs = 0;
    int64_t calls = 0;
    void ResetCallTimes()
    {
        longestCallUs = 0;
        calls = 0;
    }

  private:
    template <typename F> void timed(F&& call)
    {
        timespec a{}, b{};
        clock_gettime(CLOCK_MONOTONIC, &a);
        call();
        clock_gettime(CLOCK_MONOTONIC, &b);
        const int64_t us = (int64_t(b.tv_sec) - a.tv_sec) * 1000000 + (b.tv_nsec - a.tv_nsec) / 1000;
        longestCallUs = std::max(longestCallUs, us);
        ++calls;
    }

    int mFdId = 0;
    int mTimerId = 0;
};
