// Preset files through the real chunk writer and reader: exports, imports into another
// engine, older banks inside bank files, and failed imports that keep the bank.
#include "core/engine/program.h"
#include "core/params/param_store.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/preset_file.h"
#include "core/persist/tests/old_chunks.h"
#include "core/persist/tests/preset_bytes.h"
#include "core/persist/tests/preset_file_fixture.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// Writes v most significant byte first, the counterpart of BE: 20304 is 0x4F50 and becomes 00 00
// 4F 50. It overwrites four bytes that must already exist in b, since nothing here grows it.
void SetBE(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

// One program's stored state in a single string of bytes: parameters, then lanes, then name. The
// saved record has the name before the lanes, so this serves to compare engines and not to compare
// with file bytes. Byte 0 is the program's format version.
Bytes ProgramBytes(const ArpEngine* e, int p)
{
    Bytes b(kProgParamCount + Lane_Count * kLaneSteps + kNameLength);
    std::memcpy(b.data(), e->ProgParams[p], kProgParamCount);
    std::memcpy(b.data() + kProgParamCount, e->LaneSteps[p], Lane_Count * kLaneSteps);
    std::memcpy(b.data() + kProgParamCount + Lane_Count * kLaneSteps, e->ProgNames[p], kNameLength);
    return b;
}

// A bank that differs from the defaults in every kind of value.
void MakeOwnBank(ArpEngine* e)
{
    // The values depend on the program, and those of the lanes on the step too, so a record that
    // lands in the wrong slot or is shifted shows up in a comparison. The modulos bound them:
    // steps run from 1 to 64, swing from 0 to 49, velocity from 1 to 127 and scale steps from 0 to
    // 6.
    for (int p = 0; p < kProgramCount; p++)
    {
        std::snprintf(e->ProgNames[p], kNameLength, "Mine %03d", p);
        Param_Set(e, Par::Steps, p, 1 + p % 64, 0);
        Param_Set(e, Par::Swing, p, p % 50, 0);
        for (int s = 0; s < kLaneSteps; s++)
        {
            Param_Set(e, Lane_StepIndex(Lane_Velocity, s), p, 1 + (p + s) % 127, 0);
            Param_Set(e, Lane_StepIndex(Lane_ScaleStep, s), p, (p + s) % 7, 0);
        }
    }
    for (int c = 0; c < kChainCount; c++)
    {
        std::snprintf(e->ChainNames[c], kNameLength, "Chain %c", 'A' + c);
        Param_Set(e, Par::ChainProg1, 0, c, 0);
    }
}

// Two engines that share one PresetFile and one error text: the tests mostly export from a and
// import into b. The base class checks at the end that the file was closed, also after failed
// imports.
class PresetRoundTrip : public PresetFolderTest
{
  protected:
    EngineFixture a, b;

    // Leaves bank.fxb in the test's folder as well as returning its bytes, and some tests import
    // that file directly. A second call overwrites it, so keep the returned bytes if the first
    // export is still needed.
    Bytes ExportBank(ArpEngine* e)
    {
        FxbFile_Write(e, &file, Path("bank.fxb").c_str(), error);
        EXPECT_STREQ(error, "");
        return Read(Path("bank.fxb"));
    }
    // Goes through a separate in.fxb, so damaged bytes never replace the exported bank.fxb. The
    // error is not checked here, because some callers expect one; each caller must look at it.
    void ImportBank(ArpEngine* e, const Bytes& bytes)
    {
        int32_t position = 0;
        FxbFile_Read(e, &file, Write("in.fxb", bytes).c_str(), &position, error);
    }
};
} // namespace

TEST_F(PresetRoundTrip, ABankInAFolderOfAnyNameExportsAndImports)
{
    // The file dialog gives UTF-8 paths; Windows opens them as wide ones.
    const std::filesystem::path folder = dir / std::u8string(u8"B\u00e4nke \u2013 \u65e5\u672c");
    std::filesystem::create_directory(folder);
    const std::u8string u = (folder / u8"M\u00fcde.fxb").u8string();
    // The UTF-8 bytes are copied one by one into a plain string. Path() would not do here: on
    // Windows its string() converts to the narrow code page, which may lack some of these
    // characters.
    const std::string path(u.begin(), u.end());
    MakeOwnBank(a.get());
    FxbFile_Write(a.get(), &file, path.c_str(), error);
    EXPECT_STREQ(error, "");
    int32_t position = 0;
    FxbFile_Read(b.get(), &file, path.c_str(), &position, error);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(BankBytes(b.get()), SavedBankBytes(a.get()));
}

TEST_F(PresetRoundTrip, AnExportedBankImportsIntoAnotherEngineWithTheSameState)
{
    MakeOwnBank(a.get());
    Program_Select(a.get(), 7, 0);
    Bytes bank = ExportBank(a.get());
    // 160 bytes of header and a chunk of 71,334: 1,446 bytes ahead of the programs, then 128
    // program records of 546. The number at 4 leaves out the first 8 bytes of the file (71,494 -
    // 8), and the one at 156 is the chunk's length.
    ASSERT_EQ(bank.size(), 71494u);
    EXPECT_EQ(BE(bank, 4), 71486);
    EXPECT_EQ(BE(bank, 156), 71334);
    EXPECT_EQ(BE(bank, 28), 7) << "currentProgram";

    int32_t position = 0;
    FxbFile_Read(b.get(), &file, Path("bank.fxb").c_str(), &position, error);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(position, 160);
    EXPECT_EQ(b->PatchVer_loaded, 17);
    // Compared with the saved form of a, not with a itself: saving puts version 17 into the chunk
    // only, so the version bytes in a may still differ from those b has read.
    EXPECT_EQ(BankBytes(b.get()), SavedBankBytes(a.get()));
    EXPECT_EQ(b->ActiveProgram, a->ActiveProgram);

    // And the second engine writes the same file again.
    EXPECT_EQ(ExportBank(b.get()), bank);
}

TEST_F(PresetRoundTrip, AnExportedProgramImportsIntoTheCurrentProgramOfAnotherEngine)
{
    MakeOwnBank(a.get());
    Program_Select(a.get(), 3, 0);
    std::snprintf(a->ProgNames[3], kNameLength, "%s", "A name of forty characters, all of them!");
    FxpFile_Write(a.get(), &file, Path("p.fxp").c_str(), error);
    EXPECT_STREQ(error, "");
    Bytes program = Read(Path("p.fxp"));
    // A 60-byte header and one 546-byte record. The record is 8 bytes of "prog" head, 50 for the
    // parameters, 56 for the name and six lanes of 72.
    ASSERT_EQ(program.size(), 606u);
    EXPECT_EQ(BE(program, 4), 598);
    EXPECT_EQ(BE(program, 56), 546);
    // The header's name field has 28 bytes, so it holds 27 characters and the terminating zero.
    // The chunk carries the name in full, which is why all forty characters arrive in the other
    // engine below.
    EXPECT_EQ(std::string(program.begin() + 28, program.begin() + 56),
              std::string("A name of forty characters,") + '\0');

    // A slot other than the source's 3, so the test shows that the import goes to the current
    // program of the receiving engine and not to the slot it was exported from.
    Program_Select(b.get(), 9, 0);
    Bytes otherPrograms = BankBytes(b.get());
    // Forgets the calls recorded so far, so that the check below counts only those of the import:
    // exactly one GUI_UpdateProgram.
    b.plug.clear();
    FxpFile_Read(b.get(), &file, Path("p.fxp").c_str(), error);
    EXPECT_STREQ(error, "");
    Bytes saved = ProgramBytes(a.get(), 3);
    saved[0] = 17; // the program's format version, as the file holds it
    EXPECT_EQ(ProgramBytes(b.get(), 9), saved);
    EXPECT_STREQ(b->ProgNames[9], "A name of forty characters, all of them!");
    EXPECT_EQ(b.plug.callNames("GUI_UpdateProgram"), std::vector<std::string>{"GUI_UpdateProgram"});
    EXPECT_EQ(b->ActiveProgram, 9) << "a program import selects nothing";
}

TEST_F(PresetRoundTrip, ABankFileOfTheOlderIdAndVersionLoads)
{
    MakeOwnBank(a.get());
    Bytes bank = ExportBank(a.get());
    std::memcpy(bank.data() + 16, "7dWx", 4);
    SetBE(bank, 20, 20304);
    // Both length fields are made wrong on purpose, 12345 for 71486 and 1 for 71334. The bank must
    // still load in full, so the import may not depend on them.
    SetBE(bank, 4, 12345);
    SetBE(bank, 156, 1);
    ImportBank(b.get(), bank);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(BankBytes(b.get()), SavedBankBytes(a.get()));
}

TEST_F(PresetRoundTrip, AVersion12BankInsideABankFileIsConvertedAndLoads)
{
    UntaggedBank old(12, 64);
    old.bank(Par::NumChains) = 4;
    for (int p = 0; p < 64; p++)
    {
        // Program 5 gets 8 + 5 % 8 = 13 steps, the value checked after the import.
        old.programs[size_t(p)].param(Par::Steps) = uint8_t(8 + p % 8);
        old.programs[size_t(p)].lane(Lane_Octave, 0) = 1;
        std::string name = "Old " + std::to_string(p);
        old.programs[size_t(p)].name(name.c_str());
    }
    // Only the three tags of the header are filled in. The lengths and the version stay zero, and
    // the import has to succeed without them.
    Bytes bytes(160, 0);
    std::memcpy(bytes.data(), "CcnK", 4);
    std::memcpy(bytes.data() + 8, "FBCh", 4);
    std::memcpy(bytes.data() + 16, "Nmbl", 4);
    Append(bytes, old.bytes());
    ImportBank(b.get(), bytes);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(b->PatchVer_loaded, 12);
    EXPECT_STREQ(b->ProgNames[5], "Old 5");
    // The old bank has 64 programs and the engine has 128. Slots past the end take the last old
    // program, not a repeat from the start, which would give "Old 36" here.
    EXPECT_STREQ(b->ProgNames[100], "Old 63");
    EXPECT_EQ(b->ProgParams[5][Par::Steps - Par::PatchVerProg], 13);
    EXPECT_EQ(b->LaneSteps[5][Lane_Octave * kLaneSteps + 0], 16) << "octave 1 as a mask";
}

TEST_F(PresetRoundTrip, AMissingTagIsReportedAndTheBankIsKept)
{
    // Regression: a bank import failing inside the chunk reader left the bank half replaced.
    MakeOwnBank(a.get());
    Bytes bank = ExportBank(a.get());
    Bytes before = BankBytes(b.get());

    Bytes noFpgp = bank;
    // The "fpgp" tag lies 36 bytes into the chunk, after the 8-byte head of "bbnk" and the "fixp"
    // record of 8 + 20 bytes.
    std::memcpy(noFpgp.data() + 160 + 36, "fpgX", 4);
    ImportBank(b.get(), noFpgp);
    EXPECT_STREQ(error, "The bank in this file is damaged or incomplete.\n"
                        "(error loading bank: Bank_SetChunk: fpgp chunk not found)");
    EXPECT_EQ(BankBytes(b.get()), before);

    Bytes badLane = bank;
    // The tag of lane 3 in program 7: past seven whole records, then 114 bytes of record head,
    // parameters and name, then three lanes of 72. Programs 0 to 6 are intact, so a reader that
    // stored each program as it went would have changed the bank before it met the error.
    std::memcpy(badLane.data() + 160 + 1446 + 546 * 7 + 114 + 72 * 3, "stp4", 4);
    ImportBank(b.get(), badLane);
    EXPECT_STREQ(
        error,
        "The bank in this file is damaged or incomplete.\n(error: Program_SetChunk: stp3, aProgram =7)");
    EXPECT_EQ(BankBytes(b.get()), before);

    // Fifty whole programs and 100 bytes of the next, which ends inside its name (bytes 66 to 113
    // of a record). Only the presence of an error is checked, not its wording.
    Bytes cut(bank.begin(), bank.begin() + 160 + 1446 + 546 * 50 + 100);
    ImportBank(b.get(), cut);
    EXPECT_NE(error[0], 0) << "a bank cut inside a program is no success";
    EXPECT_EQ(BankBytes(b.get()), before);

    // Just the header, with no chunk behind it. Without a tagged bank to read, the import ends in
    // the conversion of older formats, and the error comes from there.
    Bytes notABank(bank.begin(), bank.begin() + 160);
    ImportBank(b.get(), notABank);
    EXPECT_STREQ(error, "The bank in this file is damaged or of an unknown version.\n"
                        "(error loading bank: Bank_SetChunk: Convert_Bank returned 0)");
    EXPECT_EQ(BankBytes(b.get()), before);
}

TEST_F(PresetRoundTrip, AProgramFileWithAMissingTagIsReportedAndTheProgramIsKept)
{
    MakeOwnBank(a.get());
    FxpFile_Write(a.get(), &file, Path("p.fxp").c_str(), error);
    Bytes program = Read(Path("p.fxp"));
    Program_Select(b.get(), 3, 0);
    Bytes before = ProgramBytes(b.get(), 3);
    // The name's tag comes 58 bytes into the record: 8 of "prog" head, then 8 + 42 of parameters.
    // The error text gives program 3, the one selected in the receiving engine.
    std::memcpy(program.data() + 60 + 58, "pgnX", 4);
    FxpFile_Read(b.get(), &file, Write("bad.fxp", program).c_str(), error);
    EXPECT_STREQ(
        error,
        "The program in this file is damaged or incomplete.\n(error: Program_SetChunk: pgnm, aProgram = 3)");
    EXPECT_EQ(ProgramBytes(b.get(), 3), before);
}

TEST_F(PresetRoundTrip, AProgramFileOfAnOlderVersionIsConverted)
{
    UntaggedProgram old(14);
    old.param(Par::Sync) = 5;
    old.param(Par::Steps) = 24;
    old.name("Fourteen");
    Bytes bytes(60, 0);
    std::memcpy(bytes.data(), "CcnK", 4);
    std::memcpy(bytes.data() + 8, "FPCh", 4);
    SetBE(bytes, 12, 1);
    std::memcpy(bytes.data() + 16, "Nmbl", 4);
    // The bare 585-byte record follows the header directly, without the "tffp" prefix that an old
    // bank has.
    Append(bytes, old.b);
    FxpFile_Read(b.get(), &file, Write("old.fxp", bytes).c_str(), error);
    EXPECT_STREQ(error, "");
    EXPECT_STREQ(b->ProgNames[0], "Fourteen");
    EXPECT_EQ(b->ProgParams[0][Par::Steps - Par::PatchVerProg], 24);
    // The conversion also raises the stored version from 14 to 17.
    EXPECT_EQ(b->ProgParams[0][Par::PatchVerProg - Par::PatchVerProg], 17);
}

// A host may build a plug-in object on another thread while an editor imports a file: both
// go through the one process-wide file buffer.
TEST_F(PresetRoundTrip, AnImportIsNotDisturbedByAPlugInObjectBuiltOnAnotherThread)
{
    MakeOwnBank(a.get());
    // The export must come first: the loop below reads the bank.fxb it leaves in the folder.
    Bytes bank = ExportBank(a.get());
    const Bytes expected = SavedBankBytes(a.get());
    Bytes factory;
    {
        // The reference is taken before the second thread starts, so nothing can disturb it.
        EngineFixture f;
        FactoryBank_Load(f.get());
        factory = BankBytes(f.get());
    }

    std::atomic<bool> stop{false};
    std::atomic<int> badFactoryLoads{0};
    // The builder works on an engine of its own and only counts its failures; the checks wait
    // until it has ended. Put no ASSERT between here and the join: its early return would destroy
    // a running std::thread, which ends the process.
    std::thread builder(
        [&]
        {
            EngineFixture f;
            while (!stop)
            {
                f->BankLoaded = 0;
                FactoryBank_Load(f.get());
                if (f->PatchVer_loaded != 17 || BankBytes(f.get()) != factory) ++badFactoryLoads;
            }
        });
    int badImports = 0;
    for (int i = 0; i < 60; i++)
    {
        int32_t position = 0;
        FxbFile_Read(b.get(), &file, Path("bank.fxb").c_str(), &position, error);
        if (error[0] || BankBytes(b.get()) != expected) ++badImports;
    }
    stop = true;
    builder.join();
    EXPECT_EQ(badImports, 0);
    EXPECT_EQ(badFactoryLoads, 0);
}

// The factory bank's build path: bank files there are run-length coded both ways. The path
// is one for the whole machine, so each test holds a lock beside it: tests run in parallel,
// from more than one build tree.
class FactoryBuildPath : public PresetRoundTrip
{
  protected:
#ifdef _WIN32
    HANDLE lock = INVALID_HANDLE_VALUE;
    bool Lock(const std::filesystem::path& file)
    {
        // Sharing lets another test open the file too and then wait at the lock, instead of
        // failing at the open. LockFileEx waits because it is not told to fail immediately.
        lock = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, 0, nullptr);
        OVERLAPPED at{};
        return lock != INVALID_HANDLE_VALUE && LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
    }
    void Unlock()
    {
        if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock); // releases the lock
    }
#else
    int lock = -1;
    // Waits until the present holder closes its descriptor or its process ends. The parameter is
    // the lock file's path and hides the fixture's PresetFile of the same name.
    bool Lock(const std::filesystem::path& file)
    {
        lock = open(file.c_str(), O_RDWR | O_CREAT, 0666);
        return lock >= 0 && flock(lock, LOCK_EX) == 0;
    }
    void Unlock()
    {
        if (lock >= 0) close(lock); // releases the lock
    }
#endif

    void SetUp() override
    {
        PresetRoundTrip::SetUp();
        const std::filesystem::path folder = std::filesystem::path(kFactoryBankBuildPath).parent_path();
        std::filesystem::create_directories(folder);
        // The lock is on a file of its own that stays in place. The bank file is removed after
        // each test, and a lock on a removed file would not hold back a test that creates a new
        // one.
        ASSERT_TRUE(Lock(folder / ".test-lock"));
    }
    void TearDown() override
    {
        // Removed while the lock is still held. If Unlock came first, this could delete the bank
        // that the next test has just written.
        std::filesystem::remove(kFactoryBankBuildPath);
        PresetRoundTrip::TearDown();
        Unlock();
    }
};

TEST_F(FactoryBuildPath, ABankWrittenThereIsCodedAndReadsBackTheSame)
{
    MakeOwnBank(a.get());
    FxbFile_Write(a.get(), &file, kFactoryBankBuildPath, error);
    EXPECT_STREQ(error, "");
    Bytes coded = Read(kFactoryBankBuildPath);
    // Shorter than the plain 71,494 bytes, which shows that the path alone turned the coding on.
    EXPECT_LT(coded.size(), 71494u);
    int32_t position = 0;
    FxbFile_Read(b.get(), &file, kFactoryBankBuildPath, &position, error);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(BankBytes(b.get()), SavedBankBytes(a.get()));
}

TEST_F(FactoryBuildPath, ACodeThatWouldPassTheBufferIsRefused)
{
    // Regression: coding grew past the 80,000-byte buffer (three bytes per isolated 0xF0).
    for (int p = 0; p < kProgramCount; p++)
        for (int s = 0; s < Lane_Count * kLaneSteps; s += 2)
            a->LaneSteps[p][s] = int8_t(0xF0);
    // Every second lane byte is 0xF0, 192 in each of 128 programs. With three bytes for each and
    // one for each byte between, the lanes alone would need 128 * 192 * 4 = 98,304 bytes.
    FxbFile_Write(a.get(), &file, kFactoryBankBuildPath, error);
    EXPECT_STREQ(error,
                 "The bank is too large to be coded.\n(error: RLE_Compress(), the coded bank does not fit)");

    // ... and expanding a file there that would pass it.
    Bytes bomb;
    // Only 1,200 bytes on disk, but at 255 bytes from each three-byte code they would expand to
    // 102,000.
    for (int i = 0; i < 400; i++)
        bomb.insert(bomb.end(), {0xF0, 0x41, 0xFF});
    {
        // The inner scope closes the stream, so the bytes are in the file before the import opens
        // it.
        std::ofstream out(kFactoryBankBuildPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bomb.data()), std::streamsize(bomb.size()));
    }
    Bytes before = BankBytes(b.get());
    int32_t position = 0;
    FxbFile_Read(b.get(), &file, kFactoryBankBuildPath, &position, error);
    EXPECT_STREQ(error,
                 "The coded bank is too large to be read.\n(error: RLE_Expand(), the bank does not fit)");
    EXPECT_EQ(BankBytes(b.get()), before);
}
