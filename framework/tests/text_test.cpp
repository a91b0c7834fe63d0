/*
 * Checks font lookup, text measuring and drawing with the Oxanium files the build copies. One
 * fixture registers those files once for the process and skips its tests when the face it asks for
 * is absent; drawing is judged by the box around the inked pixels of a small bitmap. The tests for
 * systems other than Windows take another way in: they give a graphics context the module's folder
 * and look at which file each face came from.
 */
#include "framework/igraphics.h"
#include "framework/text.h"
#include "temp_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

constexpr LICE_pixel kWhite = LICE_ARGB(255, 255, 255, 255);

// The Oxanium faces of the build's fonts/ folder, registered once for the process.
class TextTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        for (const char* f : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold"})
            Font_AddFile((DataDir() + "fonts/Oxanium-" + f + ".ttf").c_str());
    }
    // A skip in SetUp keeps the test's body from running at all.
    void SetUp() override
    {
        if (!Font_IsInstalled("Oxanium Medium"))
            GTEST_SKIP() << "Oxanium fonts not in " << DataDir() << "fonts/ (run scripts/setup.sh)";
    }
};

// Columns and rows that carry ink (any channel above 128) in a bitmap.
PixelRect inkBox(const LICE_SysBitmap& bm)
{
    // Starts inside out, so the first inked pixel sets all four edges and a bitmap without ink
    // keeps R and B at -1, which tests for "nothing drawn" look at. Green alone is read, enough
    // for the white text drawn here.
    PixelRect r{bm.getWidth(), bm.getHeight(), -1, -1};
    for (int32_t y = 0; y < bm.getHeight(); ++y)
        for (int32_t x = 0; x < bm.getWidth(); ++x)
            if (LICE_GETG(Lice_GetPixel(&bm, x, y)) > 128)
            {
                r.L = std::min(r.L, x);
                r.T = std::min(r.T, y);
                r.R = std::max(r.R, x + 1);
                r.B = std::max(r.B, y + 1);
            }
    return r;
}

} // namespace

TEST_F(TextTest, FacesAreFoundByFamilyAndFullNameButNotBySubstitution)
{
    for (const char* face : {"Oxanium Regular", "Oxanium Medium", "Oxanium SemiBold", "Oxanium Bold",
                             "Oxanium ExtraBold", "Oxanium"})
        EXPECT_TRUE(Font_IsInstalled(face)) << face;
    EXPECT_FALSE(Font_IsInstalled("Oxanium Hairline"));
    EXPECT_FALSE(Font_IsInstalled(""));
    EXPECT_FALSE(Font_IsInstalled(nullptr));
}

TEST_F(TextTest, AFileThatIsNoFontIsNotRegistered)
{
    const std::string path = ::testing::TempDir() + "not-a-font.ttf";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Font_AddFile reads it.
    std::ofstream(path) << "plain text";
    EXPECT_FALSE(Font_AddFile(path.c_str()));
    EXPECT_FALSE(Font_AddFile((::testing::TempDir() + "missing.ttf").c_str()));
    EXPECT_FALSE(Font_AddFile(""));
}

TEST_F(TextTest, ALineIsAsTallAsTheStylesSizeAndEachLineBreakAddsOne)
{
    for (int32_t size : {11, 14, 17, 30, 42})
    {
        const TextStyle s = TextStyle_Make("Oxanium Medium", size, kWhite, kAlignLeft);
        PixelRect one{}, two{};
        ASSERT_TRUE(Text_Measure(s, "Chord", &one));
        ASSERT_TRUE(Text_Measure(s, "Chord\nChords", &two));
        EXPECT_EQ(one.H(), size);
        EXPECT_EQ(two.H(), 2 * size);
        EXPECT_GT(two.W(), one.W()) << "the widest line sets the width";
    }
}

TEST_F(TextTest, AlignmentPlacesTheMeasuredWidthInTheRectangle)
{
    TextStyle s = TextStyle_Make("Oxanium SemiBold", 14, kWhite, kAlignLeft);
    // Text_Measure aligns within this rectangle and then overwrites it with the text's own box, so
    // it is set anew before each call. One line of size 14 from the top at 5 ends at 19, whatever
    // the rectangle's height.
    PixelRect r{10, 5, 210, 40};
    ASSERT_TRUE(Text_Measure(s, "TIT", &r));
    const int32_t w = r.W();
    EXPECT_EQ(r, (PixelRect{10, 5, 10 + w, 19}));
    s.mAlign = kAlignRight;
    r = {10, 5, 210, 40};
    Text_Measure(s, "TIT", &r);
    EXPECT_EQ(r, (PixelRect{210 - w, 5, 210, 19}));
    s.mAlign = kAlignCenter;
    r = {10, 5, 210, 40};
    Text_Measure(s, "TIT", &r);
    EXPECT_EQ(r.L, 10 + (200 - w) / 2);
}

TEST_F(TextTest, InkLiesInsideTheMeasuredRectangleAndBelowTheTop)
{
    for (const char* face :
         {"Oxanium Regular", "Oxanium Medium", "Oxanium SemiBold", "Oxanium Bold", "Oxanium ExtraBold"})
    {
        LICE_SysBitmap bm(200, 60);
        const TextStyle s = TextStyle_Make(face, 20, kWhite, kAlignCenter);
        PixelRect rect{0, 10, 200, 60};
        ASSERT_TRUE(Text_Draw(&bm, s, "KEY SELECT", rect));
        // Starts from the rectangle used for drawing, as the centred position depends on it.
        PixelRect measured = rect;
        Text_Measure(s, "KEY SELECT", &measured);
        const PixelRect ink = inkBox(bm);
        EXPECT_GE(ink.L, measured.L - 1) << face;
        EXPECT_LE(ink.R, measured.R + 1) << face;
        EXPECT_GT(ink.T, 10) << face << ": capitals start below the line's top";
        EXPECT_LE(ink.B, 10 + 20) << face;
        // The rectangle runs from 0 to 200, so the middle of the ink belongs at 100, give or take
        // two pixels.
        EXPECT_NEAR((ink.L + ink.R) / 2, 100, 2) << face << ": centred";
    }
}

TEST_F(TextTest, HeavierFacesAreWiderAndBoldThickensAFace)
{
    auto width = [](const char* face, int32_t style)
    {
        PixelRect r{};
        Text_Measure(TextStyle_Make(face, 30, kWhite, kAlignLeft, style), "MENU", &r);
        return r.W();
    };
    EXPECT_LT(width("Oxanium Regular", kStyleNormal), width("Oxanium ExtraBold", kStyleNormal));
    // A heavier font file must be wider, but the bold style on one face only has to be no
    // narrower.
    EXPECT_LE(width("Oxanium SemiBold", kStyleNormal), width("Oxanium SemiBold", kStyleBold));
}

TEST_F(TextTest, NothingIsDrawnForAnEmptyTextOrASizeOfZero)
{
    LICE_SysBitmap bm(40, 20);
    PixelRect r{0, 0, 40, 20};
    EXPECT_FALSE(Text_Draw(&bm, TextStyle_Make("Oxanium Bold", 14, kWhite), "", r));
    EXPECT_FALSE(Text_Draw(&bm, TextStyle_Make("Oxanium Bold", 0, kWhite), "A", r));
    EXPECT_FALSE(Text_Measure(TextStyle_Make("Oxanium Bold", 14, kWhite), nullptr, &r));
    EXPECT_EQ(inkBox(bm).R, -1);
}

TEST_F(TextTest, AnUnknownFaceDrawsWithTheSystemsSubstitute)
{
    LICE_SysBitmap bm(80, 30);
    // Drawing accepts a substitute where Font_IsInstalled would say no. The check holds as well on
    // a system that has this face.
    EXPECT_TRUE(Text_Draw(&bm, TextStyle_Make("Verdana", 14, kWhite), "Abc", {0, 0, 80, 30}));
    EXPECT_GT(inkBox(bm).R, 0);
}

TEST_F(TextTest, TextOutsideTheBitmapIsClipped)
{
    LICE_SysBitmap bm(20, 10);
    const TextStyle s = TextStyle_Make("Oxanium Bold", 40, kWhite, kAlignLeft);
    // At size 40 the first line covers rows -25 to 15 and so crosses the 10-row bitmap, while the
    // second starts below it. Text that is cut off, or lies wholly outside, still counts as drawn.
    EXPECT_TRUE(Text_Draw(&bm, s, "WWWW\nWWWW", {-15, -25, 5, 0}));
    EXPECT_TRUE(Text_Draw(&bm, s, "W", {15, 5, 16, 6}));
    // Extreme but still within 32 bits: the width from -2000000000 to 0 is below 2147483647.
    EXPECT_TRUE(Text_Draw(&bm, s, "W", {-2000000000, 2000000000, 0, 0}));
}

TEST_F(TextTest, TheSameStyleGivesTheSameCachedFont)
{
    const TextStyle a = TextStyle_Make("Oxanium Medium", 14, kWhite);
    TextStyle b = a;
    b.mColor = 0;
    b.mAlign = kAlignRight;
    // Pointers are compared, so equality means the very same cached object.
    EXPECT_EQ(Font_Get(a), Font_Get(b)) << "colour and alignment do not make another font";
    b.mSize = 15;
    EXPECT_NE(Font_Get(a), Font_Get(b));
#ifdef _WIN32
    EXPECT_EQ(std::string(Font_Get(a)->File()), "Oxanium Medium") << "GDI names the face it chose";
#else
    EXPECT_NE(std::string(Font_Get(a)->File()).find("Oxanium-Medium.ttf"), std::string::npos);
#endif
}

#ifndef _WIN32
// fontconfig: the module's fonts folder is read instead of the system's configuration.
TEST(ModuleFonts, TheModulesFacesComeFromItsFontsFolderAndOtherNamesFromTheSystem)
{
    const std::string fonts = DataDir() + "fonts/";
    if (!std::filesystem::exists(fonts + "Oxanium-Medium.ttf"))
        GTEST_SKIP() << "Oxanium fonts not in " << fonts << " (run scripts/setup.sh)";
    IGraphics g(nullptr, 10, 10);
    // No Font_AddFile here: setting the plug-in path is what makes the fonts folder known.
    g.SetPluginPath(DataDir().c_str());
    const struct
    {
        const char* face;
        const char* file;
    } own[] = {{"Oxanium Regular", "Oxanium-Regular.ttf"},
               {"Oxanium Medium", "Oxanium-Medium.ttf"},
               {"Oxanium SemiBold", "Oxanium-SemiBold.ttf"},
               {"Oxanium Bold", "Oxanium-Bold.ttf"},
               {"Oxanium ExtraBold", "Oxanium-ExtraBold.ttf"}};
    for (const auto& c : own)
    {
        EXPECT_TRUE(g.IsFontInstalled(c.face)) << c.face;
        const LICE_CachedFont* f = Font_Get(TextStyle_Make(c.face, 14, kWhite));
        ASSERT_NE(f, nullptr) << c.face;
        // The whole path is compared, so a copy of the face found elsewhere on the system would
        // not pass.
        EXPECT_EQ(std::string(f->File()), fonts + c.file);
    }
    EXPECT_FALSE(g.IsFontInstalled("Oxanium Hairline"));

    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The module's own faces have been checked by now; only the part about system fonts is
    // skipped.
    if (!std::filesystem::exists(dejaVu)) GTEST_SKIP() << "no DejaVu Sans installed";
    EXPECT_TRUE(g.IsFontInstalled("DejaVu Sans"));
    const LICE_CachedFont* f = Font_Get(TextStyle_Make("DejaVu Sans", 14, kWhite));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::filesystem::path(f->File()).filename(), "DejaVuSans.ttf");
}

TEST(ModuleFonts, AFileOfTheFontsFolderThatIsNoFontIsPassedOver)
{
    TempFolder module;
    std::filesystem::create_directories(module.path / "fonts");
    // Named like the face asked for below, so a lookup that went by file name alone would find it.
    std::ofstream(module.path / "fonts" / "Nimbrel Test.ttf") << "plain text";
    IGraphics g(nullptr, 10, 10);
    g.SetPluginPath(TempFolder::Text(module.path).c_str());
    EXPECT_FALSE(g.IsFontInstalled("Nimbrel Test"));
    // The path may be set again on the same context, and a folder that does not exist just leaves
    // the face not found.
    g.SetPluginPath(TempFolder::Text(module.path / "missing").c_str());
    EXPECT_FALSE(g.IsFontInstalled("Nimbrel Test"));
}
#endif
