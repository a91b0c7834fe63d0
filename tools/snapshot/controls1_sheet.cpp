/*
 * Builds a private plug, engine and graphics of the editor's size, lays out controls of several
 * kinds by hand, puts chosen ones into hovered, marked or highlighted states, and hands the
 * picture to the caller. The helpers in Sheet create and place the controls; the render function
 * supplies scaled positions and parameter values. Values and states are set before the two paints,
 * and the name field is opened after them, so the order of the last steps matters. The bitmap is
 * copied out before the local Sheet goes, while the returned rectangles are plain values that
 * outlive it.
 */
#include "controls1_sheet.h"

#include "core/bank/edit_clipboard.h"
#include "core/bank/program_edit.h"
#include "core/engine/arp_engine.h"
#include "core/params/param_store.h"
#include "editor/controls/button.h"
#include "editor/controls/check_box.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/label.h"
#include "editor/controls/name_field.h"
#include "editor/controls/panel.h"
#include "editor/controls/value_box.h"
#include "editor/testing/quiet_editor_plug.h"

#include <cstdio>
#include <memory>

namespace
{

// Scales one design length. Positions below add up separately scaled parts, so S(8) + S(80) may
// differ by a pixel from S(88); keep the parts as they are when changing a sum.
int32_t S(int32_t k)
{
    return Gui_ScaleX(float(k));
}

// A rectangle of width w and height h from (l, t): the last column and row inside.
PixelRect sized(int32_t l, int32_t t, int32_t w, int32_t h)
{
    // Right and bottom are inclusive: l = 8 and w = 80 give R = 87, so a neighbour that touches
    // this rectangle starts at 88.
    return {l, t, l + w - 1, t + h - 1};
}

// Owns what the controls point to. Members are destroyed in reverse order, so graphics goes first,
// while the plug and the engine its controls were built on still exist. Moving graphics above them
// would turn that round.
struct Sheet
{
    QuietEditorPlug plug;
    std::unique_ptr<ArpEngine> engine = std::make_unique<ArpEngine>();
    IGraphics graphics;

    // Plug and engine are linked in both directions before ArpEngine_Init runs, and the bank is
    // filled after that, so controls created later meet a ready engine.
    Sheet(int32_t width, int32_t height) : graphics(&plug, width, height)
    {
        engine->Plug = &plug;
        plug.Engine = engine.get();
        ArpEngine_Init(engine.get());
        Bank_Init(engine.get(), 1);
    }
    // The destructor body runs before the members are destroyed, so the clipboard gets a pointer
    // to an engine that is still alive and can drop it before the memory is freed.
    ~Sheet() { EditClipboard_ForgetEngine(engine.get()); }

    // Gives the control the same rectangle for drawing and for the mouse, and calls Rescale after
    // both are set. Returns the control with its own type, so callers can go on setting its
    // fields.
    template <class C> C* place(C* c, const PixelRect& r)
    {
        c->mDrawRect = r;
        c->mMouseRect = r;
        c->Rescale();
        return c;
    }
    // Registers the control with graphics first and places it second; panel(), label(), button(),
    // check() and cell() go through here.
    template <class C> C* add(C* c, const PixelRect& r)
    {
        graphics.AddControl(c);
        return place(c, r);
    }
    INimbPanel* panel(int32_t kind, int32_t slot, const PixelRect& r)
    {
        auto* p = add(new INimbPanel(&plug, &graphics, kind), r);
        p->mColorSlot = slot;
        return p;
    }
    // Calls place() but not add(), unlike the other helpers. A list of 1 asks for list mode, 0 for
    // the plain box.
    INimbDragBoxBt* box(int32_t param, uint8_t list, const char* caption, int32_t bg, const PixelRect& r)
    {
        return place(new INimbDragBoxBt(&plug, &graphics, param, list, caption, 0, bg), r);
    }
    INimbLabel* label(int32_t style, int32_t align, int32_t vertical, int32_t bg, const char* text,
                      const PixelRect& r)
    {
        auto* l = new INimbLabel(&plug, &graphics, style, align, vertical, bg);
        l->SetText(text);
        return add(l, r);
    }
    INimbButton* button(int32_t action, int32_t glyph, const PixelRect& r, uint8_t hover = 0)
    {
        auto* b = add(new INimbButton(&plug, &graphics, "", glyph), r);
        b->mAction = action;
        b->mHover = hover;
        return b;
    }
    INimbCheckBox* check(int32_t param, const char* caption, int32_t bg, const PixelRect& r,
                         uint8_t hover = 0)
    {
        auto* c = add(new INimbCheckBox(&plug, &graphics, param, caption, bg), r);
        c->mHover = hover;
        return c;
    }
    INimbDragBox* cell(int32_t param, const PixelRect& r)
    {
        return add(new INimbDragBox(&plug, &graphics, param, 4), r);
    }
    // Writes to the engine's active program. Key masks pass indexToBit = 0, so that v is taken as
    // the bits themselves and can hold several keys.
    void set(int32_t index, int32_t v, int32_t indexToBit = 1)
    {
        Param_Set(engine.get(), index, engine->ActiveProgram, v, indexToBit);
    }
};

// The left panel's value-box columns: left narrow 1 and 2, left wide, right narrow 1 and 2,
// right wide.
struct Columns
{
    int32_t ln1, ln2, rn1, rn2, narrow, wide;
};

Columns columns()
{
    // At scale 1 xr is 3 + 24 + 160 - 2 = 185. The columns then start at 8, 95, 185 and 272. A
    // wide box from 8 ends at 174, as does the narrow one from 95; on the right both end at 351.
    // So a wide box covers exactly the two narrow ones below or above it.
    const int32_t xr = S(3) + 3 * S(8) + 2 * S(80) - 2;
    return {S(8), 2 * S(8) + S(80) - 1, xr, xr + S(8) + S(80) - 1, S(80), S(167)};
}

int32_t rowGap()
{
    // The exact comparisons work because 1.25 and 1.5 have exact float values. Another scale, even
    // one close to these, gets the plain S(3).
    const float sx = g_GuiSizeInfo->mScaleX;
    return sx == 1.25f ? S(3) + 2 : sx == 1.5f ? S(3) + 1 : S(3);
}

} // namespace

Controls1Sheet Snapshot_RenderControls1(IGraphics* out)
{
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const int32_t W = gs.mWidth, H = gs.mHeight;
    Sheet s(W, H);
    Controls1Sheet where{};

    // Panels, as the editor lays them out.
    const int32_t X0 = S(360) + 1, Y0 = S(50) + 1, YC = S(50) + S(401) + 2, YI = YC + S(72) + 1,
                  YA = S(50) + S(515) + 2;
    // The background covers the whole sheet and shows in the gaps between panels. At scale 1 the
    // left panel ends at column 359 and the main one starts at 361; the right-hand panels take
    // rows 51 to 451, 453 to 524 and 526 to 565, and the bottom strip starts at 567.
    s.add(new INimbBGPanel(&s.plug, &s.graphics), PixelRect{0, 0, W - 1, H - 1});
    where.topPanel = {0, 0, W - 1, S(50) - 1};
    // The slot given to a panel comes back as the background number of the controls standing on
    // it: 68 top, 69 left, 70 main, 71 chains, 72 info, 74 bottom strip. Changing one means
    // changing the other.
    s.panel(PanelKind_Top, 68, where.topPanel);
    s.panel(PanelKind_Plain, 69, {0, Y0, S(360) - 1, S(50) + S(515)});
    s.panel(PanelKind_Plain, 70, {X0, Y0, W - 1, S(50) + S(401)});
    s.panel(PanelKind_Plain, 71, {X0, YC, W - 1, YC + S(72) - 1});
    s.panel(PanelKind_Plain, 72, {X0, YI, W - 1, YI + S(40) - 1});
    s.panel(PanelKind_Plain, 74, {0, YA, W - 1, YA + S(14) - 1});

    // Top panel: three boxes, the program buttons, number and name.
    const Columns c = columns();
    s.box(Par::ArpMode, 0, "arp mode", 68, sized(c.ln1, S(15), c.wide, S(27)));
    s.box(Par::MidiInChannel, 0, "midi in ch.", 68, sized(c.rn1, S(15), c.narrow, S(27)));
    s.box(Par::MidiOutChannel, 0, "midi out ch.", 68, sized(c.rn2, S(15), c.narrow, S(27)));
    where.leftButton = sized(S(760), S(8), S(35), S(15));
    // Both program step buttons carry the same action; the glyph is what sets left and right
    // apart. The page and shift buttons below follow the same pattern.
    s.button(ButtonAction_ProgramStep, ButtonGlyph_Left, where.leftButton);
    // Each piece starts from the left edge of the one before. At scale 1 the starts are 760, 798,
    // 820 and 946, so the right button ends at 980, the same column as the name field below it.
    const PixelRect menu = sized(where.leftButton.L + S(35) + S(3), S(8), S(17), S(15));
    s.button(ButtonAction_ProgramMenu, ButtonGlyph_Down, menu);
    const PixelRect number = sized(menu.L + S(17) + S(5), S(8), S(121), S(15));
    s.label(4, 1, 0, 68, "01 / 128", number);
    where.rightButton = sized(number.L + S(121) + S(5), S(8), S(35), S(15));
    s.button(ButtonAction_ProgramStep, ButtonGlyph_Right, where.rightButton);
    auto* name = s.add(new INimbEdit(&s.plug, &s.graphics, 68), sized(S(760), S(26), S(221), S(19)));
    // The text goes straight into the field's buffer instead of coming from the bank; snprintf
    // cuts what doesn't fit and still ends it with a zero.
    std::snprintf(name->mText, sizeof name->mText, "%s", "Program 01");

    // Left panel: the block "INPUT FILTER" and the first rows of "ARP ENGINE", with the
    // order-algorithm box hovered, a marked box and the latch check box on.
    const int32_t G = rowGap(), rowH = S(27), pitch = rowH + G;
    const int32_t titleL = S(8), titleR = S(360) - S(8) - 1;
    // From here tt is the top of the current block title and r0 the top of the first box row under
    // it. Both are moved on for the second block.
    int32_t tt = S(50) + S(7) + S(8) + gs.mBoxHeightPlus4;
    s.add(new INimbBlockLabel(&s.plug, &s.graphics, "INPUT FILTER"),
          PixelRect{titleL, tt, titleR, tt + S(11)});
    int32_t r0 = tt + S(11) + S(8);
    INimbDragBoxBt* low =
        s.box(Par::InputRangeLow, 0, "input range filter", 69, sized(c.ln1, r0, c.narrow, rowH));
    INimbDragBoxBt* high = s.box(Par::InputRangeHigh, 0, "", 69, sized(c.ln2, r0, c.narrow, rowH));
    // The high box has an empty caption of its own and is tied to the caption of the low box, so
    // the pair shares one text.
    high->mBox->mLabel = low->mCaption;
    s.box(Par::InputRangeMode, 1, "input range mode", 69, sized(c.rn1, r0, c.wide, rowH));
    INimbDragBoxBt* order =
        s.box(Par::OrderAlgorithm, 1, "order algorithm", 69, sized(c.ln1, r0 + pitch, c.wide, rowH));
    // Called on the box itself instead of through the mouse handling of graphics, which lets
    // several controls stand hovered in one picture.
    order->mBox->MouseOver(0, 0, nullptr);
    s.box(Par::InputWrapLow, 0, "input range (wrap)", 69, sized(c.rn1, r0 + pitch, c.narrow, rowH));
    INimbDragBoxBt* wrapHigh = s.box(Par::InputWrapHigh, 0, "", 69, sized(c.rn2, r0 + pitch, c.narrow, rowH));
    wrapHigh->mBox->mMarked = 1;
    s.box(Par::MissingKeySubst, 1, "missing keys substitution", 69,
          sized(c.ln1, r0 + 2 * pitch, c.wide, rowH));
    INimbDragBoxBt* octave = s.box(Par::MissingKeyOctave, 1, "missing keys transpose", 69,
                                   sized(c.rn1, r0 + 2 * pitch, c.wide, rowH));
    octave->mSecondArrow->mHover = 1;
    s.box(Par::InputQuantize, 1, "in quantize", 69, sized(c.ln1, r0 + 3 * pitch, c.narrow, rowH));
    s.box(Par::RotateInputKeys, 0, "rotate keys", 69, sized(c.ln2, r0 + 3 * pitch, c.narrow, rowH));
    // Starting at rowH - S(16) with height S(16) puts the check box on the bottom edge of its row:
    // with rowH = 27 it fills rows 11 to 26, level with the bottom of the value boxes beside it.
    s.check(Par::Latch, "arp. latch", 69, sized(c.rn1, r0 + 3 * pitch + rowH - S(16), c.narrow, S(16)));
    s.set(Par::Latch, 1);
    tt = r0 + 4 * pitch + S(8);
    s.add(new INimbBlockLabel(&s.plug, &s.graphics, "ARP ENGINE"), PixelRect{titleL, tt, titleR, tt + S(11)});
    r0 = tt + S(11) + S(8);
    s.box(Par::Steps, 0, "steps", 69, sized(c.ln1, r0, c.narrow, rowH));
    s.box(Par::Sync, 1, "sync", 69, sized(c.ln2, r0, c.narrow, rowH));
    s.box(Par::ForceScaleKey, 1, "force to scale: root key", 69, sized(c.rn1, r0, c.wide, rowH));
    s.box(Par::Gate, 0, "gate time", 69, sized(c.ln1, r0 + pitch, c.narrow, rowH));
    s.box(Par::Swing, 0, "swing", 69, sized(c.ln2, r0 + pitch, c.narrow, rowH));
    s.box(Par::ForceScaleScale, 1, "force to scale: scale", 69, sized(c.rn1, r0 + pitch, c.wide, rowH));
    // Settings boxes show the S badge; chain parameters the C badge.
    s.box(Par::GuiScale, 1, "size / scaling", 69, sized(c.ln1, r0 + 2 * pitch, c.wide, rowH));
    s.box(Par::SemitoneRange, 1, "scale step range", 69, sized(c.rn1, r0 + 2 * pitch, c.wide, rowH));
    s.check(Par::ChainRestartOnSwitch, "restart chain on switch", 69,
            sized(c.ln1, r0 + 3 * pitch + rowH - S(16), c.wide, S(16)), 1);
    s.check(Par::PageScroll, "hovered, on", 69, sized(c.rn1, r0 + 3 * pitch + rowH - S(16), c.wide, S(16)),
            1);
    // The "auto scroll" check box in the main panel uses this parameter too, so this one value
    // serves both.
    s.set(Par::PageScroll, 1);

    // Main panel, left column: MENU, page and shift buttons with their labels, check boxes.
    const int32_t ink14 = gs.mMedium14InkTop + gs.mMedium14InkHeight, mx = X0 + S(8);
    const PixelRect menuButton = sized(mx, Y0 + S(75), S(71), S(16));
    // The label's box ends one pixel above the button and is as tall as the font's ink reaches, so
    // its top moves with the font metrics of the GUI size.
    s.label(0, 0, 0, 70, "main", {mx, menuButton.T - 1 - ink14, mx + S(71) - 1, menuButton.T - 1});
    s.add(new INimbMainMenuButton(&s.plug, &s.graphics, "MENU", ButtonGlyph_Caption), menuButton);
    const PixelRect pageLeft = sized(mx, Y0 + S(120), S(35), S(15));
    s.label(0, 0, 0, 70, "patt. page", {mx, pageLeft.T - 1 - ink14, mx + S(71) - 1, pageLeft.T - 1});
    s.button(ButtonAction_PageStep, ButtonGlyph_Left, pageLeft);
    // R is inclusive, so R + 2 leaves one free column. At scale 1 the two buttons take 35 + 1 + 35
    // = 71 columns, the width of the menu button above.
    s.button(ButtonAction_PageStep, ButtonGlyph_Right, sized(pageLeft.R + 2, pageLeft.T, S(35), S(15)), 1);
    // Leaves room for the two page bars, which this sheet doesn't draw. At scale 1 the check boxes
    // start at Y0 + 188, under bars that the second sheet puts at Y0 + 143 and Y0 + 169.
    const int32_t checksT = Y0 + S(120) + S(16) + S(7) + 2 * S(13) + S(19);
    s.check(Par::PageScroll, "auto scroll", 70, sized(mx, checksT, S(71) + 4, S(13)));
    s.check(Par::PageLock, "page lock", 70, sized(mx, checksT + S(20), S(71), S(13)));
    const PixelRect shiftLeft = sized(mx, Y0 + S(251), S(35), S(15));
    s.label(0, 0, 0, 70, "patt. shift", {mx, shiftLeft.T - 1 - ink14, mx + S(71) - 1, shiftLeft.T - 1});
    s.button(ButtonAction_PatternShift, ButtonGlyph_Left, shiftLeft, 1);
    s.button(ButtonAction_PatternShift, ButtonGlyph_Right, sized(shiftLeft.R + 2, shiftLeft.T, S(35), S(15)));

    // Main panel, where the matrix will be: every label style plain and highlighted ...
    const int32_t gx = X0 + S(86);
    int32_t y = Y0 + S(8);
    const char* styleNames[6] = {"style 0 Medium 14", "style 1 Regular 13", "style 2 SemiBold 11",
                                 "style 3 Medium 11", "style 4 underlined", "style 5 Bold 14"};
    // One row per style, with the three columns also running through the alignments 0, 1 and 2.
    // Six rows of S(19) move y down by 114 pixels at scale 1.
    for (int32_t style = 0; style < 6; ++style)
    {
        s.label(style, 0, 1, 70, styleNames[style], sized(gx, y, S(170), S(16)));
        INimbLabel* lit = s.label(style, 1, 1, 70, "highlighted", sized(gx + S(180), y, S(120), S(16)));
        lit->mIsHighlighted = 1;
        s.label(style, 2, 1, 70, "right", sized(gx + S(310), y, S(80), S(16)));
        y += S(19);
    }
    // ... lane cells: the reference value, another, one key, two keys, marked, hovered ...
    y += S(6);
    // A lane's steps lie next to each other in the parameter list, so these are the indices of
    // step 0 and adding 1 or 2 reaches the following steps.
    const int32_t velocity = Par::LaneFirst + kLaneSteps * Lane_Velocity,
                  keys = Par::LaneFirst + kLaneSteps * Lane_KeySelect,
                  types = Par::LaneFirst + kLaneSteps * Lane_StepType;
    s.engine->BankParams[Par::FineVelocity] = 1;
    s.set(velocity + 1, 64);
    // One bit set is one key, and 0b101 is two keys, bits 0 and 2.
    s.set(keys + 1, 0b100, 0);
    s.set(keys + 2, 0b101, 0);
    s.set(types + 1, 3);
    // Step 0 of a lane is left at its initial value as the reference, and the steps after it hold
    // the changed ones. The last entry repeats the first velocity cell so it can be seen hovered
    // as well.
    const int32_t cellParams[8] = {velocity, velocity + 1, keys,      keys + 1,
                                   keys + 2, types,        types + 1, velocity};
    for (int32_t k = 0; k < 8; ++k)
    {
        INimbDragBox* cell = s.cell(cellParams[k], sized(gx + k * S(30), y, S(29), gs.mBoxHeightPlus4));
        if (k == 6) cell->mMarked = 1;
        if (k == 7) cell->MouseOver(0, 0, nullptr);
    }
    // ... beside them a block title 100 pixels wider than its text ...
    TextStyle titleStyle = Control_TextStyle("Oxanium Medium", Gui_ScaleY(14), 67, kAlignCenter);
    // The title's width depends on font and scale, so it is measured here. The rectangle's right
    // edge is set 100 beyond that width from its left: a measured 80 gives a difference of 180.
    // Those 100 pixels are not scaled.
    PixelRect measured{};
    s.graphics.MeasureText(&titleStyle, "ARP ENGINE", &measured);
    where.titleWidth = measured.W();
    // Centres the title on the row of cells: a cell height of 21 puts it (21 - 11) / 2 = 5 pixels
    // down at scale 1.
    const int32_t titleT = y + (gs.mBoxHeightPlus4 - S(11)) / 2;
    where.blockTitle = {gx + S(260), titleT, gx + S(260) + measured.W() + 100, titleT + S(11)};
    s.add(new INimbBlockLabel(&s.plug, &s.graphics, "ARP ENGINE"), where.blockTitle);

    // ... every button glyph, plain and hovered ...
    y += gs.mBoxHeightPlus4 + S(8);
    for (int32_t hover = 0; hover < 2; ++hover)
    {
        // The hovered set starts S(250) to the right; one set is 40 + 40 + 22 + 71 = 173 wide at
        // scale 1, so the two don't meet.
        int32_t x = gx + hover * S(250);
        for (int32_t glyph : {ButtonGlyph_Left, ButtonGlyph_Right})
        {
            s.button(ButtonAction_PageStep, glyph, sized(x, y, S(35), S(15)), uint8_t(hover));
            x += S(40);
        }
        s.button(ButtonAction_ProgramMenu, ButtonGlyph_Down, sized(x, y, S(17), S(15)), uint8_t(hover));
        x += S(22);
        // Built directly because button() passes an empty caption.
        auto* caption = s.add(new INimbButton(&s.plug, &s.graphics, "MENU", ButtonGlyph_Caption),
                              sized(x, y, S(71), S(16)));
        caption->mHover = uint8_t(hover);
    }

    // ... and value boxes: plain, hovered (box and caption), marked, list mode, hovered arrow.
    y += S(16) + S(10);
    const int32_t boxT = y;
    s.box(Par::Gate, 0, "plain", 70, sized(gx, boxT, S(120), rowH));
    s.box(Par::FixedKey, 0, "hovered", 70, sized(gx + S(130), boxT, S(120), rowH))
        ->mBox->MouseOver(0, 0, nullptr);
    INimbDragBoxBt* marked = s.box(Par::CurChain, 0, "marked", 70, sized(gx + S(260), boxT, S(120), rowH));
    marked->mBox->mMarked = 1;
    INimbDragBoxBt* list = s.box(Par::Sync, 1, "list mode", 70, sized(gx + S(390), boxT, S(140), rowH));
    list->mFirstArrow->mHover = 1;

    // Chains panel: the chain boxes, the badge, the name field with its entry open.
    s.box(Par::CurChain, 0, "current chain", 71, sized(X0 + S(8), YC + S(6), S(40) + S(80), rowH));
    // Starts 20 further right than the box above and is 20 narrower, so at scale 1 both end at the
    // same column.
    s.box(Par::NextChain, 0, "next chain", 71, sized(X0 + S(28), YC + S(6) + rowH + G, S(20) + S(80), rowH));
    // Puts the lower cells on the bottom line of the chain box, whatever the difference between
    // rowH and the box height.
    const int32_t ys = YC + S(6) + rowH - gs.mBoxHeight;
    s.label(0, 0, 0, 71, "program sequence", {X0 + S(162), ys - 1 - ink14, X0 + S(162) + S(121) - 1, ys - 1});
    // The badge's right edge is that of the last cell: at scale 1, 162 + 7 * 30 + 28 = 400 = 162 +
    // 238.
    auto* chainBadge = s.add(new INimbDragBoxMark(&s.plug, &s.graphics),
                             PixelRect{X0 + S(162) + S(238) - gs.mBadgeWidth, ys - 2 - gs.mBadgeHeight,
                                       X0 + S(162) + S(238), ys - 2});
    chainBadge->mParamGroup = ParamGroup_Chain;
    // Counts on the eight chain program parameters following one another from ChainProg1.
    for (int32_t k = 0; k < 8; ++k)
        s.cell(Par::ChainProg1 + k, sized(X0 + S(162) + k * S(30), ys, S(29), gs.mBoxHeight));
    auto* chainName = s.add(new INimbEdit(&s.plug, &s.graphics, 71),
                            sized(X0 + S(164), YC + S(6) + rowH + G + 1, S(238), S(19)));
    chainName->mKind = NameField_Chain;
    std::snprintf(chainName->mText, sizeof chainName->mText, "%s", "Chain name, entry open");
    s.box(Par::SendPatchNum, 0, "patch num", 71, sized(X0 + S(442), YC + S(6), S(80), rowH));
    s.box(Par::SendBankNum, 0, "bank num", 71, sized(X0 + S(442), YC + S(6) + rowH + G, S(80), rowH));
    s.box(Par::SendVolume, 0, "volume", 71, sized(X0 + S(532), YC + S(6) + 15, S(80), rowH));

    // Info panel and author strip: monitor labels.
    s.label(1, 0, 1, 72, "ExtPos:", sized(X0 + S(10), YI + S(5), S(25), S(15)));
    s.label(1, 0, 1, 72, "-", sized(X0 + S(50), YI + S(5), S(25), S(15)));
    s.label(1, 0, 1, 72, "Param [Tag: ParamName] = 0", sized(X0 + S(10), YI + S(21), S(193), S(15)));
    s.label(1, 0, 1, 72, "Detected chord:", sized(X0 + S(440), YI + S(21), S(79), S(15)));
    // Centres the visible ink, not the text box. With ink height 9 and ink top 3 the box starts at
    // (15 - 9) / 2 - 3 = 0, and the ink fills rows 3 to 11 of the strip's 0 to 13.
    const int32_t authorT = YA + (S(14) + 1 - gs.mMedium11XInkHeight) / 2 - gs.mMedium11XInkTop;
    const int32_t authorB = authorT + gs.mMedium11XInkTop + gs.mMedium11XInkHeight - 1;
    s.label(3, 0, 0, 74, "Pattern arpeggiator / step sequencer",
            {S(8) - 1, authorT, S(8) - 1 + S(170) - 1, authorB});
    s.label(3, 2, 0, 74, "controls sheet", {W - S(8) - S(140), authorT, W - S(8) - 1, authorB});

    // Two paints: labels measure their text on the first and draw their background from the
    // second. Then the chain name field is pressed (a chain is current) and its entry drawn.
    s.graphics.Paint({0, 0, W, H});
    s.graphics.SetAllControlsDirty();
    s.graphics.Paint({0, 0, W, H});
    s.engine->ActiveChain = 0;
    // Sent through graphics, so the field is found by its rectangle: the middle column, two pixels
    // above its lower edge. The release follows inside the same field to complete the click.
    s.graphics.OnMouseDown((chainName->mDrawRect.L + chainName->mDrawRect.R) / 2, chainName->mDrawRect.B - 2,
                           MouseMods{1, 0});
    s.graphics.OnMouseUp(chainName->mDrawRect.L + 1, chainName->mDrawRect.B - 2, MouseMods{1, 0});
    // The tick is called by hand, and it has to come before the bitmap is copied or the open entry
    // would be absent from the picture.
    s.graphics.OnTimer();
    *out->GetDrawBitmap() = *s.graphics.GetDrawBitmap();
    return where;
}
