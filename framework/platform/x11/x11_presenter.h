// Shows areas of the editor's bitmap in its window, each on its own: through a shared-memory
// segment where the server offers MIT-SHM and can reach our memory, through plain image
// uploads otherwise and for a few small areas. The segment is not written while the server
// still reads it: areas shown meanwhile wait for the upload's completion event. UI thread.
#pragma once

#include "framework/dirty_region.h"
#include "framework/platform/x11/x11_display.h"

#include <xcb/shm.h>

class X11Presenter
{
  public:
    X11Presenter() = default;
    ~X11Presenter() { Free(); }
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    void Init(xcb_connection_t* c, xcb_window_t window, const X11Visual& visual, bool allowShm);
    // Detaches the segment; nothing is shown afterwards.
    void Free();

    // The areas of the bitmap, at the same places in the window.
    void Present(const LICE_SysBitmap& bitmap, const DirtyRegion& areas);
    // An event of the connection: true when it was the presenter's (an upload done, or the
    // error of one that failed).
    bool OnEvent(const xcb_generic_event_t* event);
    // An upload whose completion never came (its window went away) is given up after a
    // while, and what waited for it is shown.
    void Expire();
    // What waits for the segment is sent at once as plain images, which the server carries
    // out after the upload it waits for.
    void SendPending();

    bool UsesShm() const { return mShmUsable; }
    bool Busy() const { return mBusy; }

  private:
    bool ensureSegment(int32_t width, int32_t height);
    void freeSegment();
    void upload(const DirtyRegion& areas);

    xcb_connection_t* mConn = nullptr;
    xcb_window_t mWindow = 0;
    xcb_gcontext_t mGc = 0;
    X11Visual mVisual;
    std::vector<uint32_t> mScratch;

    bool mShmUsable = false;
    uint8_t mShmEvent = 0;  // the completion event's type
    uint8_t mShmOpcode = 0; // the extension's major opcode, to tell its errors
    xcb_shm_seg_t mSegment = 0;
    int mShmId = -1;
    uint32_t* mShared = nullptr;
    int32_t mSegW = 0, mSegH = 0;

    const LICE_SysBitmap* mSource = nullptr;
    bool mBusy = false;
    int64_t mBusySince = 0;
    DirtyRegion mPending;
};
