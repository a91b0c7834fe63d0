// What the fuzz targets share: an engine on a quiet plug-in, reset to the factory bank
// for every input, and the checks every load must pass.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/persist/bank_chunk.h"

#include <cstddef>
#include <cstdint>

// A fresh engine holding the factory bank; the same object for every call.
ArpEngine* Fuzz_FreshEngine();

// A chunk holding the input from offset 0 (cut at the capacity), its length set.
BankChunk* Fuzz_ChunkOf(const uint8_t* data, size_t size);

// Writes the input to a file of this process (removed at exit) and returns its path; the
// file readers take a path. nullptr when the file cannot be written.
const char* Fuzz_FileOf(const uint8_t* data, size_t size, const char* extension);

// Traps unless every bank, chain and program value the store reads is in its range, and
// every name is terminated inside its field.
void Fuzz_CheckRanges(const ArpEngine* engine);
void Fuzz_CheckProgram(const ArpEngine* engine, int32_t program);

// Traps unless the condition holds; the fuzzer reports it as a crash.
inline void Fuzz_Require(bool condition)
{
    if (!condition) __builtin_trap();
}
