// The editor's window on the X display (Xvfb in a run of scripts): from attached to the
// first whole picture on the screen, for the first editor of the process and for a reopen,
// and a whole size-2 frame shown through shared memory or plain uploads. Targets: 50 ms for
// the first editor, 15 ms for a reopen.
//
// The editor has no controls of its own yet: a stand-in set of as many controls as the whole
// editor's (476: panels and value boxes with text in the editor's faces) is drawn instead.
// fonts/ and skins/ lie beside this program, as beside the module.
#include "core/params/settings.h"
#include "editor/infra/gui_size.h"
#include "framework/igraphics.h"
#include "framework/platform/x11/testing/test_run_loop.h"
#include "framework/platform/x11/testing/x_desktop.h"
#include "framework/platform/x11/x11_window.h"
#include "shell/nimbrel.h"
#include "shell/plugin_factory.h"
#include "shell/testing/host_frame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr int32_t kStandIns = 476;

// A value box: a frame, a face and a text, as the editor's draw.
class StandIn : public IControl
{
  public:
    StandIn(IGraphics* g, PixelRect r, int32_t n) : IControl(nullptr, r, g, -1, 1, BlendSpec{})
    {
        std::snprintf(mText, sizeof mText, "P%03d", n);
        const char* faces[] = {"Oxanium Medium", "Oxanium SemiBold", "Oxanium Bold"};
        mStyle = TextStyle_Make(faces[n % 3], g_GuiSizeInfo->mMedium14Size, LICE_ARGB(255, 230, 230, 230));
    }
    bool Draw(IGraphics* g) override
    {
        g->FillRoundedRect(LICE_ARGB(255, 60, 70, 90), mDrawRect, nullptr, 3, false);
        g->DrawRectOutline(LICE_ARGB(255, 140, 160, 200), PixelRect_Grow(mDrawRect, -1));
        PixelRect r = mDrawRect;
        g->DrawTextInRect(&mStyle, mText, &r);
        return true;
    }

  private:
    char mText[16];
};

class Panel : public IControl
{
  public:
    Panel(IGraphics* g, PixelRect r, LICE_pixel c) : IControl(nullptr, r, g, -1, 1, BlendSpec{}), mColor(c) {}
    bool Draw(IGraphics* g) override
    {
        g->FillRectangle(mColor, mDrawRect, nullptr);
        return true;
    }

  private:
    LICE_pixel mColor;
};

void addStandIns(IGraphics* g)
{
    const int32_t w = g->Width(), h = g->Height();
    g->AddControl(new Panel(g, PixelRect{0, 0, w, h}, LICE_ARGB(255, 24, 26, 32)));
    for (int32_t k = 0; k < 6; ++k)
        g->AddControl(new Panel(g, PixelRect{k * w / 6 + 4, 4, (k + 1) * w / 6 - 4, h - 4},
                                LICE_ARGB(255, 36, 40, 50)));
    const int32_t columns = 17, boxW = w / columns, boxH = h / 28;
    for (int32_t n = 0; g->NControls() < kStandIns; ++n)
    {
        const int32_t x = (n % columns) * boxW, y = (n / columns) * boxH;
        g->AddControl(new StandIn(g, PixelRect{x + 2, y + 2, x + boxW - 2, y + boxH - 2}, n));
    }
}

bool allClean(const IGraphics* g)
{
    for (int32_t i = 0; i < g->NControls(); ++i)
        if (g->GetControl(i)->IsDirty()) return false;
    return true;
}

// A host with one editor: its window, frame and run loop, and the plug-in object's view.
struct Host
{
    XDesktop desk;
    host::RunLoop loop;
    host::Frame frame;
    unsigned long window = 0;
    IComponent* component = nullptr;
    Nimbrel* plug = nullptr;
    IPlugView* view = nullptr;

    Host()
    {
        frame.runLoop = &loop;
        IPluginFactory* factory = PluginFactory_Get();
        void* obj = nullptr;
        factory->createInstance(kNimbrelClassId, IComponent::iid, &obj);
        factory->release();
        component = static_cast<IComponent*>(obj);
        component->initialize(nullptr);
        IEditController* controller = nullptr;
        component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
        plug = static_cast<Nimbrel*>(controller);
        view = controller->createView(ViewType::kEditor);
        controller->release();
        view->setFrame(&frame);
        ViewRect size;
        view->getSize(&size);
        window = desk.CreateTopLevel(0, 0, size.getWidth(), size.getHeight(), "bench");
    }
    ~Host()
    {
        view->removed();
        view->release();
        component->terminate();
        component->release();
        desk.Destroy(window);
    }
    // Seconds from attached to the whole picture shown and done by the server.
    double open()
    {
        const auto start = std::chrono::steady_clock::now();
        plug->GUI_Create();
        if (plug->mGraphics->NControls() == 0) addStandIns(plug->mGraphics);
        view->attached(reinterpret_cast<void*>(uintptr_t(window)), "X11EmbedWindowID");
        auto* x11 = static_cast<X11Window*>(plug->mGraphics->Window());
        loop.loop.RunUntil([&] { return x11->mWholePictures > 0 && allClean(plug->mGraphics); }, 5000);
        x11->Sync();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

Host* g_Host = nullptr;

bool needDisplay(benchmark::State& state)
{
    if (XDesktop_DisplayAvailable()) return true;
    state.SkipWithError("no X display");
    return false;
}

void BM_AttachedToFirstPicture_FirstEditorOfTheProcess(benchmark::State& state)
{
    if (!needDisplay(state)) return;
    g_Settings.gui_size = 2; // the largest editor
    for (auto _ : state)
    {
        g_Host = new Host;
        state.SetIterationTime(g_Host->open());
    }
}
BENCHMARK(BM_AttachedToFirstPicture_FirstEditorOfTheProcess)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_AttachedToFirstPicture_Reopen(benchmark::State& state)
{
    if (!needDisplay(state) || !g_Host) return;
    for (auto _ : state)
    {
        g_Host->view->removed();
        g_Host->loop.loop.RunFor(5);
        state.SetIterationTime(g_Host->open());
    }
    delete g_Host;
    g_Host = nullptr;
}
BENCHMARK(BM_AttachedToFirstPicture_Reopen)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// A whole size-2 frame from the bitmap to the window, until the server has it.
void BM_ShowWholeSize2Frame(benchmark::State& state)
{
    if (!needDisplay(state)) return;
    XDesktop desk;
    const int32_t w = 1486, h = 871;
    const unsigned long parent = desk.CreateTopLevel(0, 0, w, h, "bench");
    TestRunLoop loop;
    auto window = std::make_unique<X11Window>();
    X11Window* x11 = window.get();
    x11->mAllowShm = state.range(0) != 0;
    x11->SetRunLoop(&loop);
    IGraphics g(nullptr, w, h, std::move(window));
    g.OpenEditorWindow(reinterpret_cast<void*>(uintptr_t(parent)));
    loop.loop.RunFor(50);
    Lice_FillRectangle(g.GetDrawBitmap(), 0, 0, w, h, LICE_ARGB(255, 30, 60, 90), 1.0f, LICE_BLIT_MODE_COPY);
    for (auto _ : state)
    {
        x11->Present(*g.GetDrawBitmap(), PixelRect{0, 0, w, h});
        x11->Sync();
    }
    state.SetLabel(x11->UsesShm() ? "MIT-SHM" : "plain uploads");
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
    g.CloseEditorWindow();
    desk.Destroy(parent);
}
BENCHMARK(BM_ShowWholeSize2Frame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
