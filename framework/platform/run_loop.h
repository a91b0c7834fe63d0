// The host's event loop as a plug-in window sees it. The window has no loop or thread of
// its own: the host's UI thread calls it when its connection's descriptor is readable and
// on a steady tick. The shell's view adapts the host's run loop to this; tests give theirs.
#pragma once

#include <cstdint>

class RunLoopClient
{
  public:
    virtual ~RunLoopClient() = default;
    // The descriptor has data to read. UI thread.
    virtual void OnReadable(int fd) = 0;
    // The tick asked for. UI thread.
    virtual void OnTick() = 0;
};

// One client at a time. UI thread.
class PlatformRunLoop
{
  public:
    virtual ~PlatformRunLoop() = default;
    // Calls client->OnReadable while fd has data, until Unwatch; false when refused.
    virtual bool Watch(int fd, RunLoopClient* client) = 0;
    virtual void Unwatch(RunLoopClient* client) = 0;
    // Calls client->OnTick every ms milliseconds, until StopTimer; false when refused.
    virtual bool StartTimer(int32_t ms, RunLoopClient* client) = 0;
    virtual void StopTimer(RunLoopClient* client) = 0;
};
