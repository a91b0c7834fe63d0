// Helpers shared by the framework's tests: bitmaps as text pictures and the data folder.
#pragma once

#include "framework/lice.h"

#include <string>

// One character per pixel, rows separated by '\n': '.' for 0, '#' for the colour given,
// '?' for anything else.
inline std::string Picture(const LICE_SysBitmap& bm, LICE_pixel ink)
{
    std::string s;
    for (int32_t y = 0; y < bm.getHeight(); ++y)
    {
        for (int32_t x = 0; x < bm.getWidth(); ++x)
        {
            const LICE_pixel p = Lice_GetPixel(&bm, x, y);
            s += p == 0 ? '.' : p == ink ? '#' : '?';
        }
        s += '\n';
    }
    return s;
}

// The folder the build copies fonts/ and skins/ into, standing in for the module's.
inline std::string DataDir()
{
#ifdef NIMBREL_DATA_DIR
    return NIMBREL_DATA_DIR;
#else
    return "./";
#endif
}
