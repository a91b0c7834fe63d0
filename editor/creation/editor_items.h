// The editor's 121 items as data: one row per control that the build creates itself, in
// creation order (which is the drawing order, and reversed the hit-search order). The
// containers (value boxes, the program-sequence row, the lane rows) are not attached
// themselves; their constructors attach their children, so the control list ends up with
// 476 controls: the 62 items that are attached, and 414 children.
//
// Display groups: 0 always shown, 1 with block page "ARP / MAIN", 2 with "SETTINGS".
#pragma once

#include <cstdint>

constexpr int32_t kEditorItemCount = 121;
constexpr int32_t kEditorControlCount = 476;

enum class ItemKind : uint8_t
{
    Background,     // INimbBGPanel
    Panel,          // INimbPanel: aux 1 the top panel with the logo, 0 plain
    ValueBox,       // INimbDragBoxBt: a value box with arrows, caption and badge
    Button,         // INimbButton: glyph, action
    MainMenuButton, // INimbMainMenuButton, caption "MENU"
    Label,          // INimbLabel: style, align, vmode, slot, text
    NameField,      // INimbEdit: aux 0 program name, 1 chain name
    BlockSelector,  // INimbBlockSelector with its two tabs
    BlockTitle,     // INimbBlockLabel
    CheckBox,       // INimbCheckBox
    SequenceRow,    // INimbDragBoxLine of the chain's eight program slots
    ChainBadge,     // INimbDragBoxMark standing alone, letter C
    LaneRow,        // INimbDragBoxBar: aux the lane, param its first step
    MatrixEditor,   // INimbMatrixEditor
    LedBar,         // INimbLEDBar: led holds its arguments
};

struct LedBarSpec
{
    int8_t count = 0, ring = 0, fill = 0, separators = 0;
    int8_t xOffset = 0, pitch = 0, size = 0;
    int8_t bgSlot = 0;
    int8_t litLed = -1; // the LED lit before the bar is attached; -1 none
};

struct EditorItem
{
    int16_t item = 0;
    ItemKind kind = ItemKind::Label;
    int16_t param = -1;                     // the parameter, or the first of a row
    const char* text = "";                  // caption, title, initial label text or name
    int8_t group = 0;                       // display group
    int8_t slot = 0;                        // colour slot: panel colour, or the background under the control
    uint8_t listMode = 0;                   // value boxes: the arrows open a list of every value
    int8_t sharesCaption = 0;               // value boxes: the item whose caption also lights for this box
    int8_t style = 0, align = 0, vmode = 0; // labels
    int8_t glyph = 0, action = -1;          // buttons; action -1 is not set
    int8_t aux = 0;                         // panel kind, name-field kind or lane
    uint8_t highlighted = 0;                // labels lit before their text is set
    uint8_t clipped = 0;                    // labels: a changing value kept inside the rectangle
    LedBarSpec led;
};

// The eight tables in creation order: panels, top panel, the left panel's two block pages,
// the monitor, the chains panel, the author strip, the main panel.
struct EditorTable
{
    const EditorItem* items;
    int32_t count;
};
constexpr int32_t kEditorTableCount = 8;
extern const EditorTable kEditorTables[kEditorTableCount];

// Item 1 .. 121 by its number; an empty record for any other number.
const EditorItem& EditorItem_Get(int32_t item);

// The fixed credit line of the author strip (item 97).
extern const char kCreditLine[];
