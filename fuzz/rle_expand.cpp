// Any bytes as run-length code: the expansion reads only its input, stays inside its
// buffer, and what it gives codes and expands back to itself.
#include "core/persist/rle.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static BankChunk plain, coded, again;
    if (size > size_t(2 * kBankChunkCapacity)) return 0;
    if (!RLE_Expand(&plain, data, int32_t(size)))
    {
        Fuzz_Require(plain.length == 0);
        return 0;
    }
    Fuzz_Require(plain.length >= 0 && plain.length <= kBankChunkCapacity);
    RleScratch.length = plain.length;
    std::memcpy(RleScratch.data, plain.data, size_t(plain.length));
    if (!RLE_Compress(&coded))
    {
        Fuzz_Require(coded.length == 0);
        return 0;
    }
    Fuzz_Require(coded.length <= kBankChunkCapacity);
    Fuzz_Require(RLE_Expand(&again, coded.data, coded.length));
    Fuzz_Require(again.length == plain.length &&
                 std::memcmp(again.data, plain.data, size_t(plain.length)) == 0);
    return 0;
}
