/*
 * Fills the editor's background and its panels, and on the top panel puts the logo, the lines on
 * either side of it, a subtitle and the version. A draw asks the skin for the colour of the
 * panel's slot, then paints the fill, the outline and the logo in that order, so each lies over
 * the one before. TopPanel_LogoRect places the logo, and the lines and the version take their
 * columns from the ink measured there.
 */
#include "editor/controls/panel.h"

#include "editor/controls/control_draw.h"

#include <cstdio>

namespace
{

constexpr PixelRect kPlaceholder{0, 0, 1, 1};
constexpr int32_t kVersion[3] = {2, 3, 6};

ArgbColor slotColor(int32_t slot)
{
    const LICE_pixel p = Skin_Color(slot);
    return {int32_t(LICE_GETA(p)), int32_t(LICE_GETR(p)), int32_t(LICE_GETG(p)), int32_t(LICE_GETB(p))};
}

void drawLogo(IGraphics* graphics, const PixelRect& r)
{
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    TextStyle logo = Control_TextStyle("Oxanium Bold", Gui_ScaleY(30), 8, kAlignCenter);
    const int32_t y0 = r.T + Gui_ScaleX(10);
    const int32_t h = gs.mBold30InkHeight;
    PixelRect text = TopPanel_LogoRect(r);
    graphics->DrawTextInRect(&logo, "NIMBREL", &text);
    PixelRect ink = TopPanel_LogoRect(r);
    // Without the measured ink there is nothing to align to: the lines, the subtitle and the
    // version are then left out and the logo stands alone.
    if (!graphics->MeasureText(&logo, "NIMBREL", &ink)) return;
    const int32_t xl = ink.L, xr = ink.R;

    // Three lines on each side, the middle one longer outward, all ending g from the logo.
    const int32_t l1 = Gui_ScaleX(90), l2 = l1 - Gui_ScaleX(10), g = Gui_ScaleX(5);
    // The outer lines lie h / 2 - 1 rows above and below the middle one: with h = 20 the three
    // fall on y0 + 1, y0 + 10 and y0 + 19.
    const int32_t ym = y0 + h / 2, yt = ym + 1 - h / 2, yb = ym - 1 + h / 2;
    Control_Line(graphics, xl - g - l1, ym, xl - g, ym, 8, false);
    Control_Line(graphics, xr + g, ym, xr + g + l1, ym, 8, false);
    Control_Line(graphics, xl - g - l2, yt, xl - g, yt, 8, false);
    Control_Line(graphics, xr + g, yt, xr + g + l2, yt, 8, false);
    Control_Line(graphics, xl - g - l2, yb, xl - g, yb, 8, false);
    Control_Line(graphics, xr + g, yb, xr + g + l2, yb, 8, false);

    TextStyle subtitle = Control_TextStyle("Oxanium Medium", Gui_ScaleY(14), 8, kAlignCenter);
    PixelRect below{2 * Gui_ScaleX(50), yb + Gui_ScaleX(6), r.R, r.B - 2};
    graphics->DrawTextInRect(&subtitle, "arpeggiator / step sequencer", &below);

    char version[32];
    std::snprintf(version, sizeof version, "v%d.%d.%d", kVersion[0], kVersion[1], kVersion[2]);
    TextStyle right = Control_TextStyle("Oxanium Medium", Gui_ScaleY(14), 7, kAlignRight);
    // Right-aligned to the outer end of the short lower line, so the version closes flush with it.
    PixelRect under{xr + g, yb + Gui_ScaleX(6), xr + g + l2, r.B - 2};
    graphics->DrawTextInRect(&right, version, &under);
}

} // namespace

// mColorSlot and the real rectangle are given after construction; both must be in place before the
// first draw.
INimbPanel::INimbPanel(EditorPlug* plugin, IGraphics* graphics, int32_t kind)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, BlendSpec{0, 1.0f}), mKind(kind)
{
}

PixelRect TopPanel_LogoRect(const PixelRect& r)
{
    // This y0 and the one in drawLogo must stay equal: taking off the ink top makes the letters'
    // ink begin on row y0, from which the lines are counted.
    const int32_t y0 = r.T + Gui_ScaleX(10);
    return {2 * Gui_ScaleX(50), y0 - g_GuiSizeInfo->mBold30InkTop, r.R, y0 + g_GuiSizeInfo->mBold30InkHeight};
}

bool INimbPanel::Draw(IGraphics* graphics)
{
    const PixelRect& r = mDrawRect;
    mColor = slotColor(mColorSlot);
    graphics->FillRoundedRect(ArgbColor_Pixel(mColor), r, &kBlendCopy, 3, true);
    Lice_DrawRoundRectOutline(graphics->GetDrawBitmap(), float(r.L), float(r.T), float(r.W()), float(r.H()),
                              Skin_Color(66), 1.0f, LICE_BLIT_MODE_COPY, true);
    if (mKind == PanelKind_Top) drawLogo(graphics, r);
    return true;
}

INimbBGPanel::INimbBGPanel(EditorPlug* plugin, IGraphics* graphics)
    : IControl(plugin, kPlaceholder, graphics, -1, 1, BlendSpec{0, 1.0f}), mColor(slotColor(65))
{
}

bool INimbBGPanel::Draw(IGraphics* graphics)
{
    mColorSlot = 65;
    mColor = slotColor(mColorSlot);
    // The layout's rectangle holds its last column and row: covering them leaves no pixel of
    // the window undrawn, the gaps between the panels' rounded corners at its edges included.
    const PixelRect& r = mDrawRect;
    graphics->FillRectangle(ArgbColor_Pixel(mColor), PixelRect{r.L, r.T, r.R + 1, r.B + 1}, &kBlendAlpha);
    return true;
}
