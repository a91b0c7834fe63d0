// The built bundle's editor through vst3-check --editor on the X display, as a Linux host
// shows it. Each test is one run of the tool; its "editor: ..." lines are the findings.
#include "tools/vst3-check/tests/tool_run.h"

#include "framework/platform/x11/testing/x_desktop.h"

#include <png.h>

#include <cmath>
#include <cstdlib>

namespace
{

struct EditorRun : ToolRun
{
    bool has(const std::string& line) const
    {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    // "editor: parameter ID = VALUE" after the input; NaN when not printed.
    double param(int id) const
    {
        const std::string head = "editor: parameter " + std::to_string(id) + " = ";
        for (const std::string& l : lines)
            if (l.rfind(head, 0) == 0) return std::atof(l.c_str() + head.size());
        return std::nan("");
    }
    // The host edits the plug-in sent, as "begin 55", "perform 55", "end 55".
    std::vector<std::string> edits() const
    {
        std::vector<std::string> out;
        for (const std::string& l : Matching(lines, "editor: host edit "))
            out.push_back(l.substr(std::string("editor: host edit ").size()));
        return out;
    }
};

EditorRun Editor(const std::string& args)
{
    EditorRun run;
    static_cast<ToolRun&>(run) = Host("--editor " + args);
    return run;
}

// Every Done-when run needs the display; scripts/test.sh starts one when there is none.
#define NEED_DISPLAY()                                                                                       \
    if (!XDesktop_DisplayAvailable()) GTEST_SKIP() << "no X display"

bool PngSize(const std::string& path, uint32_t* w, uint32_t* h)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (!setjmp(png_jmpbuf(png)))
    {
        png_init_io(png, f);
        png_read_info(png, info);
        *w = png_get_image_width(png, info);
        *h = png_get_image_height(png, info);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

} // namespace

TEST(EditorBundle, AViewIsMadeForTheEditorOnlyAndTakesTheX11WindowTypeOnly)
{
    NEED_DISPLAY();
    const EditorRun run = Editor("");
    EXPECT_TRUE(run.has("editor: createView(\"editor\") view; \"Editor\" none; \"\" none; null none; "));
    EXPECT_TRUE(run.has("editor: platform type X11EmbedWindowID ok, HWND refused"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(EditorBundle, BeforeTheEditorOpensItsSizeFollowsTheGuiSizeSetting)
{
    NEED_DISPLAY();
    const std::pair<int, const char*> rows[] = {
        {0, "991x581"}, {1, "1238x726"}, {2, "1486x871"}, {7, "991x581"}};
    for (auto [size, answer] : rows)
    {
        SCOPED_TRACE(size);
        const EditorRun run = Editor("--gui-size " + std::to_string(size));
        EXPECT_TRUE(run.has(std::string("editor: size before opening ") + answer));
        EXPECT_TRUE(run.has(std::string("editor: child window ") + answer + " mapped"));
        EXPECT_EQ(run.exitCode, 0) << run.errors;
    }
}

TEST(EditorBundle, AttachedMapsAChildWindowOnTheHostsLoopAndRemovedLeavesNothingThere)
{
    NEED_DISPLAY();
    const std::string png = TempPath("editor.png");
    const EditorRun run =
        Editor("--png '" + png +
               "' --print-edits --input 'move 300 200; click 400 300; "
               "click 400 300 right; wheel 400 300 1; double 100 100; type ab; key Escape'");
    EXPECT_TRUE(run.has("editor: attached ok"));
    EXPECT_TRUE(run.has("editor: child window 991x581 mapped"));
    EXPECT_TRUE(run.has("editor: run loop: 1 event handlers, 1 timers (timers asked for: 33 ms)"));
    EXPECT_TRUE(run.has("editor: input played (7 actions)"));
    EXPECT_TRUE(run.edits().empty()); // no control yet: the clicks change nothing
    EXPECT_TRUE(
        run.has("editor: run loop after removed: 0 event handlers, 0 timers (timers asked for: 33 ms)"));
    EXPECT_TRUE(run.has("editor: host error handler in place, 0 X errors on the host's connection"));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(png, &w, &h));
    EXPECT_EQ(w, 991u);
    EXPECT_EQ(h, 581u);
    std::remove(png.c_str());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(EditorBundle, TenRemovedAndAttachedInARowWhileTheAudioThreadPlays)
{
    NEED_DISPLAY();
    const EditorRun run = Editor("--cycles 10");
    EXPECT_EQ(Matching(run.lines, "10 removed/attached cycles with the audio thread playing").size(), 1u);
    EXPECT_EQ(Matching(run.lines, "cycles with the audio thread playing (0 blocks)").size(), 0u);
    EXPECT_TRUE(
        run.has("editor: run loop after removed: 0 event handlers, 0 timers (timers asked for: 33 ms)"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(EditorBundle, AHostWindowDestroyedBeforeRemovedEndsNothingAndLeavesTheHostsErrorHandler)
{
    NEED_DISPLAY();
    const EditorRun run = Editor("--destroy-parent");
    EXPECT_TRUE(
        run.has("editor: host window destroyed before removed: removed ok, 0 of its registrations left"));
    EXPECT_TRUE(run.has("editor: host error handler in place, 0 X errors on the host's connection"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(EditorBundle, TwoInstancesShowTheirEditorsAtOnce)
{
    NEED_DISPLAY();
    const EditorRun run = Editor("--instances 2 --destroy-parent");
    EXPECT_EQ(Matching(run.lines, "editor: child window 991x581 mapped").size(), 2u);
    EXPECT_TRUE(run.has("editor: run loop: 2 event handlers, 2 timers (timers asked for: 33 ms)"));
    // The first one's host window goes; the second editor keeps its registrations.
    EXPECT_TRUE(
        run.has("editor: host window destroyed before removed: removed ok, 0 of its registrations left"));
    EXPECT_TRUE(
        run.has("editor: run loop after removed: 0 event handlers, 0 timers (timers asked for: 33 ms)"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}
