#include "framework/igraphics.h"
#include "framework/png_writer.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

struct TempFolder
{
    fs::path path;
    TempFolder()
    {
        path = fs::path(::testing::TempDir()) /
               ("nimbrel-files-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    void file(const std::string& name) { std::ofstream(path / name) << "x"; }
    std::string pattern(const char* wild) const { return (path / wild).string(); }
};

} // namespace

TEST(ListFiles, MatchingFilesAreListedByNameWithoutFoldersOrLongNames)
{
    TempFolder t;
    for (const char* n : {"b.ini", "a.ini", "c.txt", "A.ini", ".hidden.ini"})
        t.file(n);
    t.file(std::string(70, 'x') + ".ini");
    fs::create_directory(t.path / "folder.ini");
    char slots[16][kFileNameSlot];
    const int32_t n = Platform_ListFiles(t.pattern("*.ini").c_str(), slots, 16);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(slots[0], "A.ini");
    EXPECT_STREQ(slots[1], "a.ini");
    EXPECT_STREQ(slots[2], "b.ini");
}

TEST(ListFiles, AtMostTheCapacityAndNothingForAMissingFolder)
{
    TempFolder t;
    for (int i = 0; i < 20; ++i)
        t.file("skin" + std::to_string(100 + i) + ".ini");
    char slots[16][kFileNameSlot];
    EXPECT_EQ(Platform_ListFiles(t.pattern("*.ini").c_str(), slots, 16), 16);
    EXPECT_STREQ(slots[15], "skin115.ini");
    EXPECT_EQ(Platform_ListFiles((t.path / "none" / "*.ini").string().c_str(), slots, 16), 0);
    EXPECT_EQ(Platform_ListFiles(nullptr, slots, 16), 0);
}

TEST(PluginPath, TheModuleFolderEndsWithASeparatorAndCanBeSetForTools)
{
    IGraphics g(nullptr, 10, 10);
    char path[1024];
    ASSERT_TRUE(g.PluginPath(path, sizeof path));
    EXPECT_EQ(path[std::strlen(path) - 1], '/');
    EXPECT_TRUE(fs::is_directory(path));
    g.SetPluginPath("/opt/nimbrel");
    ASSERT_TRUE(g.PluginPath(path, sizeof path));
    EXPECT_STREQ(path, "/opt/nimbrel/");
    EXPECT_FALSE(g.PluginPath(path, 5)) << "too small for the path";
    g.SetPluginPath("");
    EXPECT_FALSE(g.PluginPath(path, sizeof path));
    EXPECT_STREQ(path, "");
}

TEST(PngWriter, WritesThePixelsAsRgba)
{
    TempFolder t;
    LICE_SysBitmap bm(3, 2);
    Lice_PutPixel(&bm, 0, 0, LICE_ARGB(255, 10, 20, 30), 1.0f, LICE_BLIT_MODE_COPY);
    Lice_PutPixel(&bm, 2, 1, LICE_ARGB(128, 200, 100, 50), 1.0f, LICE_BLIT_MODE_COPY);
    const std::string file = (t.path / "shot.png").string();
    char error[128] = "";
    ASSERT_TRUE(Png_Write(bm, file.c_str(), error, sizeof error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4), (std::vector<uint8_t>{10, 20, 30, 255}));
    EXPECT_EQ(std::vector<uint8_t>(px.begin() + 20, px.begin() + 24),
              (std::vector<uint8_t>{200, 100, 50, 128}));
}

TEST(PngWriter, AnEmptyBitmapOrAnUnwritablePathFailsWithAReason)
{
    char error[128] = "";
    LICE_SysBitmap empty;
    EXPECT_FALSE(Png_Write(empty, "/tmp/x.png", error, sizeof error));
    EXPECT_NE(error[0], 0);
    LICE_SysBitmap bm(1, 1);
    EXPECT_FALSE(Png_Write(bm, "/nonexistent-folder/x.png", error, sizeof error));
}
