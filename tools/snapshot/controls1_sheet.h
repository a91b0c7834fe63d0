// The test sheet of the labels, panels, value boxes, buttons, check boxes and name fields:
// every kind in its states (plain, hovered, marked, list mode, each glyph, check box on and
// off, a name field with its entry open, the top panel), drawn by the real controls on a
// real engine at the current GUI size and skin. UI thread.
#pragma once

#include "framework/pixel_rect.h"

#include <cstdint>

class IGraphics;

// Where the pieces the tests look at lie.
struct Controls1Sheet
{
    PixelRect topPanel;
    PixelRect blockTitle;  // a block title exactly 100 pixels wider than its title text
    int32_t titleWidth;    // that text's measured width
    PixelRect leftButton;  // two left-pointing triangles, not hovered
    PixelRect rightButton; // two right-pointing triangles, not hovered
};

// Draws the sheet into graphics' bitmap, sized to the editor size of the current GUI size
// (Snapshot_Prepare sets size, skin, fonts and metrics first).
Controls1Sheet Snapshot_RenderControls1(IGraphics* graphics);
