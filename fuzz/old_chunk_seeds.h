// Seeds of the converter and preset-file targets, from chunks of every older version.
#pragma once

#include <filesystem>

// Writes DIR/convert_bank, DIR/convert_program, DIR/fxb_read and DIR/fxp_read.
void Seeds_WriteOldChunks(const std::filesystem::path& dir);
