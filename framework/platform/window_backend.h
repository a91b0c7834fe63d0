// The seam between the graphics context and a window system. The headless backend needs
// no window; a real one (X11, Windows) opens a child of the host's window, shows the
// bitmap and feeds the context's On* event operations and its 33 ms timer.
#pragma once

#include "framework/lice.h"
#include "framework/pixel_rect.h"

#include <memory>
#include <vector>

class WindowBackend
{
  public:
    virtual ~WindowBackend() = default;
    virtual bool Open(void* parent, int32_t width, int32_t height) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Resize(int32_t width, int32_t height) = 0;
    // The painted area of the bitmap is ready to be shown.
    virtual void Present(const LICE_SysBitmap& bitmap, const PixelRect& area) = 0;
};

// No window: records what was shown, for tests and the snapshot tool.
class HeadlessWindow : public WindowBackend
{
  public:
    bool Open(void*, int32_t width, int32_t height) override;
    void Close() override { mOpen = false; }
    bool IsOpen() const override { return mOpen; }
    void Resize(int32_t width, int32_t height) override;
    void Present(const LICE_SysBitmap& bitmap, const PixelRect& area) override;

    bool mOpen = false;
    int32_t mWidth = 0, mHeight = 0;
    std::vector<PixelRect> mPresented;
};
