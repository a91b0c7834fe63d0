// Text through GDI: faces by name from the installed fonts and those registered privately
// for this process; each character rendered as a gray-level glyph bitmap.
#include "framework/platform/font_backend.h"
#include "framework/platform/win32_utf8.h"

#include <windows.h>

#include <cstdio>
#include <string>

struct FontFace
{
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
};

FontOpened FontBackend_Open(const char* name, int32_t size, bool bold, bool italic)
{
    FontOpened opened;
    std::wstring wname;
    if (!Utf8_ToWide(name, &wname) || wname.empty() || wname.size() >= LF_FACESIZE) return opened;
    LOGFONTW lf{};
    // A positive height asks for the cell height, ascent plus descent: the style's line height.
    lf.lfHeight = size;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    wname.copy(lf.lfFaceName, LF_FACESIZE - 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = dc ? CreateFontIndirectW(&lf) : nullptr;
    if (!font)
    {
        if (dc) DeleteDC(dc);
        return opened;
    }
    auto* face = new FontFace{dc, font, SelectObject(dc, font)};
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    opened.face = face;
    opened.ascent = tm.tmAscent;
    std::snprintf(opened.file, sizeof opened.file, "%s", Utf8_FromWide(chosen).c_str());
    return opened;
}

void FontBackend_Close(FontFace* face)
{
    if (!face) return;
    SelectObject(face->dc, face->previous);
    DeleteObject(face->font);
    DeleteDC(face->dc);
    delete face;
}

void FontBackend_Render(FontFace* face, uint8_t c, FontGlyph* g)
{
    if (!face) return;
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    const UINT code = c; // Latin-1 is the first 256 code points
    const DWORD need = GetGlyphOutlineW(face->dc, code, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
    if (need == GDI_ERROR) return;
    g->advance = gm.gmCellIncX;
    if (need == 0) return; // a blank such as the space
    std::string bits(need, '\0');
    if (GetGlyphOutlineW(face->dc, code, GGO_GRAY8_BITMAP, &gm, need, bits.data(), &identity) == GDI_ERROR)
        return;
    g->width = int32_t(gm.gmBlackBoxX);
    g->rows = int32_t(gm.gmBlackBoxY);
    g->left = gm.gmptGlyphOrigin.x;
    g->top = gm.gmptGlyphOrigin.y;
    // Rows are DWORD-aligned, levels 0..64.
    const size_t pitch = (size_t(g->width) + 3) & ~size_t(3);
    if (pitch * size_t(g->rows) > bits.size())
    {
        g->width = g->rows = 0;
        return;
    }
    g->coverage.resize(size_t(g->width) * size_t(g->rows));
    for (int32_t y = 0; y < g->rows; ++y)
        for (int32_t x = 0; x < g->width; ++x)
        {
            const uint32_t level = uint8_t(bits[size_t(y) * pitch + size_t(x)]);
            g->coverage[size_t(y) * size_t(g->width) + size_t(x)] = uint8_t(level >= 64 ? 255 : level * 4);
        }
}

void FontBackend_Shutdown()
{
    // The process's private fonts stay until it ends; nothing else is held.
}

bool FontBackend_AddFile(const char* path)
{
    std::wstring wpath;
    return Utf8_ToWide(path, &wpath) && !wpath.empty() &&
           AddFontResourceExW(wpath.c_str(), FR_PRIVATE, nullptr) > 0;
}

void FontBackend_AddOwnFolder(const char*) {}

namespace
{

struct FontSearch
{
    std::wstring name;
    bool found = false;
};

int CALLBACK FontSearch_Found(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM param)
{
    auto* search = reinterpret_cast<FontSearch*>(param);
    const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
    if (search->name == lf->lfFaceName || search->name == full->elfFullName) search->found = true;
    return search->found ? 0 : 1; // stop at the first
}

bool enumerate(HDC dc, const std::wstring& family, FontSearch* search)
{
    if (family.empty() || family.size() >= LF_FACESIZE) return false;
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    family.copy(lf.lfFaceName, LF_FACESIZE - 1);
    EnumFontFamiliesExW(dc, &lf, FontSearch_Found, reinterpret_cast<LPARAM>(search), 0);
    return search->found;
}

} // namespace

bool FontBackend_IsInstalled(const char* name)
{
    FontSearch search;
    if (!Utf8_ToWide(name, &search.name) || search.name.empty()) return false;
    HDC dc = GetDC(nullptr);
    if (!dc) return false;
    // A family name, or a full name ("Oxanium Regular") among its family's faces.
    const size_t space = search.name.find_last_of(L' ');
    const bool found = enumerate(dc, search.name, &search) ||
                       (space != std::wstring::npos && enumerate(dc, search.name.substr(0, space), &search));
    ReleaseDC(nullptr, dc);
    return found;
}
