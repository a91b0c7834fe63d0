/*
 * Checks the headers, error texts and size limits of bank files (FXB) and program files (FXP), and
 * the lengths stored in exported ones. Most refusal tests build a header byte by byte, let the
 * fixture write it to a file, read it through FxbFile_Read or FxpFile_Read and compare the shared
 * error text word for word. Where a test takes a BankBytes snapshot first, the refused read has to
 * leave the engine's bank equal to it. The fixture's engine, file object and error buffer serve
 * several calls in a row, so a failed call must leave them fit for the next one.
 */
#include "core/persist/preset_file.h"

#include "core/engine/arp_engine.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/error_text.h"
#include "core/persist/rle.h"
#include "core/persist/tests/old_chunks.h"
#include "core/persist/tests/preset_bytes.h"
#include "core/persist/tests/preset_file_fixture.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Appends v as four bytes, highest first, whatever the byte order of the machine: 20306 is 0x4F52
// and gives 00 00 4F 52. The cast to unsigned makes the shift a plain move of bits for negative
// values too.
void PutBE(Bytes& b, int32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(uint32_t(v) >> shift));
}

// Takes the n bytes as they are, zeros included, so a comparison also covers the padding of a
// name. at + n must not pass the end of b.
std::string Text(const Bytes& b, size_t at, size_t n)
{
    return std::string(b.begin() + long(at), b.begin() + long(at + n));
}

// A bank-file header as another writer may have made it.
Bytes FxbHeader(const char* chunkMagic = "CcnK", const char* fxMagic = "FBCh", const char* id = "Nmbl",
                int32_t fxVersion = 20306, int32_t byteSize = 0, int32_t chunkSize = 0)
{
    Bytes b;
    PutTag(b, chunkMagic);
    PutBE(b, byteSize);
    PutTag(b, fxMagic);
    PutBE(b, 2);
    PutTag(b, id);
    PutBE(b, fxVersion);
    PutBE(b, 128);
    PutBE(b, 0);
    // The eight fields end at offset 32. Zeros up to 156 put the chunk size at 156 to 159, which
    // makes the header 160 bytes long.
    b.resize(156, 0);
    PutBE(b, chunkSize);
    return b;
}

Bytes FxpHeader(const char* chunkMagic = "CcnK", int32_t version = 1, const char* id = "Nmbl",
                const char* fxMagic = "FPCh")
{
    Bytes b;
    PutTag(b, chunkMagic);
    PutBE(b, 0);
    PutTag(b, fxMagic);
    PutBE(b, version);
    PutTag(b, id);
    PutBE(b, 20306);
    PutBE(b, 576);
    // Seven fields end at offset 28, and the zeros up to 56 are the 28 bytes of an empty name. The
    // chunk size then ends the header at 60.
    b.resize(56, 0);
    PutBE(b, 0);
    return b;
}

} // namespace

TEST(PresetFileHeader, TheBankHeaderHoldsTheFieldsOfTheBankFileFormat)
{
    EngineFixture f;
    f->ActiveProgram = 5;
    auto chunk = EmptyChunk();
    chunk->length = 10; // appended behind what the chunk holds
    FxbHeader_Write(f.get(), chunk.get());
    // 10 + 160: the writer starts at the chunk's current length and moves it on by one header.
    ASSERT_EQ(chunk->length, 170);
    Bytes h = BytesOf(*chunk, 10, 160);
    EXPECT_EQ(Text(h, 0, 4), "CcnK");
    // The header writer alone stores its own 160 bytes here. In an exported file the field holds
    // the file size less 8, as the last test in this file checks.
    EXPECT_EQ(BE(h, 4), 160);
    EXPECT_EQ(Text(h, 8, 4), "FBCh");
    EXPECT_EQ(BE(h, 12), 2);
    EXPECT_EQ(Text(h, 16, 4), "Nmbl");
    EXPECT_EQ(BE(h, 20), 20306);
    EXPECT_EQ(BE(h, 24), 128);
    EXPECT_EQ(BE(h, 28), 5);
    // Covers the padding and also the chunk size at 156, which is still 0 while no chunk follows
    // the header.
    for (int i = 32; i < 160; i++)
        ASSERT_EQ(h[i], 0) << i;
}

TEST(PresetFileHeader, TheProgramHeaderCutsTheNameTo27Characters)
{
    EngineFixture f;
    f->ActiveProgram = 3;
    std::snprintf(f->ProgNames[3], kNameLength, "%s", "A name of forty characters, all of them!");
    auto chunk = EmptyChunk();
    FxpHeader_Write(f.get(), chunk.get());
    ASSERT_EQ(chunk->length, 60);
    Bytes h = BytesOf(*chunk, 0, 60);
    EXPECT_EQ(Text(h, 0, 4), "CcnK");
    EXPECT_EQ(BE(h, 4), 60);
    EXPECT_EQ(Text(h, 8, 4), "FPCh");
    EXPECT_EQ(BE(h, 12), 1);
    EXPECT_EQ(Text(h, 16, 4), "Nmbl");
    EXPECT_EQ(BE(h, 20), 20306);
    EXPECT_EQ(BE(h, 24), 576);
    // The 27 characters end with the comma, and the 28th byte of the field stays 0, so a reader
    // finds a terminated string even when the name was cut.
    EXPECT_EQ(Text(h, 28, 28), std::string("A name of forty characters,") + '\0');
    EXPECT_EQ(BE(h, 56), 0);

    std::snprintf(f->ProgNames[3], kNameLength, "%s", "Short");
    // The writer appends, so a fresh chunk is needed to find the second header at offset 0 again.
    chunk = EmptyChunk();
    FxpHeader_Write(f.get(), chunk.get());
    // 5 characters and 23 zeros fill the 28 bytes: nothing but zeros may follow a short name.
    EXPECT_EQ(Text(BytesOf(*chunk, 0, 60), 28, 28), std::string("Short") + std::string(23, '\0'));
}

// The texts said only which field of the header was wrong ("error: chunkMagic != CcnK"): they
// say what is wrong in words, with that detail after them for a bug report.
TEST_F(PresetFileTest, ABankFileWithAWrongHeaderIsRefusedInWordsAndChangesNothing)
{
    struct Case
    {
        Bytes file;
        bool whole; // 500 bytes behind the header, else the file ends where the bytes do
        const char* message;
    };
    const Bytes tiny = {'C', 'c', 'n', 'K', 0, 0, 0, 0, 'F', 'B', 'C', 'h'}; // fxID missing: zero
    const Bytes text = {'[', 'b', 'a', 'n', 'k', ']', '\n', 'S', 't',
                        'e', 'p', 's', ' ', '=', ' ', '1',  '6', '\n'};
    // The rows also fix which message wins. A wrong first tag is reported before a wrong kind, and
    // before the length: the 18 bytes of text are "not an FXB bank file", while the 12 bytes of
    // tiny, which start with the right tag, are "too short". The last row has a good header with
    // sizes of 0 and nothing behind it, so it passes the header checks and fails in the
    // conversion.
    const Case cases[] = {
        {FxbHeader("CcnX"), true, "This file is not an FXB bank file.\n(error: invalid FXB header)"},
        {FxbHeader("CcnK", "FBCh", "Oth1"), true,
         "This bank file is for another plug-in.\n(error: invalid FXB header)"},
        {FxbHeader("CcnK", "FxBk"), true,
         "This kind of bank file cannot be read.\n(error: invalid FXB header (FBCh))"},
        {FxbHeader("CcnK", "FPCh"), true,
         "This file holds a program, not a bank.\n(error: invalid FXB header (FBCh))"},
        {FxpHeader(), true, "This file holds a program, not a bank.\n(error: invalid FXB header (FBCh))"},
        {FxbHeader("CcnX", "FxBk"), true, "This file is not an FXB bank file.\n(error: invalid FXB header)"},
        {tiny, true, "This bank file is for another plug-in.\n(error: invalid FXB header)"},
        {tiny, false, "The file is too short to be a bank.\n(error: invalid FXB header)"},
        {text, false, "This file is not an FXB bank file.\n(error: invalid FXB header)"},
        {text, true, "This file is not an FXB bank file.\n(error: invalid FXB header)"},
        {FxbHeader(), false,
         "The bank in this file is damaged or of an unknown version.\n"
         "(error loading bank: Bank_SetChunk: Convert_Bank returned 0)"},
    };
    std::snprintf(f->ProgNames[0], kNameLength, "%s", "Mine");
    Bytes before = BankBytes(f.get());
    for (const Case& c : cases)
    {
        Bytes bytes = c.file;
        // The sevens follow directly on the bytes given. Behind the 12 bytes of tiny they also
        // fill offset 16, the plug-in id, hence the message about another plug-in; without them
        // the same bytes are too short.
        if (c.whole) Append(bytes, Bytes(500, 7));
        int32_t position = -1;
        FxbFile_Read(f.get(), &file, Write("bank.fxb", bytes).c_str(), &position, error);
        EXPECT_STREQ(error, c.message);
        EXPECT_LE(std::strlen(error), size_t(kErrorShownLength)) << "fits the message overlay";
        EXPECT_EQ(BankBytes(f.get()), before);
    }
}

TEST_F(PresetFileTest, AProgramFileReportsTheFirstWrongHeaderFieldInWords)
{
    struct Case
    {
        Bytes file;
        bool whole; // a record's 546 bytes behind the header, else the file ends where the bytes do
        const char* message;
    };
    const Bytes four = {'C', 'c', 'n', 'K'};
    // Rows with two wrong fields fix the order of the checks: first tag, then version, then
    // plug-in id. The detail in brackets names the check that failed, while the words may tell
    // more: a bank header has 2 at offset 12, where a program header has 1, so the detail speaks
    // of fxpVersion and the words say that the file holds a bank.
    const Case cases[] = {
        {FxpHeader("CcnX", 2), true, "This file is not an FXP program file.\n(error: chunkMagic != CcnK)"},
        {FxpHeader("CcnK", 2), true,
         "This program file is of an unknown version.\n(error: fxpVersion != kFXPVersionNum)"},
        {FxpHeader("CcnK", 1, "Oth1"), true,
         "This program file is for another plug-in.\n(error: pluginID != PLUG_UNIQUE_ID)"},
        {FxpHeader("CcnK", 2, "Oth1"), true,
         "This program file is of an unknown version.\n(error: fxpVersion != kFXPVersionNum)"},
        {FxpHeader("CcnK", 1, "Nmbl", "FxCk"), true,
         "This kind of program file cannot be read.\n(error: invalid FXP header (FPCh))"},
        {FxbHeader(), true, "This file holds a bank, not a program.\n(error: fxpVersion != kFXPVersionNum)"},
        {four, false, "The file is too short to be a preset.\n(error: fxpVersion != kFXPVersionNum)"},
        {Bytes(4, 'x'), false, "This file is not an FXP program file.\n(error: chunkMagic != CcnK)"},
        {FxpHeader(), false,
         "The program in this file is damaged or incomplete.\n"
         "(error: Program_SetChunk: prog, aProgram = 0)"},
    };
    // Taken once for all rows, so a change made by one row also fails the rows after it.
    Bytes before = BankBytes(f.get());
    for (const Case& c : cases)
    {
        Bytes bytes = c.file;
        // 546 is one whole program record: 8 bytes of tag and length, then 538 made of 50 for the
        // parameters, 56 for the name and 6 x 72 for the lanes. With that many bytes present, the
        // header is what gets the file refused.
        if (c.whole) Append(bytes, Bytes(546, 3));
        FxpFile_Read(f.get(), &file, Write("program.fxp", bytes).c_str(), error);
        EXPECT_STREQ(error, c.message);
        EXPECT_LE(std::strlen(error), size_t(kErrorShownLength)) << "fits the message overlay";
        EXPECT_EQ(BankBytes(f.get()), before);
    }
}

TEST_F(PresetFileTest, AFileThatCannotBeOpenedIsAnError)
{
    int32_t position = 0;
    FxbFile_Read(f.get(), &file, Path("missing.fxb").c_str(), &position, error);
    EXPECT_STREQ(error, "The file could not be opened.\n(error: fopen())");
    FxpFile_Read(f.get(), &file, Path("missing.fxp").c_str(), error);
    EXPECT_STREQ(error, "The file could not be opened.\n(error: fopen())");
    // Opening for writing creates a missing file but not a missing folder, so the path leads
    // through folders that do not exist.
    FxbFile_Write(f.get(), &file, Path("no/such/folder.fxb").c_str(), error);
    EXPECT_STREQ(error, "The file could not be created.\n(error: fopen())");
    FxpFile_Write(f.get(), &file, Path("no/such/folder.fxp").c_str(), error);
    EXPECT_STREQ(error, "The file could not be created.\n(error: fopen())");
}

TEST_F(PresetFileTest, AnEmptyFileOrAFolderIsAnErrorNotASuccess)
{
    Bytes before = BankBytes(f.get());
    std::string empty = Write("empty.fxb", {});
    int32_t position = 0;
    FxbFile_Read(f.get(), &file, empty.c_str(), &position, error);
    EXPECT_STREQ(error, "The file is empty.\n(error: empty file)");
    FxpFile_Read(f.get(), &file, empty.c_str(), error);
    EXPECT_STREQ(error, "The file is empty.\n(error: empty file)");

    // Whether a folder fails at the open or only at the first read depends on the platform, so the
    // expected text is the constant kFolderReadError.
    FxbFile_Read(f.get(), &file, dir.string().c_str(), &position, error);
    EXPECT_STREQ(error, kFolderReadError);
    FxpFile_Read(f.get(), &file, dir.string().c_str(), error);
    EXPECT_STREQ(error, kFolderReadError);
    EXPECT_EQ(BankBytes(f.get()), before);
}

TEST_F(PresetFileTest, AFileLargerThanTheChunkIsRefusedBeforeAnyByteIsRead)
{
    // Regression: a file of more than 80,000 bytes was read whole into the 80,000-byte buffer.
    Bytes big = FxbHeader();
    // The header is valid, so the length, one byte over the capacity, has to stop the read before
    // the header counts.
    big.resize(size_t(kBankChunkCapacity) + 1, 0x41);
    // Marks the shared buffer. Had the file been loaded, its first byte would be 'C' (0x43) and
    // not 0x11.
    std::memset(FileChunk.data, 0x11, sizeof FileChunk.data);
    Bytes before = BankBytes(f.get());
    int32_t position = 0;
    FxbFile_Read(f.get(), &file, Write("big.fxb", big).c_str(), &position, error);
    EXPECT_STREQ(
        error, "The file is too large to be a preset.\n(error: file too large (80001 bytes, at most 80000))");
    Bytes bigProgram = FxpHeader();
    bigProgram.resize(200000, 0x41);
    FxpFile_Read(f.get(), &file, Write("big.fxp", bigProgram).c_str(), error);
    EXPECT_STREQ(
        error,
        "The file is too large to be a preset.\n(error: file too large (200000 bytes, at most 80000))");
    EXPECT_EQ(BankBytes(f.get()), before);
    EXPECT_EQ(FileChunk.data[0], 0x11) << "nothing was read";

    // Exactly 80,000 bytes fit: the read gets as far as the header.
    big.resize(size_t(kBankChunkCapacity));
    // Breaking the first tag gives a message that comes from the header check, so seeing it shows
    // that the size check let 80,000 bytes through.
    big[0] = 'X';
    FxbFile_Read(f.get(), &file, Write("fits.fxb", big).c_str(), &position, error);
    EXPECT_STREQ(error, "This file is not an FXB bank file.\n(error: invalid FXB header)");
}

TEST_F(PresetFileTest, AShortReadReportsTheMissingBytes)
{
    std::string path = Write("ten.bin", Bytes(10, 1));
    // The return value of a successful open is the length of the file.
    ASSERT_EQ(File_OpenForRead(&file, path.c_str(), error), 10);
    uint8_t buffer[32];
    // 15 wanted, 10 there: the result is 0, not the 10 bytes that could be had, and the text gives
    // the missing 5 with two digits.
    EXPECT_EQ(File_ReadBytes(&file, 15, buffer, error), 0);
    EXPECT_STREQ(error, "The file could not be read to its end.\n(error: fread(), missing bytes 05)");
    // After a short read the test closes the file itself; after the short write in the next test
    // the handle is already null.
    EXPECT_TRUE(File_Close(&file));
}

TEST_F(PresetFileTest, AShortWriteReportsTheMissingBytesAndClosesTheFile)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    file.handle = std::fopen("/dev/full", "wb");
    ASSERT_NE(file.handle, nullptr);
    // Without a buffer fwrite goes to the device at once and fails there. With one, the 1000 bytes
    // could wait in memory and the failure would show only at the close. The call has to come
    // before any other use of the stream.
    std::setvbuf(file.handle, nullptr, _IONBF, 0);
    Bytes data(1000, 1);
    EXPECT_EQ(File_WriteBytes(&file, data.data(), 1000, error), 0);
    EXPECT_STREQ(
        error,
        "The file could not be written whole; the disk may be full.\n(error: fwrite: missing bytes 1000)");
    EXPECT_EQ(file.handle, nullptr);

    // A bank or program export to a full disk is never reported as a success, whether the
    // write itself or the close finds it.
    FxbFile_Write(f.get(), &file, "/dev/full", error);
    // Only some text is required, because buffering decides which of the two steps fails, and with
    // which message.
    EXPECT_NE(error[0], 0);
    FxpFile_Write(f.get(), &file, "/dev/full", error);
    EXPECT_NE(error[0], 0);
}

TEST_F(PresetFileTest, AnExportedHeaderCountsTheBytesBehindIt)
{
    std::string path = Path("out.fxb");
    FxbFile_Write(f.get(), &file, path.c_str(), error);
    EXPECT_STREQ(error, "");
    Bytes bank = Read(path);
    ASSERT_GE(bank.size(), 160u);
    // The count leaves out the first tag and the count itself, 8 bytes; the one at 156 leaves out
    // the whole header. A file of 1,000 bytes would hold 992 and 840.
    EXPECT_EQ(BE(bank, 4), int32_t(bank.size()) - 8);
    EXPECT_EQ(BE(bank, 156), int32_t(bank.size()) - 160);

    path = Path("out.fxp");
    FxpFile_Write(f.get(), &file, path.c_str(), error);
    EXPECT_STREQ(error, "");
    Bytes program = Read(path);
    ASSERT_GE(program.size(), 60u);
    EXPECT_EQ(BE(program, 4), int32_t(program.size()) - 8);
    // The same rule with the 60-byte header: 1,000 bytes would give 940 here.
    EXPECT_EQ(BE(program, 56), int32_t(program.size()) - 60);
}
