// Any file as a program file: an error text and the program as it was, or a loaded
// program with every value in range; never a crash, and the file is closed afterwards.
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
        std::string path = "/tmp/nimbrel-fuzz-" + std::to_string(getpid()) + ".fxp";
        ~TempPath() { std::remove(path.c_str()); }
    } temp;
    std::FILE* out = std::fopen(temp.path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    ArpEngine* engine = Fuzz_FreshEngine();
    PresetFile file;
    char error[kErrorTextLength];
    FxpFile_Read(engine, &file, temp.path.c_str(), error);
    Fuzz_Require(file.handle == nullptr);
    Fuzz_Require(std::memchr(error, 0, sizeof error) != nullptr);
    Fuzz_CheckProgram(engine, engine->ActiveProgram);
    return 0;
}
