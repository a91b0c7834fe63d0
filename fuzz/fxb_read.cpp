// Any file as a bank file: an error text and the bank as it was, or a loaded bank with
// every value in range; never a crash, and the file is closed afterwards.
#include "core/persist/preset_file.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = Fuzz_FileOf(data, size, ".fxb");
    if (!path) return 0;

    ArpEngine* engine = Fuzz_FreshEngine();
    PresetFile file;
    char error[kErrorTextLength];
    int32_t position = 0;
    FxbFile_Read(engine, &file, path, &position, error);
    Fuzz_Require(file.handle == nullptr);
    Fuzz_Require(std::memchr(error, 0, sizeof error) != nullptr);
    Fuzz_CheckRanges(engine);
    return 0;
}
