// nimbrel-snapshot: renders the editor's current drawing at a GUI size and skin to a PNG.
//   nimbrel-snapshot [--size 0|1|2] [--skin N] [--data FOLDER] [--sheet NAME] out.png
// FOLDER holds fonts/ and skins/ as they lie beside the module (default: the build's).
// NAME picks a test sheet of controls instead of the primitives: controls1 (labels, panels,
// value boxes, buttons, check boxes, name fields) or controls2 (lane rows and marks, LEDs
// and LED bars, block tabs, the matrix editor).
#include "controls1_sheet.h"
#include "controls2_sheet.h"
#include "snapshot.h"

#include "framework/igraphics.h"
#include "framework/png_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    int32_t size = 0, skin = 0;
    const char* data = NIMBREL_DATA_DIR;
    const char* out = nullptr;
    const char* sheet = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--skin") && i + 1 < argc)
            skin = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            data = argv[++i];
        else if (!std::strcmp(argv[i], "--sheet") && i + 1 < argc)
            sheet = argv[++i];
        else if (argv[i][0] != '-' && !out)
            out = argv[i];
        else
        {
            std::fprintf(stderr,
                         "usage: %s [--size 0|1|2] [--skin N] [--data FOLDER] [--sheet NAME] out.png\n",
                         argv[0]);
            return 2;
        }
    }
    if (sheet && std::strcmp(sheet, "controls1") != 0 && std::strcmp(sheet, "controls2") != 0)
    {
        std::fprintf(stderr, "%s: no sheet \"%s\" (there are controls1 and controls2)\n", argv[0], sheet);
        return 2;
    }
    if (!out)
    {
        std::fprintf(stderr, "usage: %s [--size 0|1|2] [--skin N] [--data FOLDER] [--sheet NAME] out.png\n",
                     argv[0]);
        return 2;
    }
    IGraphics graphics(nullptr, 991, 581);
    graphics.SetPluginPath(data);
    Snapshot_Prepare(&graphics, size, skin);
    if (sheet)
    {
        if (std::strcmp(sheet, "controls1") == 0)
            Snapshot_RenderControls1(&graphics);
        else
            Snapshot_RenderControls2(&graphics);
    }
    else
        Snapshot_Render(&graphics);
    char error[256] = "";
    if (!Png_Write(*graphics.GetDrawBitmap(), out, error, sizeof error))
    {
        std::fprintf(stderr, "%s: %s\n", out, error);
        return 1;
    }
    std::printf("%s: %d x %d\n", out, graphics.Width(), graphics.Height());
    return 0;
}
