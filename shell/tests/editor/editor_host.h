// A host that shows plug-in editors on the X display: a top-level window, the frame it
// gives the views and the frame's run loop. The test's thread is the host's UI thread.
#pragma once

#include "framework/platform/x11/testing/x_desktop.h"
#include "shell/testing/host_frame.h"
#include "shell/tests/shell_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace shelltest
{

inline void* asParent(unsigned long window)
{
    return reinterpret_cast<void*>(uintptr_t(window));
}

constexpr char kX11[] = "X11EmbedWindowID";

struct EditorHost : ::testing::Test
{
    XDesktop desk;
    host::RunLoop loop;
    host::Frame frame;
    unsigned long window = 0;

    void SetUp() override
    {
        frame.runLoop = &loop;
        if (!XDesktop_DisplayAvailable()) GTEST_SKIP() << "no X display (scripts/test.sh starts one)";
        window = desk.CreateTopLevel(0, 0, 991, 581, "host");
        frame.onResize = [this](const ViewRect& r) { desk.Resize(window, r.getWidth(), r.getHeight()); };
    }
    void TearDown() override
    {
        if (window) desk.Destroy(window);
    }
    IPlugView* view(Plugin& p)
    {
        IPlugView* v = p.controller->createView(ViewType::kEditor);
        if (v) v->setFrame(&frame);
        return v;
    }
    void pump(int64_t ms = 80) { loop.loop.RunFor(ms); }
    size_t registered() const { return loop.EventHandlers() + loop.Timers(); }
};

} // namespace shelltest
