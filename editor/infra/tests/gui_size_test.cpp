/*
 * Checks the scales, window sizes and font metrics that GuiSize_Set and GuiFonts_Measure put into
 * the shared g_GuiSizeInfo, and how a new size reaches the open windows. Fonts are registered once
 * for the suite, through a window that is then destroyed, and GuiSize_Create runs before each
 * test. The metric tests set a size, measure, then read the record, in that order. Tests that
 * depend on real Oxanium ink skip themselves when the face is missing; the table of sizes runs
 * without it.
 */
#include "core/params/settings.h"
#include "editor/infra/gui_size.h"
#include "framework/igraphics.h"
#include "temp_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Logs resize and layout requests in one list, so a test can compare their order as well as their
// number; the parameter callbacks do nothing.
struct LayoutHost : IGraphicsHost
{
    std::vector<std::string> calls;
    void BeginHostParamEdit(int32_t) override {}
    void EndHostParamEdit(int32_t) override {}
    void ShowHostParamMenu(int32_t, int32_t, int32_t) override {}
    void RequestEditorResize(int32_t w, int32_t h) override
    {
        calls.push_back("Resize(" + std::to_string(w) + "x" + std::to_string(h) + ")");
    }
    void GUI_Layout() override { calls.push_back("Layout"); }
};

// Counts what Fonts_Register asks of the window.
class CountingGraphics : public IGraphics
{
  public:
    CountingGraphics() : IGraphics(nullptr, 10, 10) {}
    bool AddFontFile(const char* path) override
    {
        // The path is recorded before the base class tries it, so the list shows what was asked
        // for whether or not the file can be loaded.
        added.push_back(path);
        return IGraphics::AddFontFile(path);
    }
    std::vector<std::string> added;
};

class GuiSize : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // This window is gone before the first test runs, so the tests rely on a registered face
        // staying installed without the window that added it.
        CountingGraphics g;
        g.SetPluginPath(DataDir().c_str());
        Fonts_Register(&g);
    }
    void SetUp() override { GuiSize_Create(); }
};

// A skip in a helper would end only the helper: the test must return itself.
#define REQUIRE_FONTS()                                                                                      \
    if (!Font_IsInstalled("Oxanium Medium"))                                                                 \
    GTEST_SKIP() << "Oxanium fonts not in " << DataDir() << "fonts/ (run scripts/setup.sh)"

} // namespace

TEST_F(GuiSize, EachSizeHasItsScalesAndWindowAndOtherValuesGiveSizeZero)
{
    // Width follows 991 * 1.25 = 1238.75, cut to 1238. At size 2 the height is 581 * 1.5 = 871.5,
    // cut to 871, although mScaleY is 1.4; the font sizes do use 1.4, as in 14 * 1.4 = 19.6, cut
    // to 19.
    struct Row
    {
        int32_t size;
        float sX, sY;
        int32_t w, h, box, arrow, badgeW, badgeH, medium14, bold30;
    } cases[] = {
        {0, 1.0f, 1.0f, 991, 581, 16, 13, 8, 10, 14, 30},
        {1, 1.25f, 1.25f, 1238, 726, 20, 16, 10, 12, 17, 37},
        {2, 1.5f, 1.4f, 1486, 871, 24, 19, 11, 13, 19, 42},
        {3, 1.0f, 1.0f, 991, 581, 16, 13, 8, 10, 14, 30},
        {-1, 1.0f, 1.0f, 991, 581, 16, 13, 8, 10, 14, 30},
    };
    for (const Row& r : cases)
    {
        GuiSize_Set(r.size);
        GuiFonts_Measure();
        const GuiSizeInfo& g = *g_GuiSizeInfo;
        // For 3 and -1 the record keeps the number that was asked for, while every measure below
        // is that of size 0.
        EXPECT_EQ(g.mGuiSize, r.size);
        EXPECT_FLOAT_EQ(g.mScaleX, r.sX) << r.size;
        EXPECT_FLOAT_EQ(g.mScaleY, r.sY) << r.size;
        EXPECT_EQ(g.mWidth, r.w) << r.size;
        EXPECT_EQ(g.mHeight, r.h) << r.size;
        EXPECT_EQ(g.mBoxHeight, r.box) << r.size;
        EXPECT_EQ(g.mBoxHeightPlus4, r.box + 4) << r.size;
        EXPECT_EQ(g.mArrowWidth, r.arrow) << r.size;
        EXPECT_EQ(g.mBadgeWidth, r.badgeW) << r.size;
        EXPECT_EQ(g.mBadgeHeight, r.badgeH) << r.size;
        EXPECT_EQ(g.mMedium14Size, r.medium14) << r.size;
        EXPECT_EQ(g.mSemiBold12Size, int32_t(12.0f * r.sY)) << r.size;
        EXPECT_EQ(g.mMedium11Size, int32_t(11.0f * r.sY)) << r.size;
        EXPECT_EQ(g.mBold30Size, r.bold30) << r.size;
    }
}

TEST_F(GuiSize, InkMetricsComeFromTheOxaniumFaces)
{
    REQUIRE_FONTS();
    GuiSize_Set(0);
    GuiFonts_Measure();
    // A reference to the one shared record: each later GuiFonts_Measure shows through g without
    // fetching it again.
    const GuiSizeInfo& g = *g_GuiSizeInfo;
    // Oxanium's line is 1.25 em (Windows ascent 1000, descent 250 per 1000): a 14-row line has
    // an em of 11.2 pixels, its baseline at row 11, capitals 0.69 em and x-height 0.515 em tall.
    EXPECT_EQ(g.mMedium14InkTop, 3);
    EXPECT_EQ(g.mMedium14InkHeight, 10) << "capitals and descenders of TIyg";
    // The x-height is 0.515 * 11.2 = 5.8 pixels, so 6 rows end at the baseline and the ink starts
    // at 11 - 6 = 5.
    EXPECT_EQ(g.mMedium14XInkTop, 5);
    EXPECT_EQ(g.mMedium14XInkHeight, 6);
    // Capitals are 0.69 * 11.2 = 7.7 pixels, so 8 rows above row 11 start at row 3.
    EXPECT_EQ(g.mSemiBold14InkTop, 3);
    EXPECT_EQ(g.mSemiBold14InkHeight, 8) << "capitals only";
    // A 30-row line has an em of 24 pixels, and 0.69 * 24 = 16.6 fills 17 rows.
    EXPECT_EQ(g.mBold30InkHeight, 17);
    // The relations every size keeps.
    for (int32_t size : {0, 1, 2})
    {
        GuiSize_Set(size);
        GuiFonts_Measure();
        EXPECT_GT(g.mMedium14InkHeight, g.mMedium14XInkHeight) << "descenders and capitals: " << size;
        EXPECT_GT(g.mMedium14XInkTop, g.mMedium14InkTop) << "x-height starts lower: " << size;
        EXPECT_EQ(g.mSemiBold14InkTop, g.mMedium14InkTop) << size;
        EXPECT_GT(g.mBold30InkHeight, g.mBold14InkHeight) << size;
        for (int32_t v : {g.mSemiBold14InkHeight, g.mExtraBold14InkHeight, g.mBold14InkHeight,
                          g.mSemiBold12InkHeight, g.mMedium11XInkHeight})
            EXPECT_GT(v, 0) << size;
    }
    GuiSize_Set(0);
    GuiFonts_Measure();
    // Copied by value, because the next measurement overwrites the field that g refers to.
    const int32_t small = g.mBold14InkHeight;
    GuiSize_Set(2);
    GuiFonts_Measure();
    EXPECT_GT(g.mBold14InkHeight, small);
}

TEST_F(GuiSize, ASampleWithoutInkOrReachingRow99KeepsMinusOne)
{
    REQUIRE_FONTS();
    // Both start at 0, so a -1 below can only have been written by the measurement itself.
    int32_t height = 0, top = 0;
    TextStyle blank = TextStyle_Make("Oxanium Medium", 14, 0);
    Text_MeasureInk(g_GuiSizeInfo, &blank, "    ", &height, &top);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(top, -1);
    // At 160 rows the em is 128 pixels and the baseline is near row 128. The capitals start above
    // row 99, so a top is found, but the ink runs on past that row and no height results.
    TextStyle huge = TextStyle_Make("Oxanium Bold", 160, 0);
    Text_MeasureInk(g_GuiSizeInfo, &huge, "TIyg", &height, &top);
    EXPECT_GE(top, 0);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(huge.mColor, LICE_ARGB(255, 255, 255, 255)) << "the style is drawn white";
}

TEST_F(GuiSize, MeasuringAfterTheFirstEditorsGraphicsIsGoneStillWorks)
{
    REQUIRE_FONTS();
    // Allocated by hand because the window has to be destroyed in the middle of the test.
    auto* first = new IGraphics(nullptr, 991, 581);
    g_GuiSizeInfo->mGraphics = first;
    GuiSize_Set(0);
    GuiFonts_Measure();
    const int32_t before = g_GuiSizeInfo->mMedium14InkHeight;
    // Must come before the delete: it clears mGraphics, which would otherwise still point at the
    // destroyed window when GuiFonts_Measure runs again.
    GuiSize_ForgetGraphics(first);
    delete first;
    EXPECT_EQ(g_GuiSizeInfo->mGraphics, nullptr);
    GuiFonts_Measure();
    EXPECT_EQ(g_GuiSizeInfo->mMedium14InkHeight, before);
}

TEST_F(GuiSize, ASizeChosenInOneEditorLaysOutEveryOpenEditorAgain)
{
    // The hosts are declared before the windows and so are destroyed after them; each window holds
    // a pointer to its host.
    LayoutHost hostA, hostB;
    IGraphics a(&hostA, 991, 581), b(&hostB, 991, 581);
    // The call is given only the size, so it has to find both open windows by itself.
    GuiSize_Change(2);
    for (IGraphics* g : {&a, &b})
    {
        EXPECT_EQ(g->Width(), 1486);
        EXPECT_EQ(g->Height(), 871);
    }
    // The order matters: the host is asked for the new window size first, and the controls are
    // laid out afterwards.
    EXPECT_EQ(hostA.calls, (std::vector<std::string>{"Resize(1486x871)", "Layout"}));
    EXPECT_EQ(hostB.calls, (std::vector<std::string>{"Resize(1486x871)", "Layout"}));
    // The size is global, so it is put back for whatever runs next in this process.
    GuiSize_Change(0);
}

TEST_F(GuiSize, FontsAreRegisteredOnlyForFacesNotInstalled)
{
    REQUIRE_FONTS();
    CountingGraphics g;
    g.SetPluginPath(DataDir().c_str());
    Fonts_Register(&g);
    EXPECT_TRUE(g.added.empty()) << "all five are installed by now";
    for (const char* face : kOxaniumFaces)
        EXPECT_TRUE(g.IsFontInstalled(face)) << face;
}

TEST_F(GuiSize, WithoutAModuleFolderNoFontFileIsTried)
{
    CountingGraphics g;
    g.SetPluginPath("");
    // Reports each face as missing, so the outcome does not depend on the fonts of the machine or
    // on what the suite has registered.
    struct NoneInstalled : CountingGraphics
    {
        bool IsFontInstalled(const char*) const override { return false; }
    } none;
    none.SetPluginPath("");
    Fonts_Register(&none);
    EXPECT_TRUE(none.added.empty());
    // Same window, now with a folder: the list was still empty, so the five entries all come from
    // this second call.
    none.SetPluginPath("/opt/nimbrel");
    Fonts_Register(&none);
    // An assertion that ends the test, because the lines below index the list up to entry 4.
    ASSERT_EQ(none.added.size(), 5u);
    const std::string fonts = std::string("/opt/nimbrel") + kPathSeparator + "fonts" + kPathSeparator;
    EXPECT_EQ(none.added[0], fonts + "Oxanium-Regular.ttf");
    EXPECT_EQ(none.added[4], fonts + "Oxanium-ExtraBold.ttf");
}
