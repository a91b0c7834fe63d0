#include "framework/platform/x11/x11_presenter.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace
{

// Longer than any upload takes; a completion this late is not coming.
constexpr int64_t kUploadTimeoutMs = 250;
// Areas smaller than this in all go up as plain images even where the segment could take
// them: a few small texts and LEDs a tick cost less through the socket than the segment's
// completion event, which wakes the host's loop once more for every frame.
constexpr int64_t kSegmentMinPixels = 16384;

int64_t pixelsOf(const DirtyRegion& areas)
{
    int64_t n = 0;
    for (const PixelRect& r : areas)
        n += int64_t(r.W()) * r.H();
    return n;
}

} // namespace

void X11Presenter::Init(xcb_connection_t* c, xcb_window_t window, const X11Visual& visual, bool allowShm)
{
    Free();
    mConn = c;
    mWindow = window;
    mVisual = visual;
    mGc = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, mGc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    mShmUsable = false;
    if (!allowShm || visual.swapBytes) return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (!ext || !ext->present) return;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    if (!version) return;
    std::free(version);
    mShmEvent = uint8_t(ext->first_event + XCB_SHM_COMPLETION);
    mShmOpcode = ext->major_opcode;
    mShmUsable = true;
}

void X11Presenter::Free()
{
    freeSegment();
    if (mConn && mGc) xcb_free_gc(mConn, mGc);
    mGc = 0;
    mConn = nullptr;
    mWindow = 0;
    mShmUsable = false;
    mBusy = false;
    mPending = DirtyRegion{};
    mSource = nullptr;
}

void X11Presenter::freeSegment()
{
    if (mSegment && mConn) xcb_shm_detach(mConn, mSegment);
    if (mShared) shmdt(mShared);
    mSegment = 0;
    mShared = nullptr;
    mShmId = -1;
    mSegW = mSegH = 0;
}

bool X11Presenter::ensureSegment(int32_t width, int32_t height)
{
    if (mSegment && mSegW == width && mSegH == height) return true;
    freeSegment();
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (bytes == 0) return false;
    mShmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (mShmId < 0)
    {
        mShmUsable = false;
        return false;
    }
    void* at = shmat(mShmId, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1))
    {
        shmctl(mShmId, IPC_RMID, nullptr);
        mShmId = -1;
        mShmUsable = false;
        return false;
    }
    mShared = static_cast<uint32_t*>(at);
#ifdef MADV_POPULATE_WRITE
    // The pages in one call rather than a fault each while the first picture is copied in.
    madvise(at, bytes, MADV_POPULATE_WRITE);
#endif
    mSegment = xcb_generate_id(mConn);
    // A server on another machine, or in another namespace, cannot attach: plain uploads then.
    xcb_generic_error_t* error =
        xcb_request_check(mConn, xcb_shm_attach_checked(mConn, mSegment, uint32_t(mShmId), 1));
    // Marked for removal now: it goes when both sides have detached, also if we crash.
    shmctl(mShmId, IPC_RMID, nullptr);
    if (error)
    {
        std::free(error);
        mSegment = 0;
        freeSegment();
        mShmUsable = false;
        return false;
    }
    mSegW = width;
    mSegH = height;
    return true;
}

void X11Presenter::Present(const LICE_SysBitmap& bitmap, const DirtyRegion& areas)
{
    if (!mConn) return;
    mSource = &bitmap;
    DirtyRegion r = areas;
    DirtyRegion_Clip(&r, PixelRect{0, 0, bitmap.getWidth(), bitmap.getHeight()});
    if (r.Empty()) return;
    Expire();
    // The server carries out requests in order: a plain image sent now lands after whatever
    // the segment still holds for it.
    if (pixelsOf(r) < kSegmentMinPixels)
    {
        for (const PixelRect& a : r)
            X11_PutImage(mConn, mWindow, mGc, mVisual, bitmap, a, 0, 0, &mScratch);
        xcb_flush(mConn);
        return;
    }
    if (mBusy)
    {
        DirtyRegion_AddAll(&mPending, r);
        return;
    }
    upload(r);
}

void X11Presenter::upload(const DirtyRegion& areas)
{
    const LICE_SysBitmap& bitmap = *mSource;
    if (mShmUsable && ensureSegment(bitmap.getWidth(), bitmap.getHeight()))
    {
        const int32_t span = bitmap.getRowSpan();
        for (const PixelRect& r : areas)
            for (int32_t y = r.T; y < r.B; ++y)
            {
                const size_t at = size_t(y) * size_t(span) + size_t(r.L);
                std::memcpy(mShared + size_t(y) * size_t(mSegW) + size_t(r.L), bitmap.getBits() + at,
                            size_t(r.W()) * 4);
            }
        // The server reads the segment in request order: the last put's completion tells
        // that every area is done.
        for (int32_t i = 0; i < areas.count; ++i)
        {
            const PixelRect& r = areas.rects[i];
            xcb_shm_put_image(mConn, mWindow, mGc, uint16_t(mSegW), uint16_t(mSegH), uint16_t(r.L),
                              uint16_t(r.T), uint16_t(r.W()), uint16_t(r.H()), int16_t(r.L), int16_t(r.T),
                              mVisual.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, i + 1 == areas.count ? 1 : 0,
                              mSegment, 0);
        }
        mBusy = true;
        mBusySince = X11_Now();
    }
    else
        for (const PixelRect& r : areas)
            X11_PutImage(mConn, mWindow, mGc, mVisual, bitmap, r, 0, 0, &mScratch);
    xcb_flush(mConn);
}

bool X11Presenter::OnEvent(const xcb_generic_event_t* event)
{
    if (!mConn || !mShmUsable) return false;
    const uint8_t type = event->response_type & 0x7F;
    const bool done = type == mShmEvent && mShmEvent != 0;
    const bool failed =
        type == 0 && reinterpret_cast<const xcb_generic_error_t*>(event)->major_code == mShmOpcode;
    if (!done && !failed) return false;
    mBusy = false;
    if (!mPending.Empty() && mSource)
    {
        const DirtyRegion next = mPending;
        mPending = DirtyRegion{};
        upload(next);
    }
    return true;
}

void X11Presenter::SendPending()
{
    if (!mConn || mPending.Empty() || !mSource) return;
    for (const PixelRect& a : mPending)
        X11_PutImage(mConn, mWindow, mGc, mVisual, *mSource, a, 0, 0, &mScratch);
    mPending = DirtyRegion{};
    xcb_flush(mConn);
}

void X11Presenter::Expire()
{
    if (!mBusy || X11_Now() - mBusySince <= kUploadTimeoutMs) return;
    mBusy = false;
    const DirtyRegion next = mPending;
    mPending = DirtyRegion{};
    if (!next.Empty() && mSource) upload(next);
}
