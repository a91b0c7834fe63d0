/*
 * Creates the controls of an editor from the item tables and records pointers to them in
 * EditorControls. GUI_BuildControls first makes sure the process-wide geometry, skins and fonts
 * are ready, then passes the items to create in table order and stores each result under its item
 * number. That order matters, because some items use controls made before them. Once the loop is
 * done, nameItems copies chosen entries into the named fields. Containers add their own children,
 * so they are stored but not attached.
 */
#include "editor/creation/build_controls.h"

#include "core/params/param_def.h"
#include "core/params/settings.h"
#include "editor/controls/block_selector.h"
#include "editor/controls/button.h"
#include "editor/controls/check_box.h"
#include "editor/controls/label.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/name_field.h"
#include "editor/controls/panel.h"
#include "editor/controls/value_box.h"
#include "editor/infra/editor_plug.h"
#include "editor/infra/gui_size.h"
#include "editor/infra/settings_file.h"
#include "editor/infra/skins.h"
#include "editor/menus/main_menu.h"
#include "framework/igraphics.h"

#include <cstring>

namespace
{

// Fonts, skins, the skin of skin_index and the text metrics: once per process.
void prepareFirstBuild(IGraphics* graphics)
{
    // The order below counts: the skin count is read after the scan, and the text is measured
    // after the fonts are registered and the geometry record has its graphics pointer.
    Fonts_Register(graphics);
    g_SkinManager->mGraphics = graphics;
    Skins_Scan();
    const int32_t count = g_SkinManager->mCount;
    // Valid indexes run from 0 to count - 1: with 4 skins, a stored 4 is reset. Index 0 is the
    // default skin, set by Skin_SetDefaults and not through Skin_Load.
    if (g_Settings.skin_index < 0 || g_Settings.skin_index >= count)
    {
        // A skin file removed, or the settings file edited.
        g_Settings.skin_index = 0;
        Skin_SetDefaults();
        // Saved at once, so the next start does not meet the same invalid index.
        Settings_Save(&g_Settings);
    }
    else if (g_Settings.skin_index == 0)
        Skin_SetDefaults();
    else
        Skin_Load(g_Settings.skin_index);
    g_GuiSizeInfo->mGraphics = graphics;
    GuiFonts_Measure();
    // The highest index, not the count: 4 skins give 3.
    Param_SetSkinMax(int16_t(count - 1));
}

// Builds one control without attaching it, apart from the children a container adds in its
// constructor. It reads c for controls created earlier, so an item must come after those it refers
// to. The meaning of aux depends on the kind.
IControl* create(EditorPlug* plug, IGraphics* g, const EditorItem& it, EditorControls* c)
{
    using K = ItemKind;
    switch (it.kind)
    {
    case K::Background:
        return new INimbBGPanel(plug, g);
    case K::Panel:
    {
        auto* p = new INimbPanel(plug, g, it.aux);
        p->mColorSlot = it.slot;
        return p;
    }
    case K::ValueBox:
    {
        // The box has its own caption at this point; sharesCaption then redirects its hover
        // highlight to the caption of an earlier item. Since items count from 1, 0 means no
        // sharing.
        auto* box = new INimbDragBoxBt(plug, g, it.param, it.listMode, it.text, it.group, it.slot);
        // One caption over a pair of boxes: hovering either box lights it.
        if (it.sharesCaption)
            box->mBox->mLabel = static_cast<INimbDragBoxBt*>(c->mItems[it.sharesCaption])->mCaption;
        return box;
    }
    case K::Button:
    {
        auto* b = new INimbButton(plug, g, "", it.glyph);
        b->mAction = it.action;
        return b;
    }
    case K::MainMenuButton:
    {
        auto* b = new INimbMainMenuButton(plug, g, it.text, 0);
        b->mOpenMenu = &MainMenu_Popup;
        return b;
    }
    case K::Label:
    {
        auto* l = new INimbLabel(plug, g, it.style, it.align, it.vmode, it.slot);
        l->mGroup = it.group;
        l->mClipped = it.clipped;
        if (it.highlighted)
        {
            l->mIsHighlighted = 1;
            l->SetDirty();
        }
        l->SetText(it.text);
        return l;
    }
    case K::NameField:
    {
        auto* e = new INimbEdit(plug, g, it.slot);
        e->mKind = it.aux;
        // Longer texts are cut, which leaves the last byte for the terminator.
        std::strncpy(e->mText, it.text, sizeof e->mText - 1);
        return e;
    }
    case K::BlockSelector:
    {
        auto* s = new INimbBlockSelector(plug, g);
        // The left panel must already exist: the build loop sets this pointer as soon as item 3 is
        // made, as nameItems would come too late.
        s->mLeftPanel = c->mLeftPanel;
        return s;
    }
    case K::BlockTitle:
    {
        auto* t = new INimbBlockLabel(plug, g, it.text);
        t->mGroup = it.group;
        return t;
    }
    case K::CheckBox:
    {
        auto* box = new INimbCheckBox(plug, g, it.param, it.text, it.slot);
        box->mGroup = it.group;
        return box;
    }
    case K::SequenceRow:
        return new INimbDragBoxLine(plug, g, it.param, 8, 1);
    case K::ChainBadge:
    {
        auto* badge = new INimbDragBoxMark(plug, g);
        // This badge belongs to no value box, so its group is set by hand and not taken from a
        // parameter definition.
        badge->mParamGroup = ParamGroup_Chain;
        return badge;
    }
    case K::LaneRow:
        return new INimbDragBoxBar(plug, g, it.aux, it.text, it.param);
    case K::MatrixEditor:
    {
        auto* m = new INimbMatrixEditor(plug, g);
        m->mLaneParam = Lane_StepIndex(Lane_KeySelect, 0);
        m->mExpiry = 0;
        return m;
    }
    case K::LedBar:
    {
        const LedBarSpec& s = it.led;
        auto* bar = new INimbLEDBar(plug, g, s.count, uint8_t(s.ring), uint8_t(s.fill), uint8_t(s.separators),
                                    s.xOffset, s.pitch, s.size, s.bgSlot);
        // A negative litLed leaves the bar as its constructor made it.
        if (s.litLed >= 0) bar->SetLitLed(s.litLed);
        return bar;
    }
    }
    // Reached only by a kind without a case above.
    return nullptr;
}

// Containers stay out of the control list: their children are in it.
bool attached(ItemKind kind)
{
    // A new container kind has to be listed here too, or it would enter the control list beside
    // its own children.
    return kind != ItemKind::ValueBox && kind != ItemKind::SequenceRow && kind != ItemKind::LaneRow;
}

// Ties fixed item numbers to named fields. The casts are unchecked, so renumbering an item or
// changing its kind in the table requires the same change here; the compiler will not notice a
// mismatch.
void nameItems(EditorControls* c)
{
    auto at = [c](int32_t item) { return c->mItems[item]; };
    c->mBackground = static_cast<INimbBGPanel*>(at(1));
    INimbPanel** panels[] = {&c->mTopPanel,    &c->mLeftPanel, &c->mMainPanel,
                             &c->mChainsPanel, &c->mInfoPanel, &c->mAuthorPanel};
    // Panels are items 2 to 7 in the order of the array, so k = 1 is item 3, the left panel.
    for (int32_t k = 0; k < 6; ++k)
        *panels[k] = static_cast<INimbPanel*>(at(2 + k));
    c->mProgramNumberLabel = static_cast<INimbLabel*>(at(13));
    c->mProgramNameEdit = static_cast<INimbEdit*>(at(15));
    c->mBlockSelector = static_cast<INimbBlockSelector*>(at(16));
    INimbLabel** monitor[] = {&c->mExtPosValue,  &c->mIntPosValue,   &c->mStepValue,    &c->mParamInfoLabel,
                              &c->mKeysPreValue, &c->mKeysPostValue, &c->mNoteOutValue, &c->mChordValue};
    // Runs parallel to the array above: index 3 pairs item 77 with mParamInfoLabel.
    const int32_t monitorItems[] = {72, 74, 76, 77, 79, 81, 83, 85};
    for (int32_t k = 0; k < 8; ++k)
        *monitor[k] = static_cast<INimbLabel*>(at(monitorItems[k]));
    // The labels are new and show nothing yet, so positions remembered from before must not
    // suppress their first text.
    c->mMonitorShown = {};
    c->mCurrentChainBox = static_cast<INimbDragBoxBt*>(at(86));
    c->mSequenceRow = static_cast<INimbDragBoxLine*>(at(88));
    c->mChainNameEdit = static_cast<INimbEdit*>(at(91));
    // The lane comes from the item's aux, so the rows may stand in the table in another order than
    // the lanes.
    for (int32_t item = 98; item <= 103; ++item)
        c->mLaneRows[EditorItem_Get(item).aux] = static_cast<INimbDragBoxBar*>(at(item));
    c->mMatrixEditor = static_cast<INimbMatrixEditor*>(at(104));
    c->mStepLedBar = static_cast<INimbLEDBar*>(at(105));
    c->mEditPageLedBar = static_cast<INimbLEDBar*>(at(111));
    for (int32_t k = 0; k < 4; ++k)
        c->mPageLabels[k] = static_cast<INimbLabel*>(at(112 + k));
    c->mPlayPageLedBar = static_cast<INimbLEDBar*>(at(116));
}

} // namespace

void Editor_PrepareProcess()
{
    GuiSize_Create();
    SkinManager_Create();
    // The flag limits this to one run per process, so later editors keep the size then in use. The
    // geometry record must exist before the size is set.
    if (!g_Settings.gui_size_applied)
    {
        GuiSize_Set(g_Settings.gui_size);
        g_Settings.gui_size_applied = 1;
    }
}

bool Editor_ProcessPrepared()
{
    // Also answers before the skin manager exists, with false.
    return g_SkinManager && g_SkinManager->mScanned;
}

void GUI_BuildControls(EditorPlug* plug, IGraphics* graphics, EditorControls* c)
{
    if (!graphics) return;
    Editor_PrepareProcess();
    // Tested after Editor_PrepareProcess, because prepareFirstBuild uses the skin and geometry
    // records without checking them.
    if (!Editor_ProcessPrepared()) prepareFirstBuild(graphics);
    graphics->mMouseOverEnabled = 1;
    for (const EditorTable& table : kEditorTables)
        for (int32_t k = 0; k < table.count; ++k)
        {
            const EditorItem& it = table.items[k];
            IControl* control = create(plug, graphics, it, c);
            // Stored before the next item is created, which may look it up.
            c->mItems[it.item] = control;
            if (it.item == 3) c->mLeftPanel = static_cast<INimbPanel*>(control); // the selector marks it
            if (attached(it.kind)) graphics->AddControl(control);
        }
    // Runs after the loop, when the table entries it reads have been filled.
    nameItems(c);
}
