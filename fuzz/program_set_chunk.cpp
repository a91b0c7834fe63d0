// Any bytes as a program record (the body of a program file): the reader stays inside its
// buffer and leaves the program's values in range.
#include "fuzz/fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArpEngine* engine = Fuzz_FreshEngine();
    char error[kErrorTextLength];
    const int32_t end = Program_SetChunk(engine, Fuzz_ChunkOf(data, size), 5, 0, 1, error);
    Fuzz_Require(end >= 0 && end <= kBankChunkCapacity);
    Fuzz_Require(std::memchr(error, 0, sizeof error) != nullptr);
    Fuzz_CheckProgram(engine, 5);
    return 0;
}
