#include "framework/platform/window_backend.h"

bool HeadlessWindow::Open(void*, int32_t width, int32_t height)
{
    mOpen = true;
    mWidth = width;
    mHeight = height;
    return true;
}

void HeadlessWindow::Resize(int32_t width, int32_t height)
{
    mWidth = width;
    mHeight = height;
}

void HeadlessWindow::Present(const LICE_SysBitmap&, const PixelRect& area)
{
    // Only the latest few matter to a test; keep the record bounded.
    if (mPresented.size() >= 1024) mPresented.erase(mPresented.begin(), mPresented.begin() + 512);
    mPresented.push_back(area);
}
