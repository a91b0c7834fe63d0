/*
 * Opens plug-in editors in X11 windows as a Linux host would and counts what goes wrong.
 * Editor_Check hands over to EditorRun::Run, which creates the instances, attaches their views and
 * then takes the first editor through the steps the options ask for. These steps share one X
 * connection, one run loop and one report; the number of handlers and timers in the loop shows
 * whether a view took its registrations back. The steps find the editor attached and leave it so,
 * except the loss of the host window, which therefore comes last. Apart from this, the settings
 * functions point XDG_CONFIG_HOME at a temporary folder and delete that folder.
 */
#include "tools/vst3-check/editor_check.h"

#include "framework/platform/x11/testing/x_desktop.h"
#include "framework/png_writer.h"
#include "shell/testing/host_frame.h"
#include "tools/vst3-check/audio_thread.h"
#include "tools/vst3-check/editor_report.h"
#include "tools/vst3-check/processing.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr char kWindowType[] = "X11EmbedWindowID";
constexpr int64_t kSettleMs = 300; // a few ticks of the editor

// One plug-in object as the host holds it, with its view, frame and window.
struct Instance
{
    // The handler and the frame outlive the object and its view, which release them.
    host::MenuComponentHandler handler;
    host::Frame frame;
    // Members are destroyed in reverse order once the destructor's body has released the view:
    // first the plug-in, then the frame and the handler it may still point to.
    PluginInstance plugin;
    IPlugView* view = nullptr;
    unsigned long window = 0;
    // Tells the destructor and the closing loop in Run() whether removed() is still owed to the
    // view.
    bool attached = false;

    bool Create(IPluginFactory* factory, const TUID cid)
    {
        // A class without an edit controller is refused here, so later steps use the controller
        // unchecked.
        if (!plugin.Create(factory, cid) || !plugin.controller) return false;
        host::HostCallMark inside(handler);
        plugin.controller->setComponentHandler(&handler);
        return true;
    }
    // The view goes before the object, as a host lets go of them.
    ~Instance()
    {
        if (!view) return;
        if (attached) view->removed();
        view->setFrame(nullptr);
        view->release();
    }
};

class EditorRun
{
  public:
    EditorRun(IPluginFactory* factory, const TUID cid, const EditorOptions& options)
        : mFactory(factory), mOptions(options)
    {
        // A TUID parameter is really a pointer, so the size has to come from the member array.
        std::memcpy(mCid, cid, sizeof mCid);
    }
    int Run();

  private:
    void fail(const std::string& what) { mReport.Fail(what); }
    void pump(int64_t ms) { mLoop.loop.RunFor(ms); }
    bool checkNames(Instance& in);
    bool open(Instance& in, int index);
    // The window embedded in the instance's host window; 0 when there is none or several.
    unsigned long child(Instance& in, bool print);
    void printLoop(const char* when);
    void playInput(Instance& in);
    // The host window's picture after the input: its colours asked for, the PNG.
    void savePicture(Instance& in);
    void cycle(Instance& in);
    void measureCpu(Instance& in);
    // The process's CPU seconds per second of wall time while the loop runs that long.
    double cpuPerSecond(double seconds);
    void destroyParent(Instance& in);

    IPluginFactory* mFactory;
    TUID mCid;
    // Kept as a reference: the caller's options must outlive the run.
    const EditorOptions& mOptions;
    XDesktop mDesk;
    host::RunLoop mLoop;
    // Declared after the desk and the loop, so an early return from Run() destroys the instances
    // while both still exist. The pointers keep an Instance at one address as the vector grows,
    // which the handler and the resize callback rely on.
    std::vector<std::unique_ptr<Instance>> mInstances;
    EditorReport mReport;
};

bool EditorRun::checkNames(Instance& in)
{
    host::HostCallMark inside(in.handler);
    // Without a view Run() stops before open(), which calls through it.
    in.view = EditorReport_MakeView(in.plugin.controller, kWindowType, "HWND", &mReport);
    return in.view != nullptr;
}

bool EditorRun::open(Instance& in, int index)
{
    ViewRect size;
    in.view->getSize(&size);
    std::printf("editor: size before opening %dx%d\n", size.getWidth(), size.getHeight());
    // Windows are staggered by 60 pixels, so the third one opens at 120,120.
    in.window = mDesk.CreateTopLevel(index * 60, index * 60, size.getWidth(), size.getHeight(), "vst3-check");
    // The frame is made ready before the view gets it, because the view may ask for the run loop
    // or a new size while it is being attached.
    in.frame.runLoop = &mLoop;
    in.frame.onResize = [this, &in](const ViewRect& r)
    { mDesk.Resize(in.window, r.getWidth(), r.getHeight()); };
    host::HostCallMark inside(in.handler);
    in.view->setFrame(&in.frame);
    // The X window's number itself travels as the pointer value; it is not the address of
    // anything.
    const tresult r = in.view->attached(reinterpret_cast<void*>(uintptr_t(in.window)), kWindowType);
    in.attached = r == kResultOk;
    std::printf("editor: attached %s\n", in.attached ? "ok" : "refused");
    if (!in.attached) fail("attached");
    return in.attached;
}

unsigned long EditorRun::child(Instance& in, bool print)
{
    mDesk.Sync();
    const std::vector<XDesktop::Window> kids = mDesk.Children(in.window);
    if (print)
        for (const XDesktop::Window& w : kids)
            std::printf("editor: child window %dx%d %s\n", w.onRoot.W(), w.onRoot.H(),
                        w.mapped ? "mapped" : "not mapped");
    return kids.size() == 1 ? kids[0].id : 0;
}

void EditorRun::printLoop(const char* when)
{
    // Works on a copy, so the loop's own record keeps its order. Sorting comes first because
    // unique drops only neighbouring repeats: 30, 15, 30 prints as "15 ms, 30 ms".
    std::vector<int64_t> intervals = mLoop.intervals;
    std::sort(intervals.begin(), intervals.end());
    intervals.erase(std::unique(intervals.begin(), intervals.end()), intervals.end());
    std::string every;
    for (int64_t ms : intervals)
        every += (every.empty() ? "" : ", ") + std::to_string(ms) + " ms";
    std::printf("editor: run loop%s: %zu event handlers, %zu timers (timers asked for: %s)\n", when,
                mLoop.EventHandlers(), mLoop.Timers(), every.c_str());
}

void EditorRun::playInput(Instance& in)
{
    // The run loop is lent as a callback, so the editor's timers and events are served while the
    // input is played.
    EditorReport_PlayInput(
        mOptions.input, child(in, false),
        [this](const std::function<bool()>& done) { mLoop.loop.RunUntil(done, 60000); }, in.handler,
        &mReport);
    pump(kSettleMs);
}

void EditorRun::savePicture(Instance& in)
{
    LICE_SysBitmap picture;
    // One capture serves both the colours and the PNG, so they show the same moment.
    if (!mDesk.Capture(in.window, &picture))
    {
        fail("the picture could not be taken" + (mDesk.Error().empty() ? "" : ": " + mDesk.Error()));
        return;
    }
    EditorReport_PrintPixels(
        mOptions,
        [&](int x, int y, PictureColour* out)
        {
            // The coordinates come from the options and may lie outside the picture; false reports
            // that instead of reading past it.
            if (x < 0 || y < 0 || x >= picture.getWidth() || y >= picture.getHeight()) return false;
            const LICE_pixel p = Lice_GetPixel(&picture, x, y);
            *out = {uint8_t(LICE_GETR(p)), uint8_t(LICE_GETG(p)), uint8_t(LICE_GETB(p))};
            return true;
        },
        &mReport);
    if (!mOptions.pngPath) return;
    char error[128] = {};
    if (!Png_Write(picture, mOptions.pngPath, error, sizeof error))
        fail(std::string("picture: ") + error);
    else
        std::printf("editor: picture %dx%d saved to %s\n", picture.getWidth(), picture.getHeight(),
                    mOptions.pngPath);
}

void EditorRun::cycle(Instance& in)
{
    AudioThread audio;
    if (!audio.Start(in.plugin))
    {
        fail("the processing set-up was refused");
        return;
    }
    // The other editors' registrations stay as they are.
    const size_t handlers = mLoop.EventHandlers(), timers = mLoop.Timers();
    int bad = 0;
    for (int k = 0; k < mOptions.cycles; ++k)
    {
        in.view->removed();
        in.attached = false;
        pump(30);
        mDesk.Sync();
        // An editor is expected to hold one event handler and one timer. With three editors open
        // the counts must fall from 3 and 3 to 2 and 2, and be back at 3 and 3 after the view is
        // attached again.
        bad += mLoop.EventHandlers() != handlers - 1 || mLoop.Timers() != timers - 1 ||
               !mDesk.Children(in.window).empty();
        in.attached =
            in.view->attached(reinterpret_cast<void*>(uintptr_t(in.window)), kWindowType) == kResultOk;
        pump(60);
        // Either half of a cycle adds at most one to bad, so five cycles can give ten at the
        // worst.
        bad += !in.attached || mLoop.EventHandlers() != handlers || mLoop.Timers() != timers ||
               child(in, false) == 0;
    }
    // Joins the audio thread, so the block count read next is final.
    audio.Stop();
    EditorReport_PrintCycles(mOptions.cycles, audio.Blocks(), bad);
    if (bad) ++mReport.failures;
}

// Takes in user and system time of the whole process, the audio thread included. 0.3 s of CPU over
// 2 s gives 0.15, and several busy threads can push the result above 1.
double EditorRun::cpuPerSecond(double seconds)
{
    auto total = []
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double before = total();
    const int64_t start = PollLoop::Now();
    pump(int64_t(seconds * 1000.0));
    // Divides by the time that really passed, since the loop may run longer than asked.
    return (total() - before) / (double(PollLoop::Now() - start) / 1000.0);
}

void EditorRun::measureCpu(Instance& in)
{
    AudioThread audio;
    if (!audio.Start(in.plugin))
    {
        fail("the processing set-up was refused");
        return;
    }
    // The same run with the editor closed tells the editor's own share.
    in.view->removed();
    // This pause and the longer one after reattaching keep the cost of closing and opening the
    // editor out of the two measurements.
    pump(300);
    const double closed = cpuPerSecond(mOptions.cpuSeconds);
    in.attached = in.view->attached(reinterpret_cast<void*>(uintptr_t(in.window)), kWindowType) == kResultOk;
    pump(500);
    const double open = cpuPerSecond(mOptions.cpuSeconds);
    audio.Stop();
    EditorReport_PrintCpu(open, closed, mOptions.cpuSeconds);
}

void EditorRun::destroyParent(Instance& in)
{
    // The 2 is this editor's own handler and timer. With two editors the sum is 4, so 2 belong to
    // the other one and 2 must remain at the end. The counts are unsigned: should too few remain,
    // the difference wraps to a huge number and fails as well.
    const size_t others = mLoop.EventHandlers() + mLoop.Timers() - 2;
    mDesk.Destroy(in.window);
    // Zero keeps the closing loop in Run() from destroying the window a second time.
    in.window = 0;
    // Gives the editor time to meet the loss of its window before removed() is called.
    pump(150);
    const tresult r = in.view->removed();
    in.attached = false;
    pump(50);
    const size_t left = mLoop.EventHandlers() + mLoop.Timers() - others;
    std::printf("editor: host window destroyed before removed: removed %s, %zu of its registrations left\n",
                r == kResultOk ? "ok" : "refused", left);
    if (r != kResultOk || left != 0) ++mReport.failures;
}

int EditorRun::Run()
{
    if (!mDesk.Ok())
    {
        fail("no X display");
        return mReport.failures;
    }
    // Our own error handler, as a host has one: the plug-in must neither replace it nor feed it.
    XDesktop_InstallHostErrorHandler();
    // The tool's own X events are served by the same loop that drives the editors, so one pump()
    // moves both.
    mLoop.loop.AddFd(mDesk.Fd(), [this](int) { mDesk.Pump(); });
    // A count of zero or less still opens one editor, which mInstances.front() below depends on.
    for (int i = 0; i < std::max(mOptions.instances, 1); ++i)
    {
        auto in = std::make_unique<Instance>();
        if (!in->Create(mFactory, mCid))
        {
            fail("no instance could be created");
            return mReport.failures;
        }
        mInstances.push_back(std::move(in));
    }
    for (size_t i = 0; i < mInstances.size(); ++i)
        if (!checkNames(*mInstances[i]) || !open(*mInstances[i], int(i))) return mReport.failures;
    pump(kSettleMs);
    for (auto& in : mInstances)
        if (!child(*in, true)) fail("no editor window in the host window");
    printLoop("");
    Instance& first = *mInstances.front();
    if (!mOptions.input.empty())
    {
        EditorReport_PrintParamsBeforeInput(first.plugin.controller, first.handler, mOptions);
        playInput(first);
    }
    for (const host::Frame::Resize& r : first.frame.resizes)
        std::printf("editor: host resized the view to %dx%d\n", r.rect.getWidth(), r.rect.getHeight());
    // After a resize the child window is printed again, so its new size can be compared with the
    // one the view asked for.
    if (!first.frame.resizes.empty()) child(first, true);
    EditorReport_PrintAfterInput(first.plugin.component, first.plugin.controller, first.handler, mOptions,
                                 &mReport);
    if (mOptions.pngPath || !mOptions.pixels.empty()) savePicture(first);
    if (mOptions.cycles > 0) cycle(first);
    if (mOptions.cpuSeconds > 0) measureCpu(first);
    if (mOptions.destroyParent) destroyParent(first);
    // Views are removed while their objects still live, so a registration found in the loop below
    // was left by removed() and not cleared up by a destructor.
    for (auto& in : mInstances)
        if (in->attached)
        {
            in->view->removed();
            in->attached = false;
        }
    pump(50);
    printLoop(" after removed");
    if (mLoop.EventHandlers() + mLoop.Timers() != 0) fail("left registered in the run loop after removed");
    for (auto& in : mInstances)
        if (in->window) mDesk.Destroy(in->window);
    // The plug-in objects go before the error handler is checked, so X errors caused by their
    // destruction are counted too. The reference named first is dangling from here on.
    mInstances.clear();
    const bool handler = XDesktop_HostErrorHandlerInPlace();
    std::printf("editor: host error handler %s, %d X errors on the host's connection\n",
                handler ? "in place" : "REPLACED", XDesktop_HostErrors());
    if (!handler || XDesktop_HostErrors() != 0) ++mReport.failures;
    return mReport.failures;
}

int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    // Deletes a file or an empty directory; a result other than 0 makes nftw end the walk.
    return std::remove(path);
}

} // namespace

int Editor_Check(IPluginFactory* factory, const TUID cid, const EditorOptions& options)
{
    EditorRun run(factory, cid, options);
    return run.Run();
}

std::string Editor_UseSettingsFolder(int guiSize, int skin)
{
    // A writable array, because mkdtemp puts the real name in place of the X characters.
    char folder[] = "/tmp/vst3-check-settings-XXXXXX";
    if (!mkdtemp(folder)) return "";
    const std::string dir = std::string(folder) + "/Nimbrel";
    mkdir(dir.c_str(), 0700);
    if (std::FILE* f = std::fopen((dir + "/Nimbrel.ini").c_str(), "w"))
    {
        std::fprintf(f, "[SETTINGS]\n");
        // A negative value leaves its key out of the file.
        if (guiSize >= 0) std::fprintf(f, "gui_size=%d\n", guiSize);
        if (skin >= 0) std::fprintf(f, "skin_index=%d\n", skin);
        std::fclose(f);
    }
    setenv("XDG_CONFIG_HOME", folder, 1);
    return folder;
}

void Editor_RemoveSettingsFolder(const std::string& folder)
{
    // FTW_DEPTH visits a folder after its contents, when it is empty and can be removed. FTW_PHYS
    // does not follow symbolic links, so a link is deleted and its target stays.
    if (!folder.empty()) nftw(folder.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
}
