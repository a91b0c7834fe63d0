// The check box of a 0/1 parameter: a small outlined square, filled while the value is 1,
// and its caption. A left press toggles the value through the edit sequence; a right press
// never reaches it (it has a parameter: the host's parameter menu opens). UI thread only.
#pragma once

#include "framework/icontrol.h"

#include <cstdint>

class EditorPlug;

constexpr int32_t kCheckBoxCaptionLength = 32;

class INimbCheckBox : public IControl
{
  public:
    // backgroundSlot: the colour slot of the panel the box sits on, 0 for none.
    INimbCheckBox(EditorPlug* plugin, IGraphics* graphics, int32_t paramIndex, const char* caption,
                  int32_t backgroundSlot);

    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOver(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOut() override;
    bool Draw(IGraphics* graphics) override;

    char mCaption[kCheckBoxCaptionLength] = {};
    uint8_t mHover = 0;
    int32_t mBgSlot;
};
