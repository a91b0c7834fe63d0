// A host's event loop in a few lines, for tests, benchmarks and the check tool: descriptors
// watched with poll and timers, each with a callback. Callbacks may add and remove entries,
// their own included. One thread (the host's UI thread).
#pragma once

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

class PollLoop
{
  public:
    static int64_t Now()
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }

    int AddFd(int fd, std::function<void(int)> onReadable)
    {
        mFds[++mNextId] = {fd, std::move(onReadable)};
        return mNextId;
    }
    int AddTimer(int64_t ms, std::function<void()> onTimer)
    {
        mTimers[++mNextId] = {std::max<int64_t>(ms, 1), Now() + std::max<int64_t>(ms, 1), std::move(onTimer)};
        return mNextId;
    }
    void Remove(int id)
    {
        mFds.erase(id);
        mTimers.erase(id);
    }
    size_t FdCount() const { return mFds.size(); }
    size_t TimerCount() const { return mTimers.size(); }

    // One wait of at most maxWaitMs, then the callbacks of what is ready. As a host's loop,
    // it allocates nothing once it has run: a callback that runs the loop again gets lists
    // of its own.
    void RunOnce(int64_t maxWaitMs)
    {
        if (mLists.size() <= mDepth) mLists.emplace_back();
        Lists& l = mLists[mDepth];
        l.fds.clear();
        l.ids.clear();
        l.due.clear();
        const int64_t now = Now();
        int64_t wait = maxWaitMs;
        for (const auto& [id, t] : mTimers)
            wait = std::min(wait, std::max<int64_t>(0, t.due - now));
        for (const auto& [id, f] : mFds)
        {
            l.fds.push_back({f.fd, POLLIN, 0});
            l.ids.push_back(id);
        }
        poll(l.fds.data(), nfds_t(l.fds.size()), int(std::max<int64_t>(wait, 0)));
        ++mDepth;
        for (size_t k = 0; k < l.fds.size(); ++k)
        {
            auto it = mFds.find(l.ids[k]);
            if (l.fds[k].revents && it != mFds.end())
            {
                auto callback = it->second.onReadable;
                callback(it->second.fd);
            }
        }
        const int64_t woke = Now();
        for (const auto& [id, t] : mTimers)
            if (t.due <= woke) l.due.push_back(id);
        for (int id : l.due)
        {
            auto it = mTimers.find(id);
            if (it == mTimers.end()) continue;
            it->second.due = Now() + it->second.period;
            auto callback = it->second.onTimer;
            callback();
        }
        --mDepth;
    }
    void RunFor(int64_t ms)
    {
        const int64_t end = Now() + ms;
        while (Now() < end)
            RunOnce(end - Now());
    }
    // Runs until done() or the timeout; done()'s last answer.
    bool RunUntil(const std::function<bool()>& done, int64_t timeoutMs)
    {
        const int64_t end = Now() + timeoutMs;
        while (!done())
        {
            if (Now() >= end) return false;
            RunOnce(std::min<int64_t>(10, end - Now()));
        }
        return true;
    }

  private:
    struct Fd
    {
        int fd;
        std::function<void(int)> onReadable;
    };
    struct Timer
    {
        int64_t period, due;
        std::function<void()> onTimer;
    };
    struct Lists
    {
        std::vector<pollfd> fds;
        std::vector<int> ids, due;
    };
    std::map<int, Fd> mFds;
    std::map<int, Timer> mTimers;
    int mNextId = 0;
    std::deque<Lists> mLists; // one per depth of RunOnce; a deque keeps them where they are
    size_t mDepth = 0;
};
