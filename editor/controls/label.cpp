/*
 * Draws text labels in a set of styles and block titles with a line on either side. SetText stores
 * the text with the span that may be shortened and asks for a redraw if something changed. Draw
 * picks the style, measures the text, and for a clipped label has ShownText shorten that span
 * before drawing within the rectangle. Sizes are looked up from the current GUI size at each draw,
 * so a style holds no pixel values.
 */
#include "editor/controls/label.h"

#include "editor/controls/control_draw.h"

#include <algorithm>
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

// Both slots of a look may be the same, as in style 1, where highlighting changes nothing. Unknown
// styles get the default look.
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

void INimbLabel::SetText(const char* text, int32_t cutFrom, int32_t cutTo)
{
    char cut[kLabelTextLength];
    std::snprintf(cut, sizeof cut, "%s", text ? text : "");
    const int32_t n = int32_t(std::strlen(cut));
    cutFrom = std::clamp(cutFrom, 0, n);
    // The lower bound is the cutFrom already clamped, so 0 <= cutFrom <= cutTo <= n holds. For a
    // text of 10 characters, 12 and 4 become 10 and 10: an empty span, which is never shortened.
    cutTo = std::clamp(cutTo, cutFrom, n);
    // Compares the text as it would be stored, so setting the same overlong text again causes no
    // redraw.
    if (std::strcmp(cut, mText) == 0 && cutFrom == mCutFrom && cutTo == mCutTo) return;
    std::memcpy(mText, cut, sizeof mText);
    mCutFrom = cutFrom;
    mCutTo = cutTo;
    SetDirty();
}

TextStyle INimbLabel::textStyle() const
{
    const LabelLook look = labelLook(mStyle);
    const bool highlighted = mIsHighlighted || mSelected;
    const int32_t align = mAlign == 0 ? kAlignLeft : mAlign == 2 ? kAlignRight : kAlignCenter;
    return Control_TextStyle(look.face, look.size, highlighted ? look.highlightSlot : look.slot, align);
}

// The buffer at out must hold kLabelTextLength characters, since the whole text is copied before
// anything is measured.
void INimbLabel::ShownText(IGraphics* graphics, char* out) const
{
    std::memcpy(out, mText, kLabelTextLength);
    if (!mClipped || mCutTo <= mCutFrom) return;
    TextStyle style = textStyle();
    auto width = [&](const char* text)
    {
        PixelRect measured{};
        return graphics->MeasureText(&style, text, &measured) ? measured.W() : 0;
    };
    // A shortened text keeps a space's width clear of whatever stands to its right.
    if (width(mText) <= mDrawRect.W()) return;
    const int32_t room = mDrawRect.W() - width(" ");
    // The head, as much of the span as fits (at a word's end first, then anywhere, then none
    // of it), "..", the tail.
    constexpr char kMore[] = "..";
    // For "Key: low range C3" with the span "low range", the first pass tries "Key: low.. C3". If
    // that is too wide, the second starts at "Key: low rang.. C3" and shrinks to "Key: .. C3". If
    // even this does not fit, it stays in out and Draw clips it.
    for (const bool words : {true, false})
        for (int32_t keep = mCutTo - mCutFrom - 1; keep >= 0; --keep)
        {
            const char next = mText[mCutFrom + keep];
            if (keep > 0 && mText[mCutFrom + keep - 1] == ' ') continue; // "range.." not "range .."
            if (words && (keep == 0 || next != ' ')) continue;
            std::snprintf(out, kLabelTextLength, "%.*s%s%s", int(mCutFrom + keep), mText, kMore,
                          mText + mCutTo);
            if (width(out) <= room) return;
        }
}

bool INimbLabel::Draw(IGraphics* graphics)
{
    // An empty label paints nothing at all, neither its background nor the underline of style 4.
    if (mIsHidden || mText[0] == 0) return true;
    const PixelRect& r = mDrawRect;
    if (mBgSlot > 0 && mTextWidth > 0)
        Control_Fill(graphics, r.L, r.T, mStyle == 0 ? mTextWidth : r.W(), r.H(), mBgSlot, true);

    TextStyle style = textStyle();

    PixelRect text = r;
    // Centres the text using nine tenths of its measured height: in a rectangle 20 high, a text
    // measured at 10 moves down by int(5.5) = 5.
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
    if (mClipped)
    {
        char shown[kLabelTextLength];
        ShownText(graphics, shown);
        // The clip's right and bottom edges are exclusive, hence the 1 added to each.
        const PixelRect inside{r.L, r.T, r.R + 1, r.B + 1};
        Text_DrawClipped(graphics->GetDrawBitmap(), style, shown, text, inside);
    }
    else
        graphics->DrawTextInRect(&style, mText, &text);
    if (mStyle == 4) Control_Line(graphics, r.L, r.B, r.R, r.B, 26, true);
    return true;
}

INimbBlockLabel::INimbBlockLabel(EditorPlug* plugin, IGraphics* graphics, const char* title)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, BlendSpec{0, 1.0f})
{
    std::snprintf(mTitle, sizeof mTitle, "%s", title ? title : "");
}

// Gives the length of the line on one side of the title, with a gap that grows with the square of
// the scale. A width of 200 and a title of 60 give 70 - 5 = 65 at scale 1, and int(70 - 11.25) =
// 58 at scale 1.5. A title too wide for its block gives a negative result, which the caller must
// check.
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
    // A failed measurement counts as width 0, so the lines then run almost to the middle.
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
