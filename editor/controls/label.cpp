#include "editor/controls/label.h"

#include "editor/controls/control_draw.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr PixelRect kPlaceholder{0, 0, 1, 1};

struct LabelLook
{
    const char* face;
    int32_t size;
    int32_t slot, highlightSlot;
};

LabelLook labelLook(int32_t style)
{
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    switch (style)
    {
    case 1:
        return {"Oxanium Regular", Gui_ScaleY(13), 73, 73};
    case 2:
        return {"Oxanium SemiBold", Gui_ScaleY(11), 7, 8};
    case 3:
        return {"Oxanium Medium", gs.mMedium11Size, 7, 8};
    case 5:
        return {"Oxanium Bold", gs.mBold14Size, 21, 22};
    default: // 0 and 4
        return {"Oxanium Medium", gs.mMedium14Size, 7, 8};
    }
}

} // namespace

INimbLabel::INimbLabel(EditorPlug* plugin, IGraphics* graphics, int32_t style, int32_t alignment,
                       int32_t verticalMode, int32_t backgroundSlot)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, BlendSpec{0, 1.0f}), mStyle(style), mAlign(alignment),
      mVerticalMode(verticalMode), mBgSlot(backgroundSlot)
{
}

void INimbLabel::SetText(const char* text)
{
    char cut[kLabelTextLength];
    std::snprintf(cut, sizeof cut, "%s", text ? text : "");
    if (std::strcmp(cut, mText) == 0) return;
    std::memcpy(mText, cut, sizeof mText);
    SetDirty();
}

bool INimbLabel::Draw(IGraphics* graphics)
{
    if (mIsHidden || mText[0] == 0) return true;
    const PixelRect& r = mDrawRect;
    if (mBgSlot > 0 && mTextWidth > 0)
        Control_Fill(graphics, r.L, r.T, mStyle == 0 ? mTextWidth : r.W(), r.H(), mBgSlot, true);

    const LabelLook look = labelLook(mStyle);
    const bool highlighted = mIsHighlighted || mSelected;
    const int32_t align = mAlign == 0 ? kAlignLeft : mAlign == 2 ? kAlignRight : kAlignCenter;
    TextStyle style =
        Control_TextStyle(look.face, look.size, highlighted ? look.highlightSlot : look.slot, align);

    PixelRect text = r;
    if (mVerticalMode == 1)
    {
        PixelRect measured{};
        if (graphics->MeasureText(&style, mText, &measured))
            text.T += int32_t((float(r.H()) - 0.9f * float(measured.H())) * 0.5f);
    }
    if (mTextWidth == 0)
    {
        PixelRect measured = r;
        if (graphics->MeasureText(&style, mText, &measured)) mTextWidth = measured.W() + 2;
    }
    graphics->DrawTextInRect(&style, mText, &text);
    if (mStyle == 4) Control_Line(graphics, r.L, r.B, r.R, r.B, 26, true);
    return true;
}

INimbBlockLabel::INimbBlockLabel(EditorPlug* plugin, IGraphics* graphics, const char* title)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, BlendSpec{0, 1.0f})
{
    std::snprintf(mTitle, sizeof mTitle, "%s", title ? title : "");
}

int32_t BlockLabel_SideLine(int32_t width, int32_t titleWidth, float scaleX)
{
    return int32_t(float((width - titleWidth) / 2) - 5.0f * scaleX * scaleX);
}

bool INimbBlockLabel::Draw(IGraphics* graphics)
{
    if (mIsHidden) return true;
    const PixelRect& r = mDrawRect;
    Control_Fill(graphics, r.L, r.T, r.W(), r.H(), 69, false);
    TextStyle style = Control_TextStyle("Oxanium Medium", Gui_ScaleY(14), 67, kAlignCenter);
    PixelRect measured = r;
    const int32_t w = graphics->MeasureText(&style, mTitle, &measured) ? measured.W() : 0;
    PixelRect text = r;
    graphics->DrawTextInRect(&style, mTitle, &text);
    const int32_t y = r.T + r.H() / 2;
    // A title wider than its block leaves no room: a negative length would reach outside.
    const int32_t side = BlockLabel_SideLine(r.W(), w, g_GuiSizeInfo->mScaleX);
    if (side < 0) return true;
    Control_Line(graphics, r.L, y, r.L + side, y, 67, true);
    Control_Line(graphics, r.R - side, y, r.R, y, 67, true);
    return true;
}
