#include "framework/text_encoding.h"

namespace
{

constexpr int32_t kBrokenSequence = -1;

// The character at p and its length in bytes. A broken sequence ends before the first byte
// that does not fit it (that byte starts the next character), so a terminator is never read
// past.
int32_t utf8Next(const uint8_t* p, int32_t* length)
{
    const uint8_t lead = p[0];
    *length = 1;
    if (lead < 0x80) return lead;
    int32_t follow = 0;
    int32_t code = 0;
    // The limits for the second byte, which some leads narrow; the loop resets them for the bytes
    // after it.
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        follow = 1;
        code = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        follow = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        follow = 3;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // beyond U+10FFFF
    }
    else
        return kBrokenSequence;
    for (int32_t k = 1; k <= follow; ++k)
    {
        const uint8_t next = p[k];
        // In E2 82 41 the 41 fails at k = 2, so the length is 2 and the next call starts at the
        // 41.
        if (next < low || next > high)
        {
            *length = k;
            return kBrokenSequence;
        }
        low = 0x80;
        high = 0xBF;
        code = code << 6 | (next & 0x3F);
    }
    *length = follow + 1;
    return code;
}

} // namespace

std::string Text_Latin1ToUtf8(const char* text)
{
    std::string out;
    for (const char* p = text; p && *p; ++p)
    {
        const uint8_t c = uint8_t(*p);
        if (c < 0x80)
            out += char(c);
        else
        {
            // 0xE9 becomes C3 A9: its top two bits go into the lead, the low six into the second
            // byte.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring Text_Latin1ToWide(const char* text)
{
    std::wstring out;
    for (const char* p = text; p && *p; ++p)
        out += wchar_t(uint8_t(*p));
    return out;
}

bool Text_Utf8ToLatin1(const char* text, char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    int32_t n = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text ? text : "");
    while (*p)
    {
        // Keeps the last byte for the terminator. Capacity 4 takes three characters and returns
        // true; a fourth makes it false.
        if (n == capacity - 1)
        {
            out[n] = 0;
            return false;
        }
        int32_t length = 0;
        const int32_t code = utf8Next(p, &length);
        out[n++] = code >= 0 && code <= 0xFF ? char(code) : kTextStandIn;
        p += length;
    }
    out[n] = 0;
    return true;
}
