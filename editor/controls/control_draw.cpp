#include "editor/controls/control_draw.h"

TextStyle Control_TextStyle(const char* face, int32_t size, int32_t colorSlot, int32_t align, int32_t style)
{
    TextStyle t = TextStyle_Make(face, size, Skin_Color(colorSlot), align, style);
    t.mQuality = 3;
    return t;
}

void Control_DrawRoundBox(IGraphics* graphics, const PixelRect& r, int32_t fillSlot, int32_t outlineSlot)
{
    const BlendSpec copy{1, 1.0f};
    graphics->FillRoundedRect(Skin_Color(fillSlot), r, &copy, 3, false);
    Lice_DrawRoundRectOutline(graphics->GetDrawBitmap(), float(r.L), float(r.T), float(r.W()), float(r.H()),
                              Skin_Color(outlineSlot), 1.0f, LICE_BLIT_MODE_COPY, false);
}
