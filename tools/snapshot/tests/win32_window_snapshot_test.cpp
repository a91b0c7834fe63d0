// What the editor draws today, in the Win32 window at the three sizes (Wine with an X
// display in CI): the window has the editor's size and its picture the skin's colours at
// the places the design fixes.
#include "../snapshot.h"

#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"
#include "framework/igraphics.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// LICE pixels and COLORREF keep red and blue in opposite places, so comparing the raw numbers
// would fail for most colours. The alpha value is dropped.
COLORREF Ref(LICE_pixel p)
{
    return RGB(LICE_GETR(p), LICE_GETG(p), LICE_GETB(p));
}

// Handles this thread's window messages for about ms milliseconds. Without it, paint messages for
// the window would stay undelivered while the test reads its pixels.
void Pump(int ms)
{
    const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
    while (GetTickCount64() < end)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        // Gives up the processor between rounds instead of spinning until the time is over.
        Sleep(5);
    }
}

// The window's picture, read back from the screen, as a PPM file for a look by eye.
void WriteShot(HWND hwnd, int32_t w, int32_t h, const std::string& path)
{
    HDC dc = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(mem, bm);
    // Copies the picture once, so the loop below reads from memory and later changes on the screen
    // cannot mix into the file.
    BitBlt(mem, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    // Binary mode keeps Windows from turning a byte of 10 into two bytes, which would shift the
    // pixels after it. If the file cannot be opened, no shot is written and the clean-up below
    // still runs.
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fprintf(f, "P6\n%d %d\n255\n", int(w), int(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                const COLORREF c = GetPixel(mem, x, y);
                const unsigned char rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }
    // The old bitmap goes back first, because GDI does not delete one that is still selected into
    // a device context.
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    ReleaseDC(hwnd, dc);
}

} // namespace

TEST(WindowSnapshot, AtEachGuiSizeTheWindowShowsTheSkinsColoursWhereTheyBelong)
{
    // Visible and without a border, as reading pixels from a window needs them to be on screen.
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 1500, 900, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!host)
    {
        // With this variable set, a missing display counts as a failure; otherwise the test is
        // skipped.
        if (std::getenv("NIMBREL_REQUIRE_DISPLAY")) FAIL() << "no window could be made";
        GTEST_SKIP() << "no display for windows";
    }
    IGraphics g(nullptr, 10, 10, Platform_CreateWindow());
    g.SetPluginPath(NIMBREL_DATA_DIR);
    const char* shots = std::getenv("NIMBREL_WINDOW_SHOTS"); // a folder, to look at them
    for (int32_t size : {0, 1, 2})
    {
        Snapshot_Prepare(&g, size, 0);
        const SnapshotLayout at = Snapshot_Render(&g);
        ASSERT_TRUE(g.OpenEditorWindow(host));
        // The editor is the host's child window, found here through the host.
        HWND editor = GetWindow(host, GW_CHILD);
        g.Paint({0, 0, g.Width(), g.Height()});
        Pump(100);
        RECT r{};
        // A client rectangle starts at 0,0, so right and bottom are the width and height, and the
        // last pixel lies at one less.
        GetClientRect(editor, &r);
        EXPECT_EQ(r.right, g_GuiSizeInfo->mWidth) << "size " << size;
        EXPECT_EQ(r.bottom, g_GuiSizeInfo->mHeight);
        HDC dc = GetDC(editor);
        EXPECT_EQ(GetPixel(dc, 1, 1), Ref(Skin_Color(65))) << "background, size " << size;
        EXPECT_EQ(GetPixel(dc, r.right - 1, r.bottom - 1), Ref(Skin_Color(65)));
        EXPECT_EQ(GetPixel(dc, at.swatchLeft + 2, at.swatchTop + 2), Ref(Skin_Color(1)));
        EXPECT_EQ(GetPixel(dc, at.frameLeft, at.frameTop), Ref(Skin_Color(1)));
        EXPECT_EQ(GetPixel(dc, at.frameLeft + 2, at.frameTop + 2), Ref(Skin_Color(3))) << "box fill";
        ReleaseDC(editor, dc);
        if (shots)
            WriteShot(editor, r.right, r.bottom,
                      std::string(shots) + "/size" + std::to_string(size) + ".ppm");
        g.CloseEditorWindow();
    }
    DestroyWindow(host);
}
