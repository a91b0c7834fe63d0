// The user's mouse on the editor's controls, for the tests that drive a whole editor.
#pragma once

#include "framework/icontrol.h"
#include "framework/igraphics.h"

namespace shelltest
{

// Turns a gesture on a control into the mouse calls a window would make on the graphics object,
// aimed at the centre of the control's drawn rectangle.
inline MouseMods Left()
{
    MouseMods m;
    m.l = 1;
    return m;
}

inline int32_t MidX(const IControl* c)
{
    return (c->mDrawRect.L + c->mDrawRect.R) / 2;
}

inline int32_t MidY(const IControl* c)
{
    return (c->mDrawRect.T + c->mDrawRect.B) / 2;
}

inline void Click(IGraphics* g, const IControl* c)
{
    g->OnMouseDown(MidX(c), MidY(c), Left());
    g->OnMouseUp(MidX(c), MidY(c), Left());
}

inline void Drag(IGraphics* g, const IControl* c, int32_t dy)
{
    // The release comes where the move ended, dy pixels from the centre.
    g->OnMouseDown(MidX(c), MidY(c), Left());
    g->OnMouseMove(MidX(c), MidY(c) + dy, Left());
    g->OnMouseUp(MidX(c), MidY(c) + dy, Left());
}

inline void Wheel(IGraphics* g, const IControl* c, int32_t notches)
{
    // One notch counts 120, so -2 notches send -240.
    g->OnMouseWheel(MidX(c), MidY(c), MouseMods{}, 120 * notches);
}

} // namespace shelltest
