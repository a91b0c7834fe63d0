// How deep the current thread is inside calls the host makes into the plug-in. The host must
// not be called back from inside one of its own calls (it may be half-way through building
// its objects), so whatever the plug-in has to tell it waits until the thread is outside them
// all: an editor event, the plug-in's timer. Any thread; allocates nothing.
#pragma once

#include <cstdint>

// Held for the whole of one call from the host. Nests.
struct HostCallScope
{
    HostCallScope();
    ~HostCallScope();
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;
};

// Whether this thread is inside at least one call from the host.
bool HostCalls_Inside();
