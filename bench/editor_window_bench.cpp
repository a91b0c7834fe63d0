// The editor's window on an X display: the time attached() takes and the time from its
// return to the first whole picture done by the server, apart, for the first editor of the
// process and for a reopen (GUI size 0, or NIMBREL_BENCH_GUI_SIZE); the first text in the
// menus' face after it, the first that needs the installed fonts; a whole size-2 frame
// shown through shared memory or plain uploads; and the CPU that an open editor costs with
// the transport playing, in the process and in the X server, against the editor closed and
// against a host's bare 33 ms tick. Targets: attached() within 10 ms and the picture within
// 40 ms after it, first editor and reopen alike; at most 3 ms of CPU per second above closed
// for the process and at most 3 ms per second for the X server.
//
// The display is an Xvfb of the benchmark's own (bench_x_server.h). fonts/ and skins/ lie
// beside this program, as beside the module.
#include "bench/bench_x_server.h"
#include "bench/playing_audio.h"
#include "core/params/settings.h"
#include "editor/controls/label.h"
#include "framework/igraphics.h"
#include "framework/platform/x11/testing/test_run_loop.h"
#include "framework/platform/x11/testing/x_desktop.h"
#include "framework/platform/x11/x11_menu_layout.h"
#include "framework/platform/x11/x11_window.h"
#include "framework/text.h"
#include "shell/nimbrel.h"
#include "shell/plugin_factory.h"
#include "shell/testing/host_frame.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Every shown control drawn; the hidden ones stay dirty until they are shown.
bool allClean(const IGraphics* g)
{
    for (int32_t i = 0; i < g->NControls(); ++i)
        if (g->GetControl(i)->IsDirty() && !g->GetControl(i)->mIsHidden) return false;
    return true;
}

// A host with one editor: its window, frame and run loop, the component handler it gives the
// controller, as every host does, and the plug-in object's view.
struct Host
{
    XDesktop desk;
    host::RunLoop loop;
    host::Frame frame;
    host::ComponentHandler handler;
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
        controller->setComponentHandler(&handler);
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
        plug->setComponentHandler(nullptr);
        view->release();
        component->terminate();
        component->release();
        desk.Destroy(window);
    }
    struct Opening
    {
        double attached = 0; // seconds inside attached()
        double picture = 0;  // seconds from its return to the whole picture done by the server
    };
    Opening open()
    {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        view->attached(reinterpret_cast<void*>(uintptr_t(window)), "X11EmbedWindowID");
        const auto returned = Clock::now();
        auto* x11 = static_cast<X11Window*>(plug->mGraphics->Window());
        loop.loop.RunUntil([&] { return x11->mWholePictures > 0 && allClean(plug->mGraphics); }, 5000);
        x11->Sync();
        return {std::chrono::duration<double>(returned - start).count(),
                std::chrono::duration<double>(Clock::now() - returned).count()};
    }
};

void reportOpening(benchmark::State& state, const Host::Opening& o)
{
    state.SetIterationTime(o.attached + o.picture);
    state.counters["attached_ms"] = o.attached * 1000.0;
    state.counters["picture_after_ms"] = o.picture * 1000.0;
}

double median(std::vector<double> v)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

BenchXServer g_Server;
// The editor of the process, at GUI size 1, kept from the first benchmark to the last.
Host* g_Host = nullptr;

bool needDisplay(benchmark::State& state)
{
    if (XDesktop_DisplayAvailable()) return true;
    state.SkipWithError("no X display");
    return false;
}

int32_t benchGuiSize()
{
    const char* given = std::getenv("NIMBREL_BENCH_GUI_SIZE");
    return given ? std::atoi(given) : 0;
}

// The editor host of the process and its first opening.
Host::Opening makeHost()
{
    g_Settings.gui_size = benchGuiSize();
    g_Host = new Host;
    return g_Host->open();
}

// The first benchmark run makes it; a benchmark run alone makes it for itself.
Host& editorHost()
{
    if (!g_Host) makeHost();
    return *g_Host;
}

void BM_AttachedToFirstPicture_FirstEditorOfTheProcess(benchmark::State& state)
{
    if (!needDisplay(state)) return;
    for (auto _ : state)
    {
        if (g_Host)
        {
            state.SkipWithError("not the first editor of the process");
            break;
        }
        reportOpening(state, makeHost());
    }
}
BENCHMARK(BM_AttachedToFirstPicture_FirstEditorOfTheProcess)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_AttachedToFirstPicture_Reopen(benchmark::State& state)
{
    if (!needDisplay(state)) return;
    Host& h = editorHost();
    std::vector<double> attached, picture;
    for (auto _ : state)
    {
        h.view->removed();
        h.loop.loop.RunFor(5);
        const Host::Opening o = h.open();
        state.SetIterationTime(o.attached + o.picture);
        attached.push_back(o.attached * 1000.0);
        picture.push_back(o.picture * 1000.0);
    }
    state.counters["attached_median_ms"] = median(attached);
    state.counters["picture_after_median_ms"] = median(picture);
}
BENCHMARK(BM_AttachedToFirstPicture_Reopen)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first text in the face of the window's menus and message boxes after the first editor
// opened: what finding a face among the installed fonts costs once the editor's own did not.
void BM_FirstMenuTextAfterTheFirstEditor(benchmark::State& state)
{
    if (!needDisplay(state)) return;
    editorHost();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        PixelRect r{};
        Text_Measure(TextStyle_Make("Sans", kMenuFontSize, 0), "Menu", &r);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_FirstMenuTextAfterTheFirstEditor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double uiThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct CpuPerSecond
{
    double process = 0, uiThread = 0, server = NAN; // ms of CPU per second of wall time
    double pixelsShown = 0;                         // per second, by the editor's window
};

// The host's loop runs that long; the CPU the process and the server spent meanwhile.
CpuPerSecond measureCpu(Host& h, double seconds)
{
    const double process = processCpuSeconds(), ui = uiThreadCpuSeconds(), server = g_Server.CpuSeconds();
    auto* x11 = static_cast<X11Window*>(h.plug->mGraphics->Window());
    const int64_t pixels = x11->mPixelsShown;
    const auto start = std::chrono::steady_clock::now();
    h.loop.loop.RunFor(int64_t(seconds * 1000.0));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CpuPerSecond out;
    out.process = (processCpuSeconds() - process) / wall * 1000.0;
    out.uiThread = (uiThreadCpuSeconds() - ui) / wall * 1000.0;
    out.pixelsShown = double(x11->mPixelsShown - pixels) / wall;
    if (server >= 0) out.server = (g_Server.CpuSeconds() - server) / wall * 1000.0;
    return out;
}

// The transport plays in real time for the whole run; the same stretch is measured with the
// editor closed, then open, its pictures shown through shared memory (second argument 1) or
// plain uploads (0); and closed with a host timer of the editor's period that does nothing,
// the least a ticking window can cost. The server's figure comes from /proc in clock ticks
// (10 ms), so the stretches are long.
void BM_CpuPerSecondWhilePlaying_EditorOpenAgainstClosed(benchmark::State& state)
{
    if (!needDisplay(state)) return;
    Host& h = editorHost();
    const double seconds = double(state.range(0));
    auto* x11 = static_cast<X11Window*>(h.plug->mGraphics->Window());
    CpuPerSecond closed, bareTick, open;
    {
        PlayingAudio audio(h.plug, PlayingAudio::Pace::RealTime);
        for (auto _ : state)
        {
            h.view->removed();
            x11->mAllowShm = state.range(1) != 0;
            h.loop.loop.RunFor(300);
            closed = measureCpu(h, seconds);
            const int tick = h.loop.loop.AddTimer(kTimerMs, [] {});
            bareTick = measureCpu(h, seconds);
            h.loop.loop.Remove(tick);
            h.open();
            h.loop.loop.RunFor(500);
            open = measureCpu(h, seconds);
            state.SetIterationTime(3 * seconds);
        }
    }
    if (std::strcmp(h.plug->mStepValue->mText, "-") == 0) state.SkipWithError("the transport did not play");
    state.counters["process_closed_ms/s"] = closed.process;
    state.counters["process_open_ms/s"] = open.process;
    state.counters["process_above_closed_ms/s"] = open.process - closed.process;
    state.counters["bare_tick_above_closed_ms/s"] = bareTick.process - closed.process;
    // The host's UI thread alone, where the editor works: the audio thread's share left out.
    state.counters["ui_thread_closed_ms/s"] = closed.uiThread;
    state.counters["ui_thread_open_ms/s"] = open.uiThread;
    state.counters["ui_thread_bare_tick_ms/s"] = bareTick.uiThread;
    state.counters["xserver_closed_ms/s"] = closed.server;
    state.counters["xserver_open_ms/s"] = open.server;
    state.counters["pixels_shown_open/s"] = open.pixelsShown;
    state.SetLabel(std::string(x11->UsesShm() ? "MIT-SHM" : "plain uploads") +
                   (g_Server.Own() ? ", own Xvfb" : ""));
    x11->mAllowShm = true;
}
BENCHMARK(BM_CpuPerSecondWhilePlaying_EditorOpenAgainstClosed)
    ->Args({10, 1})
    ->Args({10, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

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
    DirtyRegion whole;
    DirtyRegion_Add(&whole, PixelRect{0, 0, w, h});
    for (auto _ : state)
    {
        x11->Present(*g.GetDrawBitmap(), whole);
        x11->Sync();
    }
    state.SetLabel(x11->UsesShm() ? "MIT-SHM" : "plain uploads");
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
    g.CloseEditorWindow();
    desk.Destroy(parent);
}
BENCHMARK(BM_ShowWholeSize2Frame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Before anything connects: every connection of the process goes to this server.
    if (!g_Server.Start())
        std::fprintf(stderr, "no X server of its own (Xvfb): the X server's CPU is unknown\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    delete g_Host;
    g_Host = nullptr;
    benchmark::Shutdown();
    g_Server.Stop();
    return 0;
}
