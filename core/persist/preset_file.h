// FXB bank files and FXP program files: the published preset-file header (big-endian, the
// opaque-chunk forms "FBCh" and "FPCh") in front of our own bank chunk or program record.
//
// UI thread. A file is assembled in and read into the process-wide FileChunk (each whole
// operation holds FileChunkLock for it); each holds the plug-in's lock (PlugLock on the
// engine's plug) only while it reads or rewrites the bank, never across the file's I/O, so
// the caller calls it without holding that lock. The halves below let a caller do more
// under the same hold of the lock as the engine's part (the file halves take no lock).
//
// Every operation leaves errorText (a caller's buffer of kErrorTextLength) empty on success
// and holding the first failure's message otherwise, and closes every file it opened, on
// every path. A failed import leaves the engine as it was before it.
#pragma once

#include <cstdint>
#include <cstdio>

struct ArpEngine;
struct BankChunk;

constexpr int32_t kPresetPathLength = 4096;

// The one preset file a plug-in object has open; the plug-in object owns it. An export to a
// regular file writes a temporary file beside it (temporary non-empty), which File_Commit
// renames over replaced; the old file is untouched until the new one is whole.
struct PresetFile
{
    std::FILE* handle = nullptr;
    char temporary[kPresetPathLength] = {};
    char replaced[kPresetPathLength] = {};
};

constexpr int32_t kFxbHeaderLength = 160;
constexpr int32_t kFxpHeaderLength = 60;
constexpr int32_t kFxVersion = 20306;
constexpr int32_t kFxpNumParams = 576;
constexpr int32_t kFxpNameLength = 28; // 27 characters and a zero
// The plug-in's unique ID, and the one older files carry.
constexpr char kPlugUniqueId[5] = "Nmbl";
constexpr char kPlugUniqueIdOld[5] = "7dWx";

// A bank file written to or read from exactly this path is run-length coded: how the
// module's factory bank image is made and checked.
extern const char kFactoryBankBuildPath[];

// Append the 160-byte bank or 60-byte program header at the chunk's length, with the
// placeholders 160 (60) in byteSize and 0 in the chunk size.
void FxbHeader_Write(const ArpEngine* engine, BankChunk* chunk);
// The program header names the current program, or the program given.
void FxpHeader_Write(const ArpEngine* engine, BankChunk* chunk);
void FxpHeader_WriteFor(const ArpEngine* engine, BankChunk* chunk, int32_t program);

// The whole bank. position reports where the bank chunk was read (160).
void FxbFile_Write(ArpEngine* engine, PresetFile* file, const char* path, char* errorText);
void FxbFile_Read(ArpEngine* engine, PresetFile* file, const char* path, int32_t* position, char* errorText);

// The current program.
void FxpFile_Write(ArpEngine* engine, PresetFile* file, const char* path, char* errorText);
void FxpFile_Read(ArpEngine* engine, PresetFile* file, const char* path, char* errorText);

// --- The four operations in halves, for a caller that keeps processing out only while the
// engine is read or changed, never across the file's I/O: the file half touches no engine,
// the engine half no file. Both halves work on FileChunk; the caller holds FileChunkLock
// across the pair (the engine half needs what the file half read or builds what it writes).
// Each leaves errorText as the whole operations do.

// Reads the bank file at path into FileChunk and checks its header; false with the message
// when the file cannot be read or is no bank file of ours.
bool FxbFile_ReadFileChunk(PresetFile* file, const char* path, char* errorText);
// Loads the bank file FileChunk holds into the engine; a failed load puts the bank back.
void FxbFile_LoadFileChunk(ArpEngine* engine, int32_t* position, char* errorText);
// Reads the program file at path into FileChunk and checks its header.
bool FxpFile_ReadFileChunk(PresetFile* file, const char* path, char* errorText);
// Loads the program file FileChunk holds into the program; a failed load puts the program
// back.
void FxpFile_LoadFileChunk(ArpEngine* engine, int32_t program, char* errorText);

// Assembles the bank file, or the program's file, in FileChunk.
void FxbFile_BuildFileChunk(ArpEngine* engine);
void FxpFile_BuildFileChunk(ArpEngine* engine, int32_t program);
// Writes the file FileChunk holds to path (a bank file to the factory build path coded).
void FxbFile_WriteFileChunk(PresetFile* file, const char* path, char* errorText);
void FxpFile_WriteFileChunk(PresetFile* file, const char* path, char* errorText);

// Opens path for binary reading into file and returns its size. 0 with a message when it
// cannot be opened, is empty, or is larger than a chunk's 80,000 bytes; the file is then
// closed.
int32_t File_OpenForRead(PresetFile* file, const char* path, char* errorText);
// The bytes read, 0 with a message on a short read. The file stays open.
int32_t File_ReadBytes(PresetFile* file, int32_t count, void* destination, char* errorText);
// Opens path for binary writing into file. A regular file, or none yet, is written as a
// temporary file in its folder (a symbolic link's target's folder, the link stays); anything
// else (a device, a pipe) is written in place. False with a message when it cannot be opened.
bool File_OpenForWrite(PresetFile* file, const char* path, char* errorText);
// The bytes written, 0 with a message on a short write, which also closes the file.
int32_t File_WriteBytes(PresetFile* file, const void* source, int32_t count, char* errorText);
// Flushes the written file to the disk, closes it and puts it in place of the destination.
// False with a message when any step fails; the destination then keeps its old bytes.
bool File_Commit(PresetFile* file, char* errorText);
// Closes the file if it is open, dropping an uncommitted temporary file; false when closing
// reports an error (a write it lost).
bool File_Close(PresetFile* file);
