// Any file as a bank file: an error text and the bank as it was, or a loaded bank with
// every value in range; never a crash, and the file is closed afterwards.
#include "core/persist/preset_file.h"
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const struct TempPath
    {
        std::string path = "/tmp/nimbrel-fuzz-" + std::to_string(getpid()) + ".fxb";
        ~TempPath() { std::remove(path.c_str()); }
    } temp;
    std::FILE* out = std::fopen(temp.path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    ArpEngine* engine = Fuzz_FreshEngine();
    PresetFile file;
    char error[kErrorTextLength];
    int32_t position = 0;
    FxbFile_Read(engine, &file, temp.path.c_str(), &position, error);
    Fuzz_Require(file.handle == nullptr);
    Fuzz_Require(std::memchr(error, 0, sizeof error) != nullptr);
    Fuzz_CheckRanges(engine);
    return 0;
}
