// The window's run-loop seam on a PollLoop, for the backend's tests and benchmarks.
#pragma once

#include "framework/platform/run_loop.h"
#include "framework/platform/x11/testing/poll_loop.h"

class TestRunLoop : public PlatformRunLoop
{
  public:
    PollLoop loop;
    bool refuse = false;   // a host that offers no loop
    bool tickless = false; // the timer is registered but never fires

    bool Watch(int fd, RunLoopClient* client) override
    {
        if (refuse || mFdId) return false;
        mFdId = loop.AddFd(fd, [client](int f) { client->OnReadable(f); });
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
                                     if (!tickless) client->OnTick();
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

  private:
    int mFdId = 0;
    int mTimerId = 0;
};
