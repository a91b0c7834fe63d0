// The lane rows: one per step lane of the current program (SCALE STEP, OCTAVE, STEP TYPE,
// KEY SELECT, VELOCITY, GATE TIME), each a rounded frame with a title whose LED lights for
// the lane the matrix editor shows, a lane menu, the lane's mark where it has one, and 16
// value cells for the steps of the shown page. The cell row also serves the chain area's
// 8-cell program sequence.
//
// The row and the cell row are containers: not in the control list, drawing nothing, kept
// by the graphics context; their children are listed in the drawing order frame, title,
// marks, menu button, cells. UI thread only.
#pragma once

#include "framework/icontrol.h"

#include <cstdint>

class INimbDragBox;
class INimbLabel;
class INimbLED;
class INimbMark;
class INimbDragBoxBar;

// The row's rounded frame.
class INimbFrameRect : public IControl
{
  public:
    INimbFrameRect(EditorPlug* plugin, IGraphics* graphics, const PixelRect& rect);
    bool Draw(IGraphics* graphics) override;
};

// The lane title with its LED. A press with any button shows the lane in the matrix editor.
class INimbBarLabel : public IControl
{
  public:
    INimbBarLabel(EditorPlug* plugin, IGraphics* graphics);
    ~INimbBarLabel() override;

    // Stores the row's lane as SelectedBar (without the engine's reaction), redraws what
    // shows it, shows the lane and tells the host.
    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOver(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOut() override;
    bool Draw(IGraphics* graphics) override;
    // The LED in the square at the left, the title's text right of it.
    void Rescale() override;

    INimbDragBoxBar* mRow = nullptr;
    INimbLED* mLED;     // owned and drawn by the title
    INimbLabel* mLabel; // style 5, left-aligned, on bar_FillColor; owned and drawn by the title
    uint8_t mHover = 0;
};

// The small button with the lane menu.
class INimbDragBoxBarMenu : public IControl
{
  public:
    INimbDragBoxBarMenu(EditorPlug* plugin, IGraphics* graphics, int32_t lane);

    // Any button: the lane's menu under the button; the choice runs its lane request on the
    // current program.
    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOver(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOut() override;
    bool Draw(IGraphics* graphics) override;

    int32_t mLane;
    uint8_t mHover = 0;
};

constexpr int32_t kMaxLineCells = 16;

// A row of value cells for consecutive parameters. Keeps itself in the graphics context.
class INimbDragBoxLine : public IControl
{
  public:
    // cellCount cells (at most 16) for firstParam + k; with 4 pages cell k answers for
    // firstParam + k + 16 * page.
    INimbDragBoxLine(EditorPlug* plugin, IGraphics* graphics, int32_t firstParam, int32_t cellCount,
                     int32_t pageCount);

    bool Draw(IGraphics*) override { return true; }
    // Marks every cell.
    void SetDirty() override;
    // Cell k at k cell widths, one pixel narrower than the width less the gap.
    void Rescale() override;

    INimbDragBox* mCells[kMaxLineCells] = {};
    int32_t mCellCount;
    int32_t mCellWidth = 30; // whoever places the line sets it for the size first
    int32_t mGap = 1;
    int32_t mMarkedCell = -1; // the cell framed as the playing sequence slot
};

constexpr int32_t kLaneTitleLength = 24;

class INimbDragBoxBar : public IControl
{
  public:
    // Lane 0..5 with its title and the parameter of its step 0 (128 + 64 * lane). Appends its
    // children and keeps itself in the graphics context.
    INimbDragBoxBar(EditorPlug* plugin, IGraphics* graphics, int32_t lane, const char* name,
                    int32_t firstParam);

    bool Draw(IGraphics*) override { return true; }
    // Marks the cells; the row's own flag is not used.
    void SetDirty() override;
    // Places the frame, title, marks, cells and menu button in the row's rectangle.
    void Rescale() override;

    // The title's text ("GATE TIME" / "CHANNEL" for the gate lane's mode).
    void SetTitle(const char* text);
    // Lights or darkens the title's LED and text: the lane the matrix editor shows.
    void SetSelected(bool selected);

    char mName[kLaneTitleLength] = {};
    INimbDragBoxLine* mLine = nullptr;
    INimbBarLabel* mBarLabel = nullptr;
    INimbFrameRect* mFrame = nullptr;
    INimbMark* mToggleMark = nullptr; // OCTAVE and KEY SELECT: polyphonic mode
    INimbMark* mGateMark = nullptr;   // GATE TIME: gate or channel per step
    INimbDragBoxBarMenu* mMenu = nullptr;
    int32_t mLane;
};
