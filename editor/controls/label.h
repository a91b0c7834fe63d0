// Text labels and block titles: passive controls drawn in the skin's colours, sized by the
// GUI size. Neither takes the mouse. UI thread only.
#pragma once

#include "framework/icontrol.h"

#include <cstdint>

class EditorPlug;

// Label styles (face, size, colour plain / highlighted):
//   0 Medium 14, slots 7 / 8       3 Medium 11, slots 7 / 8
//   1 Regular 13, slot 73 always    4 as 0, underlined in slot 26
//   2 SemiBold 11, slots 7 / 8      5 Bold 14, slots 21 / 22
constexpr int32_t kLabelTextLength = 256;

class INimbLabel : public IControl
{
  public:
    // alignment 0 left, 2 right, anything else centred; verticalMode 1 centres the text's
    // measured height in the rectangle, anything else draws from its top; backgroundSlot 0
    // draws no background.
    INimbLabel(EditorPlug* plugin, IGraphics* graphics, int32_t style, int32_t alignment,
               int32_t verticalMode, int32_t backgroundSlot);

    bool Draw(IGraphics* graphics) override;
    // Measure the text again at the next draw (the GUI size changed).
    void Rescale() override { mTextWidth = 0; }

    // Copies the text (cut to 255 characters) and marks the label dirty, only when it (or
    // its span) differs from the current one. The measured width stays. The characters
    // [cutFrom, cutTo) are the part of a clipped label's text that may be shortened.
    void SetText(const char* text, int32_t cutFrom = 0, int32_t cutTo = 0);
    // The text as the label draws it: a clipped label's text wider than its rectangle loses
    // the end of its span to ".." (at a word's end where it can) until it fits with a space
    // to spare, or until the span is gone.
    void ShownText(IGraphics* graphics, char* out) const;

    int32_t mStyle; // 0..5, the label style above (hides the base's TextStyle, unused here)
    int32_t mAlign;
    int32_t mVerticalMode;
    char mText[kLabelTextLength] = {};
    int32_t mCutFrom = 0, mCutTo = 0;
    // The text is drawn only inside the rectangle: a value that changes while shown never
    // runs into the control beside it.
    uint8_t mClipped = 0;
    uint8_t mSelected = 0; // a second highlight beside mIsHighlighted: the selected lane's title
    int32_t mBgSlot;
    // The measured width of the text + 2, 0 until measured: the first draw after
    // construction or a rescale draws no background.
    int32_t mTextWidth = 0;

  private:
    // The style's face, size and colour, as the label is highlighted now.
    TextStyle textStyle() const;
};

constexpr int32_t kBlockTitleLength = 32;

// A block title: the centred title on the left panel's colour with a line on each side.
class INimbBlockLabel : public IControl
{
  public:
    INimbBlockLabel(EditorPlug* plugin, IGraphics* graphics, const char* title);

    bool Draw(IGraphics* graphics) override;

    char mTitle[kBlockTitleLength] = {};
};

// The length of each side line of a block title of width W whose title is w pixels wide:
// the integer half-gap less 5 x sX x sX, in single precision, truncated.
int32_t BlockLabel_SideLine(int32_t width, int32_t titleWidth, float scaleX);
