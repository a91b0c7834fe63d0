#include "editor/controls/control_draw.h"

TextStyle Control_TextStyle(const char* face, int32_t size, int32_t slot, int32_t align)
{
    TextStyle style = TextStyle_Make(face, size, Skin_Color(slot), align);
    style.mQuality = 3;
    return style;
}

void Control_Line(IGraphics* graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t slot,
                  bool sourceAlpha)
{
    Lice_DrawLine(graphics->GetDrawBitmap(), x1, y1, x2, y2, Skin_Color(slot), 1.0f,
                  sourceAlpha ? LICE_BLIT_USE_ALPHA : LICE_BLIT_MODE_COPY, false);
}

void Control_Fill(IGraphics* graphics, int32_t x, int32_t y, int32_t width, int32_t height, int32_t slot,
                  bool sourceAlpha)
{
    Lice_FillRectangle(graphics->GetDrawBitmap(), x, y, width, height, Skin_Color(slot), 1.0f,
                       sourceAlpha ? LICE_BLIT_USE_ALPHA : LICE_BLIT_MODE_COPY);
}

void Control_DrawRoundBox(IGraphics* graphics, const PixelRect& r, int32_t fillSlot, int32_t outlineSlot)
{
    graphics->FillRoundedRect(Skin_Color(fillSlot), r, &kBlendCopy, 3, false);
    Lice_DrawRoundRectOutline(graphics->GetDrawBitmap(), float(r.L), float(r.T), float(r.W()), float(r.H()),
                              Skin_Color(outlineSlot), 1.0f, LICE_BLIT_MODE_COPY, false);
}
