// nimbrel-snapshot: renders the editor to a PNG.
//   nimbrel-snapshot [--sheet NAME] [--size 0|1|2] [--skin N] [--program P] [--page 0|1]
//                    [--data FOLDER] out.png
// The sheet "editor" (the default) is the whole editor of a plug-in object showing program
// P (1-based) and block page 0 "ARP / MAIN" or 1 "SETTINGS". The test sheets: "sketch" the
// drawing layer's primitives, "controls1" the labels, panels, value boxes, buttons, check
// boxes and name fields, "controls2" the lane rows and marks, LEDs and LED bars, block tabs
// and the matrix editor, each kind in its states. FOLDER holds fonts/ and skins/ as they lie
// beside the module (default: the build's).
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
        " [--page 0|1] [--data FOLDER] out.png\n",
        program);
    return 2;
}

int write(IGraphics& graphics, const char* out)
{
    char error[256] = "";
    if (!Png_Write(*graphics.GetDrawBitmap(), out, error, sizeof error))
    {
        std::fprintf(stderr, "%s: %s\n", out, error);
        return 1;
    }
    std::printf("%s: %d x %d\n", out, graphics.Width(), graphics.Height());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    EditorShot shot;
    const char* sheet = "editor";
    const char* data = NIMBREL_DATA_DIR;
    const char* out = nullptr;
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
            return write(graphics, out);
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
    const int result = write(*plug->mGraphics, out);
    plug->release();
    return result;
}
