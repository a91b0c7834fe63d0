/*
 * Encodes a bitmap to disk through libpng. Png_Write checks its input and owns the file, the
 * libpng structs and the row buffer, while Png_Encode sets the error jump and writes the header.
 * Png_WriteImage then converts and writes one row at a time, so a single row buffer serves the
 * whole image.
 */
#include "framework/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace
{

void fail(char* error, int size, const char* text)
{
    // The text is cut to size - 1 characters and always terminated; a null buffer or a size of 0
    // drops it.
    if (error && size > 0) std::snprintf(error, size_t(size), "%s", text);
}

void Png_PackRow(const LICE_pixel* src, int32_t width, uint8_t* row)
{
    for (int32_t x = 0; x < width; ++x)
    {
        const LICE_pixel p = src[x];
        // Bytes are stored in R, G, B, A order, as PNG_COLOR_TYPE_RGB_ALPHA expects, whatever
        // order LICE_pixel packs them in. Colours are not rescaled by alpha.
        row[size_t(x) * 4 + 0] = uint8_t(LICE_GETR(p));
        row[size_t(x) * 4 + 1] = uint8_t(LICE_GETG(p));
        row[size_t(x) * 4 + 2] = uint8_t(LICE_GETB(p));
        row[size_t(x) * 4 + 3] = uint8_t(LICE_GETA(p));
    }
}

// Everything after the header, kept out of the frame that calls setjmp.
void Png_WriteImage(png_structp png, const LICE_SysBitmap& bitmap, uint8_t* row)
{
    for (int32_t y = 0; y < bitmap.getHeight(); ++y)
    {
        // The row span counts pixels, not bytes, and may exceed the width; only the width is
        // packed.
        Png_PackRow(bitmap.getBits() + size_t(y) * size_t(bitmap.getRowSpan()), bitmap.getWidth(), row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
}

// libpng reports an error by a longjmp back into this frame, so it changes no local after
// setjmp: a loop here (inlined at -O3) also made g++ 12 fail with "SSA corruption".
bool Png_Encode(png_structp png, png_infop info, FILE* f, const LICE_SysBitmap& bitmap, uint8_t* row)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(bitmap.getWidth()), png_uint_32(bitmap.getHeight()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    Png_WriteImage(png, bitmap, row);
    return true;
}

} // namespace

bool Png_Write(const LICE_SysBitmap& bitmap, const char* path, char* error, int error_size)
{
    const int32_t w = bitmap.getWidth(), h = bitmap.getHeight();
    if (!path || w <= 0 || h <= 0)
    {
        fail(error, error_size, "Png_Write: empty bitmap or no path");
        return false;
    }
    FILE* f = std::fopen(path, "wb");
    if (!f)
    {
        fail(error, error_size, "Png_Write: can't create the file");
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // This buffer lives here, outside the frames a longjmp skips, so its destructor still runs
    // after a libpng error.
    std::vector<uint8_t> row(size_t(w) * 4);
    bool ok = png && info && Png_Encode(png, info, f, bitmap, row.data());
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // Buffered bytes may reach the disk only at fclose, so a full disk can first show up here and
    // must turn success into failure.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) fail(error, error_size, "Png_Write: writing failed");
    return ok;
}
