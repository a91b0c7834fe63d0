// The matrix editor: one step lane of the current program's selected page as a grid of 16
// columns by one row per value, with a brick for each value a step holds (several on a
// polyphonic octave or key-select step), and a message box over it for status texts.
// A click or drag sets values, the wheel steps them.
//
// Rows are GH / rows pixels high, read in floating point, and the drawing and the hit test
// use that one reading, so a click lands in the row drawn under it. The grid geometry is
// that of the last drawing; before the first every mouse event is ignored.
//
// The editor has no parameter of its own: its press holds the host edit of each step it
// sets, and the release ends them all. UI thread only.
#pragma once

#include "framework/icontrol.h"

#include <cstdint>

constexpr int32_t kMatrixMessageLength = 128;

// The message box over an editor of rectangle editor for a text of the measured size: the
// box of a short status text, or one widened and grown about the same centre to hold a
// longer one (a file's error: what is wrong, then the detail), never past the editor.
PixelRect Matrix_MessageBox(const PixelRect& editor, int32_t textWidth, int32_t textHeight);

class INimbMatrixEditor : public IControl
{
  public:
    INimbMatrixEditor(EditorPlug* plugin, IGraphics* graphics);

    // A press while the message box shows only closes it; otherwise a left press in the grid
    // sets the value of the row under it in its column.
    // Each step the press or its drag sets is one host gesture from the press to the release.
    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    // Sets each column the pointer passed since the last handled one, at the pointer's height.
    void MouseDrag(int32_t x, int32_t y, int32_t dX, int32_t dY, const MouseMods* mods) override;
    // Steps the value of the column under the pointer by d.
    void MouseWheel(int32_t x, int32_t y, const MouseMods* mods, int32_t d) override;
    bool Draw(IGraphics* graphics) override;
    // The label column, paddings and step width for the current size.
    void Rescale() override;

    // True while the current program orders its keys downward (by pitch, as played or by
    // velocity): the key-select lane is then drawn and edited upside down.
    bool IsKeyOrderDescending() const;
    // The label of grid row k (0 the bottom) of the lane shown, long names spelt out; empty
    // for a row without one. out holds kParamTextLength characters.
    void RowLabel(int32_t k, char* out) const;

    // Written by the message notifications; the idle tick clears an expired box.
    char mMessage[kMatrixMessageLength] = {};
    int64_t mExpiry = 0; // 0: none
    int32_t mOverlayMode = 0;
    // The grid of the last drawing.
    int32_t mGridLeft = 0;
    int32_t mGridTop = 0;
    int32_t mGridWidth = 0;
    int32_t mUsedWidth = 0;
    int32_t mGridHeight = 0;
    int32_t mLabelWidth = 46;
    int32_t mTopPad = 5;
    int32_t mBottomPad = 10;
    int32_t mStepWidth = 30;
    int32_t mLastStep = -1;   // the column last handled by a press or a drag, -1 none
    int32_t mLaneParam = 320; // the index of step 0 of the lane shown: 128 + 64 * lane

  private:
    void DrawGrid(IGraphics* graphics);
    void DrawMessage(IGraphics* graphics);
    void drawBricks(IGraphics* graphics, int32_t page, int32_t steps);
    // The row line j (0 the bottom edge) of a grid of rows rows.
    int32_t rowLine(int32_t j, int32_t rows) const;
    // A left press at (x, y) on a column of the grid; false when it is none.
    bool pressColumn(int32_t x, int32_t y, const MouseMods* mods);
    void setRow(int32_t index, int32_t row);
    bool shownLane() const;

    int8_t mPaintBit = -1;       // on a polyphonic lane, the state the gesture's press gave its row
    bool mGestureClosed = false; // the press closed the message box: its drags do nothing
};
