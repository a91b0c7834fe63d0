// FxbFile_Read of any file: an error text or a loaded bank, never a crash, and the file
// is closed afterwards.
#include "core/persist/bank_chunk.h"
#include "core/persist/preset_file.h"
#include "core/testing/fake_plug.h"

#include <unistd.h>

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static EngineFixture f;
    static const struct TempPath
    {
        std::string path = "/tmp/nimbrel-fuzz-" + std::to_string(getpid()) + ".fxb";
        ~TempPath() { std::remove(path.c_str()); }
    } temp;
    const std::string& path = temp.path;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    PresetFile file;
    char error[kErrorTextLength] = {};
    int32_t position = 0;
    FxbFile_Read(f.get(), &file, path.c_str(), &position, error);
    if (file.handle) __builtin_trap();
    f.plug.clear();
    return 0;
}
