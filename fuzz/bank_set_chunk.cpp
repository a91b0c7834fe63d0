// Any bytes as a bank chunk: the reader stays inside its buffer, leaves every value in
// range, and a bank it read completely writes and reads back byte for byte.
#include "fuzz/fuzz_support.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArpEngine* engine = Fuzz_FreshEngine();
    char error[kErrorTextLength];
    Bank_SetChunk(engine, Fuzz_ChunkOf(data, size), 0, error);
    Fuzz_Require(std::memchr(error, 0, sizeof error) != nullptr);
    Fuzz_CheckRanges(engine);
    if (error[0]) return 0;
    Fuzz_Require(engine->BankParams[Par::CurChain] < engine->BankParams[Par::NumChains]);

    static BankChunk first, second;
    first.length = 0;
    Bank_GetChunk(engine, &first);
    ArpEngine* again = Fuzz_FreshEngine();
    Bank_SetChunk(again, &first, 0, error);
    Fuzz_Require(error[0] == 0);
    second.length = 0;
    Bank_GetChunk(again, &second);
    Fuzz_Require(first.length == second.length &&
                 std::memcmp(first.data, second.data, size_t(first.length)) == 0);
    return 0;
}
