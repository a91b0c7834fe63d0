/*
 * Parses numbers and reads lines from text without trusting its length or form: the parsers take
 * null as 0 and stop at the first character that does not fit, and the line reader keeps within
 * its buffer.
 */
#include "editor/infra/crt.h"

#include <cstring>
#include <ctime>

int32_t Crt_ParseInt(const char* text)
{
    if (!text) return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t v = 0;
    // Once v exceeds 2147483648 further digits are skipped, so it cannot overflow 64 bits. That
    // bound itself is kept exact, since its negation is INT32_MIN.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (v <= int64_t(INT32_MAX) + 1) v = v * 10 + (*text - '0');
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

uint32_t Crt_ParseHex(const char* text)
{
    if (!text) return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    uint32_t v = 0;
    for (;; ++text)
    {
        const char c = *text;
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = uint32_t(c - 'A' + 10);
        else
            break;
        v = v << 4 | d;
    }
    return v;
}

int64_t Crt_TimeNow()
{
    return int64_t(std::time(nullptr));
}

bool Crt_ReadLine(FILE* f, char* buf, int32_t capacity)
{
    if (!f || !buf || capacity < 2) return false;
    // A zero byte inside the line would hide its true length from strlen; with the buffer
    // filled with line ends first, the last zero is the one fgets wrote after what it read.
    std::memset(buf, '\n', size_t(capacity));
    if (!std::fgets(buf, capacity, f))
    {
        buf[0] = 0;
        return false;
    }
    size_t n = size_t(capacity);
    while (n > 0 && buf[n - 1] != 0)
        --n;
    n = n > 0 ? n - 1 : std::strlen(buf);
    // Only a full buffer without a line end has a rest to drop. With capacity 8, "abcdef" and its
    // line end fill all seven places; draining then would swallow the next line.
    if (n > 0 && buf[n - 1] != '\n' && n + 1 == size_t(capacity))
    {
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n')
        {
        }
    }
    return true;
}
