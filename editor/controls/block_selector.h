// The two tabs "ARP / MAIN" and "SETTINGS" that switch the left side of the editor between
// display groups 1 and 2. UI thread only.
#pragma once

#include "framework/icontrol.h"

#include <cstdint>

class INimbLED;
class INimbBlockSelector;

class INimbBlockSelectorBox : public IControl
{
  public:
    // Tab index 0 "ARP / MAIN" or 1 "SETTINGS"; it owns and draws its LED.
    INimbBlockSelectorBox(EditorPlug* plugin, IGraphics* graphics, INimbBlockSelector* selector,
                          int32_t index);
    ~INimbBlockSelectorBox() override;

    // Any button shows the tab's block.
    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOver(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOut() override;
    bool Draw(IGraphics* graphics) override;
    // The LED in a square at the tab's left.
    void Rescale() override;

    INimbLED* mLed = nullptr;
    uint8_t mHover = 0;
    uint8_t mSelected = 0;
    INimbBlockSelector* mSelector;
    int32_t mIndex;
};

class INimbBlockSelector : public IControl
{
  public:
    // Appends its two tabs; the builder appends the selector after them. Takes no mouse.
    INimbBlockSelector(EditorPlug* plugin, IGraphics* graphics);

    bool Draw(IGraphics*) override { return true; }
    // The two tabs side by side with a gap between them.
    void Rescale() override;

    // Block 1 shows "SETTINGS" (group 2), any other "ARP / MAIN" (group 1); the choice is
    // stored in the current program's Selected layer without a reaction, and the host hears
    // of it as an edit of its own.
    void SelectBlock(int32_t i);
    // The same without storing: a new editor opens on the block the program holds, and
    // opening it changes nothing the host saves.
    void ShowBlock(int32_t i);

    INimbBlockSelectorBox* mTabs[2] = {};
    int32_t mGap = 0;
    int32_t mTabWidth = 0;
    // The left panel behind the blocks, redrawn on a switch; set by the builder.
    IControl* mLeftPanel = nullptr;
};
