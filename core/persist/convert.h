// Converters of bank chunks and program records of format versions 8 to 16 to version 17.
// Never while processing runs (they use a process-wide scratch chunk).
#pragma once

#include <cstdint>

struct BankChunk;

// The chunk's version (signed byte), 0 when not recognised. Versions 8..16 are rewritten in
// place and position becomes 8 (the "bbnk" tag); anything else is left as it is.
int32_t Convert_Bank(BankChunk* chunk, int32_t* position);

// Converts the program record at position when its version is 8..16; the chunk then holds
// only the converted record and position is 0.
void Convert_Program(BankChunk* chunk, int32_t* position);
