// Where every item of the editor lies at the current GUI size. Each item's rectangle is a
// rule over design lengths for the smallest editor (991 x 581), scaled by the size's
// horizontal factor and truncated, chained from the panel edges downward and rightward; a
// few measures come from GuiSizeInfo (box, badge and ink sizes). Rectangles hold the last
// column and row inside the control: a width w gives R = L + w - 1.
//
// The rules are pure: the same metrics give the same rectangles, so laying out twice
// changes nothing and a size change moves every item.
#pragma once

#include "editor/creation/editor_items.h"
#include "framework/pixel_rect.h"

#include <cstdint>

struct GuiSizeInfo;

// The quantities the rules read, computed once per layout from GuiSizeInfo.
struct LayoutMetrics
{
    float sX;
    int32_t W, H;       // editor width and height
    int32_t G;          // vertical gap of value-box and chain rows: 3, 5, 5
    int32_t BH;         // box height
    int32_t BH4;        // box height + 4
    int32_t BW, BB;     // badge width and height
    int32_t INK14;      // ink top + height of "TIyg" in Medium 14
    int32_t IT11;       // ink top of "oooo" in Medium 11
    int32_t IH11;       // ink height of "oooo" in Medium 11
    int32_t X0, Y0;     // first column right of the left panel, first row below the top panel
    int32_t YC, YI, YA; // tops of the chains, info and author panels

    // A design length at this size: the single-precision product, truncated.
    int32_t S(int32_t k) const { return int32_t(float(k) * sX); }
};

LayoutMetrics Layout_Metrics(const GuiSizeInfo& g);

// What a rule may read besides the metrics: the rectangles of the items placed before it
// (indexed by item) and the LEDs of the edited-page bar as its own rescale placed them.
struct LayoutPlaced
{
    PixelRect item[kEditorItemCount + 1];
    PixelRect editPageLed[4];
};

// The item order of a layout: creation order, except that item 97 comes before item 96.
extern const int16_t kLayoutOrder[kEditorItemCount];

// The rectangle of one item (1 .. 121); the items it chains from must be placed already.
PixelRect Layout_ItemRect(int32_t item, const LayoutMetrics& m, const LayoutPlaced& placed);

// The cell pitch of the program-sequence row (item 88), set before its rectangle.
int32_t Layout_SequenceCellWidth(const LayoutMetrics& m);
