/*
 * Codes and expands byte runs between chunk buffers: a run of two or more equal bytes, or any
 * 0xF0, becomes 0xF0, the byte and a count up to 255, and other bytes stand for themselves.
 * RLE_Compress takes its input from the shared RleScratch, so the caller fills that first, while
 * RLE_Expand reads from the caller's pointer. Both write out from offset 0, and output that would
 * pass the capacity leaves it empty.
 */
#include "core/persist/rle.h"

#include <cstdint>
#include <cstring>

namespace
{

constexpr uint8_t kEscape = 0xF0;
constexpr int32_t kMaxRun = 255;

void refuse(BankChunk* out, int32_t written)
{
    std::memset(out->data, 0, size_t(written));
    out->length = 0;
}

bool overlaps(const BankChunk* out, const uint8_t* source, int32_t count)
{
    auto lo = reinterpret_cast<uintptr_t>(out->data);
    auto hi = lo + sizeof out->data;
    auto s = reinterpret_cast<uintptr_t>(source);
    return s < hi && s + uintptr_t(count) > lo;
}

} // namespace

bool RLE_Compress(BankChunk* out)
{
    const int32_t n = RleScratch.length;
    if (out == &RleScratch || n > kBankChunkCapacity)
    {
        // When out is RleScratch itself its length is left alone, as clearing it would lose the
        // input.
        if (out != &RleScratch) out->length = 0;
        return false;
    }
    const uint8_t* in = RleScratch.data;
    int32_t o = 0;
    for (int32_t i = 0; i < n;)
    {
        const uint8_t b = in[i];
        int32_t run = 1;
        while (run < kMaxRun && i + run < n && in[i + run] == b)
            ++run;
        // A lone 0xF0 is coded as F0 F0 01, since a bare one would read as the start of a run. A
        // pair such as 41 41 grows to F0 41 02, so the coded form can be longer than the input.
        const int32_t need = (run >= 2 || b == kEscape) ? 3 : 1;
        if (o + need > kBankChunkCapacity)
        {
            refuse(out, o);
            return false;
        }
        if (need == 3)
        {
            out->data[o++] = kEscape;
            out->data[o++] = b;
            out->data[o++] = uint8_t(run);
        }
        else
        {
            out->data[o++] = b;
        }
        i += run;
    }
    out->length = o;
    return true;
}

bool RLE_Expand(BankChunk* out, const uint8_t* source, int32_t count)
{
    if (count < 1)
    {
        out->length = 0;
        return true;
    }
    if (!source || overlaps(out, source, count))
    {
        out->length = 0;
        return false;
    }
    int32_t o = 0;
    for (int32_t i = 0; i < count;)
    {
        if (source[i] != kEscape)
        {
            if (o >= kBankChunkCapacity)
            {
                refuse(out, o);
                return false;
            }
            out->data[o++] = source[i++];
            continue;
        }
        // A run cut off by the end of the input is refused: its two bytes lie outside it.
        if (count - i < 3)
        {
            refuse(out, o);
            return false;
        }
        const uint8_t b = source[i + 1];
        const int32_t run = source[i + 2];
        if (o + run > kBankChunkCapacity)
        {
            refuse(out, o);
            return false;
        }
        std::memset(out->data + o, b, size_t(run));
        o += run;
        i += 3;
    }
    out->length = o;
    return true;
}
