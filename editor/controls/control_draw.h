// Drawing helpers the editor's controls share: scaled lengths, skin colours, text styles and
// the rounded box of lane rows, tabs and screens. UI thread.
#pragma once

#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"
#include "framework/igraphics.h"

#include <cstdint>

// A design length for the smallest editor at the current size: int(k * sX), single precision.
inline int32_t Gui_ScaleX(float k)
{
    return int32_t(k * g_GuiSizeInfo->mScaleX);
}

// A font size for the current size: int(k * sY).
inline int32_t Gui_ScaleY(float k)
{
    return int32_t(k * g_GuiSizeInfo->mScaleY);
}

// The current colour of a slot; transparent black outside the table.
inline ArgbColor Skin_Argb(int32_t slot)
{
    if (!g_SkinManager || slot < 0 || slot >= kSkinSlots) return ArgbColor{0, 0, 0, 0};
    return g_SkinManager->mColors[slot];
}

// A text style in a skin colour with ClearType quality, as every control builds it.
TextStyle Control_TextStyle(const char* face, int32_t size, int32_t colorSlot, int32_t align,
                            int32_t style = kStyleNormal);

// The top of a text rectangle in a box from top with height h that centres a text whose
// measured ink is inkHeight rows tall from row inkTop.
inline int32_t Text_InkCentredTop(int32_t top, int32_t h, int32_t inkHeight, int32_t inkTop)
{
    return top + (h - inkHeight + 1) / 2 - inkTop;
}

// A rounded box: filled (copy, radius 3) and outlined through (R, B), neither anti-aliased.
void Control_DrawRoundBox(IGraphics* graphics, const PixelRect& r, int32_t fillSlot, int32_t outlineSlot);
