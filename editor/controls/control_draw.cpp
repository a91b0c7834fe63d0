/*
 * Turns skin slots into colours for the text, lines, fills and boxes of the controls, and shortens
 * text to a width. Control_DrawTextInside joins the two text steps: it fits the text first, then
 * draws the result clipped, so what still does not fit is cut at the edge.
 */
#include "editor/controls/control_draw.h"

#include <cstdio>
#include <cstring>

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

void Control_FitText(IGraphics* graphics, const TextStyle& style, const char* text, int32_t width, char* out,
                     int32_t capacity)
{
    if (capacity <= 0) return;
    std::snprintf(out, size_t(capacity), "%s", text ? text : "");
    auto widthOf = [&](const char* s)
    {
        PixelRect r{};
        return graphics->MeasureText(&style, s, &r) ? r.W() : 0;
    };
    if (widthOf(out) <= width) return;
    // Drops one character at a time from the end and measures again, so the first text that fits
    // is the longest one.
    for (int32_t keep = int32_t(std::strlen(out)) - 1; keep >= 0; --keep)
    {
        // Trimming works on a copy of keep, so the loop still counts down evenly: for "Octave
        // Range", keep 7 and keep 6 both give "Octave..".
        int32_t head = keep;
        while (head > 0 && out[head - 1] == ' ')
            --head; // "Octave.." rather than "Octave .."
        char shortened[kFitTextLength];
        std::snprintf(shortened, sizeof shortened, "%.*s..", int(head), out);
        // With nothing left of the text, ".." is accepted even if it is too wide, so a text that
        // does not fit always ends in dots.
        if (widthOf(shortened) <= width || head == 0)
        {
            std::snprintf(out, size_t(capacity), "%s", shortened);
            return;
        }
    }
}

void Control_DrawTextInside(IGraphics* graphics, const TextStyle& style, const char* text,
                            const PixelRect& rect, const PixelRect& inside)
{
    char shown[kFitTextLength];
    Control_FitText(graphics, style, text, inside.R - inside.L - 1, shown, kFitTextLength);
    // The clip rectangle's right and bottom edges are exclusive, so adding 1 keeps the pixels at R
    // and B.
    Text_DrawClipped(graphics->GetDrawBitmap(), style, shown, rect,
                     {inside.L, inside.T, inside.R + 1, inside.B + 1});
}
