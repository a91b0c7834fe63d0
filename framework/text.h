// Text, rendered by the platform's rasteriser (FreeType with fontconfig, or GDI) and
// placed, cached and blended here.
//
// The unit of a TextStyle size: the height in pixels of one text line, the face's ascent
// plus descent (its Windows ascent and descent when the face gives them). The em size is
// derived from it, so a size-14 line is 14 rows tall in every face. Texts are 8-bit,
// read as Latin-1. Every operation here runs on the UI thread.
#pragma once

#include "framework/lice.h"
#include "framework/pixel_rect.h"

#include <cstdint>

class LICE_CachedFont;
struct FontFace;

enum TextAlign : int32_t
{
    kAlignLeft = 0,
    kAlignCenter = 1,
    kAlignRight = 2,
};

enum TextStyleFlags : int32_t
{
    kStyleNormal = 0,
    kStyleBold = 1,
    kStyleItalic = 2,
};

constexpr int32_t kFontNameLength = 32;

// TextStyle::mQuality 1 draws without anti-aliasing (each pixel is ink or not); every other
// value blends the glyphs' coverage.
constexpr int32_t kTextQualityNonAntialiased = 1;

struct TextStyle
{
    char mFont[kFontNameLength] = "Verdana";
    int32_t mSize = 12;
    LICE_pixel mColor = LICE_ARGB(255, 0, 0, 0);
    LICE_pixel mEntryBackColor = LICE_ARGB(255, 255, 255, 255);
    LICE_pixel mEntryTextColor = LICE_ARGB(255, 0, 0, 0);
    int32_t mStyle = kStyleNormal;
    int32_t mAlign = kAlignCenter;
    int32_t mOrientation = 0;
    int32_t mQuality = 0;
    LICE_CachedFont* mCached = nullptr; // a hint: used when it still matches the style
};

// A style of face, size, colour and alignment; the rest as constructed.
TextStyle TextStyle_Make(const char* face, int32_t size, LICE_pixel color, int32_t align = kAlignCenter,
                         int32_t style = kStyleNormal);

// One face at one size with its glyph cache. Owned by the process-wide font cache.
class LICE_CachedFont
{
  public:
    ~LICE_CachedFont();
    LICE_CachedFont(const LICE_CachedFont&) = delete;
    LICE_CachedFont& operator=(const LICE_CachedFont&) = delete;

    int32_t LineHeight() const { return mLineHeight; }
    int32_t Ascent() const { return mAscent; }
    const char* File() const { return mFile; }

    // Advance width of one line of text (up to its end or n bytes).
    int32_t LineWidth(const char* text, int32_t n);
    // Draws one line with its top-left corner at (x, top), only inside clip (and the bitmap);
    // aliased, a pixel of half coverage or more takes the colour and the others stay.
    void DrawLine(LICE_SysBitmap* bm, const char* text, int32_t n, int32_t x, int32_t top, LICE_pixel color,
                  const PixelRect& clip, bool aliased = false);

    struct Glyph;

  private:
    friend LICE_CachedFont* Font_Get(const TextStyle& style);
    LICE_CachedFont() = default;
    const Glyph* glyph(uint8_t c);

    FontFace* mFace = nullptr;
    char mFile[512] = {};
    char mName[kFontNameLength] = {};
    int32_t mSize = 0;
    int32_t mStyle = 0;
    int32_t mLineHeight = 0;
    int32_t mAscent = 0;
    Glyph* mGlyphs = nullptr; // 256, rendered on first use
};

// The cached font of a style (found by face name, size and bold/italic), or nullptr when
// no face at all can be made. Updates style.mCached is the caller's business.
LICE_CachedFont* Font_Get(const TextStyle& style);

// The rectangle the text takes when drawn into rect: its top at rect.T, placed in the
// rectangle's width by the alignment; one line per "\n". False (rect unchanged) for an
// empty text or when no font can be made.
bool Text_Measure(const TextStyle& style, const char* text, PixelRect* rect);

// Draws the text from the rectangle's top, each line aligned in its width. Clipped to the
// bitmap only. False when nothing was drawn (empty text, no font).
bool Text_Draw(LICE_SysBitmap* bm, const TextStyle& style, const char* text, const PixelRect& rect);
// The same, drawing only inside clip.
bool Text_DrawClipped(LICE_SysBitmap* bm, const TextStyle& style, const char* text, const PixelRect& rect,
                      const PixelRect& clip);

// Registers a font file for this process, to be found by its family and full names.
bool Font_AddFile(const char* path);
// Registers the font files of the module's own folder (ending in a separator), once, where
// that is cheaper than asking the installed fonts for them (fontconfig); elsewhere nothing.
void Font_AddOwnFolder(const char* folder);
// True when a face of this family or full name ("Oxanium Medium") exists, installed on the
// system or registered by Font_AddFile; substitutes do not count.
bool Font_IsInstalled(const char* face);
