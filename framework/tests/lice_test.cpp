/*
 * Draws on small bitmaps and compares the result with pictures made of text, where # marks a pixel
 * of the ink colour. The tests of fills, lines, rounded rectangles and triangles pin down which
 * edge pixels belong to a shape and that shapes reaching past the bitmap are cut. Where colours
 * are blended, single pixels are read instead, as a picture shows only full ink.
 */
#include "framework/lice.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace
{

constexpr LICE_pixel kInk = LICE_ARGB(255, 10, 20, 30);

// Ends each line with a newline, as Picture() does, so a row of n pixels takes n + 1 characters.
std::string rows(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* l : lines)
        s += std::string(l) + "\n";
    return s;
}

} // namespace

TEST(LiceFill, FillsWidthTimesHeightFromTheCornerAndClipsToTheBitmap)
{
    // The second row covers x and y from -1 to 0, which leaves one pixel inside. The last is two
    // billion pixels wide, so a fill has to clip before it walks the pixels.
    struct Row
    {
        int32_t x, y, w, h;
        std::string picture;
    } cases[] = {
        {1, 1, 2, 1, rows({"....", ".##.", "...."})},
        {-1, -1, 2, 2, rows({"#...", "....", "...."})},
        {3, 2, 5, 5, rows({"....", "....", "...#"})},
        {0, 0, 0, 3, rows({"....", "....", "...."})},
        {0, 0, -2, 3, rows({"....", "....", "...."})},
        {-100000, -5, 2000000000, 100, rows({"####", "####", "####"})},
    };
    for (const Row& c : cases)
    {
        LICE_SysBitmap bm(4, 3);
        Lice_FillRectangle(&bm, c.x, c.y, c.w, c.h, kInk, 1.0f, LICE_BLIT_MODE_COPY);
        EXPECT_EQ(Picture(bm, kInk), c.picture) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST(LiceFill, CopyWritesTheColourAndAlphaModeBlendsByTheColoursAlpha)
{
    LICE_SysBitmap bm(2, 1);
    Lice_FillRectangle(&bm, 0, 0, 2, 1, LICE_ARGB(255, 0, 0, 0), 1.0f, LICE_BLIT_MODE_COPY);
    Lice_PutPixel(&bm, 0, 0, LICE_ARGB(128, 200, 100, 0), 1.0f, LICE_BLIT_MODE_COPY);
    Lice_PutPixel(&bm, 1, 0, LICE_ARGB(128, 200, 100, 0), 1.0f, LICE_BLIT_USE_ALPHA);
    EXPECT_EQ(Lice_GetPixel(&bm, 0, 0), LICE_ARGB(128, 200, 100, 0));
    // An alpha of 128 is about half, so over black 200 becomes 100 and 100 becomes 50, while the
    // pixel stays opaque. The copied pixel keeps the alpha of 128 it was given.
    EXPECT_EQ(Lice_GetPixel(&bm, 1, 0), LICE_ARGB(255, 100, 50, 0));
}

TEST(LicePixel, OutsideTheBitmapReadsZeroAndWritesNothing)
{
    LICE_SysBitmap bm(2, 2);
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {INT32_MIN, INT32_MAX}})
    {
        Lice_PutPixel(&bm, x, y, kInk, 1.0f, LICE_BLIT_MODE_COPY);
        EXPECT_EQ(Lice_GetPixel(&bm, x, y), 0u);
    }
    // Reading zero outside is not enough: an unchecked write at (2,0) could land on (0,1) in a
    // bitmap two pixels wide, so the whole picture has to be empty.
    EXPECT_EQ(Picture(bm, kInk), rows({"..", ".."}));
}

TEST(LiceLine, IncludesBothEndPointsInEitherDirection)
{
    // In the fifth row y changes by half a pixel per column: from x 4 to x 0 it is 0, 0.5, 1, 1.5
    // and 2. The halves go to the upper row, which gives runs of 2, 2 and 1 pixels. The last row
    // is a line of a single point.
    struct Row
    {
        int32_t x1, y1, x2, y2;
        std::string picture;
    } cases[] = {
        {0, 1, 4, 1, rows({".....", "#####", ".....", "....."})},
        {4, 1, 0, 1, rows({".....", "#####", ".....", "....."})},
        {2, 0, 2, 3, rows({"..#..", "..#..", "..#..", "..#.."})},
        {0, 0, 3, 3, rows({"#....", ".#...", "..#..", "...#."})},
        {4, 0, 0, 2, rows({"...##", ".##..", "#....", "....."})},
        {1, 2, 1, 2, rows({".....", ".....", ".#...", "....."})},
    };
    for (const Row& c : cases)
    {
        LICE_SysBitmap bm(5, 4);
        Lice_DrawLine(&bm, c.x1, c.y1, c.x2, c.y2, kInk, 1.0f, LICE_BLIT_MODE_COPY, false);
        EXPECT_EQ(Picture(bm, kInk), c.picture) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST(LiceLine, AVeryLongLineThroughTheBitmapIsClippedNotWalked)
{
    LICE_SysBitmap bm(5, 3);
    // The ends are 4000000000 apart, more than an int32_t holds, so the distance needs a wider
    // type.
    Lice_DrawLine(&bm, -2000000000, 1, 2000000000, 1, kInk, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(&bm, -2000000000, -2000000000, 2000000000, 2000000000, kInk, 1.0f, LICE_BLIT_MODE_COPY,
                  true);
    // Rows take six characters with their newline, so this is row 1, which the level line fills.
    // The slanted line marks the other rows too, so they are not compared here.
    EXPECT_EQ(Picture(bm, kInk).substr(6, 6), "#####\n");
    EXPECT_EQ(Lice_GetPixel(&bm, 0, 0), kInk);
}

TEST(LiceLine, AntiAliasingLeavesStraightLinesAlone)
{
    LICE_SysBitmap a(6, 6), b(6, 6);
    Lice_DrawLine(&a, 0, 2, 5, 2, kInk, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(&a, 3, 0, 3, 5, kInk, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(&b, 0, 2, 5, 2, kInk, 1.0f, LICE_BLIT_MODE_COPY, true);
    Lice_DrawLine(&b, 3, 0, 3, 5, kInk, 1.0f, LICE_BLIT_MODE_COPY, true);
    // Level and upright lines lie on whole pixels, so there is nothing to spread over neighbours.
    EXPECT_EQ(Picture(a, kInk), Picture(b, kInk));
}

TEST(LiceRoundRect, OutlineRunsThroughRightAndBottomWithRadiusThreeCorners)
{
    LICE_SysBitmap bm(10, 8);
    // The width and height are distances to the last column and row: 1 + 8 = 9 and 1 + 6 = 7. The
    // outline therefore covers 9 by 7 pixels.
    Lice_DrawRoundRectOutline(&bm, 1, 1, 8, 6, kInk, 1.0f, LICE_BLIT_MODE_COPY, true);
    EXPECT_EQ(Picture(bm, kInk), rows({
                                     "..........",
                                     "...#####..",
                                     "..#.....#.",
                                     ".#.......#",
                                     ".#.......#",
                                     ".#.......#",
                                     "..#.....#.",
                                     "...#####..",
                                 }));
}

TEST(LiceRoundRect, FillMeetsAnOutlineOfTheSameCorners)
{
    LICE_SysBitmap bm(9, 7);
    // For a fill, 9 and 7 are counts of pixels. To match an outline given 8 and 6, it needs one
    // more each way.
    Lice_FillRoundRect(&bm, 0, 0, 9, 7, 3, kInk, 1.0f, LICE_BLIT_MODE_COPY);
    EXPECT_EQ(Picture(bm, kInk), rows({
                                     "..#####..",
                                     ".#######.",
                                     "#########",
                                     "#########",
                                     "#########",
                                     ".#######.",
                                     "..#####..",
                                 }));
    LICE_SysBitmap small(3, 2);
    Lice_FillRoundRect(&small, 0, 0, 3, 2, 3, kInk, 1.0f, LICE_BLIT_MODE_COPY);
    EXPECT_EQ(Picture(small, kInk), rows({"###", "###"})) << "the radius shrinks to fit";
}

TEST(LiceRoundRect, AnAntiAliasedFillAddsOnlyPartialPixelsOutsideItsArcs)
{
    LICE_SysBitmap hard(11, 9), soft(11, 9);
    Lice_FillRoundRect(&hard, 1, 1, 9, 7, 3, kInk, 1.0f, LICE_BLIT_MODE_COPY);
    Lice_FillRoundRect(&soft, 1, 1, 9, 7, 3, kInk, 1.0f, LICE_BLIT_MODE_COPY, true);
    int32_t partial = 0;
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 11; ++x)
        {
            const LICE_pixel h = Lice_GetPixel(&hard, x, y), s = Lice_GetPixel(&soft, x, y);
            const bool inRect = x >= 1 && x < 10 && y >= 1 && y < 8;
            if (h == kInk)
                EXPECT_EQ(s, kInk) << x << "," << y;
            else if (!inRect)
                EXPECT_EQ(s, 0u) << "outside the rectangle " << x << "," << y;
            else
            {
                // A pixel the hard fill leaves out may be blended, but must not become full ink.
                EXPECT_LT(LICE_GETA(s), 255u) << x << "," << y;
                partial += s != 0;
            }
        }
    EXPECT_GT(partial, 0) << "each corner blends in";
    // The rectangle spans x 1 to 9 and y 1 to 7, so 10 - x and 8 - y mirror a pixel: (1,2) has to
    // equal (9,2), (1,6) and (9,6).
    for (int32_t x : {1, 2})
        for (int32_t y : {1, 2})
        {
            const LICE_pixel p = Lice_GetPixel(&soft, x, y);
            EXPECT_EQ(Lice_GetPixel(&soft, 10 - x, y), p) << "the four corners alike";
            EXPECT_EQ(Lice_GetPixel(&soft, x, 8 - y), p);
            EXPECT_EQ(Lice_GetPixel(&soft, 10 - x, 8 - y), p);
        }
}

TEST(LiceTriangle, FillsTheInsideAndTheEdges)
{
    // The lane menu's mark: (cx - 3, cy - 1), (cx, cy + 2), (cx + 3, cy - 1).
    LICE_SysBitmap bm(9, 5);
    // Here cx is 4 and cy is 2. The rows shrink from 7 pixels to 1 because each side moves in by
    // one pixel per row.
    Lice_FillTriangle(&bm, 1, 1, 4, 4, 7, 1, kInk, 1.0f, LICE_BLIT_MODE_COPY);
    EXPECT_EQ(Picture(bm, kInk), rows({
                                     ".........",
                                     ".#######.",
                                     "..#####..",
                                     "...###...",
                                     "....#....",
                                 }));
    LICE_SysBitmap clipped(3, 3);
    // The slanted side runs where x + y = 10, well past the far pixel (2,2), so the whole bitmap
    // is inside.
    Lice_FillTriangle(&clipped, -10, -10, 20, -10, -10, 20, kInk, 1.0f, LICE_BLIT_MODE_COPY);
    EXPECT_EQ(Picture(clipped, kInk), rows({"###", "###", "###"}));
}

TEST(LiceBitmap, ResizeClearsAndNegativeSizesGiveAnEmptyBitmap)
{
    LICE_SysBitmap bm(3, 3);
    Lice_FillRectangle(&bm, 0, 0, 3, 3, kInk, 1.0f, LICE_BLIT_MODE_COPY);
    bm.resize(2, 1);
    EXPECT_EQ(Picture(bm, kInk), rows({".."}));
    bm.resize(-4, 5);
    EXPECT_EQ(bm.getWidth(), 0);
    // Nothing is compared afterwards: drawing on a bitmap without pixels only has to return
    // without touching memory.
    Lice_FillRectangle(&bm, 0, 0, 3, 3, kInk, 1.0f, LICE_BLIT_MODE_COPY);
}
