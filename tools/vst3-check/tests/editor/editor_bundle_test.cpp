// The built bundle's editor through vst3-check --editor on the X display, as a Linux host
// shows it. Each test is one run of the tool; its "editor: ..." lines are the findings.
#include "tools/vst3-check/tests/tool_run.h"

#include "framework/platform/x11/testing/x_desktop.h"

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{

struct EditorRun : ToolRun
{
    // Every line, for a failure's message.
    std::string all() const
    {
        std::string out;
        for (const std::string& l : lines)
            out += l + "\n";
        return out;
    }
    bool has(const std::string& line) const
    {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    // "editor: parameter ID = VALUE" after the input; NaN when not printed.
    double param(int id) const { return number("editor: parameter " + std::to_string(id) + " = "); }
    double paramBefore(int id) const
    {
        return number("editor: parameter " + std::to_string(id) + " before the input = ");
    }
    double number(const std::string& head) const
    {
        for (const std::string& l : lines)
            if (l.rfind(head, 0) == 0) return std::atof(l.c_str() + head.size());
        return std::nan("");
    }
    // "editor: pixel X,Y = R,G,B" after the input: "R,G,B", empty when not printed.
    std::string pixel(int x, int y) const
    {
        const std::string head = "editor: pixel " + std::to_string(x) + "," + std::to_string(y) + " = ";
        for (const std::string& l : lines)
            if (l.rfind(head, 0) == 0) return l.substr(head.size());
        return "";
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

// Places of the editor whose colour the built-in skin fixes, at each GUI size.
struct Place
{
    int size, x, y;
    std::string colour; // "R,G,B"
    std::string what;
};

std::vector<Place> PanelColours()
{
    std::vector<Place> places;
    std::istringstream text(ReadText(NIMBREL_PANEL_COLOURS));
    for (std::string line; std::getline(text, line);)
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Place p;
        int r, g, b;
        words >> p.size >> p.x >> p.y >> r >> g >> b >> std::ws;
        std::getline(words, p.what);
        p.colour = std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
        places.push_back(p);
    }
    return places;
}

std::string Rgb(uint32_t argb)
{
    return std::to_string(argb >> 16 & 255) + "," + std::to_string(argb >> 8 & 255) + "," +
           std::to_string(argb & 255);
}

// The "ARP / MAIN" and "SETTINGS" tabs' LED centres at size 0, and the colours there.
constexpr int kArpTabLedX = 97, kSettingsTabLedX = 194, kTabLedY = 68;
const std::string kLitLed = "247,249,106", kDarkLed = "0,119,57";
// Over the "arp mode" box (parameter 5) in the top panel at size 0.
const std::string kOverArpMode = " 90 33";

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

void ExpectPanelColours(const Picture& picture, int size)
{
    for (const Place& p : PanelColours())
    {
        if (p.size != size) continue;
        EXPECT_EQ(Rgb(picture.at(uint32_t(p.x), uint32_t(p.y))), p.colour)
            << p.what << " at " << p.x << ", " << p.y << ", size " << size;
    }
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
    EXPECT_TRUE(run.hostCalls().empty()); // the clicks land where no control takes them
    EXPECT_EQ(Matching(run.lines, "editor: program 0 name \"").size(), 1u);
    EXPECT_TRUE(
        run.has("editor: run loop after removed: 0 event handlers, 0 timers (timers asked for: 33 ms)"));
    EXPECT_TRUE(run.has("editor: host error handler in place, 0 X errors on the host's connection"));
    Picture picture;
    ASSERT_TRUE(ReadPng(png, &picture));
    EXPECT_EQ(picture.width, 991u);
    EXPECT_EQ(picture.height, 581u);
    EXPECT_NE(picture.at(500, 300), 0xFF000000u); // the editor drew its matrix there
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

TEST(EditorBundle, TheBuiltInSkinsPanelColoursLieAtFixedPlacesAtEveryGuiSize)
{
    NEED_DISPLAY();
    ASSERT_EQ(PanelColours().size(), 21u);
    const std::pair<uint32_t, uint32_t> sizes[] = {{991, 581}, {1238, 726}, {1486, 871}};
    for (int size = 0; size < 3; ++size)
    {
        SCOPED_TRACE(size);
        const std::string png = TempPath("panels.png");
        const EditorRun run = Editor("--skin 0 --gui-size " + std::to_string(size) + " --png '" + png + "'");
        Picture picture;
        ASSERT_TRUE(ReadPng(png, &picture)) << run.errors;
        std::remove(png.c_str());
        ASSERT_EQ(picture.width, sizes[size].first);
        ASSERT_EQ(picture.height, sizes[size].second);
        ExpectPanelColours(picture, size);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
    }
}

TEST(EditorBundle, AClickOnTheSettingsTabShowsTheSettingsPageAndStoresLayerOne)
{
    NEED_DISPLAY();
    // (91, 130) lies between two boxes of the first page and inside the "color scheme" box of
    // the settings page.
    const EditorRun run = Editor("--skin 0 --param 68 --pixel 97,68 --pixel 194,68 --pixel 91,130 "
                                 "--input 'click 228 68; wait 100'");
    EXPECT_NEAR(run.paramBefore(68), 0.5 / 5.0, 1e-6); // the centre of 0 of 0..4
    EXPECT_NEAR(run.param(68), 1.5 / 5.0, 1e-6);
    EXPECT_EQ(run.pixel(kSettingsTabLedX, kTabLedY), kLitLed);
    EXPECT_EQ(run.pixel(kArpTabLedX, kTabLedY), kDarkLed);
    EXPECT_EQ(run.pixel(91, 130), "80,107,200");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(EditorBundle, AWheelStepOverAValueBoxChangesItsParameterInsideOneHostEdit)
{
    NEED_DISPLAY();
    const EditorRun run =
        Editor("--skin 0 --print-host-calls --param 5 --input 'wheel" + kOverArpMode + " 1; wait 100'");
    // One step up of 0..2.
    EXPECT_NEAR(run.param(5), run.paramBefore(5) + 1.0 / 3.0, 1e-5);
    EXPECT_EQ(run.hostCalls(), (std::vector<std::string>{"begin(5)", "perform(5)", "end(5)"}));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(EditorBundle, ARightClickOnAValueBoxOpensTheHostsContextMenuAndChangesNothing)
{
    NEED_DISPLAY();
    const EditorRun run =
        Editor("--skin 0 --print-host-calls --param 5 --input 'click" + kOverArpMode + " right; wait 100'");
    EXPECT_EQ(run.param(5), run.paramBefore(5));
    EXPECT_EQ(run.hostCalls(), (std::vector<std::string>{"createContextMenu(5)", "popup(90,33)"}));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(EditorBundle, AProgramChosenInTheProgramMenuBecomesTheCurrentProgram)
{
    NEED_DISPLAY();
    // The menu button, the submenu "Program 017 .. 032", its third item "P019: ...".
    constexpr int kPreset = 0x70727374; // 'prst', the host's program-change parameter
    const EditorRun run = Editor("--skin 0 --param 8 --param " + std::to_string(kPreset) +
                                 " --input 'click 806 15; menu-row 1; menu-row 2; wait 100'");
    EXPECT_NEAR(run.paramBefore(8), 0.5 / 128.0, 1e-6);
    EXPECT_NEAR(run.param(8), 18.5 / 128.0, 1e-6); // CurProgram
    EXPECT_NEAR(run.param(kPreset), 18.5 / 128.0, 1e-6);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(EditorBundle, TypingIntoTheProgramNameFieldRenamesTheProgram)
{
    NEED_DISPLAY();
    const EditorRun run = Editor(
        "--skin 0 --program-name 0 --input 'click 870 35; wait 100; type Night Drive; key Return; wait 100'");
    EXPECT_TRUE(run.has("editor: program 0 name \"Night Drive\""));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(EditorBundle, ASizeChosenOnTheSettingsPageResizesTheWindowThroughTheHost)
{
    NEED_DISPLAY();
    // The "size / scaling" box's right arrow opens its list; row 1 is "125% / x1.25".
    const std::string png = TempPath("resized.png");
    const EditorRun run = Editor("--skin 0 --png '" + png +
                                 "' --input 'click 228 68; wait 100; click 168 160; menu-row 1; wait 300'");
    EXPECT_TRUE(run.has("editor: host resized the view to 1238x726"));
    EXPECT_EQ(Matching(run.lines, "editor: child window 1238x726 mapped").size(), 1u);
    Picture picture;
    ASSERT_TRUE(ReadPng(png, &picture)) << run.errors;
    std::remove(png.c_str());
    ASSERT_EQ(picture.width, 1238u);
    ASSERT_EQ(picture.height, 726u);
    // Laid out again at the new size.
    ExpectPanelColours(picture, 1);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

// Regression: after a main-menu action that shows a status message, only the part of the
// message box that the closed menu had covered was drawn, for the message's whole life;
// at size 2, where the menus cover none of its text, the box showed no text at all.
TEST(EditorBundle, ARegressionAStatusMessageAfterAMainMenuActionIsShownWholeAtEverySize)
{
    NEED_DISPLAY();
    struct Row
    {
        int size;
        const char* menuButton;       // the MENU button's centre
        int left, top, right, bottom; // the message box in the matrix editor
    } rows[] = {
        {0, "400 133", 547, 190, 883, 240},
        {1, "500 165", 683, 234, 1103, 296},
        {2, "600 198", 820, 281, 1324, 356},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.size);
        const std::string png = TempPath("message.png");
        // Program, then "Copy ... ": "Copying Program P001 ..." for two seconds.
        const EditorRun run =
            Editor("--skin 0 --gui-size " + std::to_string(r.size) + " --png '" + png + "' --input 'click " +
                   r.menuButton + "; menu-row 1; menu-row 2; wait 150'");
        Picture picture;
        ASSERT_TRUE(ReadPng(png, &picture)) << run.errors;
        std::remove(png.c_str());
        // Inside the box's outline: its fill and its text, nothing of the grid beneath.
        int grid = 0, text = 0;
        for (int y = r.top + 3; y <= r.bottom - 3; ++y)
            for (int x = r.left + 3; x <= r.right - 3; ++x)
            {
                const std::string c = Rgb(picture.at(uint32_t(x), uint32_t(y)));
                grid += c == "29,27,55";
                text += c == "239,241,143";
            }
        EXPECT_EQ(grid, 0) << "pixels of the grid's fill inside the box";
        EXPECT_GT(text, 100) << "pixels of the text's colour inside the box";
        EXPECT_EQ(run.exitCode, 0) << run.errors;
    }
}

// Regression: the tool waited for ever on a menu or a question its input left open (a list
// box's menu, the main menu, the bank's Initialize). Whatever the input leaves open is closed
// as Escape closes it, and the tool says so.
TEST(EditorBundle, ARegressionWhatTheInputLeftOpenIsClosedAsEscapeClosesItAndTheToolSaysSo)
{
    NEED_DISPLAY();
    const std::string menu = "click 406 133; wait 300; key Down; key Right; "; // MENU > Bank
    struct Row
    {
        const char* what;
        std::string input;
        const char* closed;
    } rows[] = {
        {"a list box's menu", "click 167 270; wait 500", "menu"},
        {"the main menu with its submenu open", menu + "wait 300", "menu"},
        {"the bank's Initialize question", menu + "key Down; key Down; key Return; wait 500", "message box"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        const EditorRun run = Editor("--gui-size 0 --skin 0 --program-name 1 --input '" + r.input + "'");
        EXPECT_TRUE(run.has(std::string("editor: closed the ") + r.closed + " the input left open"))
            << run.all();
        EXPECT_EQ(Matching(run.lines, "editor: closed the ").size(), 1u) << run.all();
        // Escape is no: the factory bank keeps its programs.
        EXPECT_FALSE(run.has("editor: program 1 name \"Program 02\"")) << run.all();
        EXPECT_EQ(run.exitCode, 0) << run.errors;
    }
}

TEST(EditorBundle, AFileChooserTheInputLeftOpenIsCancelledAndTheToolSaysSo)
{
    NEED_DISPLAY();
    if (std::system("command -v zenity > /dev/null") != 0) GTEST_SKIP() << "no zenity";
    // MENU > Bank > Load from file (*.fxb): the desktop's chooser, left open.
    const EditorRun run = Editor("--gui-size 0 --skin 0 --input 'click 406 133; wait 300; key Down; key "
                                 "Right; key Return; wait 3000'");
    EXPECT_TRUE(run.has("editor: closed the file chooser the input left open")) << run.all();
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}
