// What the editor's controls draw with: lengths scaled for the GUI size, skin colours by
// slot, text styles built for one draw, text placed by its measured ink, and the lines and
// fills of the drawing library. Every control draws only through these and the graphics
// context, into the editor's bitmap. UI thread only.
#pragma once

#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"
#include "framework/igraphics.h"

#include <cstdint>

// int(design x sX) and int(design x sY): the products in single precision, truncated.
inline int32_t Gui_ScaleX(float design)
{
    return int32_t(design * g_GuiSizeInfo->mScaleX);
}
inline int32_t Gui_ScaleY(float design)
{
    return int32_t(design * g_GuiSizeInfo->mScaleY);
}

// A style of one face and size in a slot's colour: regular weight, ClearType quality (3).
TextStyle Control_TextStyle(const char* face, int32_t size, int32_t slot, int32_t align);

// The top of a text rectangle that centres the ink of a sample (height h, top t as
// GuiSizeInfo measured it) in rect: T + (H - h + 1) / 2 - t.
inline int32_t Control_InkTop(const PixelRect& rect, int32_t inkHeight, int32_t inkTop)
{
    return rect.T + (rect.H() - inkHeight + 1) / 2 - inkTop;
}

// A text as it fits a width: whole when it does, else as much of its start as fits followed
// by "..", with no space before the dots. Texts longer than kFitTextLength - 3 are cut first.
constexpr int32_t kFitTextLength = 256;
void Control_FitText(IGraphics* graphics, const TextStyle& style, const char* text, int32_t width, char* out,
                     int32_t capacity);
// Draws the text, fitted to the width of inside, only inside that rectangle (through its R and
// B): a long text never reaches past its control, so repainting the control repaints all of it.
void Control_DrawTextInside(IGraphics* graphics, const TextStyle& style, const char* text,
                            const PixelRect& rect, const PixelRect& inside);

// A one-pixel line including both end points, not anti-aliased, in a slot's colour;
// sourceAlpha picks the blend mode (the skins' colours are opaque: both give the same pixels).
void Control_Line(IGraphics* graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t slot,
                  bool sourceAlpha);

// Fills width x height pixels from (x, y) in a slot's colour.
void Control_Fill(IGraphics* graphics, int32_t x, int32_t y, int32_t width, int32_t height, int32_t slot,
                  bool sourceAlpha);

// Hover feedback everywhere: the flag follows the pointer, and the control is redrawn only
// when it changes.
inline bool Control_SetHover(IControl* control, uint8_t* hover, uint8_t on)
{
    if (*hover == on) return false;
    *hover = on;
    control->SetDirty();
    return true;
}

// The blend specs the controls pass: {0, 1.0} blends by alpha, {1, 1.0} copies.
constexpr BlendSpec kBlendAlpha{0, 1.0f};
constexpr BlendSpec kBlendCopy{1, 1.0f};

// The current colour of a slot as its four channels; transparent black outside the table.
inline ArgbColor Skin_Argb(int32_t slot)
{
    if (!g_SkinManager || slot < 0 || slot >= kSkinSlots) return ArgbColor{0, 0, 0, 0};
    return g_SkinManager->mColors[slot];
}

// A rounded box: filled (copy, radius 3) and outlined through (R, B), neither anti-aliased.
void Control_DrawRoundBox(IGraphics* graphics, const PixelRect& r, int32_t fillSlot, int32_t outlineSlot);
