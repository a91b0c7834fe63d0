// File streams and folders under the system's 8-bit paths (UTF-8). On Windows the path
// becomes a wide path here, so a folder of any name works; elsewhere it is used as it is.
// Never while processing runs.
#pragma once

#include <cstdint>
#include <cstdio>

// fopen with the C library's modes ("rb", "w", ...); nullptr on failure.
FILE* Crt_OpenFile(const char* path, const char* mode);

// Creates one folder (not its parents). 0 on success, else the error number (EEXIST when
// it exists already).
int32_t Crt_MakeDirectory(const char* path);

// Moves from over to, replacing a file that is there; false (both left) on failure.
bool Crt_ReplaceFile(const char* from, const char* to);

// Removes a file; false when it could not be removed.
bool Crt_RemoveFile(const char* path);
