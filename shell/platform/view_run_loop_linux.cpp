/*
 * Routes file-descriptor events and timer ticks from the host's Linux run loop to the view's
 * clients. Connect obtains the loop from the plug frame, after which Watch and StartTimer can each
 * register one client. Disconnect ends both registrations before it gives up the loop.
 */
#include "shell/view_run_loop.h"

using namespace Steinberg;

ViewRunLoop::ViewRunLoop(FUnknown* owner) : mOwner(owner), mFd(this), mTimer(this) {}

bool ViewRunLoop::Connected() const
{
    return mLoop != nullptr;
}

void PLUGIN_API ViewRunLoop::FdHandler::onFDIsSet(Linux::FileDescriptor fd)
{
    // The extra reference keeps the owner alive until the client returns, even if its work drops
    // the others.
    IPtr<FUnknown> hold(mLoop->mOwner);
    if (RunLoopClient* client = mLoop->mFdClient) client->OnReadable(fd);
}

tresult PLUGIN_API ViewRunLoop::FdHandler::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IEventHandler)
    QUERY_INTERFACE(iid, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
    *obj = nullptr;
    return kNoInterface;
}

void PLUGIN_API ViewRunLoop::TimerHandler::onTimer()
{
    IPtr<FUnknown> hold(mLoop->mOwner);
    if (RunLoopClient* client = mLoop->mTimerClient) client->OnTick();
}

tresult PLUGIN_API ViewRunLoop::TimerHandler::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::ITimerHandler)
    QUERY_INTERFACE(iid, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
    *obj = nullptr;
    return kNoInterface;
}

bool ViewRunLoop::Connect(IPlugFrame* frame)
{
    Disconnect();
    if (!frame) return false;
    Linux::IRunLoop* loop = nullptr;
    if (frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk || !loop)
        return false;
    mLoop = loop;
    return true;
}

void ViewRunLoop::Disconnect()
{
    if (!mLoop) return;
    // Both calls need mLoop, so they precede its release, and each is given the registered client
    // because another one would be ignored.
    if (mFdClient) Unwatch(mFdClient);
    if (mTimerClient) StopTimer(mTimerClient);
    mLoop->release();
    mLoop = nullptr;
}

bool ViewRunLoop::Watch(int fd, RunLoopClient* client)
{
    // A second client is refused, not swapped in, until the first is unwatched.
    if (!mLoop || !client || mFdClient) return false;
    if (mLoop->registerEventHandler(&mFd, fd) != kResultOk) return false;
    mFdClient = client;
    return true;
}

void ViewRunLoop::Unwatch(RunLoopClient* client)
{
    if (!mLoop || !client || client != mFdClient) return;
    mLoop->unregisterEventHandler(&mFd);
    mFdClient = nullptr;
}

bool ViewRunLoop::StartTimer(int32_t ms, RunLoopClient* client)
{
    // TimerInterval is unsigned, so a negative ms such as -1 would turn into an enormous interval.
    if (!mLoop || !client || mTimerClient || ms <= 0) return false;
    if (mLoop->registerTimer(&mTimer, Linux::TimerInterval(ms)) != kResultOk) return false;
    mTimerClient = client;
    return true;
}

void ViewRunLoop::StopTimer(RunLoopClient* client)
{
    if (!mLoop || !client || client != mTimerClient) return;
    mLoop->unregisterTimer(&mTimer);
    mTimerClient = nullptr;
}
