// The host's run loop, as the view's frame offers it, adapted to the window's run-loop
// seam: the window's descriptor as the host's event handler, its tick as the host's timer.
// Linux only: a Windows window runs on its thread's own message loop, so there Connect
// always succeeds and nothing is ever watched.
// What is registered is unregistered by Unwatch / StopTimer, by Disconnect, and when the
// object goes. During each call from the host the view is held, so neither it nor the
// window can go away under the call. UI thread.
#pragma once

#include "framework/platform/run_loop.h"

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

class ViewRunLoop : public PlatformRunLoop
{
  public:
    // owner: the object held during the host's calls (the view).
    explicit ViewRunLoop(Steinberg::FUnknown* owner);
    ~ViewRunLoop() override { Disconnect(); }
    ViewRunLoop(const ViewRunLoop&) = delete;
    ViewRunLoop& operator=(const ViewRunLoop&) = delete;

    // Takes the run loop the frame offers; false when it offers none.
    bool Connect(Steinberg::IPlugFrame* frame);
    // Unregisters whatever is still registered and lets the host's loop go.
    void Disconnect();
    bool Connected() const;

    bool Watch(int fd, RunLoopClient* client) override;
    void Unwatch(RunLoopClient* client) override;
    bool StartTimer(int32_t ms, RunLoopClient* client) override;
    void StopTimer(RunLoopClient* client) override;

  private:
#if SMTG_OS_LINUX
    // The two handler objects the host calls; they live as long as this object, which
    // unregisters them before it goes, so the host's references do not decide their life.
    class FdHandler : public Steinberg::Linux::IEventHandler
    {
      public:
        explicit FdHandler(ViewRunLoop* loop) : mLoop(loop) {}
        void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

      private:
        ViewRunLoop* mLoop;
    };
    class TimerHandler : public Steinberg::Linux::ITimerHandler
    {
      public:
        explicit TimerHandler(ViewRunLoop* loop) : mLoop(loop) {}
        void PLUGIN_API onTimer() override;
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

      private:
        ViewRunLoop* mLoop;
    };

    Steinberg::FUnknown* mOwner;
    Steinberg::Linux::IRunLoop* mLoop = nullptr;
    FdHandler mFd;
    TimerHandler mTimer;
    RunLoopClient* mFdClient = nullptr;
    RunLoopClient* mTimerClient = nullptr;
#else
    bool mConnected = false;
#endif
};
