// Renders what the editor has so far (text in every face, every primitive, the skin's
// colours) into a graphics context, at the current GUI size and skin. UI thread.
#pragma once

#include <cstdint>

class IGraphics;

struct SnapshotLayout
{
    int32_t swatchLeft, swatchTop, swatchSize; // the first colour swatch; slots follow in rows
    int32_t frameLeft, frameTop;               // the top-left corner of the first value box
};

// Sets up the process-wide records on first use: GuiSizeInfo, SkinManager, the fonts of
// graphics' module folder and its skins. Then sets size and skin (0 when out of range) and
// resizes the context to the editor size.
void Snapshot_Prepare(IGraphics* graphics, int32_t guiSize, int32_t skin);

// Draws the whole picture; returns where the pieces the tests look at lie.
SnapshotLayout Snapshot_Render(IGraphics* graphics);
