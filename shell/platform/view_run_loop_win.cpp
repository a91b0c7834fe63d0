#include "shell/view_run_loop.h"

using namespace Steinberg;

ViewRunLoop::ViewRunLoop(FUnknown*) {}

bool ViewRunLoop::Connected() const
{
    return mConnected;
}

bool ViewRunLoop::Connect(IPlugFrame*)
{
    // The window's timer and messages come through the UI thread's own message loop.
    mConnected = true;
    return true;
}

void ViewRunLoop::Disconnect()
{
    mConnected = false;
}

bool ViewRunLoop::Watch(int, RunLoopClient*)
{
    return false;
}

void ViewRunLoop::Unwatch(RunLoopClient*) {}

bool ViewRunLoop::StartTimer(int32_t, RunLoopClient*)
{
    return false;
}

void ViewRunLoop::StopTimer(RunLoopClient*) {}
