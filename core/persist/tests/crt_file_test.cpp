/*
 * Exercises the Crt_ file functions on real files in a temporary folder that each test gets for
 * itself and that is deleted afterwards. Paths pass through Text as UTF-8, since the functions
 * take plain char strings, and contents go through WriteAll and ReadAll, which open their files
 * with Crt_OpenFile too.
 */
#include "core/persist/crt_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace
{

std::string Text(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// A file that cannot be opened gives the same empty text as an empty one, so callers have to
// compare with text that is not empty.
std::string ReadAll(const std::string& path)
{
    std::string text;
    if (FILE* f = Crt_OpenFile(path.c_str(), "rb"))
    {
        char buf[64];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

bool WriteAll(const std::string& path, const std::string& text)
{
    FILE* f = Crt_OpenFile(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may be written out only in fclose, so its result counts too. It stands first
    // so that the file is closed even after a short write.
    return std::fclose(f) == 0 && written;
}

class CrtFile : public ::testing::Test
{
  protected:
    fs::path root;
    void SetUp() override
    {
        root = fs::path(::testing::TempDir()) / ("nimbrel-crt-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
};

} // namespace

TEST_F(CrtFile, FoldersAndFilesOfAnyNameAreMadeWrittenAndReadBack)
{
    // UTF-8 paths, which Windows sees as wide ones.
    const std::string folder = Text(root / std::u8string(u8"Pr\u00fcfung \u2013 \u65e5\u672c"));
    ASSERT_EQ(Crt_MakeDirectory(folder.c_str()), 0);
    EXPECT_EQ(Crt_MakeDirectory(folder.c_str()), EEXIST);
    // Built from char8_t because Windows would read a plain char path in its code page, not as
    // UTF-8.
    EXPECT_TRUE(fs::is_directory(fs::path(std::u8string(folder.begin(), folder.end()))));
    const std::string file = Text(fs::path(std::u8string(folder.begin(), folder.end())) / u8"B\u00e4nk.fxb");
    ASSERT_TRUE(WriteAll(file, "CcnK"));
    EXPECT_EQ(ReadAll(file), "CcnK");
    EXPECT_TRUE(Crt_RemoveFile(file.c_str()));
    EXPECT_EQ(Crt_OpenFile(file.c_str(), "rb"), nullptr);
}

TEST_F(CrtFile, ARegressionReplacingAnExistingFileSucceeds)
{
    // The C library's rename refuses an existing target on Windows, so the settings file
    // was written once and never again.
    const std::string target = Text(root / "Nimbrel.ini"), temp = target + ".tmp";
    ASSERT_TRUE(WriteAll(target, "old"));
    ASSERT_TRUE(WriteAll(temp, "new"));
    EXPECT_TRUE(Crt_ReplaceFile(temp.c_str(), target.c_str()));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_FALSE(fs::exists(fs::path(std::u8string(temp.begin(), temp.end()))));
}

TEST_F(CrtFile, MissingFoldersAndEmptyPathsAreRefused)
{
    const std::string deep = Text(root / "no" / "parent");
    // Two levels are missing here, and the call makes no parents, so it has to fail.
    EXPECT_NE(Crt_MakeDirectory(deep.c_str()), 0);
    EXPECT_NE(Crt_MakeDirectory(""), 0);
    EXPECT_EQ(Crt_OpenFile("", "rb"), nullptr);
    EXPECT_EQ(Crt_OpenFile(nullptr, "rb"), nullptr);
    EXPECT_FALSE(Crt_ReplaceFile(Text(root / "none").c_str(), Text(root / "other").c_str()));
    EXPECT_FALSE(Crt_RemoveFile(Text(root / "none").c_str()));
}
