/*
 * Keeps a small unordered set of rectangles that covers everything added. Adding drops a rectangle
 * already covered, then absorbs neighbours until none touches the box, and only then looks for a
 * slot. Removal fills the gap from the end of the list, which the loops have to allow for.
 */
#include "framework/dirty_region.h"

namespace
{

bool inside(const PixelRect& inner, const PixelRect& outer)
{
    return outer.L <= inner.L && outer.T <= inner.T && inner.R <= outer.R && inner.B <= outer.B;
}

// Overlapping, or sharing a stretch of edge (corners that only meet do not count).
bool touches(const PixelRect& a, const PixelRect& b)
{
    // (0,0,10,10) and (10,0,20,10) meet in columns and overlap in rows, so they count;
    // (10,10,20,20) meets the first only at a corner, and neither strict test holds.
    const bool columns = a.L <= b.R && b.L <= a.R, rows = a.T <= b.B && b.T <= a.B;
    const bool columnsOverlap = a.L < b.R && b.L < a.R, rowsOverlap = a.T < b.B && b.T < a.B;
    return (columns && rowsOverlap) || (columnsOverlap && rows);
}

int64_t area(const PixelRect& r)
{
    // Widened before multiplying, so large sides do not overflow 32 bits.
    return int64_t(r.W()) * int64_t(r.H());
}

void removeAt(DirtyRegion* region, int32_t i)
{
    region->rects[i] = region->rects[region->count - 1];
    --region->count;
}

} // namespace

void DirtyRegion_Add(DirtyRegion* region, const PixelRect& rect)
{
    if (rect.Empty()) return;
    for (const PixelRect& r : *region)
        if (inside(rect, r)) return;
    PixelRect merged = rect;
    // Each merge grows the box, which may then reach rectangles it missed before.
    for (bool again = true; again;)
    {
        again = false;
        for (int32_t i = 0; i < region->count; ++i)
            if (touches(region->rects[i], merged))
            {
                merged = PixelRect_Union(merged, region->rects[i]);
                // This reorders the list, so the scan starts over.
                removeAt(region, i);
                again = true;
                break;
            }
    }
    if (region->count < DirtyRegion::kCapacity)
    {
        region->rects[region->count++] = merged;
        return;
    }
    int32_t best = 0;
    int64_t bestGrowth = -1;
    for (int32_t i = 0; i < region->count; ++i)
    {
        const int64_t growth = area(PixelRect_Union(region->rects[i], merged)) - area(region->rects[i]);
        if (bestGrowth < 0 || growth < bestGrowth)
        {
            best = i;
            bestGrowth = growth;
        }
    }
    merged = PixelRect_Union(merged, region->rects[best]);
    removeAt(region, best);
    // The removal freed a slot, so this call cannot reach the full-list branch again; the larger
    // box may still absorb more neighbours.
    DirtyRegion_Add(region, merged);
}

void DirtyRegion_AddAll(DirtyRegion* region, const DirtyRegion& from)
{
    for (const PixelRect& r : from)
        DirtyRegion_Add(region, r);
}

bool DirtyRegion_Intersects(const DirtyRegion& region, const PixelRect& rect)
{
    for (const PixelRect& r : region)
        if (r.Intersects(rect)) return true;
    return false;
}

void DirtyRegion_Clip(DirtyRegion* region, const PixelRect& bounds)
{
    for (int32_t i = 0; i < region->count;)
    {
        region->rects[i] = PixelRect_Intersect(region->rects[i], bounds);
        // After a removal the former last rectangle sits at i, so i stays put for that one to be
        // cut too.
        if (region->rects[i].Empty())
            removeAt(region, i);
        else
            ++i;
    }
}

PixelRect DirtyRegion_Bounds(const DirtyRegion& region)
{
    PixelRect out;
    for (const PixelRect& r : region)
        out = PixelRect_Union(out, r);
    return out;
}
