// The editor's largest controls at the largest size: the matrix editor on a key-select lane
// full of bricks and the six lane rows with their 96 cells, drawn as a full repaint draws them.
#include "tools/snapshot/controls2_sheet.h"
#include "tools/snapshot/snapshot.h"

#include "editor/controls/lane_row.h"
#include "editor/controls/matrix_editor.h"
#include "editor/infra/gui_size.h"

#include <benchmark/benchmark.h>

namespace
{

// The process-wide size, skin and fonts for size 2, then the scene on a context of its size.
LaneScene* size2Scene()
{
    static LaneScene* scene = []
    {
        static IGraphics setup(nullptr, 10, 10);
        setup.SetPluginPath(NIMBREL_DATA_DIR);
        Snapshot_Prepare(&setup, 2, 0);
        auto* s = new LaneScene(g_GuiSizeInfo->mWidth, g_GuiSizeInfo->mHeight);
        s->DrawLanes(); // glyph caches filled once, as after the editor's first paint
        return s;
    }();
    return scene;
}

void BM_MatrixAndSixLaneRowsAtSize2(benchmark::State& state)
{
    LaneScene* scene = size2Scene();
    for (auto _ : state)
    {
        scene->DrawLanes();
        benchmark::DoNotOptimize(scene->graphics->GetDrawBitmap()->getBits());
    }
}
BENCHMARK(BM_MatrixAndSixLaneRowsAtSize2)->Unit(benchmark::kMicrosecond);

void BM_MatrixEditorAloneAtSize2(benchmark::State& state)
{
    LaneScene* scene = size2Scene();
    for (auto _ : state)
    {
        scene->matrix->Draw(scene->graphics.get());
        benchmark::DoNotOptimize(scene->graphics->GetDrawBitmap()->getBits());
    }
}
BENCHMARK(BM_MatrixEditorAloneAtSize2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
