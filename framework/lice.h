// The 32-bit drawing bitmap and its primitives. A pixel is A << 24 | R << 16 | G << 8 | B.
// Every primitive is clipped to the bitmap: coordinates outside it draw nothing there.
//
// Modes: LICE_BLIT_MODE_COPY writes the colour, blended by alpha alone;
// LICE_BLIT_USE_ALPHA blends by alpha times the colour's own alpha. With alpha 1.0 and an
// opaque colour both write the colour exactly.
//
// UI thread (or any single thread that owns the bitmap).
#pragma once

#include <cstdint>
#include <vector>

using LICE_pixel = uint32_t;

constexpr int32_t LICE_BLIT_MODE_COPY = 0;
constexpr int32_t LICE_BLIT_USE_ALPHA = 0x10000;

constexpr LICE_pixel LICE_ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
constexpr uint32_t LICE_GETA(LICE_pixel p)
{
    return p >> 24;
}
constexpr uint32_t LICE_GETR(LICE_pixel p)
{
    return (p >> 16) & 0xFF;
}
constexpr uint32_t LICE_GETG(LICE_pixel p)
{
    return (p >> 8) & 0xFF;
}
constexpr uint32_t LICE_GETB(LICE_pixel p)
{
    return p & 0xFF;
}

class LICE_SysBitmap
{
  public:
    explicit LICE_SysBitmap(int32_t width = 0, int32_t height = 0) { resize(width, height); }
    LICE_SysBitmap(const LICE_SysBitmap& other);
    LICE_SysBitmap& operator=(const LICE_SysBitmap& other);
    LICE_SysBitmap(LICE_SysBitmap&& other) noexcept;
    LICE_SysBitmap& operator=(LICE_SysBitmap&& other) noexcept;
    ~LICE_SysBitmap();

    // New size; every pixel becomes 0 (transparent black). Negative sizes give 0.
    void resize(int32_t width, int32_t height);

    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    int32_t getRowSpan() const { return mWidth; } // in pixels
    LICE_pixel* getBits() { return mBits; }
    const LICE_pixel* getBits() const { return mBits; }

  private:
    // From calloc: a large bitmap's zero pages cost nothing until they are drawn.
    LICE_pixel* mBits = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// Fills width x height pixels from (x, y).
void Lice_FillRectangle(LICE_SysBitmap* bm, int32_t x, int32_t y, int32_t w, int32_t h, LICE_pixel color,
                        float alpha, int32_t mode);

// A one-pixel line including both end points. Anti-aliasing softens only slanted lines:
// horizontal and vertical lines are the same pixels either way.
void Lice_DrawLine(LICE_SysBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, LICE_pixel color,
                   float alpha, int32_t mode, bool antiAlias);

// The outline of a rounded rectangle through the columns x .. x + w and the rows y .. y + h
// (like a rectangle outline through its right and bottom edges), corners of the given
// radius drawn as one-pixel arcs. The coordinates are truncated to whole pixels.
void Lice_DrawRoundRectOutline(LICE_SysBitmap* bm, float x, float y, float w, float h, LICE_pixel color,
                               float alpha, int32_t mode, bool antiAlias, int32_t radius = 3);

// Fills width x height pixels from (x, y) less the corners outside arcs of the radius; the
// arcs are those of the outline above, so an outline drawn round a fill meets it. Anti-
// aliased, the pixels just outside each arc also get the share of them that the disc of the
// corner covers, so the corner blends into what lies under it; nothing outside the
// rectangle is touched either way.
void Lice_FillRoundRect(LICE_SysBitmap* bm, int32_t x, int32_t y, int32_t w, int32_t h, int32_t radius,
                        LICE_pixel color, float alpha, int32_t mode, bool antiAlias = false);

// Every pixel inside the triangle or on its edges.
void Lice_FillTriangle(LICE_SysBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                       int32_t y3, LICE_pixel color, float alpha, int32_t mode);

void Lice_PutPixel(LICE_SysBitmap* bm, int32_t x, int32_t y, LICE_pixel color, float alpha, int32_t mode);

// 0 outside the bitmap.
LICE_pixel Lice_GetPixel(const LICE_SysBitmap* bm, int32_t x, int32_t y);

// Blends a coverage of 0..255 of the colour into one pixel; used by the text renderer.
void Lice_BlendCoverage(LICE_pixel* dst, LICE_pixel color, uint32_t coverage);
