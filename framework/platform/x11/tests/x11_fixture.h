// An editor's graphics context on a real X11 window inside a host window of the test's,
// serviced by a test run loop on the test's thread; the user's mouse and keys come from a
// thread of their own, while the loop runs.
#pragma once

#include "framework/igraphics.h"
#include "framework/platform/x11/testing/test_run_loop.h"
#include "framework/platform/x11/testing/x_desktop.h"
#include "framework/platform/x11/x11_window.h"
#include "framework/tests/graphics_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

constexpr int32_t kEditorW = 320, kEditorH = 200;

// Fills its rectangle with a colour; logs every event with all its modifiers.
class SwatchControl : public IControl
{
  public:
    SwatchControl(IGraphics* g, std::vector<std::string>* log, PixelRect r, LICE_pixel color,
                  int32_t param = -1)
        : IControl(nullptr, r, g, param, 1, BlendSpec{}), color(color), mLog(log)
    {
    }
    bool Draw(IGraphics* g) override
    {
        g->FillRectangle(color, mDrawRect, nullptr);
        ++draws;
        return true;
    }
    void MouseDown(int32_t x, int32_t y, const MouseMods* m) override
    {
        rec("Down", x, y, m);
        if (onDown) onDown();
    }
    void MouseUp(int32_t x, int32_t y, const MouseMods* m) override { rec("Up", x, y, m); }
    void CaptureLost() override { mLog->push_back("CaptureLost"); }
    void MouseDrag(int32_t x, int32_t y, int32_t, int32_t, const MouseMods* m) override
    {
        rec("Drag", x, y, m);
    }
    void MouseWheel(int32_t, int32_t, const MouseMods*, int32_t d) override
    {
        mLog->push_back("Wheel(" + std::to_string(d) + ")");
    }
    void MouseOver(int32_t, int32_t, const MouseMods*) override
    {
        if (!hovered) mLog->push_back("Over");
        hovered = true;
    }
    void MouseOut() override
    {
        if (hovered) mLog->push_back("Out");
        hovered = false;
    }
    void TextFromEntry(const char* text) override { mLog->push_back(std::string("Text(") + text + ")"); }

    LICE_pixel color;
    int32_t draws = 0;
    bool hovered = false;
    std::function<void()> onDown;

  private:
    void rec(const char* what, int32_t x, int32_t y, const MouseMods* m)
    {
        std::string mods;
        for (auto [flag, name] : {std::pair{m->l, "l"}, {m->r, "r"}, {m->s, "s"}, {m->c, "c"}, {m->a, "a"}})
            if (flag) mods += name;
        mLog->push_back(std::string(what) + "(" + std::to_string(x) + "," + std::to_string(y) + "," + mods +
                        ")");
    }
    std::vector<std::string>* mLog;
};

struct X11Editor : ::testing::Test
{
    XDesktop desk; // the host's side
    TestRunLoop run;
    RecordingHost host;
    std::vector<std::string> log;
    std::unique_ptr<IGraphics> g;
    X11Window* window = nullptr;
    unsigned long parent = 0;

    void SetUp() override
    {
        if (!XDesktop_DisplayAvailable()) GTEST_SKIP() << "no X display (scripts/test.sh starts one)";
        parent = desk.CreateTopLevel(0, 0, kEditorW, kEditorH, "host");
        ASSERT_NE(parent, 0u);
        make(std::make_unique<X11Window>());
    }
    void TearDown() override
    {
        g.reset();
        if (parent) desk.Destroy(parent);
    }
    void make(std::unique_ptr<X11Window> w)
    {
        g.reset();
        window = w.get();
        window->SetRunLoop(&run);
        g = std::make_unique<IGraphics>(&host, kEditorW, kEditorH, std::move(w));
    }
    SwatchControl* add(PixelRect r, LICE_pixel color, int32_t param = -1)
    {
        auto* c = new SwatchControl(g.get(), &log, r, color, param);
        g->AddControl(c);
        return c;
    }
    bool open() { return g->OpenEditorWindow(reinterpret_cast<void*>(uintptr_t(parent))); }
    void pump(int32_t ms = 80) { run.loop.RunFor(ms); }
    // The picture of the host window as the server has it, after the editor's uploads.
    LICE_SysBitmap capture()
    {
        window->Sync();
        LICE_SysBitmap bm;
        desk.Capture(parent, &bm);
        return bm;
    }
    // Runs the editor's loop while the user acts on a thread of their own.
    void asUser(const std::function<void(XDesktop&)>& act)
    {
        std::atomic<bool> done{false};
        std::thread user(
            [&]
            {
                XDesktop me;
                act(me);
                done = true;
            });
        run.loop.RunUntil([&] { return done.load(); }, 20000);
        user.join();
        pump(60);
    }
    // Where a point of the editor lies on the screen.
    int32_t rootX(int32_t x)
    {
        PixelRect r;
        desk.RootRect(window->WindowId(), &r);
        return r.L + x;
    }
    int32_t rootY(int32_t y)
    {
        PixelRect r;
        desk.RootRect(window->WindowId(), &r);
        return r.T + y;
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out = log;
        log.clear();
        return out;
    }
};
