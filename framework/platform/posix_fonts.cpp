/*
 * Finds a font file for a name through fontconfig, then opens, sizes and rasterizes it with
 * FreeType. FontBackend_Open looks among the module's registered files, then the installed fonts,
 * then takes fontconfig's nearest substitute, and hands back a FontFace that FontBackend_Render
 * draws from. The FreeType library and the two fontconfig configurations are shared globals, made
 * on first use without a lock. FontBackend_Close has to come before FontBackend_Shutdown for a
 * face, because closing the library also frees the faces opened from it.
 */
#include "framework/platform/font_backend.h"
#include "framework/platform/platform.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

FT_Library g_FreeType = nullptr;
// Set by FontBackend_Shutdown, so that a late call to freeType() gets null instead of starting a
// second library that nothing would release.
bool g_FreeTypeGone = false;

// Two fontconfig configurations of our own, so that registering the module's fonts never
// changes what the host process sees and both are released when the module goes: one that
// holds only the files the module registers, made at no cost, and a copy of the system's,
// read only when a name is not among ours.
struct FontConfigs
{
    FcConfig* own = nullptr;
    FcConfig* system = nullptr;
    std::vector<std::string> ownFolders; // whose files are in own
    // Remembers a failed load, so later lookups of unknown names don't repeat the slow scan of the
    // system's fonts.
    bool systemFailed = false;
    bool gone = false;
    ~FontConfigs()
    {
        if (own) FcConfigDestroy(own);
        if (system) FcConfigDestroy(system);
        own = system = nullptr;
        gone = true; // text drawn during the process's last destructors finds no font
    }
} g_FontConfigs;

FcConfig* ownConfig()
{
    if (!g_FontConfigs.own && !g_FontConfigs.gone) g_FontConfigs.own = FcConfigCreate();
    return g_FontConfigs.own;
}

FcConfig* systemConfig()
{
    if (!g_FontConfigs.system && !g_FontConfigs.gone && !g_FontConfigs.systemFailed)
    {
        g_FontConfigs.system = FcInitLoadConfigAndFonts();
        g_FontConfigs.systemFailed = g_FontConfigs.system == nullptr;
    }
    return g_FontConfigs.system;
}

FT_Library freeType()
{
    // A failed start leaves the pointer null and is tried again at the next call, unlike a failed
    // load of the system configuration.
    if (!g_FreeType && !g_FreeTypeGone && FT_Init_FreeType(&g_FreeType) != 0) g_FreeType = nullptr;
    return g_FreeType;
}

// The file that a search settled on, with the weight and slant it really has; FontBackend_Open
// compares these with what was asked to decide on artificial bold or slant.
struct FaceChoice
{
    char file[512] = {};
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// False only when the pattern names no file. An index, weight or slant the pattern lacks keeps the
// default from FaceChoice, since fontconfig leaves the output alone when a lookup fails. The path
// is copied because the string belongs to the pattern, which the callers destroy.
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
bool findExact(FcConfig* config, const char* object, const char* name, bool bold, bool italic,
               FaceChoice* out)
{
    // There is no configuration after a failed load or once the globals are destroyed; the name
    // then counts as not found.
    if (!config) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, object, reinterpret_cast<const FcChar8*>(name));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fs = FcFontList(config, pat, os);
    bool found = false;
    if (fs)
    {
        // Above any real score, so the first readable face is taken and out->file is compared only
        // once it holds a candidate.
        int best = 1 << 30;
        const int wantWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
        for (int i = 0; i < fs->nfont; ++i)
        {
            FaceChoice c;
            if (!copyFile(fs->fonts[i], &c)) continue;
            // Slant outweighs weight. Bold italic asked of a family with a bold roman and a
            // regular italic: the roman scores 0 + 1000, the italic |80 - 200| + 0 = 120, so the
            // italic wins and is emboldened when drawn.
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

// Asks fontconfig for its nearest font, which may have quite another name, so this succeeds on
// nearly any system with fonts. That is why FontBackend_IsInstalled stays with findNamed.
bool findSubstitute(const char* name, bool bold, bool italic, FaceChoice* out)
{
    FcConfig* config = systemConfig();
    if (!config) return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch: the first applies the configured aliases and
    // fallbacks, the second fills in what the pattern still lacks.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    const bool found = match && copyFile(match, out);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return found;
}

// A face of that family or full name among ours, then among the installed ones.
bool findNamed(const char* name, bool bold, bool italic, FaceChoice* out)
{
    FcConfig* own = ownConfig();
    if (findExact(own, FC_FAMILY, name, bold, italic, out) ||
        findExact(own, FC_FULLNAME, name, bold, italic, out))
        return true;
    // Reached only when our own files don't have the name, which spares a module that brings its
    // fonts the cost of loading the system's.
    FcConfig* system = systemConfig();
    return findExact(system, FC_FAMILY, name, bold, italic, out) ||
           findExact(system, FC_FULLNAME, name, bold, italic, out);
}

bool findFace(const char* name, bool bold, bool italic, FaceChoice* out)
{
    return findNamed(name, bold, italic, out) || findSubstitute(name, bold, italic, out);
}

} // namespace

struct FontFace
{
    // Owned by this struct and released in FontBackend_Close.
    FT_Face face = nullptr;
    bool embolden = false; // bold asked of a face that has no bold weight
};

FontOpened FontBackend_Open(const char* name, int32_t size, bool bold, bool italic)
{
    FontOpened opened;
    FaceChoice choice;
    FT_Library lib = freeType();
    if (!lib || !findFace(name, bold, italic, &choice)) return opened;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, choice.file, choice.index, &face) != 0) return opened;

    // The em size that makes one line (ascent plus descent) exactly `size` rows tall.
    double ascent = face->ascender, descent = -face->descender;
    // The OS/2 table's Windows metrics are preferred to the general ones when they aren't both
    // zero.
    if (const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
        if (os2->usWinAscent + os2->usWinDescent > 0)
        {
            ascent = os2->usWinAscent;
            descent = os2->usWinDescent;
        }
    if (ascent + descent <= 0 || face->units_per_EM == 0)
    {
        // Without usable metrics the line is taken as one em, split 80 to 20 around the baseline.
        ascent = 0.8 * face->units_per_EM;
        descent = 0.2 * face->units_per_EM;
    }
    // With ascent 1900, descent 500, 2048 units per em and size 24, em is 24 * 2048 / 2400 = 20.48
    // pixels, and the baseline lies 1900 * 20.48 / 2048 = 19 rows below the top.
    const double em = double(size) * face->units_per_EM / (ascent + descent);
    // The size is in 1/64 point, and at 72 dpi a point is one pixel: 20.48 becomes 1311. The zero
    // width means the same as the height.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64.0)), 72, 72) != 0)
    {
        FT_Done_Face(face);
        return opened;
    }
    if (italic && choice.slant == FC_SLANT_ROMAN)
    {
        // A 16.16 matrix that slants an upright face: 0x3800 / 0x10000 is 0.21875, so a point 16
        // pixels above the baseline moves 3.5 to the right. FreeType applies it whenever a glyph
        // is loaded.
        FT_Matrix shear = {0x10000, 0x3800, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);
    }
    // The caller now owns the face and gives it back through FontBackend_Close. A semi-bold face
    // is below bold too, and is thickened.
    opened.face = new FontFace{face, bold && choice.weight < FC_WEIGHT_BOLD};
    opened.ascent = int32_t(std::lround(ascent * em / face->units_per_EM));
    std::snprintf(opened.file, sizeof opened.file, "%s", choice.file);
    return opened;
}

void FontBackend_Close(FontFace* face)
{
    if (!face) return;
    if (face->face) FT_Done_Face(face->face);
    delete face;
}

void FontBackend_Render(FontFace* f, uint8_t c, FontGlyph* g)
{
    // The byte serves directly as a character code. On failure the glyph stays as the caller
    // passed it.
    if (!f || !f->face || FT_Load_Char(f->face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return;
    FT_GlyphSlot slot = f->face->glyph;
    // Must come before the advance is read, since it widens that too, and before rendering, since
    // it thickens the outline.
    if (f->embolden) FT_GlyphSlot_Embolden(slot);
    // Rounds 1/64 pixels to whole ones: 550 gives 582 >> 6 = 9.
    g->advance = int32_t((slot->advance.x + 32) >> 6);
    // The advance is already stored, so a glyph that can't be rendered still moves the pen.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    const FT_Bitmap& b = slot->bitmap;
    g->width = int32_t(b.width);
    g->rows = int32_t(b.rows);
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->coverage.resize(size_t(g->width) * size_t(g->rows));
    for (int32_t y = 0; y < g->rows; ++y)
    {
        // A negative pitch means the bottom row comes first in memory. With 10 rows and pitch -8,
        // row 0 is read at offset 72, so coverage runs from the top down either way, without
        // padding.
        const uint8_t* src = b.buffer + (b.pitch >= 0 ? y * b.pitch : (g->rows - 1 - y) * -b.pitch);
        std::memcpy(g->coverage.data() + size_t(y) * g->width, src, size_t(g->width));
    }
}

void FontBackend_Shutdown()
{
    // Frees the library but not the fontconfig configurations, which last until g_FontConfigs is
    // destroyed.
    if (g_FreeType) FT_Done_FreeType(g_FreeType);
    g_FreeType = nullptr;
    g_FreeTypeGone = true;
}

bool FontBackend_AddFile(const char* path)
{
    if (!ownConfig()) return false;
    FT_Library lib = freeType();
    FT_Face face = nullptr;
    // A trial opening, so that a file FontBackend_Open couldn't use is not registered and found by
    // name later.
    if (!lib || FT_New_Face(lib, path, 0, &face) != 0) // not a font FreeType can read
        return false;
    FT_Done_Face(face);
    return FcConfigAppFontAddFile(ownConfig(), reinterpret_cast<const FcChar8*>(path)) == FcTrue;
}

void FontBackend_AddOwnFolder(const char* folder)
{
    std::vector<std::string>& added = g_FontConfigs.ownFolders;
    // Folders are compared as text, so the same folder spelled differently is read again.
    if (!folder || !*folder || g_FontConfigs.gone ||
        std::find(added.begin(), added.end(), folder) != added.end())
        return;
    // Noted before the files are read, so a folder with no usable font isn't listed again either.
    added.emplace_back(folder);
    const std::string base = folder;
    char names[64][kFileNameSlot];
    for (const char* kind : {"*.ttf", "*.otf"})
    {
        // The folder must end with a separator, as pattern and names are appended directly. At
        // most 64 files of each kind are taken.
        const int32_t n = Platform_ListFiles((base + kind).c_str(), names, 64);
        for (int32_t i = 0; i < n; ++i)
            FontBackend_AddFile((base + names[i]).c_str());
    }
}

bool FontBackend_IsInstalled(const char* name)
{
    FaceChoice c;
    // Asks for regular upright, but any face of that name will do, since weight and slant only
    // affect the score.
    return findNamed(name, false, false, &c);
}
