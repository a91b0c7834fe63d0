/*
 * Carries out the path and stream calls with POSIX functions, passing paths on as plain bytes. The
 * temporary file is made in the target's own folder, because rename cannot move a file between
 * file systems.
 */
#include "core/persist/crt_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

FILE* Crt_OpenFile(const char* path, const char* mode)
{
    if (!path || !*path || !mode) return nullptr;
    return std::fopen(path, mode);
}

int32_t Crt_MakeDirectory(const char* path)
{
    if (!path || !*path) return ENOENT;
    return mkdir(path, 0755) == 0 ? 0 : errno;
}

bool Crt_ReplaceFile(const char* from, const char* to)
{
    return from && to && std::rename(from, to) == 0;
}

bool Crt_RemoveFile(const char* path)
{
    return path && std::remove(path) == 0;
}

bool Crt_ReplacementTarget(const char* path, char* target, int32_t capacity)
{
    if (!path || !target || capacity <= 0) return false;
    target[0] = 0;
    auto copy = [&](const char* from)
    { return std::snprintf(target, size_t(capacity), "%s", from) < capacity; };
    struct stat old;
    // lstat sees the link itself, so a dangling link is not mistaken for a free name; realpath
    // then refuses it.
    if (lstat(path, &old) != 0) return errno == ENOENT && copy(path);
    if (S_ISLNK(old.st_mode))
    {
        char resolved[PATH_MAX];
        if (!realpath(path, resolved) || stat(resolved, &old) != 0 || !copy(resolved)) return false;
    }
    else if (!copy(path))
        return false;
    return S_ISREG(old.st_mode);
}

FILE* Crt_CreateBeside(const char* target, char* temporary, int32_t capacity)
{
    static std::atomic<unsigned> serial{0};
    if (!target || !temporary || capacity <= 0) return nullptr;
    struct stat old;
    const bool exists = stat(target, &old) == 0;
    const char* slash = std::strrchr(target, '/');
    const int folderLength = slash ? int(slash - target) + 1 : 0;
    for (int attempt = 0; attempt < 100; attempt++)
    {
        // The folder keeps its slash: "/a/b.fxb" gives length 3, "/a/". Without a slash the length
        // is 0 and the file lands in the current folder.
        const int n = std::snprintf(temporary, size_t(capacity), "%.*s.nimbrel-%ld-%u.tmp", folderLength,
                                    target, long(getpid()), serial++);
        if (n >= capacity) break;
        const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            // Unlike the mode given to open, fchmod is not trimmed by the umask.
            if (exists) fchmod(fd, old.st_mode & 07777);
            if (FILE* f = fdopen(fd, "wb")) return f;
            close(fd);
            unlink(temporary);
            break;
        }
        // A taken name is worth another try with the next serial; other errors would repeat.
        if (errno != EEXIST) break;
    }
    temporary[0] = 0;
    return nullptr;
}

bool Crt_SyncFile(FILE* f)
{
    // fflush must come first: fsync does not see bytes still in the stream's buffer.
    return f && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
}
