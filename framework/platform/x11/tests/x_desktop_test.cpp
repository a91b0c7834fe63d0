// The tests' desktop asks about windows of other clients, which may go at any moment: a
// popup closing between the listing and the questions about it. Such a window is left out;
// no error reaches the process's Xlib handler, which stays the one the process installed.
#include "framework/platform/x11/testing/x_desktop.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros would otherwise rename its words.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>

namespace
{

// Another client's windows coming and going as fast as the server takes them, a few alive
// at any moment.
class WindowChurn
{
  public:
    WindowChurn() : mThread([this] { run(); }) {}
    ~WindowChurn()
    {
        mStop = true;
        mThread.join();
    }
    int32_t Made() const { return mMade; }

  private:
    void run()
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
        {
            xcb_disconnect(c);
            return;
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        std::deque<xcb_window_t> alive;
        while (!mStop)
        {
            const xcb_window_t w = xcb_generate_id(c);
            const uint32_t overrideRedirect = 1;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 1000, 10, 60, 40, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                              &overrideRedirect);
            xcb_map_window(c, w);
            alive.push_back(w);
            if (alive.size() > 4)
            {
                xcb_destroy_window(c, alive.front());
                alive.pop_front();
            }
            // A round trip now and then keeps the server from falling behind.
            if (++mMade % 8 == 0) std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            xcb_flush(c);
        }
        for (xcb_window_t w : alive)
            xcb_destroy_window(c, w);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
    }

    std::atomic<bool> mStop{false};
    std::atomic<int32_t> mMade{0};
    std::thread mThread;
};

std::string hex(unsigned long v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lx", v);
    return text;
}

struct XDesktopQueries : ::testing::Test
{
    XErrorHandler before = nullptr;
    void SetUp() override
    {
        if (!XDesktop_DisplayAvailable()) GTEST_SKIP() << "no X display (scripts/test.sh starts one)";
        // A host's handler counts what reaches it; the process gets its own back afterwards.
        before = XSetErrorHandler(nullptr);
        XSetErrorHandler(before);
        XDesktop_InstallHostErrorHandler();
    }
    void TearDown() override
    {
        if (!IsSkipped()) XSetErrorHandler(before);
    }
};

} // namespace

TEST_F(XDesktopQueries, WindowsThatGoWhileTheDesktopAsksAboutThemAreLeftOutWithoutAnError)
{
    XDesktop desk;
    ASSERT_TRUE(desk.Ok());
    const unsigned long host = desk.CreateTopLevel(20, 20, 120, 80, "host");
    {
        WindowChurn churn;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end || churn.Made() < 200)
            for (const XDesktop::Window& w : desk.TopLevels())
            {
                PixelRect r;
                LICE_SysBitmap picture;
                desk.RootRect(w.id, &r);
                desk.Children(w.id);
                if (w.mapped) desk.Capture(w.id, &picture);
            }
    }
    EXPECT_EQ(XDesktop_HostErrors(), 0);
    EXPECT_TRUE(XDesktop_HostErrorHandlerInPlace());

    // The windows that stay are still seen whole.
    bool seen = false;
    for (const XDesktop::Window& w : desk.TopLevels())
        seen = seen || (w.id == host && w.mapped && w.onRoot == PixelRect{20, 20, 140, 100});
    EXPECT_TRUE(seen);
    LICE_SysBitmap picture;
    ASSERT_TRUE(desk.Capture(host, &picture));
    EXPECT_EQ(picture.getWidth(), 120);
    EXPECT_EQ(picture.getHeight(), 80);
    desk.Destroy(host);
}

TEST_F(XDesktopQueries, AWindowDestroyedAfterItWasListedAnswersAsGone)
{
    XDesktop desk;
    ASSERT_TRUE(desk.Ok());
    const unsigned long host = desk.CreateTopLevel(20, 20, 120, 80, "host");
    const unsigned long child = XCreateSimpleWindow(desk.Display(), host, 10, 10, 30, 20, 0, 0, 0);
    XMapWindow(desk.Display(), child);
    desk.Sync();
    ASSERT_EQ(desk.Children(host).size(), 1u);
    desk.Destroy(host);

    PixelRect r;
    LICE_SysBitmap picture;
    EXPECT_TRUE(desk.Children(host).empty());
    EXPECT_FALSE(desk.RootRect(host, &r));
    EXPECT_FALSE(desk.RootRect(child, &r));
    EXPECT_FALSE(desk.Capture(host, &picture));
    EXPECT_FALSE(desk.Capture(child, &picture));
    EXPECT_TRUE(desk.WaitUntilGone(host, 100));
    EXPECT_EQ(XDesktop_HostErrors(), 0);
    EXPECT_TRUE(XDesktop_HostErrorHandlerInPlace());
}

TEST_F(XDesktopQueries, AnErrorOtherThanAWindowGoneFailsTheQuestionAndIsTold)
{
    XDesktop desk;
    ASSERT_TRUE(desk.Ok());
    PixelRect screen;
    ASSERT_TRUE(desk.RootRect(desk.RootId(), &screen));
    // Shown, but reaching past the screen's right edge: the server cannot give its picture.
    const unsigned long past = desk.CreateTopLevel(screen.R - 40, 20, 120, 80, "past the edge");
    LICE_SysBitmap picture;
    EXPECT_FALSE(desk.Capture(past, &picture));
    EXPECT_EQ(desk.Error(), "X error 8 in GetImage of window 0x" + hex(past));
    EXPECT_EQ(XDesktop_HostErrors(), 0);
    desk.Destroy(past);
}
