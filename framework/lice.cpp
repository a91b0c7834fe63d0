/*
 * Owns a heap buffer of 32-bit pixels and draws simple shapes into it. A drawing call first folds
 * colour, alpha and mode into one Pen weight from 0 to 256, then breaks the shape into horizontal
 * runs and single pixels. Those go through span and plot, which clip to the bitmap, so the shape
 * code may hand them coordinates beyond its edges. Coordinates are widened to 64 bits before they
 * are added, so a far-off position plus a size cannot wrap. The outline and the filled rounded
 * rectangle share cornerArc, which is what makes their corners match.
 */
#include "framework/lice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// A zero area or a failed calloc leaves mBits null with both sides 0, so 100 x 0 becomes 0 x 0.
// The clipping relies on this: a bitmap without pixels then has no coordinate inside it.
void LICE_SysBitmap::resize(int32_t width, int32_t height)
{
    std::free(mBits);
    mBits = nullptr;
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    const size_t n = size_t(mWidth) * size_t(mHeight);
    if (n > 0) mBits = static_cast<LICE_pixel*>(std::calloc(n, sizeof(LICE_pixel)));
    if (!mBits) mWidth = mHeight = 0;
}

LICE_SysBitmap::LICE_SysBitmap(const LICE_SysBitmap& other)
{
    *this = other;
}

LICE_SysBitmap& LICE_SysBitmap::operator=(const LICE_SysBitmap& other)
{
    // Without this test resize would free the very pixels about to be copied.
    if (this == &other) return *this;
    resize(other.mWidth, other.mHeight);
    if (mBits) std::memcpy(mBits, other.mBits, size_t(mWidth) * size_t(mHeight) * sizeof(LICE_pixel));
    return *this;
}

LICE_SysBitmap::LICE_SysBitmap(LICE_SysBitmap&& other) noexcept
    : mBits(other.mBits), mWidth(other.mWidth), mHeight(other.mHeight)
{
    // Emptying the source keeps its destructor from freeing the buffer that now belongs to this
    // object.
    other.mBits = nullptr;
    other.mWidth = other.mHeight = 0;
}

LICE_SysBitmap& LICE_SysBitmap::operator=(LICE_SysBitmap&& other) noexcept
{
    if (this == &other) return *this;
    std::free(mBits);
    mBits = other.mBits;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    other.mBits = nullptr;
    other.mWidth = other.mHeight = 0;
    return *this;
}

LICE_SysBitmap::~LICE_SysBitmap()
{
    std::free(mBits);
}

namespace
{

// One pixel write of a primitive: the weight is computed once per call.
struct Pen
{
    LICE_pixel color;
    uint32_t weight; // 0..256

    Pen(LICE_pixel c, uint32_t w) : color(c), weight(w) {}
    Pen(LICE_pixel c, float alpha, int32_t mode) : color(c)
    {
        // With alpha 0.5 the weight is 128; a colour alpha of 128 under LICE_BLIT_USE_ALPHA brings
        // it to 64. Full strength is 256, not 255, so that the blend can divide by a shift.
        float a = std::clamp(alpha, 0.0f, 1.0f);
        if (mode & LICE_BLIT_USE_ALPHA) a *= float(LICE_GETA(c)) / 255.0f;
        weight = uint32_t(std::lround(a * 256.0f));
    }

    void put(LICE_pixel* d) const { put(d, weight); }

    void put(LICE_pixel* d, uint32_t w) const
    {
        if (w >= 256)
        {
            *d = color;
            return;
        }
        if (w == 0) return;
        const LICE_pixel s = color, o = *d;
        const uint32_t iw = 256 - w;
        // w and iw add up to 256, so a channel stays within 255 and cannot spill into its
        // neighbour. 200 over 100 at weight 128 gives (25600 + 12800) >> 8 = 150.
        auto mix = [&](int shift)
        { return ((((s >> shift) & 0xFF) * w + ((o >> shift) & 0xFF) * iw) >> 8) << shift; };
        // Alpha composes "over": an opaque pixel stays opaque under a translucent paint.
        const uint32_t a = (255 * w + (o >> 24) * iw) >> 8;
        *d = a << 24 | mix(16) | mix(8) | mix(0);
    }
};

bool inside(const LICE_SysBitmap* bm, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < bm->getWidth() && y < bm->getHeight();
}

void plot(LICE_SysBitmap* bm, int64_t x, int64_t y, const Pen& pen, uint32_t w)
{
    if (inside(bm, x, y)) pen.put(bm->getBits() + y * bm->getRowSpan() + x, w);
}

void span(LICE_SysBitmap* bm, int64_t x0, int64_t x1, int64_t y, const Pen& pen) // x0..x1 inclusive
{
    if (y < 0 || y >= bm->getHeight()) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, bm->getWidth() - 1);
    if (x0 > x1) return;
    LICE_pixel* row = bm->getBits() + y * bm->getRowSpan();
    if (pen.weight >= 256)
    {
        std::fill(row + x0, row + x1 + 1, pen.color);
        return;
    }
    for (int64_t x = x0; x <= x1; ++x)
        pen.put(row + x);
}

// The first-octant points of a midpoint circle, mirrored into one corner quadrant as
// offsets (dx, dy) >= 0 from the centre, without the two points on the axes.
int cornerArc(int32_t r, int32_t (*pts)[2], int cap)
{
    int n = 0;
    // Both mirrored calls yield the same point on the diagonal, and a point listed twice would be
    // blended twice under a translucent pen.
    auto add = [&](int32_t dx, int32_t dy)
    {
        if (dx == 0 || dy == 0) return;
        for (int i = 0; i < n; ++i)
            if (pts[i][0] == dx && pts[i][1] == dy) return;
        if (n < cap)
        {
            pts[n][0] = dx;
            pts[n][1] = dy;
            ++n;
        }
    };
    // d tells whether the midpoint between the next two candidate pixels lies inside the circle;
    // when it does not, y steps in. For r = 3 the points are (1, 3), (3, 1) and (2, 2); for r = 0
    // or 1 there are none.
    int32_t x = 0, y = r, d = 1 - r;
    while (x <= y)
    {
        add(x, y);
        add(y, x);
        ++x;
        if (d < 0)
            d += 2 * x + 1;
        else
        {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
    return n;
}

constexpr int32_t kMaxRadius = 64;

} // namespace

void Lice_FillRectangle(LICE_SysBitmap* bm, int32_t x, int32_t y, int32_t w, int32_t h, LICE_pixel color,
                        float alpha, int32_t mode)
{
    if (!bm || w <= 0 || h <= 0) return;
    const Pen pen(color, alpha, mode);
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + h, bm->getHeight());
    for (int64_t row = y0; row < y1; ++row)
        span(bm, x, int64_t(x) + w - 1, row, pen);
}

void Lice_PutPixel(LICE_SysBitmap* bm, int32_t x, int32_t y, LICE_pixel color, float alpha, int32_t mode)
{
    if (!bm) return;
    const Pen pen(color, alpha, mode);
    plot(bm, x, y, pen, pen.weight);
}

LICE_pixel Lice_GetPixel(const LICE_SysBitmap* bm, int32_t x, int32_t y)
{
    if (!bm || !inside(bm, x, y)) return 0;
    return bm->getBits()[int64_t(y) * bm->getRowSpan() + x];
}

void Lice_BlendCoverage(LICE_pixel* dst, LICE_pixel color, uint32_t coverage)
{
    // 65025 is 255 * 255 and 32512 half of it, so the division rounds to nearest: an opaque colour
    // at coverage 128 gets weight 129, at 255 exactly 256. dst is not clipped and must point at a
    // real pixel.
    const uint32_t a = LICE_GETA(color) * coverage; // 0..65025
    const Pen pen{color, 256};
    pen.put(dst, (a * 256 + 32512) / 65025);
}

void Lice_DrawLine(LICE_SysBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, LICE_pixel color,
                   float alpha, int32_t mode, bool antiAlias)
{
    if (!bm) return;
    const Pen pen(color, alpha, mode);
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (ay == by)
    {
        span(bm, std::min(ax, bx), std::max(ax, bx), ay, pen);
        return;
    }
    const int64_t W = bm->getWidth(), H = bm->getHeight();
    if (std::max(ax, bx) < 0 || std::min(ax, bx) >= W || std::max(ay, by) < 0 || std::min(ay, by) >= H)
        return;
    int64_t dx = std::llabs(bx - ax), dy = std::llabs(by - ay);
    if (std::max(dx, dy) > 2 * (W + H) + 16)
    {
        // Far longer than the bitmap: clip to a margin round it first, so the walk is short.
        double t0 = 0.0, t1 = 1.0;
        const double fx = double(ax), fy = double(ay), ddx = double(bx - ax), ddy = double(by - ay);
        // Liang-Barsky clipping: each pair p, q is one border, set 2 pixels outside the bitmap,
        // and t runs from 0 to 1 along the line. With W = 100 and x from -1000 to 1000, t0 becomes
        // 0.499 and t1 0.5505, which are x = -2 and x = 101.
        const double p[4] = {-ddx, ddx, -ddy, ddy};
        const double q[4] = {fx + 2.0, double(W) + 1.0 - fx, fy + 2.0, double(H) + 1.0 - fy};
        for (int i = 0; i < 4; ++i)
        {
            if (p[i] == 0.0)
            {
                if (q[i] < 0.0) return;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1) return;
        bx = std::llround(fx + t1 * ddx);
        by = std::llround(fy + t1 * ddy);
        ax = std::llround(fx + t0 * ddx);
        ay = std::llround(fy + t0 * ddy);
        dx = std::llabs(bx - ax);
        dy = std::llabs(by - ay);
    }
    // An exact diagonal passes through pixel centres, so there is no coverage to share. A line
    // clipped down to one point also has dx == dy and ends up here, away from the division by bx -
    // ax.
    if (!antiAlias || dx == 0 || dx == dy)
    {
        // Bresenham; a line far longer than the bitmap is walked only while it can still hit it.
        const int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
        int64_t err = dx - dy;
        const int64_t limit = dx + dy + 1;
        for (int64_t i = 0; i < limit; ++i)
        {
            plot(bm, ax, ay, pen, pen.weight);
            if (ax == bx && ay == by) break;
            // Once past the edge it is heading for, the line cannot come back.
            if ((sx > 0 && ax >= W) || (sx < 0 && ax < 0) || (sy > 0 && ay >= H) || (sy < 0 && ay < 0)) break;
            const int64_t e2 = 2 * err;
            if (e2 > -dy)
            {
                err -= dy;
                ax += sx;
            }
            if (e2 < dx)
            {
                err += dx;
                ay += sy;
            }
        }
        return;
    }
    // Anti-aliased: the two pixels across the ideal line share its coverage.
    const bool steep = dy > dx;
    if (steep)
    {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx)
    {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const double gradient = double(by - ay) / double(bx - ax);
    // After a swap x counts rows, hence the larger side as the limit. yf is computed from ax
    // rather than from lo, so the cut does not shift the line.
    const int64_t lo = std::max<int64_t>(ax, -1), hi = std::min<int64_t>(bx, std::max(W, H) + 1);
    for (int64_t x = lo; x <= hi; ++x)
    {
        const double yf = double(ay) + gradient * double(x - ax);
        const int64_t yi = int64_t(std::floor(yf));
        // At yf = 4.25 and weight 256, row 4 gets 192 and row 5 gets 64; w1 is the remainder, so
        // the two sum to the pen's weight.
        const uint32_t w2 = uint32_t(std::lround((yf - double(yi)) * pen.weight));
        const uint32_t w1 = pen.weight - w2;
        if (steep)
        {
            plot(bm, yi, x, pen, w1);
            plot(bm, yi + 1, x, pen, w2);
        }
        else
        {
            plot(bm, x, yi, pen, w1);
            plot(bm, x, yi + 1, pen, w2);
        }
    }
}

void Lice_DrawRoundRectOutline(LICE_SysBitmap* bm, float x, float y, float w, float h, LICE_pixel color,
                               float alpha, int32_t mode, bool, int32_t radius)
{
    // Written as !(w >= 0) so that NaN is refused too.
    if (!bm || !(w >= 0.0f) || !(h >= 0.0f) || !std::isfinite(x) || !std::isfinite(y)) return;
    const int64_t x0 = int64_t(std::clamp(x, -1e9f, 1e9f)), y0 = int64_t(std::clamp(y, -1e9f, 1e9f));
    const int64_t x1 = x0 + int64_t(std::min(w, 1e9f)), y1 = y0 + int64_t(std::min(h, 1e9f));
    const Pen pen(color, alpha, mode);
    const int64_t r =
        std::clamp<int64_t>(radius, 0, std::min<int64_t>({(x1 - x0) / 2, (y1 - y0) / 2, kMaxRadius}));
    span(bm, x0 + r, x1 - r, y0, pen);
    if (y1 != y0) span(bm, x0 + r, x1 - r, y1, pen);
    // Each outline pixel is painted once, which matters for a translucent pen. With r = 0 the top
    // and bottom runs own the corners, so the sides start one row in; from y0 = 0 to y1 = 10 that
    // is rows 1 to 9, and with r = 3 rows 3 to 7.
    for (int64_t row = std::max<int64_t>(y0 + r + (r == 0), 0);
         row <= std::min<int64_t>(y1 - r - (r == 0), bm->getHeight() - 1); ++row)
    {
        plot(bm, x0, row, pen, pen.weight);
        if (x1 != x0) plot(bm, x1, row, pen, pen.weight);
    }
    int32_t pts[4 * kMaxRadius][2];
    const int n = cornerArc(int32_t(r), pts, 4 * kMaxRadius);
    for (int i = 0; i < n; ++i)
    {
        const int64_t dx = pts[i][0], dy = pts[i][1];
        plot(bm, x0 + r - dx, y0 + r - dy, pen, pen.weight);
        plot(bm, x1 - r + dx, y0 + r - dy, pen, pen.weight);
        plot(bm, x0 + r - dx, y1 - r + dy, pen, pen.weight);
        plot(bm, x1 - r + dx, y1 - r + dy, pen, pen.weight);
    }
}

void Lice_FillRoundRect(LICE_SysBitmap* bm, int32_t x, int32_t y, int32_t w, int32_t h, int32_t radius,
                        LICE_pixel color, float alpha, int32_t mode, bool antiAlias)
{
    if (!bm || w <= 0 || h <= 0) return;
    const Pen pen(color, alpha, mode);
    // The fill spans x .. x + w - 1, so its arcs are those of an outline of width w - 1.
    const int32_t r = std::clamp(radius, 0, std::min({(w - 1) / 2, (h - 1) / 2, kMaxRadius}));
    // How many pixels each row loses at either end, counted from the outer edge: for r = 3 it is
    // 2, 1, 0. With r = 1 the arc has no points, reach stays 0 and just the corner pixel goes.
    int32_t inset[kMaxRadius + 1] = {};
    int32_t pts[4 * kMaxRadius][2];
    const int n = cornerArc(r, pts, 4 * kMaxRadius);
    for (int32_t row = 0; row < r; ++row)
    {
        int32_t reach = 0; // the arc's widest offset on this row
        for (int i = 0; i < n; ++i)
            if (pts[i][1] == r - row) reach = std::max(reach, pts[i][0]);
        inset[row] = r - reach;
    }
    const int64_t last = int64_t(y) + h - 1;
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(last, bm->getHeight() - 1);
    for (int64_t row = y0; row <= y1; ++row)
    {
        const int64_t fromTop = row - y, fromBottom = last - row;
        // Distance to the nearer edge, so one table serves top and bottom.
        const int64_t k = std::min(fromTop, fromBottom);
        const int64_t in = k < r ? inset[k] : 0;
        span(bm, int64_t(x) + in, int64_t(x) + w - 1 - in, row, pen);
    }
    if (!antiAlias) return;
    // A pixel's share of the corner's disc, from 4 x 4 samples; the disc reaches half a
    // pixel past the arc, as the edge rows and columns do past their pixel centres.
    const double disc = double(r) + 0.5;
    // These are just the pixels the runs above left out, so none is blended twice. For r = 3 the
    // pixel j = 1, k = 0 has 5 of 16 samples within 3.5 of the centre, and a full pen gives it
    // weight 80.
    for (int32_t k = 0; k < r; ++k)
        for (int32_t j = 0; j < inset[k]; ++j)
        {
            const double cx = double(r - j), cy = double(r - k);
            int32_t hits = 0;
            for (int32_t sy = 0; sy < 4; ++sy)
                for (int32_t sx = 0; sx < 4; ++sx)
                {
                    const double px = cx - 0.375 + 0.25 * sx, py = cy - 0.375 + 0.25 * sy;
                    hits += px * px + py * py <= disc * disc;
                }
            if (hits == 0) continue;
            const uint32_t weight = pen.weight * uint32_t(hits) / 16;
            plot(bm, int64_t(x) + j, int64_t(y) + k, pen, weight);
            plot(bm, int64_t(x) + w - 1 - j, int64_t(y) + k, pen, weight);
            plot(bm, int64_t(x) + j, last - k, pen, weight);
            plot(bm, int64_t(x) + w - 1 - j, last - k, pen, weight);
        }
}

void Lice_FillTriangle(LICE_SysBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                       int32_t y3, LICE_pixel color, float alpha, int32_t mode)
{
    if (!bm) return;
    const Pen pen(color, alpha, mode);
    const int64_t px[3] = {x1, x2, x3}, py[3] = {y1, y2, y3};
    const int64_t top = std::max<int64_t>(std::min({py[0], py[1], py[2]}), 0);
    const int64_t bottom = std::min<int64_t>(std::max({py[0], py[1], py[2]}), bm->getHeight() - 1);
    for (int64_t row = top; row <= bottom; ++row)
    {
        double lo = 1e300, hi = -1e300;
        for (int e = 0; e < 3; ++e)
        {
            const int64_t ax = px[e], ay = py[e], bx = px[(e + 1) % 3], by = py[(e + 1) % 3];
            // A horizontal edge has no single crossing and would divide by zero; it adds both its
            // ends on its own row.
            if (ay == by)
            {
                if (ay == row)
                {
                    lo = std::min({lo, double(ax), double(bx)});
                    hi = std::max({hi, double(ax), double(bx)});
                }
                continue;
            }
            if (row < std::min(ay, by) || row > std::max(ay, by)) continue;
            const double xe = double(ax) + double(row - ay) * double(bx - ax) / double(by - ay);
            lo = std::min(lo, xe);
            hi = std::max(hi, xe);
        }
        // The small tolerance keeps a pixel whose computed crossing lands a hair off a whole
        // number. For (0, 0), (4, 0), (0, 4) row 1 crosses at 0 and 3 and fills pixels 0 to 3.
        if (lo <= hi) span(bm, int64_t(std::ceil(lo - 1e-9)), int64_t(std::floor(hi + 1e-9)), row, pen);
    }
}
