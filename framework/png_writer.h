// Writes a bitmap as an 8-bit RGBA PNG file, for snapshots. Any thread that owns the bitmap.
#pragma once

#include "framework/lice.h"

// False with a short reason in error (when given) if the file cannot be written.
bool Png_Write(const LICE_SysBitmap& bitmap, const char* path, char* error, int error_size);
