/*
 * Writes small skin files into a temporary module folder, scans them and checks the registered
 * names, the skin count and the colours that loading leaves in the slots. The order is fixed:
 * construct the manager, give it a window that knows the module folder, write the files, call
 * Skins_Scan, then Skin_Load. The manager is one global record that is constructed anew for each
 * test, which is what allows another scan. The final test runs the same path over the skins of the
 * build.
 */
#include "core/params/param_def.h"
#include "core/params/settings.h"
#include "editor/infra/skins.h"
#include "framework/igraphics.h"
#include "temp_config.h"

#include <gtest/gtest.h>

namespace
{

using Color = std::vector<int32_t>;

// Returns the colour as a list in the order A, R, G, B, which can be compared in one step and is
// printed readably when a check fails.
Color slot(int32_t k)
{
    const ArgbColor& c = g_SkinManager->mColors[k];
    return {c.A, c.R, c.G, c.B};
}

// A module folder of its own with skins/ in it, and a freshly constructed SkinManager.
class Skins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Later calls of SkinManager_Create return the same record, so constructing it again is
        // what resets the colours, the counts and the mark that the folder was already scanned.
        SkinManager_Construct(SkinManager_Create());
        graphics.SetPluginPath(module.path.string().c_str());
        // Set after the construction and before any scan, which finds the skins folder through
        // this window's module path.
        g_SkinManager->mGraphics = &graphics;
    }
    void skinFile(const std::string& name, const std::string& content) const
    {
        // The write also creates skins/, so a test that never calls this runs without that folder.
        module.write("skins/" + name, content);
    }
    // One skin holding the lines, scanned and loaded as skin 1.
    void loadOnly(const std::string& lines)
    {
        // One call per constructed manager: a second scan of the same record would do nothing.
        skinFile("one.ini", "[only]\n" + lines);
        Skins_Scan();
        ASSERT_EQ(g_SkinManager->mCount, 2);
        Skin_Load(1);
    }

    TempFolder module;
    IGraphics graphics{nullptr, 10, 10};
};

} // namespace

TEST_F(Skins, TheBuiltInSkinIsTheOnlyOneWithoutASkinsFolder)
{
    Skins_Scan();
    EXPECT_EQ(g_SkinManager->mCount, 1);
    EXPECT_EQ(g_SkinManager->mFileCount, 0);
    EXPECT_EQ(g_SkinManager->mScanned, 1);
    // Parameter 951 counts from 0, so its maximum is the skin count minus 1.
    EXPECT_EQ(Param_GetDef(Par::GuiSkin).max, 0);
    EXPECT_STREQ(Param_GetSkinName(0), "default (nimb)");
    EXPECT_EQ(Param_GetSkinName(1), nullptr);
    EXPECT_EQ(slot(1), (Color{255, 146, 173, 254}));
    EXPECT_EQ(slot(75), (Color{255, 11, 11, 72}));
    EXPECT_EQ(slot(0), (Color{255, 0, 0, 0})) << "slots outside the table stay opaque black";
    EXPECT_EQ(Skin_Color(66), LICE_ARGB(255, 158, 173, 217));
    // Slot 100 is the first index past the table and gives transparent black.
    EXPECT_EQ(Skin_Color(100), 0u);
}

TEST_F(Skins, TwoFilesWithTwoSkinsEachGiveFiveSkinsInFileAndHeaderOrder)
{
    // b.ini is written first on purpose: the skins of a.ini must still come first, because the
    // files are ordered by name.
    skinFile("b.ini", "[Third]\nbox_FillColorNrm=0x000001\n[Fourth]\n");
    skinFile("a.ini", "// no skin yet\n[First]\n[Second]\nbox_FillColorNrm=0x000002\n");
    // Has a valid header but not the .ini ending; were it read, the count would be 6.
    skinFile("notes.txt", "[Not a skin]\n");
    Skins_Scan();
    EXPECT_EQ(g_SkinManager->mCount, 5);
    EXPECT_EQ(Param_GetDef(Par::GuiSkin).max, 4);
    const char* names[] = {"default (nimb)", "First", "Second", "Third", "Fourth"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(Param_GetSkinName(i), names[i]);
    // Skin 2 is the second header of a.ini, so loading has to start at that section and not at the
    // top of the file.
    Skin_Load(2);
    EXPECT_EQ(g_SkinManager->mCurrent, 2);
    EXPECT_EQ(slot(3), (Color{255, 0, 0, 2}));
    Skin_Load(3);
    EXPECT_EQ(slot(3), (Color{255, 0, 0, 1}));
}

TEST_F(Skins, ASectionWithOneKeySetsItsSlotAndTheSlotsThatFallBackToIt)
{
    loadOnly("box_LineColorNrm=0x102030\n");
    // Only slot 1 is named by the key; 2, 10 and 11 take its colour as their fallback.
    for (int32_t k : {1, 2, 10, 11})
        EXPECT_EQ(slot(k), (Color{255, 16, 32, 48})) << k;
    EXPECT_EQ(slot(3), (Color{0, 0, 0, 0})) << "no fallback: left out";
    EXPECT_EQ(slot(65), (Color{0, 0, 0, 0}));
}

TEST_F(Skins, ColourNotations)
{
    // After $ the order is blue, green, red, so $102030 gives red 48, green 32, blue 16. With more
    // than six digits the last six count: 0x1020304050 becomes 30 40 50. A prefix without digits
    // is opaque black, whereas an unaccepted notation or key sets nothing and leaves the slot
    // transparent.
    struct Row
    {
        const char* line;
        Color color;
    } cases[] = {
        {"box_FillColorNrm=$102030", {255, 48, 32, 16}},
        {"box_FillColorNrm=0x102030", {255, 16, 32, 48}},
        {"box_FillColorNrm=0xabCDef", {255, 0xAB, 0xCD, 0xEF}},
        {"box_FillColorNrm = 0x102030  ", {255, 16, 32, 48}},
        {"box_FillColorNrm=$", {255, 0, 0, 0}},
        {"box_FillColorNrm=0x", {255, 0, 0, 0}},
        {"box_FillColorNrm=0x1020304050", {255, 0x30, 0x40, 0x50}},
        {"box_FillColorNrm=#102030", {0, 0, 0, 0}},
        {"box_FillColorNrm=0X102030", {0, 0, 0, 0}},
        {"box_FillColorNrm=102030", {0, 0, 0, 0}},
        {"/box_FillColorNrm=0x102030", {0, 0, 0, 0}},
        {" box_FillColorNrm=0x102030", {0, 0, 0, 0}},
        {"box_fillcolornrm=0x102030", {0, 0, 0, 0}},
        {"box_FillColorNrm=0x102030\r", {255, 16, 32, 48}},
    };
    for (const Row& r : cases)
    {
        // Each row needs a new scan, and a scan runs only once per constructed record. The window
        // is set again afterwards, as in SetUp.
        SkinManager_Construct(g_SkinManager);
        g_SkinManager->mGraphics = &graphics;
        loadOnly(std::string(r.line) + "\n");
        EXPECT_EQ(slot(3), r.color) << r.line;
    }
}

TEST_F(Skins, AnOlderKeySetsTheSlotAndThroughFallbacksItsFollowers)
{
    loadOnly("panels_SettingsPanelColor=0x010203\n");
    for (int32_t k : {69, 70, 71, 75})
        EXPECT_EQ(slot(k), (Color{255, 1, 2, 3})) << k;
    EXPECT_EQ(slot(74), (Color{0, 0, 0, 0})) << "74 falls back to 65, which is not given";
}

TEST_F(Skins, TheLaterOfTwoLinesWinsAndTheFirstLineAfterTheHeaderCounts)
{
    // An older and a current key for the same slot: neither has priority, the position in the file
    // decides.
    loadOnly("btn_FontColor=0x111111\nbtn_FontColorNrm=0x222222\n");
    EXPECT_EQ(slot(34), (Color{255, 0x22, 0x22, 0x22}));
    // Slot 35 has no line of its own and follows the final colour of 34, not the first one read.
    EXPECT_EQ(slot(35), slot(34));
}

TEST_F(Skins, ASkinEndsAtTheNextHeader)
{
    skinFile("a.ini",
             "[One]\ngui_BackColor=0x010101\n[Two]\ngui_BackColor=0x020202\ngui_OutlineColor=0x030303\n");
    Skins_Scan();
    // Reading past [Two] would turn slot 65 into 2, 2, 2 and give slot 66 a colour.
    Skin_Load(1);
    EXPECT_EQ(slot(65), (Color{255, 1, 1, 1}));
    EXPECT_EQ(slot(66), (Color{0, 0, 0, 0}));
}

TEST_F(Skins, LoadingTheBuiltInSkinAfterAnotherRestoresIts51Colours)
{
    // Taken while the built-in skin is active: its 51 colours, and opaque black in the other 49
    // slots.
    Color before[kSkinSlots];
    for (int32_t k = 0; k < kSkinSlots; ++k)
        before[k] = slot(k);
    // Loading replaces every slot, so those without a line or fallback are now transparent black
    // and differ from the snapshot.
    loadOnly("gui_BackColor=0x123456\n");
    Skin_SetDefaults();
    EXPECT_EQ(g_SkinManager->mCurrent, 0);
    int32_t restored = 0;
    for (int32_t k = 0; k < kSkinSlots; ++k)
        if (slot(k) == before[k])
            ++restored;
        else
            EXPECT_EQ(slot(k), (Color{0, 0, 0, 0}))
                << k << " is outside the table and keeps the load's value";
    // The 49 other slots cannot match by chance, since transparent black differs from the opaque
    // black recorded before.
    EXPECT_EQ(restored, 51);
}

TEST_F(Skins, WindowsLineEndsParseLikeUnixOnes)
{
    skinFile("dos.ini", "[Dos Skin]\r\nbox_LineColorNrm = 0x102030\r\n[Next]\r\n");
    Skins_Scan();
    ASSERT_EQ(g_SkinManager->mCount, 3);
    // The carriage return must not become part of the name.
    EXPECT_STREQ(g_SkinManager->mNames[1], "Dos Skin");
    EXPECT_STREQ(g_SkinManager->mNames[2], "Next");
    Skin_Load(1);
    EXPECT_EQ(slot(1), (Color{255, 16, 32, 48}));
}

TEST_F(Skins, LongNamesAndLinesAreCutNeverOverrun)
{
    const std::string longName(100, 'n');
    // Four lines test the reader's limits: a name of 100 characters, a header-like tail behind 300
    // others, a colour of 302 characters, and a last header with neither bracket nor line end. The
    // empty [] still counts as a skin, so three file skins join the built-in one.
    skinFile("a.ini", "[" + longName + "]\n" + std::string(300, 'k') + "[tail]=0x102030\n" +
                          "box_LineColorNrm=0x" + std::string(300, '1') + "\n" +
                          "gui_BackColor=0x0A0B0C\n[]\n[x");
    Skins_Scan();
    ASSERT_EQ(g_SkinManager->mCount, 4) << "the tail of a long line is no header";
    EXPECT_EQ(std::string(g_SkinManager->mNames[1]), longName.substr(0, 63));
    EXPECT_STREQ(g_SkinManager->mNames[2], "");
    EXPECT_STREQ(g_SkinManager->mNames[3], "x");
    Skin_Load(1);
    // This line stands after both overlong ones, so reading must have resumed at a true line
    // start.
    EXPECT_EQ(slot(65), (Color{255, 10, 11, 12}));
    EXPECT_EQ(slot(1), (Color{255, 0x11, 0x11, 0x11}));
}

TEST_F(Skins, FilesPast16AndSkinsPast128AreIgnored)
{
    for (int i = 0; i < 20; ++i)
    {
        // Numbers from 10 to 29 all have two digits, so name order equals number order and the
        // sixteenth file is f25.
        const std::string n = std::to_string(10 + i);
        skinFile("f" + n + ".ini", "[s" + n + "]\n");
    }
    Skins_Scan();
    EXPECT_EQ(g_SkinManager->mFileCount, 16);
    EXPECT_EQ(g_SkinManager->mCount, 17);
    EXPECT_STREQ(g_SkinManager->mNames[16], "s25");

    SkinManager_Construct(g_SkinManager);
    g_SkinManager->mGraphics = &graphics;
    // Without this the earlier files would still be there and take up skin numbers.
    std::filesystem::remove_all(module.path / "skins");
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "[skin " + std::to_string(i) + "]\n";
    skinFile("many.ini", many);
    Skins_Scan();
    EXPECT_EQ(g_SkinManager->mCount, kMaxSkins);
    // Skin 0 is the built-in one, which leaves 127 places: "skin 0" to "skin 126".
    EXPECT_STREQ(g_SkinManager->mNames[127], "skin 126");
    EXPECT_EQ(Param_GetDef(Par::GuiSkin).max, 127);
}

TEST_F(Skins, ASkinWhoseFileIsGoneLoadsNoColourAndBadIndicesGiveTheBuiltInSkin)
{
    skinFile("a.ini", "[One]\ngui_BackColor=0x010101\n");
    Skins_Scan();
    // Removed between scan and load: the scan keeps only names and positions, and the colours are
    // read from the file at each load.
    std::filesystem::remove(module.path / "skins" / "a.ini");
    Skin_Load(1);
    // The skin still becomes the current one, although no colour could be read.
    EXPECT_EQ(g_SkinManager->mCurrent, 1);
    for (int32_t k = 0; k < kSkinSlots; ++k)
        EXPECT_EQ(slot(k), (Color{0, 0, 0, 0}));
    // With one file skin registered, 2 is the first index past the end; 0 asks for the built-in
    // skin directly.
    for (int32_t bad : {0, 2, -1, 1000})
    {
        Skin_Load(bad);
        EXPECT_EQ(g_SkinManager->mCurrent, 0);
        EXPECT_EQ(slot(1), (Color{255, 146, 173, 254}));
    }
    EXPECT_EQ(Skin_OpenFile(1), nullptr);
    EXPECT_EQ(Skin_OpenFile(-1), nullptr);
}

TEST_F(Skins, TheShippedSkinsGiveEveryKey)
{
    // Replaces the temporary folder with that of the build before the scan.
    graphics.SetPluginPath(DataDir().c_str());
    Skins_Scan();
    ASSERT_GE(g_SkinManager->mCount, 5) << "skins/ of the build";
    for (int32_t i = 1; i < g_SkinManager->mCount; ++i)
    {
        Skin_Load(i);
        int32_t given = 0;
        // A loaded slot has alpha 255 when a line or its fallback supplied it and 0 otherwise, so
        // this counts the slots with a colour.
        for (int32_t k = 0; k < kSkinSlots; ++k)
            given += slot(k)[0] == 255;
        EXPECT_EQ(given, 51) << g_SkinManager->mNames[i];
    }
}
