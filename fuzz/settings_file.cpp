// The settings file reader on arbitrary bytes.
#include "editor/infra/settings_file.h"
#include "core/params/settings.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = tmpfile();
    if (!f) return 0;
    fwrite(data, 1, size, f);
    rewind(f);
    // The reader fills a copy, so g_Settings is not handed over for changing.
    Settings s = g_Settings;
    Settings_ReadFile(&s, f);
    fclose(f);
    // strnlen returns the whole array size when no terminator lies inside, and that traps.
    if (strnlen(s.last_path, sizeof s.last_path) >= sizeof s.last_path) __builtin_trap();
    return 0;
}
