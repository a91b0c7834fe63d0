/*
 * Answers questions about folders, files, the clock and the network through Win32, and opens paths
 * with the shell. System calls that take or give text are the wide ones, and text is converted
 * between UTF-8 and UTF-16 on the way in and out. The folder functions empty the caller's buffer,
 * ask the system and return what Utf8_CopyOut says of the result. Listing checks the system's
 * finds a second time with matches, and opening turns the shell's code into words. No state is
 * kept between calls.
 */
#include "framework/platform/platform.h"
#include "framework/platform/win32_utf8.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The full path of a module (nullptr: the program), however long; "" when unknown.
std::wstring modulePath(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        // Returns the length without the closing zero on success, so a path that fits gives less
        // than the buffer's size.
        const DWORD n = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        // A cut path fills the buffer exactly; try again with room for it.
        if (n < path.size()) return path.substr(0, n);
        // The sizes tried are 260, 520 and so on to 33280, which is more than the longest path
        // Windows allows; a path cut even there ends the search.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

// Keeps the last separator, of either kind. A path without one, such as the "" of a failed
// modulePath, is passed on as an empty text.
bool folderOf(const std::wstring& path, char* out, int32_t capacity)
{
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return Utf8_CopyOut({}, out, capacity);
    return Utf8_CopyOut(Utf8_FromWide(path.substr(0, cut + 1).c_str()), out, capacity);
}

// Folds only A to Z, so accented letters must match in case.
wchar_t lower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
}

// '*' and '?' as the file system matches them, without its short-name quirks ("*.ini"
// must not find "a.inix" through the short name A~1.INI). A leading '.' is matched only
// by a '.' of the pattern, as elsewhere.
bool matches(const wchar_t* wild, const wchar_t* name)
{
    // Checked once, at the start of the name; later dots are ordinary characters.
    if (*name == L'.' && *wild != L'.') return false;
    // The last '*' seen, and where in the name the text after it was last tried. Going back to the
    // last star is enough, since an earlier one could gain nothing by covering more.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*name)
    {
        if (*wild == L'*')
        {
            // The star first covers nothing and grows only when what follows it fails.
            star = wild++;
            resume = name;
        }
        else if (*wild == L'?' || (*wild && lower(*wild) == lower(*name)))
        {
            ++wild;
            ++name;
        }
        else if (star)
        {
            // Lets the star cover one more character and tries again. For "*.ini" and "a.b.ini"
            // the first dot matches but 'b' is not 'i', so the star grows until it covers "a.b"
            // and the rest fits.
            wild = star + 1;
            name = ++resume;
        }
        else
            return false;
    }
    // Stars left at the end match the empty rest, so "a*" finds "a"; anything else left means the
    // name was too short.
    while (*wild == L'*')
        ++wild;
    return *wild == 0;
}

} // namespace

bool Platform_ModuleFolder(char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    HMODULE module = nullptr;
    // Finds the module by an address inside it, which gives this library and not the program. The
    // reference count stays as it was, so there is no handle to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&Platform_ModuleFolder), &module))
        return false;
    return folderOf(modulePath(module), out, capacity);
}

bool Platform_HostFolder(char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    return folderOf(modulePath(nullptr), out, capacity);
}

bool Platform_AppDataFolder(char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    // The wide call: a user name outside the ANSI code page still gives a usable folder.
    wchar_t folder[MAX_PATH] = {};
    // The buffer has the MAX_PATH characters this call requires, as it isn't told the size.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return false;
    return Utf8_CopyOut(Utf8_FromWide(folder), out, capacity);
}

int32_t Platform_ListFiles(const char* pattern, char (*slots)[kFileNameSlot], int32_t capacity)
{
    if (!pattern || !slots || capacity <= 0) return 0;
    std::wstring wpattern;
    if (!Utf8_ToWide(pattern, &wpattern) || wpattern.empty()) return 0;
    const size_t cut = wpattern.find_last_of(L"\\/");
    // The part after the last separator, or the whole pattern when there is none, is what matches
    // tests the bare names against.
    const std::wstring wild = cut == std::wstring::npos ? wpattern : wpattern.substr(cut + 1);
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileExW(wpattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return 0;
    std::vector<std::string> names;
    do
    {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // The system's own search is a first sieve; this decides.
        if (!matches(wild.c_str(), found.cFileName)) continue;
        std::string name = Utf8_FromWide(found.cFileName);
        // The limit counts UTF-8 bytes, not letters: 40 two-byte letters make 80 bytes and are
        // left out. A name whose conversion comes out empty is skipped as well.
        if (!name.empty() && name.size() < size_t(kFileNameSlot)) names.push_back(std::move(name));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    // Sorting before the cut to capacity keeps the choice of names independent of the order in
    // which the system found them.
    std::sort(names.begin(), names.end());
    const int32_t n = std::min<int32_t>(int32_t(names.size()), capacity);
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(slots[i], names[size_t(i)].c_str(), names[size_t(i)].size() + 1);
    return n;
}

namespace
{

// Always false, so a caller can give the reason and fail in one expression. A null why is allowed,
// and a long text is cut to fit.
bool say(char* why, int32_t capacity, const char* text)
{
    if (why && capacity > 0) std::snprintf(why, size_t(capacity), "%s", text);
    return false;
}

// What the shell's answer to an open (32 or below) tells.
const char* shellFailure(INT_PTR code)
{
    // The shell mixes its own SE_ERR codes with system ones in the range up to 32; several that
    // mean the same to a user share one clause.
    switch (code)
    {
    case 0:
    case SE_ERR_OOM:
        return "the system is out of memory";
    case SE_ERR_FNF:
        return "the shell found no such file";
    case SE_ERR_PNF:
        return "the shell found no such folder";
    case SE_ERR_ACCESSDENIED:
        return "the shell was denied access";
    case ERROR_BAD_FORMAT:
        return "the program to open it with is damaged";
    case SE_ERR_SHARE:
        return "another program holds it";
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
        return "no program is set to open it";
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY:
        return "the program to open it with did not answer";
    case SE_ERR_DLLNOTFOUND:
        return "a library the shell needs is missing";
    default:
        return "the shell could not open it";
    }
}

} // namespace

bool Platform_OpenPath(const char* path, char* why, int32_t capacity)
{
    // Cleared first, so after a success there is no old reason left in it.
    if (why && capacity > 0) why[0] = 0;
    // The path is the one thing the shell opens, never part of a command line.
    std::wstring wpath;
    if (!path || !*path) return say(why, capacity, "there is nothing to open");
    if (!Utf8_ToWide(path, &wpath)) return say(why, capacity, "its name is not valid text");
    // The returned handle is really a number, and above 32 means success. A 2, for example, is
    // SE_ERR_FNF and becomes "the shell found no such file".
    const INT_PTR r = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wpath.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return r > 32 || say(why, capacity, shellFailure(r));
}

bool Platform_DocumentsFolder(char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    // The Documents known folder, by the same wide call as the application-data folder.
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder))) return false;
    std::string text = Utf8_FromWide(folder);
    // Must precede the look at the last character, which an empty text doesn't have.
    if (text.empty()) return false;
    if (text.back() != '\\' && text.back() != '/') text += '\\';
    return Utf8_CopyOut(text, out, capacity);
}

uint32_t Platform_Milliseconds()
{
    // Keeps the low 32 bits, so it returns to zero about every 49.7 days; compare readings by
    // unsigned subtraction. The system's counter moves in steps of some 10 to 16 ms, so two close
    // readings can be equal.
    return uint32_t(GetTickCount64());
}

bool Platform_HasInternetConnection()
{
    // The call reports the kind of connection here; just its yes or no is used.
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}
