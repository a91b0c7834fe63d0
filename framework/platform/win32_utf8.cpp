/*
 * Converts between UTF-8 and UTF-16 in two calls, one to measure and one to fill, and copies text
 * whole or not at all into a caller's buffer.
 */
#include "framework/platform/win32_utf8.h"

#include <windows.h>

#include <cstring>

bool Utf8_ToWide(const char* text, std::wstring* out)
{
    out->clear();
    if (!text) return false;
    if (!*text) return true;
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (n <= 0) return false;
    // n counts the terminator, as the length passed is -1: "é" gives 2, cut to 1 below.
    out->resize(size_t(n));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out->data(), n) != n)
    {
        out->clear();
        return false;
    }
    out->resize(size_t(n) - 1);
    return true;
}

std::string Utf8_FromWide(const wchar_t* text)
{
    if (!text || !*text) return {};
    // Without flags an unpaired surrogate becomes U+FFFD instead of failing.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr) != n) return {};
    out.resize(size_t(n) - 1);
    return out;
}

bool Utf8_CopyOut(const std::string& text, char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    // Empty text, which Utf8_FromWide returns on failure, is refused too; 4 bytes need a capacity
    // of 5.
    if (text.empty() || text.size() >= size_t(capacity)) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}
