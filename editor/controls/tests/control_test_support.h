// What the control tests share: placing a control as the layout does and mouse gestures
// through the graphics context's event rules.
#pragma once

#include "editor/testing/fake_editor_plug.h"
#include "framework/igraphics.h"

#include <gtest/gtest.h>

// Both rectangles, then Rescale, as the layout pass does it. Rectangles hold the last column
// and row inside, as the layout gives them.
inline void Place(IControl* c, PixelRect r)
{
    c->mDrawRect = c->mMouseRect = r;
    c->Rescale();
}

inline MouseMods Button(bool right = false)
{
    MouseMods m;
    (right ? m.r : m.l) = 1;
    return m;
}

inline void Click(EditorFixture& fx, int32_t x, int32_t y, bool right = false)
{
    fx.graphics->OnMouseDown(x, y, Button(right));
    fx.graphics->OnMouseUp(x, y, Button(right));
}

inline LICE_pixel Pixel(EditorFixture& fx, int32_t x, int32_t y)
{
    return Lice_GetPixel(fx.graphics->GetDrawBitmap(), x, y);
}

// A skip in a helper would end only the helper: the test must return itself.
#define REQUIRE_FONTS()                                                                                      \
    if (!EditorFixture_HasFonts()) GTEST_SKIP() << "Oxanium fonts not found (run scripts/setup.sh)"
