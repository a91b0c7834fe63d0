// The preset files through the desktop's chooser on the X display: the names the plug-in
// proposes reach the chooser in UTF-8, and the paths it answers are used and kept as they
// came, whatever their characters.
#include "core/params/settings.h"
#include "framework/platform/x11/testing/fake_chooser.h"
#include "framework/platform/x11/testing/poll_loop.h"
#include "shell/tests/editor/editor_host.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace shelltest;

namespace
{

namespace fs = std::filesystem;

// Café in UTF-8, and a folder named in Japanese.
constexpr char kCafeUtf8[] = "Caf\xC3\xA9";
constexpr char kJapanese[] = "\xE6\x97\xA5\xE6\x9C\xAC";

struct PresetFileNames : EditorHost
{
    Plugin p;
    IPlugView* v = nullptr;
    Settings saved = g_Settings;
    fs::path top;
    std::string folder; // the Japanese folder, as the system's bytes, with a trailing slash

    void SetUp() override
    {
        EditorHost::SetUp();
        if (IsSkipped()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        top = fs::path(::testing::TempDir()) /
              ("nimbrel-names-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(top);
        folder = top.string() + "/" + kJapanese + "/";
        fs::create_directories(fs::path(folder));
        std::snprintf(g_Settings.settings_file, sizeof g_Settings.settings_file, "%s",
                      (top / "Nimbrel.ini").c_str());
        std::snprintf(g_Settings.last_path, sizeof g_Settings.last_path, "%s", folder.c_str());
        v = view(p);
        ASSERT_EQ(v->attached(asParent(window), kX11), kResultOk);
        pump();
    }
    void TearDown() override
    {
        if (v)
        {
            v->removed();
            v->release();
        }
        g_Settings = saved;
        if (!top.empty()) fs::remove_all(top);
        EditorHost::TearDown();
    }
    char* programName(int32_t program) { return p.plug->ArpEngine->ProgNames[program]; }
    // The host's loop runs until done says so, for at most three seconds.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const int64_t end = PollLoop::Now() + 3000;
        while (!done() && PollLoop::Now() < end)
            pump(20);
        return done();
    }
    std::string settingsText() const
    {
        std::ifstream in(top / "Nimbrel.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

bool Has(const std::vector<std::string>& args, const std::string& arg)
{
    return std::find(args.begin(), args.end(), arg) != args.end();
}

} // namespace

// Regression: a program named with an accented letter was proposed to zenity in Latin-1
// bytes, which it showed broken and refused as a file name.
TEST_F(PresetFileNames, ARegressionALatin1ProgramNameIsProposedInUtf8AndTheProgramIsSavedUnderTheChosenName)
{
    const int32_t current = p.plug->ArpEngine->ActiveProgram;
    std::snprintf(programName(current), kNameLength, "Caf\xE9");
    const std::string file = folder + kCafeUtf8 + ".fxp";
    {
        FakeChooser chooser("zenity", file, 0);
        p.plug->Program_SaveFxp(p.plug->ArpEngine->ActiveProgram);
        ASSERT_TRUE(pumpUntil([&] { return fs::exists(fs::path(file)); }));
        EXPECT_TRUE(Has(chooser.args(), "--filename=" + folder + kCafeUtf8 + ".fxp"));
    }
    EXPECT_EQ(fs::file_size(fs::path(file)), 606u);
    EXPECT_STREQ(g_Settings.last_path, file.c_str());
    EXPECT_NE(settingsText().find("\nlast_path=" + file + "\n"), std::string::npos);

    std::snprintf(programName(current), kNameLength, "changed");
    {
        FakeChooser chooser("zenity", file, 0);
        p.plug->Program_LoadFxp(p.plug->ArpEngine->ActiveProgram);
        EXPECT_TRUE(pumpUntil([&] { return std::strcmp(programName(current), "Caf\xE9") == 0; }));
        EXPECT_TRUE(Has(chooser.args(), "--filename=" + folder));
    }
}

TEST_F(PresetFileNames, TheBankIsSavedInTheFolderOfTheLastFileAndUnderTheChosenUtf8Name)
{
    std::snprintf(g_Settings.last_path, sizeof g_Settings.last_path, "%s%s.fxp", folder.c_str(), kCafeUtf8);
    std::snprintf(programName(5), kNameLength, "B\xE4nk");
    const std::string file = folder + "B\xC3\xA4nk.fxb";
    {
        FakeChooser chooser("zenity", file, 0);
        p.plug->Bank_SaveFxb();
        ASSERT_TRUE(pumpUntil([&] { return fs::exists(fs::path(file)); }));
        // The remembered path is the system's already: its folder goes out unchanged.
        EXPECT_TRUE(Has(chooser.args(), "--filename=" + folder + "Nimbrel_Bank.fxb"));
    }
    EXPECT_EQ(fs::file_size(fs::path(file)), 71494u);
    EXPECT_STREQ(g_Settings.last_path, file.c_str());

    std::snprintf(programName(5), kNameLength, "changed");
    {
        FakeChooser chooser("zenity", file, 0);
        p.plug->Bank_LoadFxb();
        EXPECT_TRUE(pumpUntil([&] { return std::strcmp(programName(5), "B\xE4nk") == 0; }));
    }
}
