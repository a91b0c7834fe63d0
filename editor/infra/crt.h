// The few C run-time helpers the editor's files need, with the bounds made explicit.
#pragma once

#include "core/persist/crt_file.h"

#include <cstdint>
#include <cstdio>

// Leading spaces, an optional sign, decimal digits up to the first other character; no
// digits gives 0. Values beyond 32 bits saturate instead of wrapping. Any thread.
int32_t Crt_ParseInt(const char* text);

// Leading spaces, an optional "0x", hexadecimal digits of either case up to the first
// other character; no digits gives 0. Digits beyond eight keep the low 32 bits. Any thread.
uint32_t Crt_ParseHex(const char* text);

// Whole seconds of the system clock. Any thread.
int64_t Crt_TimeNow();

// Reads one line into buf (at most capacity - 1 characters, line end included when it
// fits). The rest of a longer line is read and dropped, so it never turns into a line of
// its own. False at the end of the file. Never while processing runs.
bool Crt_ReadLine(FILE* f, char* buf, int32_t capacity);
