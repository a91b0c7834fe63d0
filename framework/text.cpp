#include "framework/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

struct LICE_CachedFont::Glyph
{
    bool loaded = false;
    int32_t width = 0, rows = 0, left = 0, top = 0, advance = 0;
    std::vector<uint8_t> coverage; // rows x width
};

namespace
{

// Sizes beyond this draw at this size: a glyph cache of huge bitmaps helps no one.
constexpr int32_t kMaxTextSize = 256;
constexpr int kFontCacheSlots = 256;

FT_Library g_FreeType = nullptr;

// A fontconfig configuration of our own: registering the module's fonts must not change
// the one the host process may use, and ours is released when the module goes.
struct FontConfig
{
    FcConfig* config = nullptr;
    bool failed = false;
    ~FontConfig()
    {
        if (config) FcConfigDestroy(config);
        config = nullptr;
        failed = true; // text drawn during the process's last destructors finds no font
    }
} g_FontConfig;

FcConfig* fontConfig()
{
    if (!g_FontConfig.config && !g_FontConfig.failed)
    {
        g_FontConfig.config = FcInitLoadConfigAndFonts();
        g_FontConfig.failed = g_FontConfig.config == nullptr;
    }
    return g_FontConfig.config;
}
LICE_CachedFont* g_FontCache[kFontCacheSlots] = {};
int g_FontCacheNext = 0; // the slot a miss replaces once the cache is full
bool g_FreeTypeGone = false;

// The faces and FreeType go with the module: a host that unloads it keeps none of them.
struct FontCacheOwner
{
    ~FontCacheOwner()
    {
        for (LICE_CachedFont*& f : g_FontCache)
        {
            delete f;
            f = nullptr;
        }
        if (g_FreeType) FT_Done_FreeType(g_FreeType);
        g_FreeType = nullptr;
        g_FreeTypeGone = true;
    }
} g_FontCacheOwner;

FT_Library freeType()
{
    if (!g_FreeType && !g_FreeTypeGone && FT_Init_FreeType(&g_FreeType) != 0) g_FreeType = nullptr;
    return g_FreeType;
}

struct FaceChoice
{
    char file[512] = {};
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

bool copyFile(FcPattern* p, FaceChoice* out)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
    std::snprintf(out->file, sizeof out->file, "%s", reinterpret_cast<const char*>(file));
    FcPatternGetInteger(p, FC_INDEX, 0, &out->index);
    FcPatternGetInteger(p, FC_WEIGHT, 0, &out->weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &out->slant);
    return true;
}

// Faces whose family or full name is exactly the name; the best fit for bold and italic.
bool findExact(const char* object, const char* name, bool bold, bool italic, FaceChoice* out)
{
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, object, reinterpret_cast<const FcChar8*>(name));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fs = FcFontList(fontConfig(), pat, os);
    bool found = false;
    if (fs)
    {
        int best = 1 << 30;
        const int wantWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
        for (int i = 0; i < fs->nfont; ++i)
        {
            FaceChoice c;
            if (!copyFile(fs->fonts[i], &c)) continue;
            const int score =
                std::abs(c.weight - wantWeight) + ((c.slant != FC_SLANT_ROMAN) != italic ? 1000 : 0);
            // Ties go to the first file name in order, so the choice does not depend on the listing.
            if (score < best || (score == best && std::strcmp(c.file, out->file) < 0))
            {
                best = score;
                *out = c;
                found = true;
            }
        }
        FcFontSetDestroy(fs);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return found;
}

bool findSubstitute(const char* name, bool bold, bool italic, FaceChoice* out)
{
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(fontConfig(), pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(fontConfig(), pat, &result);
    const bool found = match && copyFile(match, out);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return found;
}

bool findFace(const char* name, bool bold, bool italic, FaceChoice* out)
{
    if (!fontConfig()) return false;
    return findExact(FC_FAMILY, name, bold, italic, out) || findExact(FC_FULLNAME, name, bold, italic, out) ||
           findSubstitute(name, bold, italic, out);
}

} // namespace

TextStyle TextStyle_Make(const char* face, int32_t size, LICE_pixel color, int32_t align, int32_t style)
{
    TextStyle s;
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
    if (mFace) FT_Done_Face(static_cast<FT_Face>(mFace));
}

LICE_CachedFont* Font_Get(const TextStyle& style)
{
    const int32_t size = std::min(style.mSize, kMaxTextSize);
    const int32_t flags = style.mStyle & (kStyleBold | kStyleItalic);
    if (size <= 0 || style.mFont[0] == 0) return nullptr;
    for (LICE_CachedFont* f : g_FontCache)
        if (f && f->mSize == size && f->mStyle == flags &&
            std::strncmp(f->mName, style.mFont, kFontNameLength) == 0)
            return f;

    FaceChoice choice;
    char name[kFontNameLength];
    std::snprintf(name, sizeof name, "%.*s", kFontNameLength - 1, style.mFont);
    FT_Library lib = freeType();
    if (!lib || !findFace(name, flags & kStyleBold, flags & kStyleItalic, &choice)) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, choice.file, choice.index, &face) != 0) return nullptr;

    // The em size that makes one line (ascent plus descent) exactly `size` rows tall.
    double ascent = face->ascender, descent = -face->descender;
    if (const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
        if (os2->usWinAscent + os2->usWinDescent > 0)
        {
            ascent = os2->usWinAscent;
            descent = os2->usWinDescent;
        }
    if (ascent + descent <= 0 || face->units_per_EM == 0)
    {
        ascent = 0.8 * face->units_per_EM;
        descent = 0.2 * face->units_per_EM;
    }
    const double em = double(size) * face->units_per_EM / (ascent + descent);
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64.0)), 72, 72) != 0)
    {
        FT_Done_Face(face);
        return nullptr;
    }

    auto* f = new LICE_CachedFont;
    f->mFace = face;
    f->mEmbolden = (flags & kStyleBold) && choice.weight < FC_WEIGHT_BOLD;
    f->mSlant = (flags & kStyleItalic) && choice.slant == FC_SLANT_ROMAN;
    if (f->mSlant)
    {
        FT_Matrix shear = {0x10000, 0x3800, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    }
    std::snprintf(f->mFile, sizeof f->mFile, "%s", choice.file);
    std::snprintf(f->mName, sizeof f->mName, "%s", name);
    f->mSize = size;
    f->mStyle = flags;
    f->mLineHeight = size;
    f->mAscent = int32_t(std::lround(ascent * em / face->units_per_EM));
    f->mGlyphs = new LICE_CachedFont::Glyph[256];

    int slot = -1;
    for (int i = 0; i < kFontCacheSlots && slot < 0; ++i)
        if (!g_FontCache[i]) slot = i;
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
    g.loaded = true;
    if (c == '\r' || c == '\n') return &g;
    FT_Face face = static_cast<FT_Face>(mFace);
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return &g;
    FT_GlyphSlot slot = face->glyph;
    if (mEmbolden) FT_GlyphSlot_Embolden(slot);
    g.advance = int32_t((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return &g;
    const FT_Bitmap& b = slot->bitmap;
    g.width = int32_t(b.width);
    g.rows = int32_t(b.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.coverage.resize(size_t(g.width) * size_t(g.rows));
    for (int32_t y = 0; y < g.rows; ++y)
    {
        const uint8_t* src = b.buffer + (b.pitch >= 0 ? y * b.pitch : (g.rows - 1 - y) * -b.pitch);
        std::memcpy(g.coverage.data() + size_t(y) * g.width, src, size_t(g.width));
    }
    return &g;
}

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
    const PixelRect area = PixelRect_Intersect(clip, PixelRect{0, 0, bm->getWidth(), bm->getHeight()});
    if (area.Empty()) return;
    const int32_t baseline = top + mAscent;
    for (int32_t i = 0; i < n && text[i]; ++i)
    {
        const Glyph* g = glyph(uint8_t(text[i]));
        const int64_t gx = int64_t(x) + g->left, gy = int64_t(baseline) - g->top;
        for (int32_t row = 0; row < g->rows; ++row)
        {
            const int64_t py = gy + row;
            if (py < area.T || py >= area.B) continue;
            LICE_pixel* dst = bm->getBits() + py * bm->getRowSpan();
            const uint8_t* cov = g->coverage.data() + size_t(row) * g->width;
            for (int32_t col = 0; col < g->width; ++col)
            {
                const int64_t px = gx + col;
                if (px < area.L || px >= area.R || !cov[col]) continue;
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
                    const int32_t left = alignedLeft(style, rect, font->LineWidth(p, n));
                    font->DrawLine(bm, p, n, left, rect.T + line * font->LineHeight(), style.mColor, clip,
                                   aliased);
                });
    return true;
}

bool Font_AddFile(const char* path)
{
    if (!path || !*path || !fontConfig()) return false;
    FT_Library lib = freeType();
    FT_Face face = nullptr;
    if (!lib || FT_New_Face(lib, path, 0, &face) != 0) // not a font FreeType can read
        return false;
    FT_Done_Face(face);
    return FcConfigAppFontAddFile(fontConfig(), reinterpret_cast<const FcChar8*>(path)) == FcTrue;
}

bool Font_IsInstalled(const char* face)
{
    if (!face || !*face || !fontConfig()) return false;
    FaceChoice c;
    return findExact(FC_FAMILY, face, false, false, &c) || findExact(FC_FULLNAME, face, false, false, &c);
}
