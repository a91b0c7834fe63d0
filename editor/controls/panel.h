// Panels: the rounded, outlined areas of the editor, one of which (the top panel) carries
// the logo with its lines, the subtitle and the version, and the background that fills the
// whole editor. Their colours are read from their slot at every draw, so a skin change
// shows at the next redraw. Neither takes the mouse. UI thread only.
#pragma once

#include "editor/infra/skins.h"
#include "framework/icontrol.h"

#include <cstdint>

class EditorPlug;

enum PanelKind : int32_t
{
    PanelKind_Plain = 0,
    PanelKind_Top = 1,
};

class INimbPanel : public IControl
{
  public:
    INimbPanel(EditorPlug* plugin, IGraphics* graphics, int32_t kind);

    bool Draw(IGraphics* graphics) override;

    ArgbColor mColor{255, 0, 0, 0};
    int32_t mColorSlot = 0; // set by the builder: 68 top, 69..72 and 74 the others
    int32_t mKind;
};

// Where the top panel's logo text is laid out, for a panel drawn at rect: the logo's
// rectangle starts at 2 x int(50 x sX), an editor column whatever the panel's left edge.
PixelRect TopPanel_LogoRect(const PixelRect& rect);

class INimbBGPanel : public IControl
{
  public:
    INimbBGPanel(EditorPlug* plugin, IGraphics* graphics);

    bool Draw(IGraphics* graphics) override;

    ArgbColor mColor;
    int32_t mColorSlot = 65;
};
