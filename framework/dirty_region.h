// The areas of a frame to paint and show: a short list of rectangles rather than one box
// around them, so that a blinking LED and a changing text at opposite corners cost their
// own pixels. A rectangle inside one already listed is dropped; overlapping or touching
// ones merge into their bounding box (which may then merge with others). A full list merges
// the new rectangle where that adds the least area. No allocation. UI thread.
#pragma once

#include "framework/pixel_rect.h"

struct DirtyRegion
{
    DirtyRegion() = default; // no aggregate: a braced rectangle is never taken for a region

    static constexpr int32_t kCapacity = 16;
    PixelRect rects[kCapacity];
    int32_t count = 0;

    bool Empty() const { return count == 0; }
    const PixelRect* begin() const { return rects; }
    const PixelRect* end() const { return rects + count; }
};

void DirtyRegion_Add(DirtyRegion* region, const PixelRect& rect);
// Each rectangle of from, added.
void DirtyRegion_AddAll(DirtyRegion* region, const DirtyRegion& from);
bool DirtyRegion_Intersects(const DirtyRegion& region, const PixelRect& rect);
// Each rectangle cut to bounds; what lies outside goes.
void DirtyRegion_Clip(DirtyRegion* region, const PixelRect& bounds);
PixelRect DirtyRegion_Bounds(const DirtyRegion& region);
