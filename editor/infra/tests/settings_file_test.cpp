/*
 * Runs Settings_Init and Settings_Save on a real Nimbrel.ini inside a temporary folder, which
 * XDG_CONFIG_HOME points to for each test. Most tests write or create the file, let Settings_Init
 * fill the global g_Settings from it, and compare the fields or the bytes on disk. Later tests
 * drive parameter edits through an engine fixture to see which of them save the file and which are
 * reported to the host. The last two test cases cover the number parser and the folder creation by
 * themselves.
 */
#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "core/testing/fake_plug.h"
#include "editor/infra/crt.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/settings_file.h"
#include "temp_config.h"

#include <gtest/gtest.h>

namespace
{

// The exact bytes of a newly created file. Other tests compare against it to show that nothing has
// been saved since.
const std::string kDefaultFile = "[SETTINGS]\nskin_index=1\ngui_size=0\noctave_numbering=0\n"
                                 "dummy_audio_outs_vst2=1\ndummy_audio_outs_vst3=1\n[PATH]\nlast_path=\n";

// The application-data folder is a temporary one for each test.
class SettingsFile : public ::testing::Test
{
  protected:
    // The variable has to be set before Settings_Init, which derives the folder and file names
    // from it.
    void SetUp() override { setenv("XDG_CONFIG_HOME", config.path.c_str(), 1); }
    // The environment belongs to the whole process, so it is cleared even when a test has replaced
    // the value.
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    // Can be called repeatedly in one test: Settings_Init starts from the defaults again, so a key
    // missing from the new content does not keep the value of the previous load.
    void load(const std::string& content)
    {
        config.write("Nimbrel/Nimbrel.ini", content);
        Settings_Init();
    }
    std::string file() const { return config.read("Nimbrel/Nimbrel.ini"); }

    TempFolder config;
};

} // namespace

TEST_F(SettingsFile, AMissingFileIsCreatedWithTheDefaults)
{
    Settings* s = Settings_Init();
    EXPECT_EQ(s, &g_Settings);
    EXPECT_EQ((std::vector<int32_t>{s->skin_index, s->gui_size, s->octave_numbering, s->dummy_audio_outs_vst2,
                                    s->dummy_audio_outs_vst3}),
              (std::vector<int32_t>{1, 0, 0, 1, 1}));
    EXPECT_STREQ(s->last_path, "");
    EXPECT_EQ(s->gui_size_applied, 0);
    EXPECT_EQ(std::string(s->settings_folder), (config.path / "Nimbrel").string());
    EXPECT_EQ(std::string(s->settings_file), (config.path / "Nimbrel" / "Nimbrel.ini").string());
    EXPECT_EQ(file(), kDefaultFile);
}

TEST_F(SettingsFile, LinesAreParsedByTheirKeyWhereverTheyStand)
{
    // A key counts only at the very start of a line and in its exact case, under whichever section
    // it stands, and the last duplicate wins. A value without digits gives 0, not the default:
    // skin_index=x reads as 0, while a missing skin_index stays 1. Numbers too large for 32 bits
    // stop at the limit, but 7 and -4 are kept, as loading does no range check.
    struct Row
    {
        const char* content;
        int32_t gui_size, skin_index;
    } cases[] = {
        {"gui_size=2\n", 2, 1},
        {"gui_size = 2\n", 2, 1},
        {"gui_size    =     2\n", 2, 1},
        {" gui_size=2\n", 0, 1},
        {"skin_index=x\n", 0, 0},
        {"skin_index=12ab\n", 0, 12},
        {"/gui_size=2\n", 0, 1},
        {"[gui_size=2]\n", 0, 1},
        {"a=1\nb=2\n", 0, 1},
        {"gui_size=2\ngui_size=1\n", 1, 1},
        {"gui_size=7", 7, 1},
        {"[PATH]\ngui_size=2\n[SETTINGS]\n", 2, 1},
        {"gui_size=2\r\nskin_index=3\r\n", 2, 3},
        {"GUI_SIZE=2\nskin_index =-4\n", 0, -4},
        {"gui_size=99999999999\nskin_index=-99999999999\n", INT32_MAX, INT32_MIN},
        {"gui_size=\nskin_index=  \n", 0, 0},
        {"", 0, 1},
    };
    for (const Row& r : cases)
    {
        load(r.content);
        EXPECT_EQ(g_Settings.gui_size, r.gui_size) << "'" << r.content << "'";
        EXPECT_EQ(g_Settings.skin_index, r.skin_index) << "'" << r.content << "'";
        // No row names this key, so its default has to survive every kind of content.
        EXPECT_EQ(g_Settings.dummy_audio_outs_vst3, 1) << "'" << r.content << "'";
    }
}

TEST_F(SettingsFile, ReadingLeavesAnExistingFileAsItWas)
{
    // Neither the unknown line nor the absent keys make loading rewrite the file; only a missing
    // file is created.
    load("gui_size=2\n// mine\n");
    EXPECT_EQ(file(), "gui_size=2\n// mine\n");
}

TEST_F(SettingsFile, TheLastPathIsTheValueAfterTheSpacesThatFollowTheEqualsSign)
{
    // Leading and trailing spaces go, while the one inside the folder name stays.
    load("last_path=   /home/me/My Banks/a.fxb  \n");
    EXPECT_STREQ(g_Settings.last_path, "/home/me/My Banks/a.fxb");
    // The value has four spaces and three letters. Skipping stops once four characters are left,
    // so one space remains in front of abc.
    load("last_path=    abc\n");
    EXPECT_STREQ(g_Settings.last_path, " abc") << "skipping stops four characters before the end";
}

TEST_F(SettingsFile, OverlongLinesAreCutNeverSplitOrOverrun)
{
    // 601 characters with the slash; the stored path keeps 259 of them and the terminator.
    const std::string longPath = std::string(600, 'p').insert(0, 1, '/');
    load("last_path=" + longPath + "\ngui_size=2\n");
    EXPECT_EQ(std::string(g_Settings.last_path), longPath.substr(0, 259));
    EXPECT_EQ(g_Settings.gui_size, 2) << "the line after a long one is read";

    load(std::string(520, 'x') + "gui_size=2\n");
    EXPECT_EQ(g_Settings.gui_size, 0) << "the tail of a long line is no line of its own";

    // The second line is 411 characters long and so is read whole; its 400 digits stop at the
    // largest 32-bit value.
    load(std::string(200, 'k') + "=5\nskin_index=" + std::string(400, '9') + "\n");
    EXPECT_EQ(g_Settings.skin_index, INT32_MAX);
}

// Regression: a zero byte early in a long line hid its length, so the tail past the 511
// characters read was taken for a line of its own.
TEST_F(SettingsFile, ALongLineWithAZeroByteIsStillOneLine)
{
    // The explicit length 2 keeps the zero byte in the string. With 509 more characters the first
    // read is exactly full, so gui_size=2 would start the next read and look like a genuine line.
    load(std::string("a\0", 2) + std::string(509, 'y') + "gui_size=2\nskin_index=4\n");
    EXPECT_EQ(g_Settings.gui_size, 0);
    EXPECT_EQ(g_Settings.skin_index, 4) << "the next line is read";
}

TEST_F(SettingsFile, SavingWritesTheEightLinesWithTheCurrentValues)
{
    // Besides the defaults this fills in settings_file, the name that Settings_Save writes to.
    Settings_Init();
    g_Settings.skin_index = 3;
    g_Settings.gui_size = 2;
    g_Settings.octave_numbering = -1;
    g_Settings.dummy_audio_outs_vst3 = 0;
    std::snprintf(g_Settings.last_path, kPathLength, "/a b/c.fxp");
    Settings_Save(&g_Settings);
    EXPECT_EQ(file(), "[SETTINGS]\nskin_index=3\ngui_size=2\noctave_numbering=-1\ndummy_audio_outs_vst2=1\n"
                      "dummy_audio_outs_vst3=0\n[PATH]\nlast_path=/a b/c.fxp\n");
    // No temporary file may stay behind beside the saved one.
    EXPECT_FALSE(config.exists("Nimbrel/Nimbrel.ini.tmp"));

    // Reading the file back proves that the saved text is also what the parser accepts, negative
    // numbers and inner spaces included.
    Settings_Init();
    EXPECT_EQ(g_Settings.skin_index, 3);
    EXPECT_EQ(g_Settings.octave_numbering, -1);
    EXPECT_STREQ(g_Settings.last_path, "/a b/c.fxp");
}

TEST_F(SettingsFile, ALineEndInTheLastPathCannotAddALineToTheFile)
{
    Settings_Init();
    // Written as it stands, this value would put gui_size=2 on a line of its own, and the next
    // load would obey it.
    std::snprintf(g_Settings.last_path, kPathLength, "/x.fxb\ngui_size=2");
    Settings_Save(&g_Settings);
    Settings_Init();
    EXPECT_STREQ(g_Settings.last_path, "/x.fxb");
    EXPECT_EQ(g_Settings.gui_size, 0);
}

TEST_F(SettingsFile, AFolderThatCannotBeCreatedLeavesTheDefaultsAndWritesNothing)
{
    // A regular file in the place of the parent folder makes creating the folder below it fail.
    config.write("blocker", "a file where the folder should be");
    setenv("XDG_CONFIG_HOME", (config.path / "blocker").c_str(), 1);
    Settings_Init();
    EXPECT_STREQ(g_Settings.settings_folder, "");
    EXPECT_EQ(g_Settings.gui_size, 0);
    // Changed first, so that a save would have something new to write.
    g_Settings.gui_size = 2;
    Settings_Save(&g_Settings); // finds no folder: nothing happens
    EXPECT_EQ(config.read("blocker"), "a file where the folder should be");
}

TEST_F(SettingsFile, ARelativeXdgFolderIsIgnoredForTheHomeFolder)
{
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", config.path.c_str(), 1);
    Settings_Init();
    EXPECT_EQ(std::string(g_Settings.settings_file),
              (config.path / ".config" / "Nimbrel" / "Nimbrel.ini").string());
    EXPECT_TRUE(config.exists(".config/Nimbrel/Nimbrel.ini"));
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(SettingsFile, NoFileNameMeansNothingIsSaved)
{
    // Works on a copy, so the file name in the global settings stays intact. An empty name and a
    // null pointer both have to be accepted without a crash.
    Settings s = g_Settings;
    s.settings_file[0] = 0;
    Settings_Save(&s);
    Settings_Save(nullptr);
}

TEST_F(SettingsFile, AnEditorEditOfASettingSavesTheFileAHostChangeDoesNot)
{
    Settings_Init();
    EngineFixture f;
    Param_SetFromHost(f.get(), Par::GuiScale, 0.9f);
    EXPECT_EQ(file(), kDefaultFile) << "the controller's set-value call does not save";

    Param_ApplyGuiEdit(f.get(), Par::GuiScale, 2, 0);
    EXPECT_EQ(g_Settings.gui_size, 2);
    EXPECT_NE(file().find("gui_size=2\n"), std::string::npos);
    // One entry only: the value set from the host was not reported back to it, the editor's edit
    // was.
    EXPECT_EQ(f.plug.hostParams, (std::vector<int32_t>{Par::GuiScale}));
}

TEST_F(SettingsFile, TheEditSequenceOfAProgramParameterStoresTellsTheHostAndSavesNothing)
{
    Settings_Init();
    EngineFixture f;
    Param_ApplyGuiEdit(f.get(), Par::Gate, 50, 0);
    EXPECT_EQ(Param_Get(f.get(), Par::Gate, f->ActiveProgram, 0), 50);
    EXPECT_EQ(f.plug.hostParams, (std::vector<int32_t>{Par::Gate}));
    // With the file removed, its mere existence afterwards tells whether a commit saved the
    // settings.
    std::filesystem::remove(config.path / "Nimbrel" / "Nimbrel.ini");
    {
        // The lock lives in its own block, so it is released before the checks and the next
        // commit.
        PlugLock hold(f.get()->Plug);
        Param_CommitGuiEdit(hold, f.get(), Par::Gate);
    }
    EXPECT_FALSE(config.exists("Nimbrel/Nimbrel.ini"));
    PlugLock none(nullptr); // a setting's edit holds no lock
    Param_CommitGuiEdit(none, f.get(), Par::DummyOutsVst3);
    EXPECT_TRUE(config.exists("Nimbrel/Nimbrel.ini"));
    // Gate appears twice, once for the complete edit and once for the commit alone; the setting's
    // commit adds the third entry.
    EXPECT_EQ(f.plug.hostParams, (std::vector<int32_t>{Par::Gate, Par::Gate, Par::DummyOutsVst3}));
}

TEST(CrtParseInt, SignDigitsAndTheFirstOtherCharacter)
{
    // Leading spaces and one sign are accepted, then digits up to the first other character. In "-
    // 3" the space follows the sign, so no digit is read and the result is 0. Values past either
    // end stop at the limit instead of wrapping.
    struct Row
    {
        const char* text;
        int32_t value;
    } cases[] = {{"12", 12},
                 {"  -7", -7},
                 {"+3x", 3},
                 {"x3", 0},
                 {"", 0},
                 {"- 3", 0},
                 {"2147483647", INT32_MAX},
                 {"2147483648", INT32_MAX},
                 {"-2147483648", INT32_MIN},
                 {"-2147483649", INT32_MIN},
                 {"00012", 12}};
    for (const Row& r : cases)
        EXPECT_EQ(Crt_ParseInt(r.text), r.value) << "'" << r.text << "'";
    EXPECT_EQ(Crt_ParseInt(nullptr), 0);
}

TEST(CrtMakeDirectory, ReportsSuccessAnExistingFolderAndOtherFailures)
{
    TempFolder t;
    const std::string dir = (t.path / "new").string();
    EXPECT_EQ(Crt_MakeDirectory(dir.c_str()), 0);
    // An existing folder has a code of its own, so a caller can treat it differently from a real
    // failure.
    EXPECT_EQ(Crt_MakeDirectory(dir.c_str()), EEXIST);
    // Only the last folder of a path is created; a missing parent makes the call fail.
    EXPECT_NE(Crt_MakeDirectory((t.path / "no" / "parent").string().c_str()), 0);
    EXPECT_NE(Crt_MakeDirectory(""), 0);
}
