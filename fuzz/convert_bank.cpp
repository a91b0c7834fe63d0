// Any bytes as an older bank: Convert_Bank stays inside the buffer, and either converts
// (position 8, the prefix in front) or leaves the chunk exactly as it was.
#include "core/persist/bank_chunk.h"
#include "core/persist/convert.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

static BankChunk chunk, before;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A bank is read at 0 (host state) or behind a bank-file header; the first byte picks.
    const int32_t start = size > 0 && (data[0] & 1) ? 160 : 0;
    const size_t room = size_t(kBankChunkCapacity - start);
    const size_t n = size < room ? size : room;
    std::memset(&chunk, 0, sizeof chunk);
    if (n) std::memcpy(chunk.data + start, data, n);
    chunk.length = start + int32_t(n);
    before = chunk;

    int32_t position = start;
    const int32_t version = Convert_Bank(&chunk, &position);
    Fuzz_Require(chunk.length >= 0 && chunk.length <= kBankChunkCapacity);
    if (version >= 8 && version <= 16)
        Fuzz_Require(position == 8 && std::memcmp(chunk.data, "tffp", 4) == 0);
    else
        Fuzz_Require(std::memcmp(&chunk, &before, sizeof chunk) == 0);
    return 0;
}
