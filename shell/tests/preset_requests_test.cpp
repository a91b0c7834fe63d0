// The editor's four preset-file requests on a real plug-in object: the dialog, the file,
// the path kept for the next dialog and the error shown in the editor.
#include "editor_requests_fixture.h"

#include "core/engine/program.h"
#include "core/params/param_store.h"
#include "core/persist/preset_file.h"

#include <cstring>
#include <functional>
#include <vector>

using namespace shelltest;

namespace
{

// A file that cannot be opened gives an empty vector, so a save that wrote nothing shows up as a
// failed size check.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, destroyed and so flushed and closed at the end of the statement:
    // the bytes are written before a request opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Puts a whole dialog request on one line, so that the requests can be compared as text. Mode 0 is
// a load and 1 a save.
std::string Describe(const HeadlessScript::FileRequest& r)
{
    return std::to_string(r.mode) + " [" + r.folder + "] [" + r.proposedName + "] " + r.extension;
}

struct PresetRequests : EditorRequests
{
    std::string lastPath() const { return g_Settings.last_path; }
};

} // namespace

// Regression: with no file chosen yet the dialogs started inside the module's own folder,
// which a system-wide install cannot write and a reinstall replaces.
TEST_F(PresetRequests, ARegressionTheDialogsStartInTheUsersDocumentsWithTheirModesAndProposedNames)
{
    const std::string documents = path("Documents");
    std::filesystem::create_directories(documents);
    const char* was = std::getenv("XDG_DOCUMENTS_DIR");
    // The pointer from getenv may go stale once setenv runs, so the text is copied first. After
    // that, the pointer just tells whether the variable was set, which decides between setenv and
    // unsetenv below.
    const std::string saved = was ? was : "";
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    ::Program_Select(engine(), 6, 0);
    // Program 6 is current by now, so the program save has to propose this name. The bank save
    // proposes a fixed one.
    std::snprintf(engine()->ProgNames[6], kNameLength, "Lead");
    const int32_t program = engine()->ActiveProgram;
    for (const auto& request :
         std::vector<std::function<void()>>{[&] { plug->Bank_LoadFxb(); }, [&] { plug->Bank_SaveFxb(); },
                                            [&] { plug->Program_LoadFxp(program); },
                                            [&] { plug->Program_SaveFxp(program); }})
    {
        // No answer is queued in the script, which counts as a cancel. No path is stored, so the
        // next dialog starts in the documents folder again.
        request(); // each one cancelled
        Settle();
    }
    std::vector<std::string> seen;
    for (const auto& r : script().fileRequests)
        seen.push_back(Describe(r));
    // The environment belongs to the whole process: left changed, it would point later tests at
    // this test's folder.
    if (was)
        setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
    const std::string start = documents + "/";
    // Follows the order of the request list. Both loads propose no name, and the folder ends in a
    // slash that the variable's own value lacks.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"0 [" + start + "] [] fxb", "1 [" + start + "] [Nimbrel_Bank] fxb",
                                        "0 [" + start + "] [] fxp", "1 [" + start + "] [Lead] fxp"}));
}

TEST_F(PresetRequests, AProgramSaveProposesNoNameForAnUnnamedProgramAndAWholeNameOf48)
{
    engine()->ProgNames[0][0] = 0;
    plug->Program_SaveFxp(current());
    Settle();
    // All kNameLength bytes are letters, so the proposal has to stop at the array's length and not
    // at a zero byte.
    std::memset(engine()->ProgNames[0], 'n', kNameLength); // no terminator in the engine
    plug->Program_SaveFxp(current());
    Settle();
    ASSERT_EQ(script().fileRequests.size(), 2u);
    EXPECT_EQ(script().fileRequests[0].proposedName, "");
    EXPECT_EQ(script().fileRequests[1].proposedName, std::string(kNameLength, 'n'));
}

TEST_F(PresetRequests, ABankSavedAndLoadedAgainGivesBackTheBankAndItsCurrentProgram)
{
    ::Program_Select(engine(), 9, 0);
    std::snprintf(engine()->ProgNames[9], kNameLength, "Kept");
    const std::string file = path("my.fxb");
    script().fileAnswers.push_back(file);
    plug->Bank_SaveFxb();
    Settle();
    // A field added to or dropped from the header or the bank data would change this exact size.
    EXPECT_EQ(FileBytes(file).size(), 71494u);
    EXPECT_EQ(lastPath(), file);
    EXPECT_NE(settingsText().find("last_path=" + file), std::string::npos);
    EXPECT_TRUE(plug->what("GUI_ShowMessage").empty());

    // The check after it makes sure that program 0 is current, so the 9 found after the load must
    // come from the file.
    plug->Bank_Init(0);
    ASSERT_EQ(engine()->ActiveProgram, 0);
    plug->notes.clear();
    script().fileAnswers.push_back(file);
    plug->Bank_LoadFxb();
    Settle();
    EXPECT_STREQ(engine()->ProgNames[9], "Kept");
    EXPECT_EQ(engine()->ActiveProgram, 9); // the file's current program
    // The whole list is compared, order included: a load that leaves out a refresh, repeats one or
    // shows a message fails here.
    EXPECT_EQ(plug->what(), (std::vector<std::string>{"GUI_UpdateParam(10)", "GUI_UpdateGlobals",
                                                      "GUI_UpdateProgram", "GUI_UpdateChains"}));
    // The refresh calls are made with the lock held, and it must be free again once the request
    // has settled.
    for (const auto& n : plug->notes)
        EXPECT_TRUE(n.locked) << n.what;
    EXPECT_FALSE(LockHeld(plug));
}

TEST_F(PresetRequests, AProgramFileLoadsIntoTheCurrentProgram)
{
    ::Program_Select(engine(), 2, 0);
    std::snprintf(engine()->ProgNames[2], kNameLength, "Bass");
    Param_Set(engine(), Par::Gate, 2, 77, 0);
    const std::string file = path("bass.fxp");
    script().fileAnswers.push_back(file);
    plug->Program_SaveFxp(current());
    Settle();
    EXPECT_EQ(FileBytes(file).size(), 606u);

    ::Program_Select(engine(), 11, 0);
    // The file was saved from program 2 and 11 is current now, so the load has to follow the
    // current program.
    script().fileAnswers.push_back(file);
    plug->Program_LoadFxp(current());
    Settle();
    EXPECT_STREQ(engine()->ProgNames[11], "Bass");
    EXPECT_EQ(Param_Get(engine(), Par::Gate, 11, 0), 77);
    EXPECT_EQ(engine()->ActiveProgram, 11);
    EXPECT_TRUE(plug->what("GUI_ShowMessage").empty());
}

TEST_F(PresetRequests, ANonFxbFileSaysSoInWordsAndStillStoresThePath)
{
    ::Program_Select(engine(), 5, 0);
    const std::string file = path("notes.txt");
    WriteFile(file, "These are not the presets you are looking for.\n");
    std::snprintf(engine()->ProgNames[5], kNameLength, "Mine");
    script().fileAnswers.push_back(file);
    plug->notes.clear();
    plug->Bank_LoadFxb();
    Settle();
    EXPECT_EQ(plug->what(), std::vector<std::string>{"GUI_ShowMessage(This file is not an FXB bank file.\n"
                                                     "(error: invalid FXB header))"});
    // Unlike the refresh calls after a good load, the message is shown with the lock free; under
    // the lock it would keep processing waiting.
    EXPECT_FALSE(plug->notes[0].locked);
    EXPECT_EQ(lastPath(), file);
    EXPECT_NE(settingsText().find("last_path=" + file), std::string::npos);
    EXPECT_STREQ(engine()->ProgNames[5], "Mine");
    EXPECT_EQ(engine()->ActiveProgram, 5);
}

TEST_F(PresetRequests, ABankFileWhoseChunkFailsToLoadLeavesTheBankAndTheCurrentProgram)
{
    // The header is ours, the bank behind it is not: the load fails inside the chunk reader.
    // The current program stays the one the editor shows, not program 0.
    ::Program_Select(engine(), 5, 0);
    std::snprintf(engine()->ProgNames[5], kNameLength, "Mine");
    // Builds a header that is accepted: CcnK, four zero bytes, FBCh, a 2 in big-endian order and
    // Nmbl make 20 bytes, and zeros fill it up to 160, where the chunk starts. The explicit
    // lengths keep the zero bytes, which would otherwise end the literals.
    std::string bytes = "CcnK";
    bytes += std::string("\0\0\0\0", 4) + "FBCh" + std::string("\0\0\0\2", 4) + "Nmbl";
    bytes.resize(160, '\0');
    bytes += "bbnk and then nothing that reads as a bank";
    const std::string file = path("broken.fxb");
    WriteFile(file, bytes);
    script().fileAnswers.push_back(file);
    plug->notes.clear();
    plug->Bank_LoadFxb();
    Settle();
    const auto shown = plug->what("GUI_ShowMessage(");
    ASSERT_EQ(shown.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so the message has to open
    // with these words.
    EXPECT_EQ(shown[0].rfind("GUI_ShowMessage(The bank in this file is damaged", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("(error loading bank: Bank_SetChunk: "), std::string::npos) << shown[0];
    EXPECT_EQ(engine()->ActiveProgram, 5);
    // The current program is held in ActiveProgram, in CurProgParams and in the CurProgram
    // parameter. A failed load must leave the three in agreement on 5.
    EXPECT_EQ(engine()->CurProgParams, engine()->ProgParams[5]);
    EXPECT_EQ(Param_Get(engine(), Par::CurProgram, 0, 0), 5);
    EXPECT_STREQ(engine()->ProgNames[5], "Mine");
    EXPECT_EQ(lastPath(), file);
}

TEST_F(PresetRequests, ACancelledBankLoadLeavesTheCurrentProgramThePathAndTheSettingsFile)
{
    ::Program_Select(engine(), 5, 0);
    // Set in memory without saving, so a settings file found after the request would have been
    // written by the cancel.
    std::snprintf(g_Settings.last_path, sizeof g_Settings.last_path, "%s", path("older.fxb").c_str());
    for (const char* answer :
         {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) // cancel; no answer
    {
        // For the null case nothing is queued and the script has no answer to give; the outcome
        // must be the same as for a cancel.
        if (answer) script().fileAnswers.push_back(answer);
        plug->Bank_LoadFxb();
        Settle();
        EXPECT_EQ(engine()->ActiveProgram, 5);
        EXPECT_EQ(engine()->CurProgParams, engine()->ProgParams[5]);
        EXPECT_EQ(Param_Get(engine(), Par::CurProgram, 0, 0), 5);
        EXPECT_EQ(lastPath(), path("older.fxb"));
        EXPECT_FALSE(std::filesystem::exists(folder / "Nimbrel.ini"));
        EXPECT_TRUE(plug->notes.empty());
    }
}

TEST_F(PresetRequests, TheNextDialogStartsInTheFolderOfTheFileChosenLast)
{
    std::filesystem::create_directories(folder / "banks");
    const std::string file = path("banks/a.fxb");
    script().fileAnswers.push_back(file);
    plug->Bank_SaveFxb();
    Settle();
    // A program load after a bank save: both kinds of file share the remembered folder. No answer
    // is queued, as just the starting folder matters here.
    plug->Program_LoadFxp(current());
    Settle();
    ASSERT_EQ(script().fileRequests.size(), 2u);
    EXPECT_EQ(script().fileRequests[1].folder, path("banks/"));
}

TEST_F(PresetRequests, AFileThatCannotBeWrittenSaysSoAndStillStoresThePath)
{
    // The parent folder is never created, so opening the file for writing fails.
    const std::string file = path("no-such-folder/a.fxp");
    script().fileAnswers.push_back(file);
    plug->Program_SaveFxp(current());
    Settle();
    EXPECT_EQ(plug->what(),
              std::vector<std::string>{"GUI_ShowMessage(The file could not be created.\n(error: fopen()))"});
    EXPECT_EQ(lastPath(), file);
}

// A playing chain may make another program current while the dialog is open: the program
// saved is the one whose name was proposed, and a load goes into the program current when
// the dialog opened.
TEST_F(PresetRequests, TheProgramFilesActOnTheProgramCurrentWhenTheDialogOpened)
{
    ::Program_Select(engine(), 2, 0);
    std::snprintf(engine()->ProgNames[2], kNameLength, "Bass");
    std::snprintf(engine()->ProgNames[7], kNameLength, "Playing");
    Param_Set(engine(), Par::Gate, 2, 77, 0);
    // Runs while the dialog is open and acts as the chain that moves on to program 7, taking the
    // lock for the change.
    window->whileOpen = [&]
    {
        EngineLock hold(plug);
        ::Program_Select(engine(), 7, 0);
    };
    const std::string file = path("bass.fxp");
    script().fileAnswers.push_back(file);
    plug->Program_SaveFxp(current());
    Settle();
    ASSERT_EQ(script().fileRequests.size(), 1u);
    EXPECT_EQ(script().fileRequests[0].proposedName, "Bass");
    const std::vector<uint8_t> bytes = FileBytes(file);
    // Guards the read below, which takes four bytes from offset 28.
    ASSERT_GT(bytes.size(), 60u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 28, 4), "Bass")
        << "the name in the header";

    ::Program_Select(engine(), 11, 0);
    // The hook is still set, so the load meets the same change: 11 is current when the dialog
    // opens and 7 when it closes.
    script().fileAnswers.push_back(file);
    plug->Program_LoadFxp(current());
    Settle();
    // The hook refers to this test's object, so it is dropped before the test ends.
    window->whileOpen = nullptr;
    EXPECT_STREQ(engine()->ProgNames[11], "Bass") << "loaded into the program current at the dialog";
    EXPECT_EQ(Param_Get(engine(), Par::Gate, 11, 0), 77);
    EXPECT_STREQ(engine()->ProgNames[7], "Playing");
    // The load writes into 11 without making it current again.
    EXPECT_EQ(engine()->ActiveProgram, 7);
}
