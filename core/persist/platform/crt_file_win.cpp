#include "core/persist/crt_file.h"

#include <windows.h>

#include <cerrno>
#include <string>

namespace
{

// The system's 8-bit texts are UTF-8; an invalid sequence names no file.
bool widen(const char* text, std::wstring* out)
{
    out->clear();
    if (!text) return false;
    if (!*text) return true;
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (n <= 0) return false;
    out->resize(size_t(n));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out->data(), n) != n) return false;
    out->resize(size_t(n) - 1);
    return true;
}

} // namespace

FILE* Crt_OpenFile(const char* path, const char* mode)
{
    std::wstring wpath, wmode;
    if (!path || !*path || !widen(path, &wpath) || !widen(mode, &wmode)) return nullptr;
    return _wfopen(wpath.c_str(), wmode.c_str());
}

int32_t Crt_MakeDirectory(const char* path)
{
    std::wstring wpath;
    if (!path || !*path || !widen(path, &wpath)) return ENOENT;
    if (CreateDirectoryW(wpath.c_str(), nullptr)) return 0;
    switch (GetLastError())
    {
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    default:
        return EIO;
    }
}

bool Crt_ReplaceFile(const char* from, const char* to)
{
    // The C library's rename refuses an existing target here; the settings file always is one.
    std::wstring wfrom, wto;
    return from && to && widen(from, &wfrom) && widen(to, &wto) &&
           MoveFileExW(wfrom.c_str(), wto.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Crt_RemoveFile(const char* path)
{
    std::wstring wpath;
    return path && widen(path, &wpath) && DeleteFileW(wpath.c_str()) != 0;
}
