// The marks of the lane rows: a three-bar toggle of a 0/1 parameter (the polyphonic modes of
// the OCTAVE and KEY SELECT lanes) and the selector of the GATE lane's mode, showing "1"
// (gate per step) or "2" (channel per step). Both have their parameter, so a right press
// goes to the host's parameter menu. UI thread only.
#pragma once

#include "framework/icontrol.h"

#include <cstdint>

enum MarkMode : int32_t
{
    Mark_Toggle = 0,
    Mark_Selector = 1,
};

class INimbMark : public IControl
{
  public:
    INimbMark(EditorPlug* plugin, IGraphics* graphics, int32_t paramIndex, int32_t mode);

    // Toggle: the other value. Selector: a menu of the two modes under the mark.
    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    // The frame lights while the pointer is over the mark.
    void MouseOver(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOut() override;
    bool Draw(IGraphics* graphics) override;

    // The framed background, then the bars or the digit, as the stored value is now.
    void DrawToggle(IGraphics* graphics);
    void DrawSelector(IGraphics* graphics);

    int32_t mMode;
    uint8_t mHover = 0;
    uint8_t mLitFrame = 0;

  private:
    void drawFrame(IGraphics* graphics);
    int32_t storedValue() const;
};
