/*
 * Computes the pixel rectangle of each editor item from scaled design lengths. Layout_Metrics
 * first turns the size information into the measures that the rules share, and Layout_ItemRect
 * then answers for one item at a time. The left panel and the monitor lines are looked up in
 * tables, and the remaining items have a case each in a switch. Some cases read rectangles placed
 * earlier, so items must be asked for in the order of kLayoutOrder, with each result stored before
 * the next call. No state is kept between calls.
 */
#include "editor/creation/layout_rules.h"

#include "editor/infra/gui_size.h"

namespace
{

// A rectangle of width w and height h: the last column and row are inside.
PixelRect box(int32_t L, int32_t T, int32_t w, int32_t h)
{
    // The right and bottom edges are inclusive, hence the -1: a box at column 10 with width 5
    // covers columns 10 to 14.
    return {L, T, L + w - 1, T + h - 1};
}

// An odd length loses its half pixel: 15 gives 7. Centred items therefore lean towards the left or
// the top by at most that rounding.
int32_t half(int32_t x)
{
    return x / 2;
}

// --- The left panel: both block pages, each a column of blocks of value-box rows.

enum class Col : uint8_t
{
    // The narrow columns are S(80) wide and the wide ones S(167), which at scale 1 is two narrow
    // columns and the gap between them.
    LN1, // left narrow 1
    LN2, // left narrow 2
    LW,  // left wide
    RN1, // right narrow 1
    RN2, // right narrow 2
    RW,  // right wide
    F,   // full width
};

// The row counts from 0 within the block, not within the page, so a block can move without its
// cells being renumbered.
struct Cell
{
    int16_t item;
    uint8_t row;
    Col col;
    bool check = false; // a check box takes the bottom rows of its row
};

// The position of a block is not stored; it follows from the blocks listed before it on the same
// page.
struct Block
{
    int8_t page; // 0 "ARP / MAIN", 1 "SETTINGS"
    int16_t title;
    // Must be one more than the highest row among the cells, because the next title is placed
    // below this many rows. Too small a number would let the next block overlap this one.
    int8_t rows;
    // Eleven is the size of the largest block (title 17). Shorter blocks leave the rest zeroed,
    // and item 0 matches no item of the editor.
    Cell cells[11];
};

// Items 17..70, block by block: each cell an item, with the parameter of its value box.
constexpr Block kBlocks[] = {
    {0,
     17,
     4,
     {{18, 0, Col::LN1},         // 45
      {19, 0, Col::LN2},         // 46
      {24, 0, Col::RW},          // 16
      {20, 1, Col::LW},          // 49
      {25, 1, Col::RN1},         // 63
      {26, 1, Col::RN2},         // 64
      {21, 2, Col::LW},          // 44
      {27, 2, Col::RW},          // 67
      {22, 3, Col::LN1},         // 52
      {23, 3, Col::LN2},         // 80
      {28, 3, Col::RN1, true}}}, // check box 43
    {0,
     29,
     4,
     {{30, 0, Col::LN1},  // 40
      {31, 0, Col::LN2},  // 42
      {37, 0, Col::RW},   // 57
      {32, 1, Col::LN1},  // 41
      {33, 1, Col::LN2},  // 55
      {38, 1, Col::RW},   // 58
      {34, 2, Col::LN1},  // 56
      {35, 2, Col::LN2},  // 50
      {39, 2, Col::RW},   // 59
      {36, 3, Col::LW}}}, // 17
    {0,
     40,
     2,
     {{41, 0, Col::LN1},   // 51
      {42, 0, Col::LN2},   // 53
      {45, 0, Col::RN1},   // 70
      {46, 0, Col::RN2},   // 71
      {43, 1, Col::LN1},   // 47
      {44, 1, Col::LN2},   // 48
      {47, 1, Col::RN1}}}, // 72
    {0,
     48,
     2,
     {{49, 0, Col::LW},         // 10
      {51, 0, Col::RW},         // 18
      {50, 1, Col::LW},         // 12
      {52, 1, Col::RW, true}}}, // check box 19
    {1,
     53,
     2,
     {{54, 0, Col::F},    // 951
      {55, 1, Col::LW},   // 952
      {56, 1, Col::RW}}}, // 953
    {1,
     57,
     1,
     {{58, 0, Col::LW},   // 954
      {59, 0, Col::RW}}}, // 955
    {1,
     60,
     4,
     {{61, 0, Col::LW},   // 15
      {62, 0, Col::RW},   // 74
      {63, 1, Col::LW},   // 75
      {64, 1, Col::RW},   // 76
      {65, 2, Col::LW},   // 78
      {66, 2, Col::RW},   // 79
      {67, 3, Col::LW}}}, // 77
    {1,
     68,
     1,
     {{69, 0, Col::LW},   // 13
      {70, 0, Col::RW}}}, // 14
};

// Holds a left edge and a width, not a right edge; box turns them into inclusive edges.
struct Column
{
    int32_t L, w;
};

// At scale 1, LN2 runs from 95 to 174 and LW from 8 to 174, so narrow pairs and wide boxes end
// flush. Lengths are truncated one by one, so at scale 1.25 the two edges come out a pixel apart:
// 218 and 217.
Column column(const LayoutMetrics& m, Col c)
{
    // Left edge of the right half: 3 + 24 + 160 - 2 = 185 at scale 1, ten columns clear of the
    // left half, which ends at 174.
    const int32_t XR = m.S(3) + 3 * m.S(8) + 2 * m.S(80) - 2;
    switch (c)
    {
    case Col::LN1:
        return {m.S(8), m.S(80)};
    case Col::LN2:
        return {2 * m.S(8) + m.S(80) - 1, m.S(80)};
    case Col::LW:
        return {m.S(8), m.S(167)};
    case Col::RN1:
        return {XR, m.S(80)};
    case Col::RN2:
        return {XR + m.S(8) + m.S(80) - 1, m.S(80)};
    case Col::RW:
        return {XR, m.S(167)};
    case Col::F:
        // The left edge is taken off again so that this column ends exactly where RW ends, at any
        // scale.
        return {m.S(8), XR + m.S(167) - m.S(8)};
    }
    // Each enumerator returns above; a value outside them gets an empty column.
    return {0, 0};
}

// Walks the blocks of each page in order: a block's title lies below the rows of the one before.
bool leftPanelRect(const LayoutMetrics& m, int32_t item, PixelRect* out)
{
    // Both pages start below the block selector (item 16), the settings page S(8) lower. At scale
    // 1 the selector ends at row 58 + BH4 and the first titles start at 65 + BH4 and 73 + BH4.
    const int32_t first[2] = {m.S(50) + m.S(7) + m.S(8) + m.BH4, m.S(50) + m.S(7) + 2 * m.S(8) + m.BH4};
    const int32_t pitch = m.S(27) + m.G;
    // One running title position per page, since both pages fill the same area.
    int32_t top[2] = {first[0], first[1]};
    for (int32_t b = 0; b < int32_t(sizeof kBlocks / sizeof kBlocks[0]); ++b)
    {
        const Block& block = kBlocks[b];
        // A reference, so that the advance made for this block carries over to the next one on the
        // page.
        int32_t& tt = top[block.page];
        // The first block of a page keeps its start. The test looks at the directly preceding
        // entry, so the blocks of a page must stay together in the table. At scale 1 a four-row
        // block advances by 11 + 8 + 4 * 30 + 8 = 147, which puts title 29 at 212 + BH4.
        if (b > 0 && kBlocks[b - 1].page == block.page)
            tt = tt + m.S(11) + m.S(8) + kBlocks[b - 1].rows * pitch + m.S(8);
        if (item == block.title)
        {
            *out = {m.S(8), tt, m.S(360) - m.S(8) - 1, tt + m.S(11) - 1};
            return true;
        }
        // Repeats the title height and gap used in the advance above; changing one without the
        // other would shift rows against the next title.
        const int32_t r0 = tt + m.S(11) + m.S(8);
        for (const Cell& cell : block.cells)
        {
            if (cell.item != item) continue;
            const Column col = column(m, cell.col);
            // A check box fills the bottom S(16) rows of the row, so it ends level with the value
            // boxes beside it: at scale 1, rows 11 to 26 of 0 to 26.
            const int32_t rowTop = r0 + cell.row * pitch;
            *out = cell.check
                       ? PixelRect{col.L, rowTop + m.S(27) - m.S(16), col.L + col.w - 1, rowTop + m.S(27) - 1}
                       : box(col.L, rowTop, col.w, m.S(27));
            return true;
        }
    }
    // Reached for items outside the left panel, with the output left unwritten; the caller may
    // read it only after true.
    return false;
}

// --- The monitor lines of the info panel and the author strip.

struct InfoLabel
{
    int16_t item;
    int8_t line;
    int16_t a, w; // left offset from X0 and width, design units
};

constexpr InfoLabel kInfoLabels[] = {
    {71, 1, 10, 25},   {72, 1, 50, 25},  {73, 1, 78, 30},   {74, 1, 115, 25},  {75, 1, 143, 30},
    {76, 1, 171, 29},  {77, 2, 10, 193}, {78, 1, 205, 87},  {79, 1, 295, 127}, {80, 2, 205, 87},
    {81, 2, 295, 127}, {82, 1, 440, 50}, {83, 1, 493, 125}, {84, 2, 440, 79},  {85, 2, 526, 62},
};

// Like leftPanelRect, writes the output only when it returns true.
bool infoRect(const LayoutMetrics& m, int32_t item, PixelRect* out)
{
    for (const InfoLabel& l : kInfoLabels)
        if (l.item == item)
        {
            *out = box(m.X0 + m.S(l.a), m.YI + (l.line == 1 ? m.S(5) : m.S(21)), m.S(l.w), m.S(15));
            return true;
        }
    return false;
}

// A label whose ink ends on the row above a control: INK14 rows high, bottom row T - 1.
PixelRect captionAbove(const LayoutMetrics& m, int32_t L, int32_t w, int32_t controlTop)
{
    // Anchored at the bottom, so a taller font grows upwards and not into the control. With INK14
    // at 12, a control at row 100 gets a caption from row 87 to row 99.
    return {L, controlTop - 1 - m.INK14, L + w - 1, controlTop - 1};
}

// The author strip's labels: the ink of "oooo" centred in the strip.
PixelRect authorRect(const LayoutMetrics& m, int32_t L, int32_t w)
{
    // Taking off IT11 moves the rectangle up by the blank rows above the ink, so it is the ink
    // that is centred. If S(14) is 14, IH11 7 and IT11 4, T equals YA and the ink covers YA + 4 to
    // YA + 10.
    const int32_t T = m.YA + half(m.S(14) + 1 - m.IH11) - m.IT11;
    return {L, T, L + w - 1, T + m.IT11 + m.IH11 - 1};
}

// Lane rows: one width and height, each below the one before.
PixelRect laneRow(const LayoutMetrics& m, int32_t T)
{
    return box(m.X0 + m.S(8), T, m.S(615), m.BH4);
}

// The extra offset of the page LED bars: 5, 7, 9.
int32_t pageBarOffset(const LayoutMetrics& m)
{
    // Truncated once, after the sum: scale 1.25 gives 1 + 6.25, so 7, and scale 1.5 gives 2 + 7.5,
    // so 9.
    return int32_t(4.0f * (m.sX - 1.0f) + 5.0f * m.sX);
}

} // namespace

LayoutMetrics Layout_Metrics(const GuiSizeInfo& g)
{
    LayoutMetrics m{};
    // Must be set before the first call of S, which multiplies by it; the structure starts zeroed,
    // so every length would otherwise come out 0.
    m.sX = g.mScaleX;
    m.W = g.mWidth;
    m.H = g.mHeight;
    // Truncation alone would give 3, 3 and 4 at scales 1, 1.25 and 1.5; the additions make it 3, 5
    // and 5. The exact comparison works because 1.25 and 1.5 have exact float values. Any other
    // scale gets the plain scaled length.
    m.G = m.S(3) + (m.sX == 1.25f ? 2 : m.sX == 1.5f ? 1 : 0);
    m.BH = g.mBoxHeight;
    m.BH4 = g.mBoxHeightPlus4;
    m.BW = g.mBadgeWidth;
    m.BB = g.mBadgeHeight;
    m.INK14 = g.mMedium14InkTop + g.mMedium14InkHeight;
    m.IT11 = g.mMedium11XInkTop;
    m.IH11 = g.mMedium11XInkHeight;
    // The +1 leaves one column free between the left panel, which ends at S(360) - 1, and the
    // panels to its right. Y0, YC, YI and YA leave one free row between panels in the same way.
    m.X0 = m.S(360) + 1;
    m.Y0 = m.S(50) + 1;
    m.YC = m.S(50) + m.S(401) + 2;
    m.YI = m.YC + m.S(72) + 1;
    m.YA = m.S(50) + m.S(515) + 2;
    return m;
}

// An item must come after those whose rectangles its rule reads, such as 12 after 11 and 116 after
// 111. Each rule reads lower numbers only, so ascending order satisfies this.
const int16_t kLayoutOrder[kEditorItemCount] = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
    22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,
    43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
    64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,
    85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  97,  96,  98,  99,  100, 101, 102, 103, 104, 105,
    106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
};

int32_t Layout_SequenceCellWidth(const LayoutMetrics& m)
{
    // Truncated for one cell, so eight cells can fall short of the row's own width: at scale 1.25
    // they take 8 * 37 = 296 of S(240) = 300 columns.
    return m.S(30);
}

PixelRect Layout_ItemRect(int32_t item, const LayoutMetrics& m, const LayoutPlaced& placed)
{
    const PixelRect* at = placed.item;
    const int32_t W = m.W, H = m.H, X0 = m.X0, Y0 = m.Y0, YC = m.YC, YI = m.YI, YA = m.YA;
    // Measured from the bottom, so the row ends level with the box of item 86 whatever BH is.
    const int32_t YS = YC + m.S(6) + m.S(27) - m.BH; // the program-sequence row's top
    PixelRect r;
    // The tables answer for items 17 to 85, which is why the switch has no cases for them.
    if (leftPanelRect(m, item, &r) || infoRect(m, item, &r)) return r;
    switch (item)
    {
    // Panels.
    case 1:
        return {0, 0, W - 1, H - 1};
    case 2:
        return {0, 0, W - 1, m.S(50) - 1};
    case 3:
        return {0, Y0, m.S(360) - 1, m.S(50) + m.S(515)};
    case 4:
        return {X0, Y0, W - 1, m.S(50) + m.S(401)};
    case 5:
        return {X0, YC, W - 1, YC + m.S(72) - 1};
    case 6:
        return {X0, YI, W - 1, YI + m.S(40) - 1};
    case 7: // down to the window's last row: the scaled lengths fall short of it at size 1
        return {0, YA, W - 1, H - 1};

    // Top panel.
    case 8:
        // Uses the left panel's columns, so the top boxes line up with the value boxes below.
        return box(column(m, Col::LW).L, m.S(15), m.S(167), m.S(27));
    case 9:
        return box(column(m, Col::RN1).L, m.S(15), m.S(80), m.S(27));
    case 10:
        return box(column(m, Col::RN2).L, m.S(15), m.S(80), m.S(27));
    case 11:
        return box(m.S(760), m.S(8), m.S(35), m.S(15));
    case 12:
        // The chain from 11 to 14 starts at 760, 798, 820 and 946 at scale 1 and ends at column
        // 980, the same as the name field of item 15.
        return box(at[11].L + m.S(35) + m.S(3), m.S(8), m.S(17), m.S(15));
    case 13:
        return box(at[12].L + m.S(17) + m.S(5), m.S(8), m.S(121), m.S(15));
    case 14:
        return box(at[13].L + m.S(121) + m.S(5), m.S(8), m.S(35), m.S(15));
    case 15:
        return box(m.S(760), m.S(26), m.S(221), m.S(19));
    case 16:
        return box(half(m.S(360)) - half(m.S(184)), Y0 + m.S(7) + 1, m.S(184), m.BH4);

    // Chains panel.
    case 86:
        return box(X0 + m.S(8), YC + m.S(6), m.S(40) + m.S(80), m.S(27));
    case 87:
        // Starts S(20) further right than item 86 and is that much narrower, so at scale 1 both
        // end on the same column.
        return box(X0 + m.S(8) + m.S(20), YC + m.S(6) + m.S(27) + m.G, m.S(20) + m.S(80), m.S(27));
    case 88:
        return box(X0 + m.S(162), YS, m.S(240), m.BH);
    case 89:
        return captionAbove(m, X0 + m.S(162), m.S(121), YS);
    case 90:
        // Placed by its right and bottom edges, so a larger badge grows to the left and upwards;
        // one row stays free above the sequence row.
        return {X0 + m.S(162) + m.S(238) - m.BW, YS - 2 - m.BB, X0 + m.S(162) + m.S(238), YS - 2};
    case 91:
        return box(X0 + m.S(162) + m.S(2), YC + m.S(6) + m.S(27) + m.G + 1, m.S(238), m.S(19));
    case 92:
        return box(X0 + m.S(442), YC + m.S(6), m.S(80), m.S(27));
    case 93:
        return box(X0 + m.S(442), YC + m.S(6) + m.S(27) + m.G, m.S(80), m.S(27));
    case 94: // 15 below the patch-number box at every size, not scaled
        return box(X0 + m.S(532), YC + m.S(6) + 15, m.S(80), m.S(27));

    // Author strip.
    case 95:
        return authorRect(m, m.S(8) - 1, m.S(170));
    case 96:
        return authorRect(m, half(W) - m.S(50), m.S(100));
    case 97:
        return authorRect(m, W - m.S(8) - m.S(140), m.S(140));

    // Main panel: lane rows (GATE TIME shares VELOCITY's bottom row, OCTAVE KEY SELECT's).
    case 98:
        return laneRow(m, Y0 + m.S(7) + 1);
    case 99:
        return laneRow(m, Y0 + m.S(7) + m.BH4);
    case 100:
        return laneRow(m, Y0 + m.S(302));
    case 101:
        return laneRow(m, at[100].B + m.S(7));
    case 102:
        return laneRow(m, at[101].B);
    case 103:
        return laneRow(m, at[102].B + m.S(7));
    case 104:
        // Follows the lane above it, while the LED bar of item 105 and lane 100 are fixed from Y0.
        // A larger BH4 therefore moves the matrix down but not those two.
        return box(X0 + m.S(86), at[99].B + m.S(9) - 1, m.S(537), m.S(221));
    case 105:
        return box(X0 + m.S(86), Y0 + m.S(281), m.S(537), m.S(15));
    case 106:
        return box(X0 + m.S(8), Y0 + m.S(75), m.S(71), m.S(16));
    case 107:
        return captionAbove(m, X0 + m.S(8), m.S(71), at[106].T);
    case 108:
        return box(X0 + m.S(8), Y0 + m.S(120), m.S(35), m.S(15));
    case 109:
        // The +2 leaves one free column. At scale 1 the pair spans 35 + 1 + 35 = 71 columns, the
        // width of its caption.
        return box(at[108].R + 2, at[108].T, m.S(35), m.S(15));
    case 110:
        return captionAbove(m, X0 + m.S(8), m.S(71), at[108].T);
    case 111:
        return box(X0 + m.S(8) + pageBarOffset(m) - 3, Y0 + m.S(120) + m.S(16) + m.S(7), m.S(71), m.S(12));
    case 112:
    case 113:
    case 114:
    case 115:
    {
        // These LEDs are copied in after bar 111 has rescaled, so the bar must be laid out before
        // its labels.
        const PixelRect& led0 = placed.editPageLed[0];
        // One less than the LED's inclusive width. An LED from column 10 to 21 gives 11, and its
        // label covers 11 to 21, ending on the LED's last column.
        const int32_t d = led0.R - led0.L;
        return box(placed.editPageLed[item - 112].L + 1, at[111].T + m.S(13), d, d);
    }
    case 116:
        // Two steps of S(13) below bar 111, which leaves the step between them to the page labels.
        return box(at[111].L, at[111].T + 2 * m.S(13), m.S(71), m.S(12));
    case 117: // 4 wider than "page lock" at every size
        return box(X0 + m.S(8), at[116].T + m.S(19), m.S(71) + 4, m.S(13));
    case 118:
        return box(X0 + m.S(8), at[117].T + m.S(20), m.S(71), m.S(13));
    case 119:
        return box(X0 + m.S(8), Y0 + m.S(251), m.S(35), m.S(15));
    case 120:
        return box(at[119].R + 2, at[119].T, m.S(35), m.S(15));
    case 121:
        return captionAbove(m, X0 + m.S(8), m.S(71), at[119].T);
    }
    // An item number without a rule gets a default rectangle instead of an error.
    return {};
}
