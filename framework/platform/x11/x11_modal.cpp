/*
 * Runs a nested event loop for one owner window while the other registered windows keep working.
 * Windows enter and leave a shared list; the loop services each of them, gives the handler to the
 * owner alone, sleeps in poll until a connection or the extra descriptor is readable or the tick
 * is due, then ticks them. It returns once done() holds, the owner has closed or its connection
 * has failed.
 */
#include "framework/platform/x11/x11_modal.h"

#include "framework/igraphics.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace
{

std::vector<X11Window*> g_Open;
int32_t g_ModalDepth = 0;

bool isOpen(X11Window* w)
{
    return std::find(g_Open.begin(), g_Open.end(), w) != g_Open.end();
}

} // namespace

void X11Modal_Register(X11Window* window)
{
    if (!isOpen(window)) g_Open.push_back(window);
}

void X11Modal_Unregister(X11Window* window)
{
    g_Open.erase(std::remove(g_Open.begin(), g_Open.end(), window), g_Open.end());
}

bool X11Modal_Active()
{
    return g_ModalDepth > 0;
}

void X11Modal_Run(X11Window* owner, const X11ModalHandler& handle, const std::function<bool()>& done,
                  int extraFd, const std::function<void()>& onExtra)
{
    ++g_ModalDepth;
    owner->NoteModalRan();
    int64_t nextTick = X11_Now() + kTimerMs;
    std::vector<pollfd> fds;
    for (;;)
    {
        // Windows may close while they are serviced; each is looked up again before its turn.
        const std::vector<X11Window*> windows = g_Open;
        for (X11Window* w : windows)
            if (isOpen(w)) w->ServiceEvents(w == owner ? &handle : nullptr);
        if (done() || !owner->IsOpen() || xcb_connection_has_error(owner->Connection())) break;

        fds.clear();
        for (X11Window* w : g_Open)
        {
            xcb_flush(w->Connection());
            fds.push_back({xcb_get_file_descriptor(w->Connection()), POLLIN, 0});
        }
        if (extraFd >= 0) fds.push_back({extraFd, POLLIN, 0});
        // Clamped at 0 when the tick is overdue, since poll takes a negative timeout as waiting
        // without end.
        const int64_t wait = std::max<int64_t>(0, nextTick - X11_Now());
        poll(fds.data(), nfds_t(fds.size()), int(wait));
        // extraFd was pushed last, so back() is its entry.
        if (extraFd >= 0 && fds.back().revents && onExtra) onExtra();
        if (X11_Now() >= nextTick)
        {
            nextTick = X11_Now() + kTimerMs;
            const std::vector<X11Window*> ticking = g_Open;
            for (X11Window* w : ticking)
                if (isOpen(w)) w->Tick();
        }
    }
    --g_ModalDepth;
}
