// The skin reader on arbitrary bytes: the scan of a file's headers, then every skin found.
#include "editor/infra/skins.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SkinManager* m = SkinManager_Create();
    SkinManager_Construct(m);
    FILE* f = tmpfile();
    if (!f) return 0;
    fwrite(data, 1, size, f);
    rewind(f);
    Skins_ScanFile(f, 0);
    if (m->mCount < 1 || m->mCount > kMaxSkins) __builtin_trap();
    for (int32_t i = 1; i < m->mCount; ++i)
    {
        if (strnlen(m->mNames[i], kSkinNameLength) >= size_t(kSkinNameLength)) __builtin_trap();
        if (fseek(f, m->mSectionOffset[i], SEEK_SET) == 0) Skin_ReadSection(f);
    }
    fclose(f);
    return 0;
}
