// The bitmap and text layer at the largest editor size.
#include "framework/lice.h"
#include "framework/text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// The label benchmark picks from these by i % 5; registerFonts adds a font file for each of the
// five weights.
const char* const kFaces[] = {"Oxanium Regular", "Oxanium Medium", "Oxanium SemiBold", "Oxanium Bold",
                              "Oxanium ExtraBold"};

void registerFonts()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, so the files are added on the first call only.
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* f : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold"})
        Font_AddFile((std::string(NIMBREL_DATA_DIR) + "fonts/Oxanium-" + f + ".ttf").c_str());
}

void BM_FillWholeSize2Bitmap(benchmark::State& state)
{
    LICE_SysBitmap bm(1486, 871);
    uint32_t c = 0;
    for (auto _ : state)
    {
        // The blue value steps by one each pass and wraps from 255 to 0, so consecutive fills
        // never write the same colour.
        Lice_FillRectangle(&bm, 0, 0, 1486, 871, LICE_ARGB(255, 0, 0, c++ & 0xFF), 1.0f, LICE_BLIT_MODE_COPY);
        benchmark::DoNotOptimize(bm.getBits());
    }
    state.SetItemsProcessed(state.iterations() * 1486 * 871);
}
BENCHMARK(BM_FillWholeSize2Bitmap)->Unit(benchmark::kMicrosecond);

void BM_Draw500LabelsInMixedFaces(benchmark::State& state)
{
    registerFonts();
    LICE_SysBitmap bm(1486, 871);
    char text[500][16];
    // Formatted before the timed loop, so that only measuring-free drawing is counted; the
    // longest, "Step 499", fits the 16 bytes.
    for (int i = 0; i < 500; ++i)
        std::snprintf(text[i], sizeof text[i], "Step %d", i);
    for (auto _ : state)
    {
        for (int i = 0; i < 500; ++i)
        {
            // Five faces against three sizes (14, 17, 20) give 15 different styles before the
            // sequence repeats.
            const TextStyle s =
                TextStyle_Make(kFaces[i % 5], 14 + (i % 3) * 3, LICE_ARGB(255, 240, 240, 240));
            // Ten columns by fifty rows: label 499 lands at x 1332, y 833 and ends at 1480, 853,
            // inside the bitmap.
            const int32_t x = (i % 10) * 148, y = (i / 10) * 17;
            Text_Draw(&bm, s, text[i], PixelRect{x, y, x + 148, y + 20});
        }
        benchmark::DoNotOptimize(bm.getBits());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Draw500LabelsInMixedFaces)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
