// What every window on an X connection needs: the visual the bitmap's pixels go to as they
// are, a few atoms, the keyboard map, plain image uploads and window geometry. Errors of
// these requests come back on the connection as events, so no process-wide error handler
// is ever involved. Whoever owns the connection calls these, on the UI thread.
#pragma once

#include "framework/lice.h"
#include "framework/pixel_rect.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

// A 24-bit TrueColor visual stored in 32 bits a pixel as 0x00RRGGBB: the bitmap's own layout.
struct X11Visual
{
    xcb_visualid_t visual = 0;
    uint8_t depth = 0;
    xcb_colormap_t colormap = 0;
    bool ownColormap = false; // made for the visual; freed with the window
    bool swapBytes = false;   // a server that wants the most significant byte first
};

// The screen whose root window is root; nullptr when the connection has none.
xcb_screen_t* X11_ScreenOfRoot(xcb_connection_t* c, xcb_window_t root);

// Finds such a visual on the screen (the root visual when it is one); false when none.
bool X11_FindVisual(xcb_connection_t* c, xcb_screen_t* screen, X11Visual* out);
void X11_FreeVisual(xcb_connection_t* c, X11Visual* visual);

// A window of the visual as a child of parent, not mapped, with the events of mask; 0 when
// the server refuses it (a parent that is gone).
xcb_window_t X11_CreateWindow(xcb_connection_t* c, xcb_window_t parent, const X11Visual& visual, int32_t x,
                              int32_t y, int32_t w, int32_t h, uint32_t eventMask, bool overrideRedirect);

xcb_atom_t X11_Atom(xcb_connection_t* c, const char* name);
// A Latin-1 title, as WM_NAME and in UTF-8 as _NET_WM_NAME.
void X11_SetTitle(xcb_connection_t* c, xcb_window_t w, const char* title);
// _NET_WM_WINDOW_TYPE, by the type's atom name ("_NET_WM_WINDOW_TYPE_DIALOG").
void X11_SetWindowType(xcb_connection_t* c, xcb_window_t w, const char* type);

// Where (x, y) of window lies on its root; false when the window is gone.
bool X11_RootPosition(xcb_connection_t* c, xcb_window_t w, int32_t x, int32_t y, int32_t* rootX,
                      int32_t* rootY);
// The window's rectangle on its root; false when it is gone.
bool X11_RootRect(xcb_connection_t* c, xcb_window_t w, PixelRect* out);
// The host's top-level window that holds w, as the window manager knows it: the nearest
// ancestor with WM_STATE (a window manager's frame around it is not the host's window),
// else the ancestor that is a child of the root; w itself when it is one, 0 when it is gone.
xcb_window_t X11_TopLevel(xcb_connection_t* c, xcb_window_t w);

// The window that has the keyboard focus (or PointerRoot, None).
xcb_window_t X11_InputFocus(xcb_connection_t* c);
// Hands the focus back to previous, but only while holder still has it (or nobody has):
// a focus the user moved elsewhere stays there.
void X11_GiveFocusBack(xcb_connection_t* c, xcb_window_t holder, xcb_window_t previous);

// The keyboard map of the connection, for turning key presses into symbols.
class X11Keyboard
{
  public:
    void Load(xcb_connection_t* c);
    // The key's symbol with shift and caps lock of state applied; 0 when it has none.
    xcb_keysym_t Symbol(xcb_keycode_t code, uint16_t state) const;

  private:
    xcb_keycode_t mMin = 0;
    uint8_t mPerCode = 0;
    std::vector<xcb_keysym_t> mSyms;
};

// The graphics context's key code of a symbol (kKeyEnter, kKeyLeft, a Latin-1 character);
// 0 for keys it has no code for.
int32_t X11_KeyCode(xcb_keysym_t sym);

// Copies area of the bitmap to the drawable, whose (x, y) stands for the bitmap's top left
// corner, with plain image requests, as many as the server's request size needs. scratch
// is reused between calls.
void X11_PutImage(xcb_connection_t* c, xcb_drawable_t d, xcb_gcontext_t gc, const X11Visual& visual,
                  const LICE_SysBitmap& bitmap, const PixelRect& area, int32_t x, int32_t y,
                  std::vector<uint32_t>* scratch);

// The milliseconds of a monotonic clock, for the timeouts of uploads and of the opener.
int64_t X11_Now();
