/*
 * Turns UTF-8 paths into UTF-16 for the wide Windows calls and reports the outcome in the C
 * library's terms: streams, errno numbers and UTF-8 paths. The two helpers widen and narrowInto do
 * the conversions, and a path that fails to convert fails the call. A new file passes from Windows
 * handle to descriptor to stream, so its cleanup depends on how far it got.
 */
#include "core/persist/crt_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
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
    // With length -1 the count includes the closing zero: "ab" gives 3, and the last resize brings
    // the string back to 2.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (n <= 0) return false;
    out->resize(size_t(n));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out->data(), n) != n) return false;
    out->resize(size_t(n) - 1);
    return true;
}

bool narrowInto(const std::wstring& text, char* out, int32_t capacity)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // n counts the closing zero, so n equal to capacity still fits.
    if (n <= 0 || n > capacity) return false;
    return WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, n, nullptr, nullptr) == n;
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
    // Callers compare with errno numbers, so the Windows errors are mapped to them; what has no
    // case here becomes EIO.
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
    // MOVEFILE_WRITE_THROUGH makes the call return after the move has reached the disk. Without
    // MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy.
    return from && to && widen(from, &wfrom) && widen(to, &wto) &&
           MoveFileExW(wfrom.c_str(), wto.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Crt_RemoveFile(const char* path)
{
    std::wstring wpath;
    return path && widen(path, &wpath) && DeleteFileW(wpath.c_str()) != 0;
}

bool Crt_ReplacementTarget(const char* path, char* target, int32_t capacity)
{
    std::wstring wpath;
    if (!path || !target || capacity <= 0) return false;
    target[0] = 0;
    if (!*path || !widen(path, &wpath)) return false;
    const DWORD attributes = GetFileAttributesW(wpath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        const DWORD error = GetLastError();
        // A missing file in an existing folder is a free name and is its own target. A missing
        // folder reports ERROR_PATH_NOT_FOUND and gives false.
        return (error == ERROR_FILE_NOT_FOUND) && narrowInto(wpath, target, capacity);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // The file behind a link, and only a disk file: a device is written in place.
    HANDLE h = CreateFileW(wpath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Access 0 is enough to ask for type and path. As FILE_FLAG_OPEN_REPARSE_POINT is not set, the
    // handle belongs to the link's target, and a dangling link fails here.
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    std::wstring resolved(32768, L'\0');
    const DWORD n =
        GetFinalPathNameByHandleW(h, resolved.data(), DWORD(resolved.size()), FILE_NAME_NORMALIZED);
    CloseHandle(h);
    // When the buffer is too small, n is the size needed rather than the length written.
    if (!disk || n == 0 || n >= resolved.size()) return false;
    resolved.resize(n);
    // A plain file keeps the caller's spelling. For a link the prefix is taken off: \\?\C:\a
    // becomes C:\a, and \\?\UNC\server\share becomes \\server\share.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        resolved = wpath;
    else if (resolved.rfind(L"\\\\?\\UNC\\", 0) == 0)
        resolved = L"\\\\" + resolved.substr(8);
    else if (resolved.rfind(L"\\\\?\\", 0) == 0)
        resolved = resolved.substr(4);
    return narrowInto(resolved, target, capacity);
}

FILE* Crt_CreateBeside(const char* target, char* temporary, int32_t capacity)
{
    static std::atomic<unsigned> serial{0};
    std::wstring wtarget;
    if (!target || !temporary || capacity <= 0) return nullptr;
    temporary[0] = 0;
    if (!widen(target, &wtarget)) return nullptr;
    const size_t cut = wtarget.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring() : wtarget.substr(0, cut + 1);
    for (int attempt = 0; attempt < 100; attempt++)
    {
        const std::wstring name = folder + L".nimbrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(serial++) + L".tmp";
        // CREATE_NEW fails on an existing name, so no other file is overwritten; share mode 0
        // keeps others from opening it meanwhile.
        HANDLE h =
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
        {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            break;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        FILE* f = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        // Each successful step takes over the handle: the descriptor owns h, the stream owns the
        // descriptor. On failure just the outermost owner is closed, since closing an inner one
        // too would close it twice.
        if (f && narrowInto(name, temporary, capacity)) return f;
        if (f)
            std::fclose(f);
        else if (fd >= 0)
            _close(fd);
        else
            CloseHandle(h);
        // The file must be closed by now: it was opened without FILE_SHARE_DELETE, so an open
        // handle would block the deletion.
        DeleteFileW(name.c_str());
        break;
    }
    temporary[0] = 0;
    return nullptr;
}

bool Crt_SyncFile(FILE* f)
{
    if (!f || std::fflush(f) != 0) return false;
    const intptr_t h = _get_osfhandle(_fileno(f));
    return h != -1 && FlushFileBuffers(reinterpret_cast<HANDLE>(h)) != 0;
}
