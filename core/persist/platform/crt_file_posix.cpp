#include "core/persist/crt_file.h"

#include <cerrno>
#include <sys/stat.h>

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
