// The platform's rasteriser behind the text layer: FreeType with fontconfig, or GDI. A face
// is opened at a line height (ascent plus descent in pixels) and renders one 8-bit
// character at a time as a coverage bitmap; the text layer caches, places and blends them.
// UI thread.
#pragma once

#include <cstdint>
#include <vector>

struct FontGlyph
{
    int32_t width = 0, rows = 0;
    int32_t left = 0; // from the pen position to the bitmap's left column
    int32_t top = 0;  // from the baseline up to the bitmap's top row
    int32_t advance = 0;
    std::vector<uint8_t> coverage; // rows x width, 0..255
};

struct FontFace;

struct FontOpened
{
    FontFace* face = nullptr;
    int32_t ascent = 0;  // baseline below the line's top, in pixels
    char file[512] = {}; // what the face was made from, for diagnostics
};

// The face of that family or full name that best fits bold and italic, else the system's
// substitute, at the line height size; face nullptr when none can be made.
FontOpened FontBackend_Open(const char* name, int32_t size, bool bold, bool italic);
void FontBackend_Close(FontFace* face);
// The glyph of one character (Latin-1); an empty glyph when it has none.
void FontBackend_Render(FontFace* face, uint8_t c, FontGlyph* out);
// Lets the rasteriser go when the module unloads; later calls find no face.
void FontBackend_Shutdown();
// Registers a font file for this process only.
bool FontBackend_AddFile(const char* path);
// Registers the font files (*.ttf, *.otf) of the module's own folder (ending in a separator),
// once per folder, where finding a face among the installed ones costs more than registering
// them: fontconfig reads the system's whole configuration for it. GDI's enumeration costs
// nothing, so there the files are left to AddFile for the faces not installed.
void FontBackend_AddOwnFolder(const char* folder);
// A face of this family or full name exists, installed or registered; substitutes do not count.
bool FontBackend_IsInstalled(const char* name);
