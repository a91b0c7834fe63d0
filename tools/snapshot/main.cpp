// nimbrel-snapshot: renders the editor to a PNG.
//   nimbrel-snapshot [--sheet NAME] [--size 0|1|2] [--skin N] [--program P] [--page 0|1]
//                    [--data FOLDER] out.png
// The sheet "editor" (the default) is the whole editor of a plug-in object showing program
// P (1-based) and block page 0 "ARP / MAIN" or 1 "SETTINGS"; "sketch" is the drawing
// layer's sample sheet; controls1 the labels, panels, value boxes, buttons, check boxes and
// name fields in their states. FOLDER holds fonts/ and skins/ as they lie beside the module
// (default: the build's).
#include "controls1_sheet.h"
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

int usage(const char* program)
{
    std::fprintf(
        stderr,
        "usage: %s [--sheet editor|sketch|controls1] [--size 0|1|2] [--skin N] [--program P] [--page 0|1]"
        " [--data FOLDER] out.png\n",
        program);
    return 2;
}

int write(const IGraphics& graphics, LICE_SysBitmap* bitmap, const char* out)
{
    char error[256] = "";
    if (!Png_Write(*bitmap, out, error, sizeof error))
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

    if (!std::strcmp(sheet, "sketch") || !std::strcmp(sheet, "controls1"))
    {
        IGraphics graphics(nullptr, 991, 581);
        graphics.SetPluginPath(data);
        Snapshot_Prepare(&graphics, shot.size, shot.skin);
        if (!std::strcmp(sheet, "sketch"))
            Snapshot_Render(&graphics);
        else
            Snapshot_RenderControls1(&graphics);
        return write(graphics, graphics.GetDrawBitmap(), out);
    }
    if (std::strcmp(sheet, "editor")) return usage(argv[0]);
    Nimbrel* plug = Snapshot_Editor(shot, data);
    if (!plug)
    {
        std::fprintf(stderr, "no editor could be built\n");
        return 1;
    }
    const int result = write(*plug->mGraphics, plug->mGraphics->GetDrawBitmap(), out);
    plug->release();
    return result;
}
