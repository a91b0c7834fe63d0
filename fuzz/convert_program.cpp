// Any bytes as an older program record: Convert_Program stays inside the buffer, and either
// converts (position 0) or leaves the chunk exactly as it was.
#include "core/persist/bank_chunk.h"
#include "core/persist/convert.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

static BankChunk chunk, before;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A record is read inside a bank or behind a program-file header; the first byte picks.
    const int32_t start = size > 0 && (data[0] & 1) ? 60 : 0;
    const size_t room = size_t(kBankChunkCapacity - start);
    const size_t n = size < room ? size : room;
    std::memset(&chunk, 0, sizeof chunk);
    if (n) std::memcpy(chunk.data + start, data, n);
    chunk.length = start + int32_t(n);
    before = chunk;

    int32_t position = start;
    Convert_Program(&chunk, &position);
    Fuzz_Require(chunk.length >= 0 && chunk.length <= kBankChunkCapacity);
    Fuzz_Require(position == 0 || position == start);
    if (position == start && start != 0) Fuzz_Require(std::memcmp(&chunk, &before, sizeof chunk) == 0);
    return 0;
}
