// The preset files' file primitives. An export never rewrites a regular file in place: the
// new bytes go to a temporary file in the same folder, reach the disk, and only then replace
// the old file by a rename, so a full disk or a removed drive leaves the old file whole.
#include "core/persist/bank_chunk.h"
#include "core/persist/preset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
void Error_Set(char* errorText, const char* text)
{
    std::snprintf(errorText, kErrorTextLength, "%s", text);
}

bool Path_Copy(char* to, const char* from)
{
    return std::snprintf(to, kPresetPathLength, "%s", from) < kPresetPathLength;
}

// Where an export to path is put by a rename: path, or the target of the symbolic link path
// is. False for anything else (a device, a pipe, a folder, a dangling link): written in place.
bool File_ReplaceTarget(const char* path, char* target, struct stat* old, bool* exists)
{
    *exists = false;
    if (lstat(path, old) != 0) return errno == ENOENT && Path_Copy(target, path);
    if (S_ISLNK(old->st_mode))
    {
        static_assert(kPresetPathLength >= PATH_MAX, "realpath writes up to PATH_MAX bytes");
        if (!realpath(path, target) || stat(target, old) != 0) return false;
    }
    else if (!Path_Copy(target, path))
        return false;
    *exists = true;
    return S_ISREG(old->st_mode);
}

// Creates a new file beside target, with the old file's permissions when there is one.
int File_CreateTemporary(const char* target, const struct stat* old, bool exists, char* temporary)
{
    static std::atomic<unsigned> serial{0};
    const char* slash = std::strrchr(target, '/');
    const int folderLength = slash ? int(slash - target) + 1 : 0;
    for (int attempt = 0; attempt < 100; attempt++)
    {
        int n = std::snprintf(temporary, kPresetPathLength, "%.*s.nimbrel-%ld-%u.tmp", folderLength, target,
                              long(getpid()), serial++);
        if (n >= kPresetPathLength) break;
        int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            if (exists) fchmod(fd, old->st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    temporary[0] = 0;
    return -1;
}
} // namespace

bool File_OpenForWrite(PresetFile* file, const char* path, char* errorText)
{
    File_Close(file);
    struct stat old;
    bool exists = false;
    if (!File_ReplaceTarget(path, file->replaced, &old, &exists))
    {
        file->replaced[0] = 0;
        file->handle = std::fopen(path, "wb");
    }
    else
    {
        int fd = File_CreateTemporary(file->replaced, &old, exists, file->temporary);
        if (fd >= 0)
        {
            file->handle = fdopen(fd, "wb");
            if (!file->handle) close(fd);
        }
    }
    if (!file->handle)
    {
        File_Close(file);
        Error_Set(errorText, "error: fopen()");
        return false;
    }
    return true;
}

bool File_Commit(PresetFile* file, char* errorText)
{
    const char* failed = nullptr;
    if (!file->handle || std::fflush(file->handle) != 0)
        failed = "error: fclose()";
    else if (file->temporary[0] && fsync(fileno(file->handle)) != 0)
        failed = "error: fsync()";
    else
    {
        bool closed = std::fclose(file->handle) == 0;
        file->handle = nullptr;
        if (!closed)
            failed = "error: fclose()";
        else if (file->temporary[0] && std::rename(file->temporary, file->replaced) != 0)
            failed = "error: rename()";
        else
            file->temporary[0] = 0;
    }
    File_Close(file); // on a failure, drops the temporary file
    if (failed) Error_Set(errorText, failed);
    return !failed;
}

int32_t File_OpenForRead(PresetFile* file, const char* path, char* errorText)
{
    File_Close(file);
    file->handle = std::fopen(path, "rb");
    if (!file->handle)
    {
        Error_Set(errorText, "error: fopen()");
        return 0;
    }
    // A folder opens as a stream too; its first read fails.
    bool readable = std::fgetc(file->handle) != EOF || !std::ferror(file->handle);
    long size = -1;
    if (readable && std::fseek(file->handle, 0, SEEK_END) == 0) size = std::ftell(file->handle);
    if (!readable)
        Error_Set(errorText, "error: fread()");
    else if (size < 0)
        Error_Set(errorText, "error: fseek()");
    else if (size == 0)
        Error_Set(errorText, "error: empty file");
    else if (size > kBankChunkCapacity)
        std::snprintf(errorText, kErrorTextLength, "error: file too large (%ld bytes, at most %d)", size,
                      int(kBankChunkCapacity));
    else
    {
        std::rewind(file->handle);
        return int32_t(size);
    }
    File_Close(file);
    return 0;
}

int32_t File_ReadBytes(PresetFile* file, int32_t count, void* destination, char* errorText)
{
    size_t read = file->handle && count > 0 ? std::fread(destination, 1, size_t(count), file->handle) : 0;
    if (count <= 0 || read < size_t(count))
    {
        std::snprintf(errorText, kErrorTextLength, "error: fread(), missing bytes %02d",
                      int(count > 0 ? count - int32_t(read) : 0));
        return 0;
    }
    return count;
}

int32_t File_WriteBytes(PresetFile* file, const void* source, int32_t count, char* errorText)
{
    size_t written = file->handle && count > 0 ? std::fwrite(source, 1, size_t(count), file->handle) : 0;
    if (count <= 0 || written < size_t(count))
    {
        std::snprintf(errorText, kErrorTextLength, "error: fwrite: missing bytes %02d",
                      int(count > 0 ? count - int32_t(written) : 0));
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
    if (file->temporary[0])
    {
        unlink(file->temporary);
        file->temporary[0] = 0;
    }
    return ok;
}
