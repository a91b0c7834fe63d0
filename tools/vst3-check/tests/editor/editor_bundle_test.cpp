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
    // What the plug-in asked of the host, in order: "begin(55)", "perform(55)", "end(55)",
    // "createContextMenu(55)", "popup(150,120)".
    std::vector<std::string> hostCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& l : Matching(lines, "editor: host call "))
            out.push_back(l.substr(std::string("editor: host call ").size()));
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

// A picture the tool saved, as 0xAARRGGBB pixels.
struct Picture
{
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

bool ReadPng(const std::string& path, Picture* out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    out->width = image.width;
    out->height = image.height;
    out->pixels.resize(size_t(image.width) * image.height);
    const bool ok = png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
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
               "' --print-host-calls --program-name 0 --input 'move 300 200; "
               "click 400 300; click 400 300 right; wheel 400 300 1; double 100 100; type ab; "
               "key Escape'");
    EXPECT_TRUE(run.has("editor: attached ok"));
    EXPECT_TRUE(run.has("editor: child window 991x581 mapped"));
    EXPECT_TRUE(run.has("editor: run loop: 1 event handlers, 1 timers (timers asked for: 33 ms)"));
    EXPECT_TRUE(run.has("editor: input played (7 actions)"));
    EXPECT_TRUE(run.hostCalls().empty()); // no control yet: the clicks change nothing
    EXPECT_EQ(Matching(run.lines, "editor: program 0 name \"").size(), 1u);
    EXPECT_TRUE(
        run.has("editor: run loop after removed: 0 event handlers, 0 timers (timers asked for: 33 ms)"));
    EXPECT_TRUE(run.has("editor: host error handler in place, 0 X errors on the host's connection"));
    Picture picture;
    ASSERT_TRUE(ReadPng(png, &picture));
    EXPECT_EQ(picture.width, 991u);
    EXPECT_EQ(picture.height, 581u);
    EXPECT_EQ(picture.at(500, 300), 0xFF000000u); // no control draws yet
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
