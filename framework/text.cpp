/*
 * Finds or makes a font for a style, then measures or blends text with it, line by line. Measuring
 * and drawing both go through Font_Get, forEachLine and alignedLeft, so they choose fonts, break
 * lines and align them alike. Glyphs are rendered on first use and kept in their font, and the
 * fonts sit in one process-wide table without a lock. A font pointer holds until a later Font_Get
 * replaces its slot, so each operation looks its font up anew.
 */
#include "framework/text.h"

#include "framework/platform/font_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

struct LICE_CachedFont::Glyph : FontGlyph
{
    bool loaded = false;
};

namespace
{

// Sizes beyond this draw at this size: a glyph cache of huge bitmaps helps no one.
constexpr int32_t kMaxTextSize = 256;
constexpr int kFontCacheSlots = 256;

LICE_CachedFont* g_FontCache[kFontCacheSlots] = {};
int g_FontCacheNext = 0; // the slot a miss replaces once the cache is full

// The faces and the rasteriser go with the module: a host that unloads it keeps none of them.
struct FontCacheOwner
{
    ~FontCacheOwner()
    {
        // Deleting a font closes its face through the backend, so the fonts must go before
        // FontBackend_Shutdown.
        for (LICE_CachedFont*& f : g_FontCache)
        {
            delete f;
            f = nullptr;
        }
        FontBackend_Shutdown();
    }
} g_FontCacheOwner;

} // namespace

TextStyle TextStyle_Make(const char* face, int32_t size, LICE_pixel color, int32_t align, int32_t style)
{
    TextStyle s;
    // A name longer than 31 bytes is cut and still terminated. A null face becomes an empty name,
    // for which Font_Get returns nullptr.
    std::snprintf(s.mFont, sizeof s.mFont, "%s", face ? face : "");
    s.mSize = size;
    s.mColor = color;
    s.mAlign = align;
    s.mStyle = style;
    return s;
}

LICE_CachedFont::~LICE_CachedFont()
{
    delete[] mGlyphs;
    FontBackend_Close(mFace);
}

LICE_CachedFont* Font_Get(const TextStyle& style)
{
    const int32_t size = std::min(style.mSize, kMaxTextSize);
    // Other style bits are dropped, or they would give the same face several entries.
    const int32_t flags = style.mStyle & (kStyleBold | kStyleItalic);
    if (size <= 0 || style.mFont[0] == 0) return nullptr;
    for (LICE_CachedFont* f : g_FontCache)
        if (f && f->mSize == size && f->mStyle == flags &&
            std::strncmp(f->mName, style.mFont, kFontNameLength) == 0)
            return f;

    char name[kFontNameLength];
    // The precision limits the read to 31 bytes, so it stays inside mFont even when that holds no
    // terminator.
    std::snprintf(name, sizeof name, "%.*s", kFontNameLength - 1, style.mFont);
    const FontOpened opened = FontBackend_Open(name, size, flags & kStyleBold, flags & kStyleItalic);
    // A failure is not remembered: the next call with this style asks the backend again.
    if (!opened.face) return nullptr;

    auto* f = new LICE_CachedFont;
    f->mFace = opened.face;
    std::snprintf(f->mFile, sizeof f->mFile, "%s", opened.file);
    std::snprintf(f->mName, sizeof f->mName, "%s", name);
    f->mSize = size;
    f->mStyle = flags;
    // The line height is the size itself, whatever the face; only the ascent has to come from the
    // backend.
    f->mLineHeight = size;
    f->mAscent = opened.ascent;
    // One entry for each byte value, so glyph() can index with a uint8_t without a range check.
    f->mGlyphs = new LICE_CachedFont::Glyph[256];

    int slot = -1;
    for (int i = 0; i < kFontCacheSlots && slot < 0; ++i)
        if (!g_FontCache[i]) slot = i;
    // A full table gives up its slots in turn, 0 to 255 and then 0 again, however recently a font
    // was used. The delete ends the life of the old font, so no caller may keep a pointer across a
    // Font_Get that can miss.
    if (slot < 0)
    {
        slot = g_FontCacheNext;
        g_FontCacheNext = (g_FontCacheNext + 1) % kFontCacheSlots;
        delete g_FontCache[slot];
    }
    g_FontCache[slot] = f;
    return f;
}

const LICE_CachedFont::Glyph* LICE_CachedFont::glyph(uint8_t c)
{
    Glyph& g = mGlyphs[c];
    if (g.loaded) return &g;
    // Set before rendering and whatever the outcome, so a character the backend cannot render is
    // tried once, not for every text.
    g.loaded = true;
    // Line-break bytes keep the glyph as constructed. A '\r' does get here, since forEachLine
    // splits at '\n' alone.
    if (c == '\r' || c == '\n') return &g;
    FontBackend_Render(mFace, c, &g);
    return &g;
}

// Sums the same advances by which DrawLine moves x, with no kerning, so the width used for
// alignment agrees with the drawing.
int32_t LICE_CachedFont::LineWidth(const char* text, int32_t n)
{
    int32_t w = 0;
    for (int32_t i = 0; i < n && text[i]; ++i)
        w += glyph(uint8_t(text[i]))->advance;
    return w;
}

void LICE_CachedFont::DrawLine(LICE_SysBitmap* bm, const char* text, int32_t n, int32_t x, int32_t top,
                               LICE_pixel color, const PixelRect& clip, bool aliased)
{
    // With the clip cut to the bitmap here, the row and column tests against area also keep the
    // writes inside the pixel buffer.
    const PixelRect area = PixelRect_Intersect(clip, PixelRect{0, 0, bm->getWidth(), bm->getHeight()});
    if (area.Empty()) return;
    const int32_t baseline = top + mAscent;
    for (int32_t i = 0; i < n && text[i]; ++i)
    {
        const Glyph* g = glyph(uint8_t(text[i]));
        // g->top counts rows up from the baseline: with top 10, mAscent 11 and g->top 9 the first
        // row is 12. The sums are 64-bit so that a far-off position does not wrap into view.
        const int64_t gx = int64_t(x) + g->left, gy = int64_t(baseline) - g->top;
        for (int32_t row = 0; row < g->rows; ++row)
        {
            const int64_t py = gy + row;
            if (py < area.T || py >= area.B) continue;
            LICE_pixel* dst = bm->getBits() + py * bm->getRowSpan();
            // Coverage rows are packed at g->width bytes each, while bitmap rows are getRowSpan()
            // pixels apart.
            const uint8_t* cov = g->coverage.data() + size_t(row) * g->width;
            for (int32_t col = 0; col < g->width; ++col)
            {
                const int64_t px = gx + col;
                if (px < area.L || px >= area.R || !cov[col]) continue;
                // Aliased, a coverage of 128 is blended as 255 and one of 127 leaves the pixel as
                // it was.
                if (!aliased)
                    Lice_BlendCoverage(dst + px, color, cov[col]);
                else if (cov[col] >= 128)
                    Lice_BlendCoverage(dst + px, color, 255);
            }
        }
        x += g->advance;
    }
}

namespace
{

// Calls fn with the line's index, start and byte count. The pieces are not terminated, so fn must
// respect n. "ab\n" gives two lines, the second empty; text must not be null.
template <typename Fn> void forEachLine(const char* text, Fn fn)
{
    int32_t line = 0;
    for (const char* p = text;; ++line)
    {
        const char* end = std::strchr(p, '\n');
        const int32_t n = end ? int32_t(end - p) : int32_t(std::strlen(p));
        fn(line, p, n);
        if (!end) break;
        p = end + 1;
    }
}

// Any value other than left or right centres. With L = 10 and W() = 100, a width of 30 gives 45
// and a width of 120 gives 0, so text that is too wide sticks out on both sides.
int32_t alignedLeft(const TextStyle& style, const PixelRect& rect, int32_t width)
{
    switch (style.mAlign)
    {
    case kAlignLeft:
        return rect.L;
    case kAlignRight:
        return rect.R - width;
    default:
        return rect.L + (rect.W() - width) / 2;
    }
}

} // namespace

bool Text_Measure(const TextStyle& style, const char* text, PixelRect* rect)
{
    if (!text || !*text || !rect) return false;
    LICE_CachedFont* font = Font_Get(style);
    if (!font) return false;
    int32_t width = 0, lines = 0;
    forEachLine(text,
                [&](int32_t, const char* p, int32_t n)
                {
                    width = std::max(width, font->LineWidth(p, n));
                    ++lines;
                });
    // Taken before *rect is overwritten, since the alignment needs the old sides. The widest line
    // sets the width.
    const int32_t left = alignedLeft(style, *rect, width);
    *rect = {left, rect->T, left + width, rect->T + lines * font->LineHeight()};
    return true;
}

bool Text_Draw(LICE_SysBitmap* bm, const TextStyle& style, const char* text, const PixelRect& rect)
{
    if (!bm) return false;
    return Text_DrawClipped(bm, style, text, rect, PixelRect{0, 0, bm->getWidth(), bm->getHeight()});
}

bool Text_DrawClipped(LICE_SysBitmap* bm, const TextStyle& style, const char* text, const PixelRect& rect,
                      const PixelRect& clip)
{
    if (!bm || !text || !*text) return false;
    LICE_CachedFont* font = Font_Get(style);
    if (!font) return false;
    const bool aliased = style.mQuality == kTextQualityNonAntialiased;
    forEachLine(text,
                [&](int32_t line, const char* p, int32_t n)
                {
                    // Each line is aligned by its own width, so centred lines of unequal length
                    // start at different places.
                    const int32_t left = alignedLeft(style, rect, font->LineWidth(p, n));
                    font->DrawLine(bm, p, n, left, rect.T + line * font->LineHeight(), style.mColor, clip,
                                   aliased);
                });
    // True once a font was found, even if the clip let no pixel through.
    return true;
}

bool Font_AddFile(const char* path)
{
    return path && *path && FontBackend_AddFile(path);
}

void Font_AddOwnFolder(const char* folder)
{
    FontBackend_AddOwnFolder(folder);
}

bool Font_IsInstalled(const char* face)
{
    return face && *face && FontBackend_IsInstalled(face);
}
