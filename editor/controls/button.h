// Push buttons: a caption or arrow glyphs in a framed box. What a press does is the
// button's action: step the page, shift the pattern, step the program or open the program
// menu. The MENU button opens the main menu instead. Buttons have no parameter, so a right
// press reaches them and acts like a left one. UI thread only.
#pragma once

#include "framework/icontrol.h"

#include <cstdint>

class EditorPlug;

enum ButtonAction : int32_t
{
    ButtonAction_PageStep = 0,
    ButtonAction_PatternShift = 1,
    ButtonAction_ProgramStep = 2,
    ButtonAction_ProgramMenu = 3,
};

enum ButtonGlyph : int32_t
{
    ButtonGlyph_Caption = 0,
    ButtonGlyph_Left = 1,  // two left-pointing triangles: a step of -1
    ButtonGlyph_Right = 2, // two right-pointing triangles: a step of +1
    ButtonGlyph_Down = 3,  // one down-pointing triangle
};

constexpr int32_t kButtonCaptionLength = 20;

class INimbButton : public IControl
{
  public:
    INimbButton(EditorPlug* plugin, IGraphics* graphics, const char* caption, int32_t glyph);

    // Any button: the action. A program step at the first or last program does nothing;
    // otherwise it leaves a current chain first (Cur_Chain -1, reported to the host).
    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOver(int32_t x, int32_t y, const MouseMods* mods) override;
    void MouseOut() override;
    bool Draw(IGraphics* graphics) override;

    char mCaption[kButtonCaptionLength] = {};
    int32_t mAction = -1; // set by the builder right after construction
    int32_t mGlyph;
    uint8_t mHover = 0;
};

// The half-height of the arrow glyphs at the current size: int(3 x sX + 0.5), 3, 4 and 5.
int32_t Button_GlyphSize();

// The MENU button: a caption button whose press, with any button, opens the main menu.
class INimbMainMenuButton : public INimbButton
{
  public:
    using INimbButton::INimbButton;

    void MouseDown(int32_t x, int32_t y, const MouseMods* mods) override;

    // What the press calls: the main menu's popup, given this button; set by the builder.
    // Nothing happens while it is unset.
    void (*mOpenMenu)(IControl* button) = nullptr;
};
