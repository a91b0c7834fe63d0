/*
 * Writes small bitmaps with Png_Write and checks the outcome: a written file is decoded by libpng
 * itself, so the bytes are judged by an independent reader, and input that can't be written must
 * return false, for the empty bitmap with text in the error buffer.
 */
#include "framework/png_writer.h"
#include "framework/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <png.h>

#include <vector>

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
    // Rows are packed top down at 4 bytes a pixel, so pixel (2,1) starts at (1 * 3 + 2) * 4 = 20.
    // Its colours come back unscaled by the alpha of 128.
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
