// The graphics layer's rectangle: left and top inside, right and bottom just outside
// (a pixel (x, y) is in it when L <= x < R and T <= y < B).
#pragma once

#include <algorithm>
#include <cstdint>

struct PixelRect
{
    int32_t L = 0, T = 0, R = 0, B = 0;

    int32_t W() const { return R - L; }
    int32_t H() const { return B - T; }
    bool Empty() const { return R <= L || B <= T; }
    bool Contains(int32_t x, int32_t y) const { return L <= x && x < R && T <= y && y < B; }
    bool Intersects(const PixelRect& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }
    bool operator==(const PixelRect&) const = default;
};

inline PixelRect PixelRect_Union(const PixelRect& a, const PixelRect& b)
{
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.L, b.L), std::min(a.T, b.T), std::max(a.R, b.R), std::max(a.B, b.B)};
}

inline PixelRect PixelRect_Intersect(const PixelRect& a, const PixelRect& b)
{
    PixelRect r{std::max(a.L, b.L), std::max(a.T, b.T), std::min(a.R, b.R), std::min(a.B, b.B)};
    return r.Empty() ? PixelRect{} : r;
}

inline PixelRect PixelRect_Grow(const PixelRect& r, int32_t by)
{
    return {r.L - by, r.T - by, r.R + by, r.B + by};
}
