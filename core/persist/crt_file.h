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

// --- Replacing a file whole: the new bytes go to a new file beside it, which then takes its
// place by Crt_ReplaceFile, so a failed write leaves the old file as it was.
// Where the replacement of path goes (path itself, or a symbolic link's target) into target
// (capacity bytes). False for anything else (a folder, a device, a pipe, a dangling link, a
// path too long), which is written in place.
bool Crt_ReplacementTarget(const char* path, char* target, int32_t capacity);
// A new, empty file beside target (with its permissions where it exists) open for writing
// bytes, its path in temporary; nullptr (temporary "") when none could be made.
FILE* Crt_CreateBeside(const char* target, char* temporary, int32_t capacity);
// The stream's bytes on the disk; false on failure.
bool Crt_SyncFile(FILE* f);
