// Convert_Bank on any bytes: stays inside the buffer, and either converts (position 8,
// the prefix in front) or leaves the chunk exactly as it was.
#include "core/persist/bank_chunk.h"
#include "core/persist/convert.h"

#include <cstdint>
#include <cstring>

static BankChunk chunk, before;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(kBankChunkCapacity)) return -1;
    // A bank is read at 0 (host state) or behind a bank-file header; the first byte picks.
    int32_t start = size > 0 && (data[0] & 1) ? 160 : 0;
    std::memset(&chunk, 0, sizeof chunk);
    size_t n = size < size_t(kBankChunkCapacity - start) ? size : size_t(kBankChunkCapacity - start);
    std::memcpy(chunk.data + start, data, n);
    chunk.length = start + int32_t(n);
    before = chunk;

    int32_t position = start;
    int32_t version = Convert_Bank(&chunk, &position);
    if (chunk.length < 0 || chunk.length > kBankChunkCapacity) __builtin_trap();
    if (version >= 8 && version <= 16)
    {
        if (position != 8 || std::memcmp(chunk.data, "tffp", 4) != 0) __builtin_trap();
    }
    else if (std::memcmp(&chunk, &before, sizeof chunk) != 0)
        __builtin_trap();
    return 0;
}
