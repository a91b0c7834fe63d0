// The editor through the bundle as a Windows host shows it: the view and its refusals, a
// top-level window of the tool's own with the view's HWND inside, the host's frame, input
// posted to the editor's window, the picture's colours as the screen shows them, removal
// and reattachment while the audio thread plays, a host window destroyed under the editor,
// several editors at once.
#include "shell/testing/menu_component_handler.h"
#include "tools/vst3-check/audio_thread.h"
#include "tools/vst3-check/editor_check.h"
#include "tools/vst3-check/editor_report.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr char kWindowType[] = "HWND";
constexpr int kSettleMs = 300; // a few ticks of the editor
const wchar_t kHostClass[] = L"vst3-check host";
// A host's frame around a plug-in's window: its own painting stays off the child's area.
constexpr DWORD kHostStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The host window paints only what the editor leaves free, and goes when closed.
LRESULT CALLBACK hostWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg)
    {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills what the children leave
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, HBRUSH(GetStockObject(BLACK_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, msg, w, l);
    }
}

// The host's window follows a resize the view asks for, then the view hears of it.
class Frame final : public IPlugFrame
{
  public:
    HWND window = nullptr;
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override
    {
        if (!view || !rect) return kInvalidArgument;
        RECT r{0, 0, rect->getWidth(), rect->getHeight()};
        AdjustWindowRect(&r, kHostStyle, FALSE);
        if (window)
            SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                         SWP_NOMOVE | SWP_NOZORDER);
        return view->onSize(rect);
    }
    HOST_OBJECT_REFS(IPlugFrame)
};

struct Instance
{
    // The handler and the frame outlive the object and its view, which release them.
    host::MenuComponentHandler handler;
    Frame frame;
    PluginInstance plugin;
    IPlugView* view = nullptr;
    HWND window = nullptr;
    bool attached = false;

    bool Create(IPluginFactory* factory, const TUID cid)
    {
        if (!plugin.Create(factory, cid) || !plugin.controller) return false;
        host::HostCallMark inside(handler);
        plugin.controller->setComponentHandler(&handler);
        return true;
    }
    ~Instance()
    {
        if (view)
        {
            if (attached) view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        if (window) DestroyWindow(window);
    }
};

// A host's message loop for ms milliseconds: it waits for messages, as GetMessage does,
// rather than polling, so the system's own work between messages (Wine shows what was
// drawn when the thread waits) goes on.
void pump(int ms)
{
    const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
    for (;;)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

// What a user sees of the editor's window: its pixels read back from the screen, where the
// host's window and anything else above it have had their say, not from the plug-in's
// bitmap or its window's own memory.
class ScreenPicture
{
  public:
    explicit ScreenPicture(HWND window)
    {
        if (!window || !GetClientRect(window, &mClient)) return;
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        // Only the part on the screen can be read (a copy reaching past it gives nothing).
        const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                          GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                          GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
        const RECT onScreen{origin.x, origin.y, origin.x + mClient.right, origin.y + mClient.bottom};
        if (!IntersectRect(&mVisible, &onScreen, &screen)) return;
        OffsetRect(&mVisible, -origin.x, -origin.y);
        const int w = mVisible.right - mVisible.left, h = mVisible.bottom - mVisible.top;
        HDC screenDc = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screenDc);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(screenDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap && bits)
        {
            HGDIOBJ old = SelectObject(memory, bitmap);
            mOk = BitBlt(memory, 0, 0, w, h, screenDc, origin.x + mVisible.left, origin.y + mVisible.top,
                         SRCCOPY) != 0;
            GdiFlush();
            const auto* px = static_cast<const uint32_t*>(bits);
            mPixels.assign(px, px + size_t(w) * size_t(h));
            SelectObject(memory, old);
        }
        if (bitmap) DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screenDc);
    }
    int Width() const { return mClient.right; }
    int Height() const { return mClient.bottom; }
    // False where the window lies off the screen, or the screen could not be read.
    bool At(int x, int y, PictureColour* out) const
    {
        const POINT p{x, y};
        if (!mOk || !PtInRect(&mVisible, p)) return false;
        const size_t w = size_t(mVisible.right - mVisible.left);
        // B, G, R, x in memory
        const uint32_t c = mPixels[size_t(y - mVisible.top) * w + size_t(x - mVisible.left)];
        *out = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
        return true;
    }

  private:
    RECT mClient{}, mVisible{};
    bool mOk = false;
    std::vector<uint32_t> mPixels;
};

// The host's window repaints itself, as it does when a window manager maps or moves it or a
// window over it goes, and comes to the top; its children are not asked to.
void repaintHostWindow(HWND window)
{
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    pump(kSettleMs);
}

HWND onlyChild(HWND parent)
{
    HWND child = parent ? GetWindow(parent, GW_CHILD) : nullptr;
    return child && !GetWindow(child, GW_HWNDNEXT) ? child : nullptr;
}

double cpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t)
    { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7; };
    return seconds(kernel) + seconds(user);
}

class EditorRun
{
  public:
    EditorRun(IPluginFactory* factory, const TUID cid, const EditorOptions& options)
        : mFactory(factory), mOptions(options)
    {
        std::memcpy(mCid, cid, sizeof mCid);
    }
    int Run();

  private:
    void fail(const std::string& what) { mReport.Fail(what); }
    bool checkNames(Instance& in);
    bool open(Instance& in, int index);
    bool attach(Instance& in)
    {
        host::HostCallMark inside(in.handler);
        in.attached = in.view->attached(in.window, kWindowType) == kResultOk;
        return in.attached;
    }
    void printPicture(Instance& in);
    // The editor window's colours asked for, after the input.
    void printPixels(Instance& in);
    void playInput(Instance& in);
    void cycle(Instance& in);
    void measureCpu(Instance& in);
    void destroyParent(Instance& in);

    IPluginFactory* mFactory;
    TUID mCid;
    const EditorOptions& mOptions;
    std::vector<std::unique_ptr<Instance>> mInstances;
    EditorReport mReport;
};

bool EditorRun::checkNames(Instance& in)
{
    host::HostCallMark inside(in.handler);
    in.view = EditorReport_MakeView(in.plugin.controller, kWindowType, "X11EmbedWindowID", &mReport);
    return in.view != nullptr;
}

bool EditorRun::open(Instance& in, int index)
{
    ViewRect size;
    in.view->getSize(&size);
    std::printf("editor: size before opening %dx%d\n", size.getWidth(), size.getHeight());
    RECT r{0, 0, size.getWidth(), size.getHeight()};
    AdjustWindowRect(&r, kHostStyle, FALSE);
    in.window = CreateWindowExW(0, kHostClass, L"vst3-check", kHostStyle | WS_VISIBLE, index * 60, index * 60,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!in.window)
    {
        fail("no host window (no display?), error " + std::to_string(GetLastError()));
        return false;
    }
    in.frame.window = in.window;
    in.view->setFrame(&in.frame);
    const bool ok = attach(in);
    std::printf("editor: attached %s\n", ok ? "ok" : "refused");
    if (!ok) fail("attached");
    return ok;
}

void EditorRun::printPicture(Instance& in)
{
    repaintHostWindow(in.window);
    const ScreenPicture picture(onlyChild(in.window));
    // Fixed places: near the corners and the centre.
    const int w = picture.Width(), h = picture.Height();
    const POINT at[] = {{1, 1}, {w / 2, h / 2}, {w - 2, h - 2}};
    std::string colours;
    for (const POINT& p : at)
    {
        PictureColour c{};
        char text[64];
        if (picture.At(p.x, p.y, &c))
            std::snprintf(text, sizeof text, "%s(%ld,%ld) #%02X%02X%02X", colours.empty() ? "" : ", ", p.x,
                          p.y, c.r, c.g, c.b);
        else
            std::snprintf(text, sizeof text, "%s(%ld,%ld) unreadable", colours.empty() ? "" : ", ", p.x, p.y);
        colours += text;
    }
    std::printf("editor: picture %dx%d on the screen: %s\n", w, h, colours.c_str());
    if (mOptions.pngPath) std::printf("editor: --png is written by the Linux build only\n");
}

void EditorRun::printPixels(Instance& in)
{
    if (mOptions.pixels.empty()) return;
    repaintHostWindow(in.window);
    const ScreenPicture picture(onlyChild(in.window));
    EditorReport_PrintPixels(
        mOptions, [&](int x, int y, PictureColour* out) { return picture.At(x, y, out); }, &mReport);
}

void EditorRun::playInput(Instance& in)
{
    EditorReport_PlayInput(
        mOptions.input, reinterpret_cast<uintptr_t>(onlyChild(in.window)),
        [](const std::function<bool()>& done)
        {
            while (!done())
                pump(10);
        },
        in.handler, &mReport);
    pump(kSettleMs);
}

void EditorRun::cycle(Instance& in)
{
    AudioThread audio;
    if (!audio.Start(in.plugin))
    {
        fail("the processing set-up was refused");
        return;
    }
    int bad = 0;
    for (int k = 0; k < mOptions.cycles; ++k)
    {
        in.view->removed();
        in.attached = false;
        pump(30);
        bad += GetWindow(in.window, GW_CHILD) != nullptr;
        bad += !attach(in);
        pump(60);
        bad += onlyChild(in.window) == nullptr;
    }
    audio.Stop();
    EditorReport_PrintCycles(mOptions.cycles, audio.Blocks(), bad);
    if (bad) ++mReport.failures;
}

void EditorRun::measureCpu(Instance& in)
{
    AudioThread audio;
    if (!audio.Start(in.plugin))
    {
        fail("the processing set-up was refused");
        return;
    }
    auto perSecond = [&]
    {
        const double before = cpuSeconds();
        const ULONGLONG start = GetTickCount64();
        pump(int(mOptions.cpuSeconds * 1000.0));
        return (cpuSeconds() - before) / (double(GetTickCount64() - start) / 1000.0);
    };
    in.view->removed();
    pump(300);
    const double closed = perSecond();
    attach(in);
    pump(500);
    const double open = perSecond();
    audio.Stop();
    EditorReport_PrintCpu(open, closed, mOptions.cpuSeconds);
}

void EditorRun::destroyParent(Instance& in)
{
    DestroyWindow(in.window);
    in.window = nullptr;
    pump(150);
    const tresult r = in.view->removed();
    in.attached = false;
    pump(50);
    std::printf("editor: host window destroyed before removed: removed %s\n",
                r == kResultOk ? "ok" : "refused");
    if (r != kResultOk) ++mReport.failures;
}

int EditorRun::Run()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = hostWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kHostClass;
    RegisterClassExW(&wc);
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
    {
        HWND child = onlyChild(in->window);
        RECT r{};
        if (child) GetClientRect(child, &r);
        if (child)
            std::printf("editor: child window %ldx%ld %s\n", r.right, r.bottom,
                        IsWindowVisible(child) ? "mapped" : "not mapped");
        else
            fail("no editor window in the host window");
    }
    Instance& first = *mInstances.front();
    if (!onlyChild(first.window)) return mReport.failures;
    printPicture(first);
    if (!mOptions.input.empty())
    {
        EditorReport_PrintParamsBeforeInput(first.plugin.controller, first.handler, mOptions);
        playInput(first);
    }
    EditorReport_PrintAfterInput(first.plugin.component, first.plugin.controller, first.handler, mOptions,
                                 &mReport);
    printPixels(first);
    if (mOptions.cycles > 0) cycle(first);
    if (mOptions.cpuSeconds > 0) measureCpu(first);
    if (mOptions.destroyParent) destroyParent(first);
    for (auto& in : mInstances)
        if (in->attached)
        {
            in->view->removed();
            in->attached = false;
            if (GetWindow(in->window, GW_CHILD)) fail("an editor window is left after removed");
        }
    mInstances.clear();
    pump(50);
    return mReport.failures;
}

// The module's settings file, %APPDATA%\Nimbrel\Nimbrel.ini, and what it held before.
std::filesystem::path settingsFile()
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
    return std::filesystem::path(folder) / L"Nimbrel" / L"Nimbrel.ini";
}

std::filesystem::path savedCopy(const std::filesystem::path& file)
{
    return file.wstring() + L".vst3-check";
}

} // namespace

int Editor_Check(IPluginFactory* factory, const TUID cid, const EditorOptions& options)
{
    EditorRun run(factory, cid, options);
    return run.Run();
}

// Windows has no folder variable to point the module elsewhere: the user's file is set
// aside and put back afterwards.
std::string Editor_UseSettingsFolder(int guiSize, int skin)
{
    const std::filesystem::path file = settingsFile();
    if (file.empty()) return "";
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, savedCopy(file), ec);
    std::ofstream out(file);
    out << "[SETTINGS]\n";
    if (guiSize >= 0) out << "gui_size=" << guiSize << "\n";
    if (skin >= 0) out << "skin_index=" << skin << "\n";
    const std::u8string path = file.u8string();
    return std::string(path.begin(), path.end());
}

void Editor_RemoveSettingsFolder(const std::string& path)
{
    if (path.empty()) return;
    const std::filesystem::path file = std::filesystem::path(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (std::filesystem::exists(savedCopy(file), ec)) std::filesystem::rename(savedCopy(file), file, ec);
}
