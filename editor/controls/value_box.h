// Value boxes: a framed box showing a parameter's value text, changed by dragging up and
// down and by the wheel; in its labelled form (the container) also by two arrow buttons or
// a popup of every value, with a caption above and a badge telling where the parameter is
// stored (P program, B bank, C chain, S settings). The bare box also serves the lane cells
// and the program-sequence row. Every change runs the edit sequence (control_edit.h).
// UI thread only.
#pragma once

#include "framework/icontrol.h"

#include <cstdint>

class EditorPlug;
class INimbLabel;
class INimbDragBoxBt;

class INimbDragBox : public IControl
{
  public:
    // pageCount 4 for lane cells (one cell answers for its step column on all four pages),
    // 1 for every other box.
    INimbDragBox(EditorPlug* plugin, IGraphics* graphics, int32_t paramIndex, int32_t pageCount);

    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseUp(int32_t x, int32_t y, const MouseMods* mods) override;
    // Left button only: the value follows the distance from the press, about 0.014 x sqrt(range)
    // per pixel upward, three times that on velocity cells in coarse mode.
    void MouseDrag(int32_t x, int32_t y, int32_t dX, int32_t dY, const MouseMods* mods) override;
    // One step per notch (16 on velocity cells in coarse mode, from the nearest multiple).
    void MouseWheel(int32_t x, int32_t y, const MouseMods* mods, int32_t d) override;
    void MouseOver(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOut() override;
    bool Draw(IGraphics* graphics) override;

    // 1: chosen from a list; dragging up and the wheel away from the user go to the entry
    // above in the list, a lower value.
    uint8_t mListMode = 0;
    // The caption highlighted while the pointer is over the box; none, or the container's.
    INimbLabel* mLabel = nullptr;
    uint8_t mHover = 0;
    // Frame in the value-text colour: the playing program-sequence cell, the chosen chain
    // before it plays. Set by the notifications.
    uint8_t mMarked = 0;
    int32_t mDragStartValue = 0;
    int32_t mLastValue = 0;
    int32_t mDragStartY = 0;
};

enum ArrowDirection : int32_t
{
    Arrow_Left = 0,  // one step down
    Arrow_Right = 1, // one step up
    Arrow_Down = 2,  // the list of values
};

class INimbArrowButton : public IControl
{
  public:
    INimbArrowButton(EditorPlug* plugin, IGraphics* graphics, INimbDragBoxBt* owner);

    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOver(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOut() override;
    bool Draw(IGraphics* graphics) override;

    int32_t mDirection = Arrow_Down;
    INimbDragBoxBt* mOwner;
    uint8_t mHover = 0;
};

class INimbDragBoxMark;

// The labelled value box. Not in the control list and draws nothing: it creates its five
// children (the box, two arrows, the caption label, the badge), appends them to the list in
// that order and places them in Rescale. The graphics context keeps it and deletes it.
class INimbDragBoxBt : public IControl
{
  public:
    INimbDragBoxBt(EditorPlug* plugin, IGraphics* graphics, int32_t paramIndex, uint8_t listMode,
                   const char* caption, int32_t group, int32_t labelBackgroundSlot);

    bool Draw(IGraphics*) override { return true; }
    // Hides or shows the children; the container's own flag stays.
    void Hide(bool hide) override;
    // The box at the bottom between the two arrows, the caption above it ending on the row
    // above the box, the badge at the top right above the box.
    void Rescale() override;

    // An arrow's step: the value of the box's parameter + delta through the edit sequence
    // (also at a limit, where the value stays); a Cur_Chain standing for a program (below
    // -1) only steps up, from -1. In list mode the list of every value text (with units)
    // opens under the container and the choice is stored.
    void StepOrChooseValue(int32_t delta);

    uint8_t mListMode;
    INimbDragBox* mBox = nullptr;
    INimbArrowButton* mFirstArrow = nullptr;
    INimbArrowButton* mSecondArrow = nullptr;
    INimbLabel* mCaption = nullptr;
    INimbDragBoxMark* mBadge = nullptr;
};

// The badge: a small rounded tag with the letter of the parameter's group, P (1), B (2),
// C (4) or S (6); the other groups draw nothing.
class INimbDragBoxMark : public IControl
{
  public:
    INimbDragBoxMark(EditorPlug* plugin, IGraphics* graphics);

    bool Draw(IGraphics* graphics) override;

    int32_t mParamGroup = 0; // the ParamDef group of the parameter marked
};
