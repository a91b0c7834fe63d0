// nimbrel-snapshot: renders the editor to a PNG.
//   nimbrel-snapshot [--sheet NAME] [--size 0|1|2] [--skin N] [--program P] [--page 0|1]
//                    [--crop X,Y,W,H] [--data FOLDER] out.png
// The sheet "editor" (the default) is the whole editor of a plug-in object showing program
// P (1-based) and block page 0 "ARP / MAIN" or 1 "SETTINGS". The test sheets: "sketch" the
// drawing layer's primitives, "controls1" the labels, panels, value boxes, buttons, check
// boxes and name fields, "controls2" the lane rows and marks, LEDs and LED bars, block tabs
// and the matrix editor, each kind in its states. FOLDER holds fonts/ and skins/ as they lie
// beside the module (default: the build's). --crop writes only that part of the picture, for
// the manual's close-ups.
#include "controls1_sheet.h"
#include "controls2_sheet.h"
#include "editor_sheet.h"
#include "snapshot.h"

#include "framework/igraphics.h"
#include "framework/png_writer.h"
#include "shell/nimbrel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

struct TestSheet
{
    const char* name;
    void (*render)(IGraphics* graphics);
};

const TestSheet kTestSheets[] = {
    {"sketch", [](IGraphics* g) { Snapshot_Render(g); }},
    {"controls1", [](IGraphics* g) { Snapshot_RenderControls1(g); }},
    {"controls2", [](IGraphics* g) { Snapshot_RenderControls2(g); }},
};

int usage(const char* program)
{
    std::fprintf(
        stderr,
        "usage: %s [--sheet editor|sketch|controls1|controls2] [--size 0|1|2] [--skin N] [--program P]"
        " [--page 0|1] [--crop X,Y,W,H] [--data FOLDER] out.png\n",
        program);
    return 2;
}

struct Crop
{
    int32_t x = 0, y = 0, w = 0, h = 0; // w 0: the whole picture
};

bool ParseCrop(const char* text, Crop* crop)
{
    char end = 0;
    return std::sscanf(text, "%d,%d,%d,%d%c", &crop->x, &crop->y, &crop->w, &crop->h, &end) == 4 &&
           crop->x >= 0 && crop->y >= 0 && crop->w > 0 && crop->h > 0;
}

int write(IGraphics& graphics, const Crop& crop, const char* out)
{
    const LICE_SysBitmap& whole = *graphics.GetDrawBitmap();
    LICE_SysBitmap part;
    if (crop.w > 0)
    {
        if (crop.x + crop.w > whole.getWidth() || crop.y + crop.h > whole.getHeight())
        {
            std::fprintf(stderr, "%s: the crop %d,%d,%d,%d lies outside the %d x %d picture\n", out, crop.x,
                         crop.y, crop.w, crop.h, whole.getWidth(), whole.getHeight());
            return 1;
        }
        part.resize(crop.w, crop.h);
        for (int32_t row = 0; row < crop.h; ++row)
            std::memcpy(part.getBits() + size_t(row) * size_t(crop.w),
                        whole.getBits() + size_t(crop.y + row) * size_t(whole.getRowSpan()) + size_t(crop.x),
                        size_t(crop.w) * sizeof(LICE_pixel));
    }
    const LICE_SysBitmap& picture = crop.w > 0 ? part : whole;
    char error[256] = "";
    if (!Png_Write(picture, out, error, sizeof error))
    {
        std::fprintf(stderr, "%s: %s\n", out, error);
        return 1;
    }
    std::printf("%s: %d x %d\n", out, picture.getWidth(), picture.getHeight());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    EditorShot shot;
    const char* sheet = "editor";
    const char* data = NIMBREL_DATA_DIR;
    const char* out = nullptr;
    Crop crop;
    for (int i = 1; i < argc; ++i)
    {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--sheet") && value)
            sheet = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && value)
            shot.size = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--skin") && value)
            shot.skin = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--program") && value)
            shot.program = std::atoi(argv[++i]) - 1;
        else if (!std::strcmp(argv[i], "--page") && value)
            shot.page = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--crop") && value)
        {
            if (!ParseCrop(argv[++i], &crop)) return usage(argv[0]);
        }
        else if (!std::strcmp(argv[i], "--data") && value)
            data = argv[++i];
        else if (argv[i][0] != '-' && !out)
            out = argv[i];
        else
            return usage(argv[0]);
    }
    if (!out || shot.program < 0 || shot.program > 127) return usage(argv[0]);

    for (const TestSheet& s : kTestSheets)
        if (!std::strcmp(sheet, s.name))
        {
            IGraphics graphics(nullptr, 991, 581);
            graphics.SetPluginPath(data);
            Snapshot_Prepare(&graphics, shot.size, shot.skin);
            s.render(&graphics);
            return write(graphics, crop, out);
        }
    if (std::strcmp(sheet, "editor"))
    {
        std::fprintf(stderr, "%s: no sheet \"%s\"\n", argv[0], sheet);
        return usage(argv[0]);
    }
    Nimbrel* plug = Snapshot_Editor(shot, data);
    if (!plug)
    {
        std::fprintf(stderr, "no editor could be built\n");
        return 1;
    }
    const int result = write(*plug->mGraphics, crop, out);
    plug->release();
    return result;
}
