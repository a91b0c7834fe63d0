/*
 * Sets up the process-wide size, skin and font records and paints one test picture with them.
 * Snapshot_Prepare has to run first, because Snapshot_Render and its small drawing helpers read
 * g_GuiSizeInfo and the current skin's colours on each call. The picture is painted back to front:
 * background, panels, then text and shapes on top. A running y carries the layout downwards, so a
 * change to one block's height moves what lies below it in the same panel. The returned layout
 * records the places the tests probe.
 */
#include "snapshot.h"

#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"
#include "framework/igraphics.h"

#include <algorithm>
#include <cstdio>

namespace
{

struct Slot
{
    // The numbers have gaps (8 is followed by 10, 17 by 20), so a swatch's place in the picture
    // comes from the entry's position in the table and not from this number.
    int32_t index;
    const char* key;
};

// Every slot the controls draw with, in table order.
constexpr Slot kSlots[] = {
    {1, "box_LineColorNrm"},        {2, "box_LineColorSel"},      {3, "box_FillColorNrm"},
    {4, "box_FillColorSel"},        {5, "box_FontColorDef"},      {6, "box_FontColorNrm"},
    {7, "box_LabelFontColorNrm"},   {8, "box_LabelFontColorSel"}, {10, "boxArw_LineColorNrm"},
    {11, "boxArw_LineColorSel"},    {12, "boxArw_FillColorNrm"},  {13, "boxArw_FillColorSel"},
    {14, "boxArw_MarkColorNrm"},    {15, "boxArw_MarkColorSel"},  {16, "box_MarkColorProg"},
    {17, "box_MarkColorBank"},      {20, "bar_FillColor"},        {21, "bar_LabelFontColorNrm"},
    {22, "bar_LabelFontColorSel"},  {25, "editBox_FontColor"},    {26, "editBox_UnderlineColor"},
    {30, "btn_FillColorNrm"},       {31, "btn_FillColorSel"},     {32, "btn_LineColorNrm"},
    {33, "btn_LineColorSel"},       {34, "btn_FontColorNrm"},     {35, "btn_FontColorSel"},
    {40, "led_BackColor"},          {41, "led_OnColorOuter"},     {42, "led_OnColorInner"},
    {43, "led_OffColorOuter"},      {44, "led_OffColorInner"},    {50, "scr_BackColor"},
    {51, "scr_GridBackColor"},      {52, "scr_LineColorBright"},  {53, "scr_LineColorDark"},
    {54, "scr_LabelColorBright"},   {55, "scr_LabelColorDark"},   {56, "scr_BrickColorOn"},
    {57, "scr_BrickColorOff"},      {65, "gui_BackColor"},        {66, "gui_OutlineColor"},
    {67, "gui_BlockLabelColor"},    {68, "gui_TopPanelColor"},    {69, "gui_LeftPanelColor"},
    {70, "gui_MainPanelColor"},     {71, "gui_ChainsPanelColor"}, {72, "gui_InfoPanelColor"},
    {73, "gui_InfoPanelFontColor"}, {74, "gui_AuthorPanelColor"}, {75, "gui_MChainPanelColor"},
};

// Scales a length by the horizontal factor and cuts off the fraction: with a factor of 1.25, 5
// becomes 6, not 6.25. Rounding happens per call, so scaling a sum can differ from adding scaled
// parts.
int32_t sx(int32_t v)
{
    return int32_t(float(v) * g_GuiSizeInfo->mScaleX);
}
// Scales by the vertical factor. Only gaps in the text sample column use it; the panels, LEDs and
// grid take their heights from sx as well, so swapping the two shifts the picture wherever the
// factors differ.
int32_t sy(int32_t v)
{
    return int32_t(float(v) * g_GuiSizeInfo->mScaleY);
}

// The outline follows the fill because both take the same rectangle, and a later fill would paint
// over the line.
void panel(IGraphics* g, PixelRect r, int32_t fillSlot)
{
    const BlendSpec copy{1, 1.0f};
    g->FillRoundedRect(Skin_Color(fillSlot), r, &copy, 3, true);
    Lice_DrawRoundRectOutline(g->GetDrawBitmap(), float(r.L), float(r.T), float(r.W()), float(r.H()),
                              Skin_Color(66), 1.0f, LICE_BLIT_MODE_COPY, true);
}

// The rectangle comes by value, so the pointer handed on to DrawTextInRect refers to this copy and
// the caller's rectangle keeps its numbers.
void text(IGraphics* g, const char* face, int32_t size, int32_t slot, int32_t align, PixelRect r,
          const char* s, int32_t style = kStyleNormal)
{
    TextStyle t = TextStyle_Make(face, size, Skin_Color(slot), align, style);
    g->DrawTextInRect(&t, s, &r);
}

// A value box as the controls will draw it: fill, frame, arrow button with its mark, badge.
void valueBox(IGraphics* g, int32_t x, int32_t y, int32_t w, bool hover, const char* value)
{
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const int32_t h = gs.mBoxHeight, aw = gs.mArrowWidth;
    const BlendSpec opaque{0, 1.0f};
    // The width w includes the arrow button. With x 0, w 90 and an arrow width of 16, the box runs
    // from 0 to 74 and the arrow from 75 to 90; the extra column keeps the two frames from sharing
    // an edge.
    const PixelRect box{x, y, x + w - aw, y + h};
    g->FillRectangle(Skin_Color(hover ? 4 : 3), box, &opaque);
    // Drawn after the fill, so the corner pixel has the frame's colour and the pixels further in
    // keep the fill's; the tests check both.
    g->DrawRectOutline(Skin_Color(hover ? 2 : 1), box);
    const PixelRect arrow{box.R + 1, y, x + w, y + h};
    g->FillRectangle(Skin_Color(hover ? 13 : 12), arrow, &opaque);
    g->DrawRectOutline(Skin_Color(hover ? 11 : 10), arrow);
    // The mark points down from its centre: six columns from corner to corner, three rows high.
    // These offsets are fixed and do not grow with the GUI size.
    const int32_t cx = arrow.L + arrow.W() / 2, cy = (arrow.T + arrow.B) / 2;
    Lice_FillTriangle(g->GetDrawBitmap(), cx - 3, cy - 1, cx, cy + 2, cx + 3, cy - 1,
                      Skin_Color(hover ? 15 : 14), 1.0f, LICE_BLIT_MODE_COPY);
    // The value centred by its ink, as every control will do it.
    PixelRect t{box.L, y + (h - gs.mMedium14InkHeight) / 2 - gs.mMedium14InkTop, box.R, y + h};
    text(g, "Oxanium Medium", gs.mMedium14Size, hover ? 6 : 5, kAlignCenter, t, value);
    const BlendSpec copy{1, 1.0f};
    // The badge lies left of x, outside the width passed in, so a caller must leave mBadgeWidth +
    // 2 columns free there.
    g->FillRoundedRect(Skin_Color(16), {x - gs.mBadgeWidth - 2, y + 1, x - 2, y + 1 + gs.mBadgeHeight}, &copy,
                       1, true);
}

// Fills a disc of 2r + 1 pixels across by comparing squared distances, which needs no square root.
// The inner colour applies where three times the squared distance is at most r * r. For r 5 that
// limit is 25: the offset 2,2 gives 24 and is inner, 3,0 gives 27 and is outer.
void led(IGraphics* g, int32_t cx, int32_t cy, int32_t r, bool on)
{
    LICE_SysBitmap* bm = g->GetDrawBitmap();
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx)
        {
            const int32_t d2 = dx * dx + dy * dy;
            if (d2 <= r * r)
                Lice_PutPixel(bm, cx + dx, cy + dy,
                              Skin_Color(d2 * 3 <= r * r ? (on ? 42 : 44) : (on ? 41 : 43)), 1.0f,
                              LICE_BLIT_MODE_COPY);
        }
}

} // namespace

// May be called again for each size and skin, as the tests do; fonts and skins are registered and
// scanned only while mScanned is unset. The graphics needs its plugin path before the first call,
// since the fonts come from its module folder.
void Snapshot_Prepare(IGraphics* graphics, int32_t guiSize, int32_t skin)
{
    GuiSize_Create();
    SkinManager* m = SkinManager_Create();
    if (!m->mScanned)
    {
        Fonts_Register(graphics);
        m->mGraphics = graphics;
        Skins_Scan();
    }
    // Must follow the scan, which supplies the count. With mCount 4, skins 1 to 3 are loaded,
    // while 0, negative numbers and 4 upwards give the defaults.
    if (skin <= 0 || skin >= m->mCount)
        Skin_SetDefaults();
    else
        Skin_Load(skin);
    // The width and height read below belong to the size chosen here, so the resize has to come
    // last.
    GuiSize_Set(guiSize);
    GuiFonts_Measure();
    graphics->ResizeEditor(g_GuiSizeInfo->mWidth, g_GuiSizeInfo->mHeight);
}

SnapshotLayout Snapshot_Render(IGraphics* g)
{
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const int32_t W = g->Width(), H = g->Height();
    SnapshotLayout out{};
    // Covers the whole bitmap, wiping what an earlier render left. The panels keep sx(4) away from
    // the borders, so this colour stays visible in the corners, where the tests read it.
    g->FillRectangle(Skin_Color(65), {0, 0, W, H}, nullptr);

    // Top panel with the logo.
    const PixelRect top{sx(4), sy(4), W - sx(4), sy(4) + sx(56)};
    panel(g, top, 68);
    const int32_t y0 = top.T + sx(8);
    // Scaling 50 before doubling matters: a factor of 1.25 gives 62 and so 124, whereas scaling
    // 100 would give 125. The top is raised by the ink's offset, so that the visible letters, not
    // their line box, begin at y0.
    PixelRect logo{2 * sx(50), y0 - gs.mBold30InkTop, top.R, y0 + gs.mBold30Size};
    TextStyle logoStyle = TextStyle_Make("Oxanium Bold", gs.mBold30Size, Skin_Color(67), kAlignLeft);
    g->DrawTextInRect(&logoStyle, "NIMBREL", &logo);
    // MeasureText writes its result into the rectangle it is given, so it gets a copy. The line
    // after the logo starts sx(5) beyond the measured right edge, at half the ink height.
    PixelRect measured = logo;
    g->MeasureText(&logoStyle, "NIMBREL", &measured);
    const int32_t ym = y0 + gs.mBold30InkHeight / 2, gap = sx(5);
    Lice_DrawLine(g->GetDrawBitmap(), measured.R + gap, ym, measured.R + gap + sx(90), ym, Skin_Color(8),
                  1.0f, LICE_BLIT_MODE_COPY, false);
    char caption[128];
    // A long skin name is cut to fit the buffer and the text stays terminated.
    std::snprintf(caption, sizeof caption, "snapshot: GUI size %d (%d x %d), skin %d \"%s\"", gs.mGuiSize, W,
                  H, g_SkinManager->mCurrent, g_SkinManager->mNames[g_SkinManager->mCurrent]);
    text(g, "Oxanium Medium", gs.mMedium14Size, 7, kAlignRight, {top.L, top.T + sx(8), top.R - sx(12), top.B},
         caption);
    text(g, "Oxanium Medium", gs.mMedium14Size, 8, kAlignLeft,
         {2 * sx(50), y0 + gs.mBold30InkHeight + sx(6), top.R, top.B}, "arpeggiator / step sequencer");

    // Text samples: every face at the sizes the controls use.
    const PixelRect left{sx(4), top.B + sx(6), sx(520), H - sx(4)};
    panel(g, left, 69);
    const char* faces[] = {"Oxanium Regular", "Oxanium Medium", "Oxanium SemiBold", "Oxanium Bold",
                           "Oxanium ExtraBold"};
    int32_t y = left.T + sx(8);
    for (const char* face : faces)
    {
        // Five faces at three sizes make 15 rows. Each size serves as font size and as row height,
        // whatever face its field is named after.
        for (int32_t size : {gs.mMedium11Size, gs.mSemiBold12Size, gs.mMedium14Size})
        {
            char sample[96];
            std::snprintf(sample, sizeof sample, "%s %d: KEY SELECT Chord 0123 C#3 -12 yg", face, size);
            text(g, face, size, 7, kAlignLeft, {left.L + sx(10), y, left.R, y + size}, sample);
            y += size + sy(2);
        }
        y += sy(4);
    }
    text(g, "Oxanium Bold", gs.mBold30Size, 67, kAlignLeft, {left.L + sx(10), y, left.R, y + gs.mBold30Size},
         "NIMB 30");
    y += gs.mBold30Size + sy(6);
    // Alignment, line breaks and bold on a lane-row style bar.
    for (int32_t align : {kAlignLeft, kAlignCenter, kAlignRight})
    {
        const PixelRect bar{left.L + sx(10), y, left.R - sx(10), y + gs.mBoxHeight};
        const BlendSpec copy{1, 1.0f};
        g->FillRoundedRect(Skin_Color(20), bar, &copy, 3, false);
        Lice_DrawRoundRectOutline(g->GetDrawBitmap(), float(bar.L), float(bar.T), float(bar.W()),
                                  float(bar.H()), Skin_Color(66), 1.0f, LICE_BLIT_MODE_COPY, false);
        // Centres the ink instead of the line box. In a bar 20 high with ink 10 high that starts 3
        // below the text's top, the offset is 5 - 3 = 2, so the ink fills rows 5 to 14.
        PixelRect t{bar.L + sx(4), bar.T + (bar.H() - gs.mBold14InkHeight) / 2 - gs.mBold14InkTop,
                    bar.R - sx(4), bar.B};
        text(g, "Oxanium Bold", gs.mBold14Size, align == kAlignCenter ? 22 : 21, align, t,
             align == kAlignLeft     ? "LEFT"
             : align == kAlignCenter ? "CENTRE"
                                     : "RIGHT");
        y += gs.mBoxHeightPlus4;
    }
    text(g, "Oxanium SemiBold", gs.mSemiBold14Size, 52, kAlignCenter,
         {left.L, y, left.R, y + 3 * gs.mSemiBold14Size}, "Copying Program P001 ...\ntwo lines, centred",
         kStyleBold);

    // Primitives and controls as they will look: value boxes, buttons, LEDs, grid.
    const PixelRect main{left.R + sx(6), left.T, W - sx(4), H - sx(4)};
    panel(g, main, 70);
    int32_t x = main.L + sx(30);
    y = main.T + sx(12);
    // Kept before y moves on: this is the corner of the first box's frame, not of its badge.
    out.frameLeft = x;
    out.frameTop = y;
    valueBox(g, x, y, sx(90), false, "1/16");
    // The step of 110 against a width of 90 leaves a gap for this box's badge.
    valueBox(g, x + sx(110), y, sx(90), true, "Up & Down");
    y += gs.mBoxHeightPlus4 + sx(6);
    for (int32_t i = 0; i < 2; ++i)
    {
        const PixelRect btn{x + i * sx(110), y, x + i * sx(110) + sx(90), y + gs.mBoxHeight};
        g->FillRectangle(Skin_Color(i ? 31 : 30), btn, nullptr);
        g->DrawRectOutline(Skin_Color(i ? 33 : 32), btn);
        PixelRect t{btn.L, btn.T + (btn.H() - gs.mExtraBold14InkHeight) / 2 - gs.mExtraBold14InkTop, btn.R,
                    btn.B};
        text(g, "Oxanium ExtraBold", gs.mExtraBold14Size, i ? 35 : 34, kAlignCenter, t, "MENU");
    }
    y += gs.mBoxHeightPlus4 + sx(6);
    // LEDs 0, 4, 8 and 12 are lit. At factor 1 each is 11 pixels wide at a spacing of 14, which
    // leaves three columns between neighbours.
    for (int32_t i = 0; i < 16; ++i)
        led(g, x + sx(6) + i * sx(14), y + sx(6), sx(5), i % 4 == 0);
    y += sx(20);

    // A matrix-editor style grid with bricks.
    const PixelRect scr{x, y, main.R - sx(20), y + sx(150)};
    panel(g, scr, 50);
    const PixelRect grid{scr.L + sx(30), scr.T + sx(10), scr.R - sx(10), scr.B - sx(10)};
    // One row more than the height, so the background also lies under the last pixel of column
    // lines that end at grid.B.
    Lice_FillRectangle(g->GetDrawBitmap(), grid.L, grid.T, grid.W(), grid.H() + 1, Skin_Color(51), 1.0f,
                       LICE_BLIT_USE_ALPHA);
    // The division drops the remainder: a grid 250 wide gets steps of 15, its last line stands at
    // 240 and the final 10 columns stay empty.
    const int32_t cols = 16, stepW = grid.W() / cols;
    for (int32_t c = 0; c <= cols; ++c)
        Lice_DrawLine(g->GetDrawBitmap(), grid.L + c * stepW, grid.T, grid.L + c * stepW, grid.B,
                      Skin_Color(c % 4 ? 53 : 52), 1.0f, LICE_BLIT_USE_ALPHA, false);
    for (int32_t c = 0; c < cols; ++c)
    {
        // A fixed formula gives uneven heights that are the same on each run, from 1 to 11
        // twelfths of the grid: columns 0, 1 and 2 get 1, 5 and 9 twelfths.
        const int32_t hgt = (c * 37 % 11 + 1) * grid.H() / 12;
        // Leaves the column line and one free column on either side: with a step of 15 the brick
        // is 12 wide and covers offsets 2 to 13.
        Lice_FillRectangle(g->GetDrawBitmap(), grid.L + c * stepW + 2, grid.B - hgt, stepW - 3, hgt,
                           Skin_Color(c % 3 ? 56 : 57), 1.0f, LICE_BLIT_USE_ALPHA);
    }
    for (int32_t r = 0; r < 3; ++r)
        text(g, "Oxanium SemiBold", gs.mSemiBold12Size, r ? 55 : 54, kAlignRight,
             {scr.L, grid.T + r * grid.H() / 3, grid.L - sx(4), grid.B},
             r == 0   ? "+12"
             : r == 1 ? "0"
                      : "-12");
    Lice_DrawLine(g->GetDrawBitmap(), grid.L, grid.B, grid.R, grid.T, Skin_Color(52), 1.0f,
                  LICE_BLIT_MODE_COPY, true);
    y = scr.B + sx(12);

    // The skin's colours, one swatch per slot with its key.
    out.swatchLeft = x;
    out.swatchTop = y;
    out.swatchSize = sx(12);
    // The row height follows the text once that needs more room: at factor 1, a text size of 11
    // keeps rows of 14, and a size of 13 makes them 15.
    const int32_t perRow = 3, colW = (main.R - x - sx(10)) / perRow,
                  rowH = std::max(sx(14), gs.mMedium11Size + 2);
    // Fills row by row, so entry 8, which is slot 10, lands in column 2 of row 2, counted from 0.
    // Slot 1 must stay the first entry, as the tests compare the first swatch with it.
    for (size_t i = 0; i < sizeof kSlots / sizeof kSlots[0]; ++i)
    {
        const int32_t cx = x + int32_t(i % perRow) * colW, cy = y + int32_t(i / perRow) * rowH;
        Lice_FillRectangle(g->GetDrawBitmap(), cx, cy, out.swatchSize, out.swatchSize,
                           Skin_Color(kSlots[i].index), 1.0f, LICE_BLIT_MODE_COPY);
        // Lies one pixel outside the swatch, so the whole square keeps the slot's colour.
        g->DrawRectOutline(Skin_Color(66), {cx - 1, cy - 1, cx + out.swatchSize, cy + out.swatchSize});
        char label[48];
        std::snprintf(label, sizeof label, "%d %s", kSlots[i].index, kSlots[i].key);
        text(g, "Oxanium Regular", gs.mMedium11Size, 7, kAlignLeft,
             {cx + out.swatchSize + sx(4), cy, cx + colW, cy + rowH}, label);
    }
    return out;
}
