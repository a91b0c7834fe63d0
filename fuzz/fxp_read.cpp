// Any file as a program file: an error text and the program as it was, or a loaded
// program with every value in range; never a crash, and the file is closed afterwards.
#include "core/persist/preset_file.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = Fuzz_FileOf(data, size, ".fxp");
    if (!path) return 0;

    ArpEngine* engine = Fuzz_FreshEngine();
    PresetFile file;
    char error[kErrorTextLength];
    FxpFile_Read(engine, &file, path, error);
    Fuzz_Require(file.handle == nullptr);
    Fuzz_Require(std::memchr(error, 0, sizeof error) != nullptr);
    Fuzz_CheckProgram(engine, engine->ActiveProgram);
    return 0;
}
