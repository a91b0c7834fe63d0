// The preset files' file primitives. An export never rewrites a regular file in place: the
// new bytes go to a temporary file in the same folder, reach the disk, and only then replace
// the old file by a rename, so a full disk or a removed drive leaves the old file whole.
#include "core/persist/bank_chunk.h"
#include "core/persist/crt_file.h"
#include "core/persist/error_text.h"
#include "core/persist/preset_file.h"

#include <cstring>

// Crt_ReplacementTarget decides the way: when it succeeds, the stream writes to a temporary file
// beside replaced; otherwise path is opened in place and temporary stays empty, which is how
// File_Commit later knows there is nothing to sync or rename.
bool File_OpenForWrite(PresetFile* file, const char* path, char* errorText)
{
    // Ends whatever the object still had open and clears temporary, so a leftover name cannot be
    // renamed over this export's destination.
    File_Close(file);
    if (!Crt_ReplacementTarget(path, file->replaced, kPresetPathLength))
    {
        file->replaced[0] = 0;
        file->handle = Crt_OpenFile(path, "wb");
    }
    else
        file->handle = Crt_CreateBeside(file->replaced, file->temporary, kPresetPathLength);
    if (!file->handle)
    {
        File_Close(file);
        Error_SetExplained(errorText, "The file could not be created.", "error: fopen()");
        return false;
    }
    return true;
}

bool File_Commit(PresetFile* file, char* errorText)
{
    const char* failed = nullptr;
    // The flush hands stdio's buffer to the system before the sync, or the sync would miss the
    // last bytes. A null handle fails here too, so a commit after a short File_WriteBytes, which
    // closes the file, cannot replace the old file.
    if (!file->handle || std::fflush(file->handle) != 0)
        failed = "error: fclose()";
    else if (file->temporary[0] && !Crt_SyncFile(file->handle))
        failed = "error: fsync()";
    else
    {
        // The file is closed before the rename, and handle is cleared whatever fclose returns: the
        // stream is gone even on an error, and File_Close below would otherwise close it twice.
        bool closed = std::fclose(file->handle) == 0;
        file->handle = nullptr;
        if (!closed)
            failed = "error: fclose()";
        else if (file->temporary[0] && !Crt_ReplaceFile(file->temporary, file->replaced))
            failed = "error: rename()";
        else
            file->temporary[0] = 0;
    }
    File_Close(file); // on a failure, drops the temporary file
    if (failed) Error_SetExplained(errorText, "The file could not be saved.", failed);
    return !failed;
}

int32_t File_OpenForRead(PresetFile* file, const char* path, char* errorText)
{
    File_Close(file);
    file->handle = Crt_OpenFile(path, "rb");
    if (!file->handle)
    {
        Error_SetExplained(errorText, "The file could not be opened.", "error: fopen()");
        return 0;
    }
    // A folder opens as a stream too; its first read fails.
    bool readable = std::fgetc(file->handle) != EOF || !std::ferror(file->handle);
    // Stays -1 when the seek fails, and ftell gives -1 on failure as well, so one test for a
    // negative size covers both.
    long size = -1;
    if (readable && std::fseek(file->handle, 0, SEEK_END) == 0) size = std::ftell(file->handle);
    char detail[kErrorTextLength];
    std::snprintf(detail, sizeof detail, "error: file too large (%ld bytes, at most %d)", size,
                  int(kBankChunkCapacity));
    if (!readable)
        Error_SetExplained(errorText, "The file could not be read.", "error: fread()");
    else if (size < 0)
        Error_SetExplained(errorText, "The file could not be read.", "error: fseek()");
    else if (size == 0)
        Error_SetExplained(errorText, "The file is empty.", "error: empty file");
    else if (size > kBankChunkCapacity)
        Error_SetExplained(errorText, "The file is too large to be a preset.", detail);
    else
    {
        // Undoes the probe read and the seek, so the caller's first File_ReadBytes starts at byte
        // 0.
        std::rewind(file->handle);
        return int32_t(size);
    }
    File_Close(file);
    return 0;
}

int32_t File_ReadBytes(PresetFile* file, int32_t count, void* destination, char* errorText)
{
    // A null handle or a count of 0 or less reads nothing and ends in the failure branch. With
    // count 160 and 100 bytes left, the message says 60 are missing.
    size_t read = file->handle && count > 0 ? std::fread(destination, 1, size_t(count), file->handle) : 0;
    if (count <= 0 || read < size_t(count))
    {
        char detail[kErrorTextLength];
        std::snprintf(detail, sizeof detail, "error: fread(), missing bytes %02d",
                      int(count > 0 ? count - int32_t(read) : 0));
        Error_SetExplained(errorText, "The file could not be read to its end.", detail);
        return 0;
    }
    return count;
}

int32_t File_WriteBytes(PresetFile* file, const void* source, int32_t count, char* errorText)
{
    size_t written = file->handle && count > 0 ? std::fwrite(source, 1, size_t(count), file->handle) : 0;
    if (count <= 0 || written < size_t(count))
    {
        char detail[kErrorTextLength];
        std::snprintf(detail, sizeof detail, "error: fwrite: missing bytes %02d",
                      int(count > 0 ? count - int32_t(written) : 0));
        Error_SetExplained(errorText, "The file could not be written whole; the disk may be full.", detail);
        // Closing also deletes the temporary file, so a half-written export never gets as far as
        // the rename.
        File_Close(file);
        return 0;
    }
    return count;
}

bool File_Close(PresetFile* file)
{
    bool ok = true;
    if (file->handle)
    {
        ok = std::fclose(file->handle) == 0;
        file->handle = nullptr;
    }
    // File_Commit clears the name once the rename is done, so a finished export is not deleted
    // here.
    if (file->temporary[0])
    {
        Crt_RemoveFile(file->temporary);
        file->temporary[0] = 0;
    }
    return ok;
}
