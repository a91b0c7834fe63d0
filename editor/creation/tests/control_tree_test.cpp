// The editor of a real plug-in object on the headless window: its control tree after the
// build, the first build of a process, a second instance and a reopened view.
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/settings.h"
#include "editor/controls/block_selector.h"
#include "editor/controls/label.h"
#include "editor/controls/lane_mark.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/controls/panel.h"
#include "editor/controls/value_box.h"
#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"
#include "editor/infra/tests/temp_config.h"
#include "shell/testing/editor_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using editortest::PluginEditor;

namespace
{

struct EditorTree : ::testing::Test
{
    void SetUp() override { editortest::UseHeadlessEditors(NIMBREL_DATA_DIR); }
};

// The control list the item table promises: each attached item in its place, each
// container's children where its constructor appends them.
std::vector<IControl*> expectedList(const EditorControls& c)
{
    // The result holds the controls in attachment order, as raw pointers that the editor still
    // owns. Comparing two such lists therefore compares identity: a control that was deleted and
    // recreated in the same place would count as different.
    std::vector<IControl*> v;
    // Item numbers run from 1 to kEditorItemCount inclusive, while it.item is the index into
    // mItems. The kind alone decides the static_cast below, and nothing checks it at run time, so
    // a kind must stay paired with the class its case names.
    for (int32_t n = 1; n <= kEditorItemCount; ++n)
    {
        const EditorItem& it = EditorItem_Get(n);
        IControl* item = c.mItems[it.item];
        switch (it.kind)
        {
        case ItemKind::ValueBox:
        {
            auto* box = static_cast<INimbDragBoxBt*>(item);
            // A value box adds five entries and none for the box object itself; the page counts in
            // the build test below rely on this factor of five.
            v.insert(v.end(), {box->mBox, box->mFirstArrow, box->mSecondArrow, box->mCaption, box->mBadge});
            break;
        }
        case ItemKind::SequenceRow:
        {
            auto* row = static_cast<INimbDragBoxLine*>(item);
            v.insert(v.end(), row->mCells, row->mCells + row->mCellCount);
            break;
        }
        case ItemKind::LaneRow:
        {
            auto* row = static_cast<INimbDragBoxBar*>(item);
            v.push_back(row->mFrame);
            v.push_back(row->mBarLabel);
            // Either mark may be null, and a lane without one simply has a shorter run. Pushing
            // the null would move every later control one place off its index.
            if (row->mGateMark) v.push_back(row->mGateMark);
            if (row->mToggleMark) v.push_back(row->mToggleMark);
            v.push_back(row->mMenu);
            v.insert(v.end(), row->mLine->mCells, row->mLine->mCells + row->mLine->mCellCount);
            break;
        }
        case ItemKind::LedBar:
        {
            auto* bar = static_cast<INimbLEDBar*>(item);
            v.push_back(bar->mFrame);
            v.insert(v.end(), bar->mLeds, bar->mLeds + bar->mCount);
            // The bar follows its own LEDs, unlike the containers above, which add only their
            // parts. The stacking check in the build test depends on this order.
            v.push_back(bar);
            break;
        }
        case ItemKind::BlockSelector:
        {
            auto* selector = static_cast<INimbBlockSelector*>(item);
            v.insert(v.end(), {selector->mTabs[0], selector->mTabs[1], selector});
            break;
        }
        default:
            v.push_back(item);
        }
    }
    return v;
}

// Rectangles are listed by control index, so two equal results also mean the same number of
// controls in the same order.
std::vector<PixelRect> rectangles(const IGraphics* g)
{
    std::vector<PixelRect> v;
    for (int32_t i = 0; i < g->NControls(); ++i)
        v.push_back(g->GetControl(i)->mDrawRect);
    return v;
}

TEST_F(EditorTree, TheBuildAttaches476ControlsInTheOrderOfTheItemTable)
{
    PluginEditor e;
    const IGraphics* g = e.graphics();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->NControls(), kEditorControlCount);
    const std::vector<IControl*> expected = expectedList(e.controls());
    // Both sizes are asserted, not just expected, because the loop below indexes both lists up to
    // kEditorControlCount.
    ASSERT_EQ(expected.size(), size_t(kEditorControlCount));
    for (int32_t i = 0; i < kEditorControlCount; ++i)
        EXPECT_EQ(g->GetControl(i), expected[size_t(i)]) << "control " << i;

    // Background and the six panels first, the "patt. shift" label last.
    const EditorControls& c = e.controls();
    const IControl* first[] = {c.mBackground,  c.mTopPanel,  c.mLeftPanel,  c.mMainPanel,
                               c.mChainsPanel, c.mInfoPanel, c.mAuthorPanel};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(g->GetControl(i), first[i]);
    EXPECT_STREQ(static_cast<INimbLabel*>(g->GetControl(kEditorControlCount - 1))->mText, "patt. shift");
    // The step bar lies above its LEDs, so a click on an LED reaches the bar.
    int32_t bar = -1, lastLed = -1;
    // If the bar is not attached, its index stays -1 and the comparison after the loop fails.
    for (int32_t i = 0; i < g->NControls(); ++i)
    {
        if (g->GetControl(i) == (IControl*)c.mStepLedBar) bar = i;
        if (g->GetControl(i) == (IControl*)c.mStepLedBar->mLeds[15]) lastLed = i;
    }
    EXPECT_GT(bar, lastLed);
    EXPECT_EQ(c.mStepLedBar->mCount, 16);
}

TEST_F(EditorTree, RightAfterTheBuildTheArpMainPageShowsAndSelectedLayerIs0)
{
    PluginEditor e;
    const IGraphics* g = e.graphics();
    // The groups are counted as well as checked, since the visibility checks alone would pass if
    // no control belonged to a group.
    int32_t group1 = 0, group2 = 0;
    for (int32_t i = 0; i < g->NControls(); ++i)
    {
        const IControl* control = g->GetControl(i);
        if (control->mGroup == 1)
        {
            ++group1;
            EXPECT_FALSE(control->mIsHidden) << "control " << i;
        }
        if (control->mGroup == 2)
        {
            ++group2;
            EXPECT_TRUE(control->mIsHidden) << "control " << i;
        }
    }
    // The five parts of a value box each count as a control of the group: 4 + 150 + 2 = 156 here,
    // and 4 + 70 = 74 for the hidden page.
    EXPECT_EQ(group1, 4 + 30 * 5 + 2); // four titles, 30 value boxes, two check boxes
    EXPECT_EQ(group2, 4 + 14 * 5);
    EXPECT_EQ(Param_Get(e.plug->ArpEngine, Par::SelectedLayer, e.plug->ArpEngine->ActiveProgram, 0), 0);
    EXPECT_TRUE(e.plug->mBlockSelector->mTabs[0]->mSelected);

    // The edited-page bar shows page 1, its label lit; the matrix shows KEY SELECT.
    const EditorControls& c = e.controls();
    // LED indices start at 0, so 0 is page 1; the -1 expected of the play-page bar is no LED's
    // index.
    EXPECT_EQ(c.mEditPageLedBar->mLitLed, 0);
    EXPECT_TRUE(c.mEditPageLedBar->mLeds[0]->mLit);
    EXPECT_TRUE(c.mPageLabels[0]->mIsHighlighted);
    EXPECT_EQ(c.mPlayPageLedBar->mLitLed, -1);
    EXPECT_TRUE(c.mLaneRows[Lane_KeySelect]->mBarLabel->mLED->mLit);
    EXPECT_EQ(e.plug->GUI_MatrixLaneParam(), Lane_StepIndex(Lane_KeySelect, 0));
    // The first refresh filled the texts.
    EXPECT_STREQ(c.mProgramNumberLabel->mText, "01 / 128");
}

// Logs each refresh in call order and then runs the base version, so the editor under test is
// still filled as usual.
struct RefreshRecorder : Nimbrel
{
    std::vector<std::string> refreshes;
    void GUI_UpdateGlobals() override
    {
        refreshes.push_back("globals");
        Nimbrel::GUI_UpdateGlobals();
    }
    void GUI_UpdateProgram() override
    {
        refreshes.push_back("program");
        Nimbrel::GUI_UpdateProgram();
    }
    void GUI_UpdateChains() override
    {
        refreshes.push_back("chains");
        Nimbrel::GUI_UpdateChains();
    }
};

TEST_F(EditorTree, ASecondInstanceSkipsTheProcessWorkBuildsTheSameTreeAndSendsTheThreeRefreshes)
{
    // This editor must come first and stay alive: its build leaves the process-wide state that is
    // sampled next, and its rectangles are compared with the second editor's at the end.
    PluginEditor first;
    const int32_t skins = g_SkinManager->mCount;
    const int32_t inkTop = g_GuiSizeInfo->mMedium14InkTop;
    // A skin chosen in the first editor stays: the second build chooses none.
    Skin_Load(1);
    const IGraphics* skinGraphics = g_SkinManager->mGraphics;
    const IGraphics* measureGraphics = g_GuiSizeInfo->mGraphics;

    // Created directly rather than through PluginEditor, so that the overrides above see the
    // refreshes of the build. The test holds the reference and gives it back with release().
    auto* second = new RefreshRecorder;
    second->GUI_Create();
    ASSERT_NE(second->mGraphics, nullptr);
    EXPECT_NE(second->mGraphics, first.graphics());
    EXPECT_EQ(second->mGraphics->NControls(), kEditorControlCount);
    EXPECT_EQ(second->refreshes, (std::vector<std::string>{"globals", "program", "chains"}));
    EXPECT_EQ(g_SkinManager->mCount, skins) << "no second scan";
    EXPECT_EQ(g_SkinManager->mCurrent, 1);
    // The shared managers must keep the graphics they had before this build, although the second
    // editor has a graphics object of its own.
    EXPECT_EQ(g_SkinManager->mGraphics, skinGraphics);
    EXPECT_EQ(g_GuiSizeInfo->mGraphics, measureGraphics);
    EXPECT_EQ(g_GuiSizeInfo->mMedium14InkTop, inkTop);
    EXPECT_TRUE(second->mBlockSelector->mTabs[0]->mSelected);
    EXPECT_EQ(rectangles(second->mGraphics), rectangles(first.graphics()));
    second->release();
    // The skin loaded above is process-wide and would otherwise carry over into later tests.
    Skin_SetDefaults();
}

TEST_F(EditorTree, ReopeningTheViewRebuildsNothingAndKeepsTheShownPage)
{
    PluginEditor e;
    IGraphics* g = e.graphics();
    const std::vector<IControl*> before = expectedList(e.controls());
    // Moves away from the page a fresh build shows, so a reset to block 0 on reopening would be
    // noticed. The rectangles are taken after this step, leaving only GUI_Create between the two
    // samples.
    e.plug->mBlockSelector->SelectBlock(1);
    const std::vector<PixelRect> rects = rectangles(g);

    e.plug->GUI_Create();
    EXPECT_EQ(e.graphics(), g);
    EXPECT_EQ(g->NControls(), kEditorControlCount);
    EXPECT_EQ(expectedList(e.controls()), before);
    EXPECT_EQ(rectangles(g), rects);
    EXPECT_TRUE(e.plug->mBlockSelector->mTabs[1]->mSelected);
    EXPECT_EQ(Param_Get(e.plug->ArpEngine, Par::SelectedLayer, e.plug->ArpEngine->ActiveProgram, 0), 1);
}

TEST_F(EditorTree, WithoutAnEditorFlagNothingIsBuilt)
{
    PluginEditor e(false);
    // Has to be cleared before GUI_Create, which is the call under test.
    e.plug->mHasEditor = 0;
    e.plug->GUI_Create();
    EXPECT_EQ(e.graphics(), nullptr);
    EXPECT_EQ(e.plug->mEditorBuilt, 0);
}

// The first build of a process runs once: each of these tests runs in a process of its own.
struct FirstBuild : ::testing::Test
{
    // In this style googletest starts the test program anew for the child instead of only forking,
    // so the child inherits no skins or fonts set up by earlier tests. The child runs the test
    // body from its start, including the lines before EXPECT_EXIT.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FirstBuild, WithNoSkinFileAStoredSkinIndexFallsBackToTheBuiltInSkinAndIsSaved)
{
    TempFolder folder;
    // A module folder with the fonts and no skins/.
    std::filesystem::create_directories(folder.path / "module");
    std::filesystem::copy(std::filesystem::path(NIMBREL_DATA_DIR) / "fonts", folder.path / "module" / "fonts",
                          std::filesystem::copy_options::recursive);
    const std::string module = (folder.path / "module").string() + "/";
    const std::string settings = (folder.path / "Nimbrel.ini").string();
    // The settings are filled in before PluginEditor is constructed, because its build reads the
    // index and writes the file. With one skin the only valid index is 0 (max = 1 - 1), so the
    // stored 3 falls back to 0. Failed expectations inside the child are not seen by the parent;
    // the exit code carries them over.
    EXPECT_EXIT(
        {
            editortest::UseHeadlessEditors(module.c_str());
            g_Settings.skin_index = 3;
            std::snprintf(g_Settings.settings_file, sizeof g_Settings.settings_file, "%s", settings.c_str());
            PluginEditor e;
            EXPECT_EQ(g_Settings.skin_index, 0);
            EXPECT_EQ(g_SkinManager->mCount, 1);
            EXPECT_EQ(Param_GetDef(Par::GuiSkin).max, 0);
            EXPECT_EQ(Skin_Color(65), LICE_ARGB(255, 0, 0, 22));
            EXPECT_NE(folder.read("Nimbrel.ini").find("skin_index=0"), std::string::npos);
            EXPECT_TRUE(Font_IsInstalled("Oxanium Medium"));
            EXPECT_GT(g_GuiSizeInfo->mMedium14InkHeight, 0);
            EXPECT_EQ(e.graphics()->NControls(), kEditorControlCount);
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FirstBuild, WithSkinFilesEverySkinIsAValueOfTheSkinParameter)
{
    // Here the stored index 2 is valid and must survive the build. The parameter's maximum is the
    // last index, not the count: three skins would give 0 to 2.
    EXPECT_EXIT(
        {
            editortest::UseHeadlessEditors(NIMBREL_DATA_DIR);
            g_Settings.skin_index = 2;
            PluginEditor e;
            EXPECT_EQ(g_Settings.skin_index, 2);
            EXPECT_EQ(g_SkinManager->mCurrent, 2);
            EXPECT_GE(g_SkinManager->mCount, 2);
            EXPECT_EQ(Param_GetDef(Par::GuiSkin).max, g_SkinManager->mCount - 1);
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
