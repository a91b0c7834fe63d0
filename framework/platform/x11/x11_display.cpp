/*
 * Wraps xcb's request and reply pairs in plain calls for the windows on a connection. Each reply
 * is held by take, which frees it, and a missing reply turns into false, 0, None or PointerRoot,
 * so callers never see a raw error. X11_FindVisual fills the X11Visual that X11_CreateWindow and
 * X11_PutImage then draw by, and X11_FreeVisual ends its use. X11Keyboard must be loaded before
 * Symbol gives anything but 0, and X11_KeyCode turns that symbol into a key code. Most queries
 * wait for the server, so they cost a round trip.
 */
#include "framework/platform/x11/x11_display.h"

#include "framework/igraphics.h"
#include "framework/text_encoding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace
{

// xcb allocates replies with malloc, so the deleter has to be std::free and not delete.
template <class R> using Reply = std::unique_ptr<R, decltype(&std::free)>;

template <class R> Reply<R> take(R* r)
{
    return Reply<R>(r, &std::free);
}

// The first format listed for the depth decides: a depth 24 packed into 24 bits a pixel is turned
// down, since X11_PutImage sends four bytes for each pixel.
bool isBitmapFormat(const xcb_setup_t* setup, uint8_t depth)
{
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
    return false;
}

// The masks must match 0x00RRGGBB exactly, as X11_PutImage never rearranges channels; it swaps
// whole words at most.
bool isBitmapVisual(const xcb_visualtype_t* v)
{
    return v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
           v->blue_mask == 0xFF;
}

} // namespace

int64_t X11_Now()
{
    // A monotonic clock does not jump when the system time is set, so differences between two
    // calls stay valid. 12 s and 345678901 ns give 12345.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

xcb_screen_t* X11_ScreenOfRoot(xcb_connection_t* c, xcb_window_t root)
{
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root) return it.data;
    return nullptr;
}

bool X11_FindVisual(xcb_connection_t* c, xcb_screen_t* screen, X11Visual* out)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    *out = X11Visual{};
    // Pixels are written for a little-endian client: a server that wants the most significant byte
    // first needs each word turned round before upload.
    out->swapBytes = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    xcb_visualid_t found = 0;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !found; xcb_depth_next(&d))
    {
        // Depth 24 alone is not enough, the server must also store it in 32 bits a pixel.
        if (d.data->depth != 24 || !isBitmapFormat(setup, 24)) continue;
        // Takes the first fitting visual but lets the root visual replace it, so the loop runs
        // through the whole depth. The root visual is preferred because it can use the screen's
        // default colormap.
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (isBitmapVisual(v.data) && (!found || v.data->visual_id == screen->root_visual))
                found = v.data->visual_id;
    }
    if (!found) return false;
    out->visual = found;
    out->depth = 24;
    if (found == screen->root_visual && screen->root_depth == 24)
        out->colormap = screen->default_colormap;
    else
    {
        // Any other visual needs a colormap made for it, as a window's colormap must belong to the
        // window's visual. ownColormap records that X11_FreeVisual has to free this one, and must
        // leave the screen's default alone.
        out->colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, out->colormap, screen->root, found);
        out->ownColormap = true;
    }
    return true;
}

// Resetting the struct clears ownColormap, so a second call frees nothing.
void X11_FreeVisual(xcb_connection_t* c, X11Visual* visual)
{
    if (visual->ownColormap) xcb_free_colormap(c, visual->colormap);
    *visual = X11Visual{};
}

xcb_window_t X11_CreateWindow(xcb_connection_t* c, xcb_window_t parent, const X11Visual& visual, int32_t x,
                              int32_t y, int32_t w, int32_t h, uint32_t eventMask, bool overrideRedirect)
{
    const xcb_window_t win = xcb_generate_id(c);
    // A visual of our own choosing needs its colormap and a border pixel, whatever the
    // parent's depth is.
    const uint32_t values[] = {0, 0, overrideRedirect ? 1u : 0u, eventMask, visual.colormap};
    // The server reads the values in ascending order of the mask bits, so the array above must
    // keep this order: back pixel, border pixel, override redirect, event mask, colormap.
    const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                          XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    // The checked form lets a refusal be picked up right here by xcb_request_check, which waits
    // for the server, instead of arriving later as an event. Sizes are clamped to 1..32767 because
    // the server rejects a width or height of zero.
    xcb_void_cookie_t cookie = xcb_create_window_checked(
        c, visual.depth, win, parent, int16_t(x), int16_t(y), uint16_t(std::clamp(w, 1, 32767)),
        uint16_t(std::clamp(h, 1, 32767)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual.visual, mask, values);
    if (xcb_generic_error_t* e = xcb_request_check(c, cookie))
    {
        std::free(e);
        return 0;
    }
    return win;
}

// The 0 asks for the atom to be created if it does not exist yet, so None comes back only when the
// request fails. Nothing is cached: every call is a round trip.
xcb_atom_t X11_Atom(xcb_connection_t* c, const char* name)
{
    auto r =
        take(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void X11_SetTitle(xcb_connection_t* c, xcb_window_t w, const char* title)
{
    // WM_NAME of type STRING is Latin-1 itself; the newer _NET_WM_NAME, which window
    // managers prefer, is UTF-8.
    const uint32_t n = uint32_t(std::strlen(title));
    // The title's bytes go out as they are, with the length in bytes and without the terminating
    // zero.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, n, title);
    const std::string utf8 = Text_Latin1ToUtf8(title);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, X11_Atom(c, "_NET_WM_NAME"), X11_Atom(c, "UTF8_STRING"),
                        8, uint32_t(utf8.size()), utf8.data());
}

void X11_SetWindowType(xcb_connection_t* c, xcb_window_t w, const char* type)
{
    const xcb_atom_t value = X11_Atom(c, type);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, X11_Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &value);
}

bool X11_RootPosition(xcb_connection_t* c, xcb_window_t w, int32_t x, int32_t y, int32_t* rootX,
                      int32_t* rootY)
{
    // The geometry is asked for only to learn the window's root, which the translation needs as
    // its target.
    auto geo = take(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!geo) return false;
    auto t = take(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, w, geo->root, int16_t(x), int16_t(y)), nullptr));
    if (!t) return false;
    *rootX = t->dst_x;
    *rootY = t->dst_y;
    return true;
}

// The geometry's own x and y are relative to the parent, so the position comes from translating
// the window's (0, 0) and only the size is taken from the geometry. out is left untouched on
// failure.
bool X11_RootRect(xcb_connection_t* c, xcb_window_t w, PixelRect* out)
{
    auto geo = take(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    int32_t x = 0, y = 0;
    if (!geo || !X11_RootPosition(c, w, 0, 0, &x, &y)) return false;
    *out = PixelRect{x, y, x + geo->width, y + geo->height};
    return true;
}

// Climbs from w towards the root, testing each window for WM_STATE before moving on to its parent.
// The limit of 64 steps keeps the walk finite while windows are being reparented; when it runs
// out, the window reached is returned.
xcb_window_t X11_TopLevel(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_atom_t wmState = X11_Atom(c, "WM_STATE");
    for (int depth = 0; depth < 64; ++depth)
    {
        if (wmState != XCB_ATOM_NONE)
        {
            // A length of 0 fetches no data. The reply's type alone tells: None means the window
            // does not have the property.
            auto state = take(xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
            if (state && state->type != XCB_ATOM_NONE) return w;
        }
        auto tree = take(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree) return 0;
        // A parent that is the root makes w a top-level window, and no parent at all means w is
        // the root itself.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return w;
        w = tree->parent;
    }
    return w;
}

xcb_window_t X11_InputFocus(xcb_connection_t* c)
{
    auto f = take(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // A failed request reads as PointerRoot, which X11_GiveFocusBack takes for a focus held
    // elsewhere, so it then changes nothing.
    return f ? f->focus : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT);
}

void X11_GiveFocusBack(xcb_connection_t* c, xcb_window_t holder, xcb_window_t previous)
{
    const xcb_window_t now = X11_InputFocus(c);
    if (now != holder && now != XCB_NONE) return;
    // Focus None would make the server drop key presses, so an unknown previous holder is replaced
    // by PointerRoot, where keys follow the pointer.
    const xcb_window_t to = previous == XCB_NONE ? xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT) : previous;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, to, XCB_CURRENT_TIME);
    xcb_flush(c);
}

// Replaces the whole table. If the request fails the table is left empty and Symbol returns 0 for
// each key.
void X11Keyboard::Load(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    mMin = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    auto r = take(xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, mMin, count), nullptr));
    mSyms.clear();
    mPerCode = 0;
    if (!r) return;
    // The symbols lie in one flat array, mPerCode of them for each key code starting at mMin.
    mPerCode = r->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
    mSyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r.get()));
}

xcb_keysym_t X11Keyboard::Symbol(xcb_keycode_t code, uint16_t state) const
{
    if (code < mMin || mPerCode == 0) return 0;
    // With mMin 8 and 7 symbols a code, key code 38 starts at (38 - 8) * 7 = 210.
    const size_t base = size_t(code - mMin) * mPerCode;
    if (base >= mSyms.size()) return 0;
    const xcb_keysym_t plain = mSyms[base];
    // Column 0 is the plain symbol and column 1 the shifted one; later columns are ignored. The
    // table holds whole groups, so base + 1 is in range when mPerCode is above 1.
    const xcb_keysym_t shifted = mPerCode > 1 ? mSyms[base + 1] : 0;
    const bool shift = (state & XCB_MOD_MASK_SHIFT) != 0;
    const bool lock = (state & XCB_MOD_MASK_LOCK) != 0;
    const bool letter = (plain >= 'a' && plain <= 'z');
    // For a to z, shift and caps lock cancel each other: either one alone gives 'A', both give
    // 'a'. Other keys ignore caps lock and need shift for their second symbol.
    if (letter) return (shift != lock) ? plain - 'a' + 'A' : plain;
    if (shift && shifted) return shifted;
    return plain;
}

// Several symbols may share one key code. Symbols not listed fall out of the switch to the Latin-1
// test, and 0 is left for the rest.
int32_t X11_KeyCode(xcb_keysym_t sym)
{
    switch (sym)
    {
    case 0xFF0D: // Return
    case 0xFF8D: // KP_Enter
        return kKeyEnter;
    case 0xFF1B:
        return kKeyEscape;
    case 0xFF08:
        return kKeyBackspace;
    case 0xFF51:
    case 0xFF96:
        return kKeyLeft;
    case 0xFF52:
    case 0xFF97:
        return kKeyUp;
    case 0xFF53:
    case 0xFF98:
        return kKeyRight;
    case 0xFF54:
    case 0xFF99:
        return kKeyDown;
    case 0xFF50:
    case 0xFF95:
        return kKeyHome;
    case 0xFF57:
    case 0xFF9C:
        return kKeyEnd;
    case 0xFFFF:
    case 0xFF9F:
        return kKeyDelete;
    default:
        break;
    }
    // Latin-1 symbols are their characters.
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return int32_t(sym);
    return 0;
}

// Clips area to the bitmap, then sends it in horizontal bands that fit the server's request limit.
// (x, y) places the bitmap's corner, not the area's, so each band lands at x + r.L, y + top.
void X11_PutImage(xcb_connection_t* c, xcb_drawable_t d, xcb_gcontext_t gc, const X11Visual& visual,
                  const LICE_SysBitmap& bitmap, const PixelRect& area, int32_t x, int32_t y,
                  std::vector<uint32_t>* scratch)
{
    const PixelRect r = PixelRect_Intersect(area, PixelRect{0, 0, bitmap.getWidth(), bitmap.getHeight()});
    if (r.Empty()) return;
    const int32_t w = r.W();
    // The request's header is 24 bytes; the rest carries whole rows.
    const uint64_t maxBytes = uint64_t(xcb_get_maximum_request_length(c)) * 4;
    // The limit is counted in 4-byte units. A limit of 65535 units is 262140 bytes, so with 800
    // pixels a row (3200 bytes) a band takes (262140 - 24) / 3200 = 81 rows. The lower bound of 1
    // keeps the loop moving forward.
    const int32_t rowsPerRequest =
        int32_t(std::clamp<uint64_t>(maxBytes > 24 ? (maxBytes - 24) / (uint64_t(w) * 4) : 0, 1, 32767));
    const uint32_t* bits = bitmap.getBits();
    const int32_t span = bitmap.getRowSpan();
    for (int32_t top = r.T; top < r.B; top += rowsPerRequest)
    {
        const int32_t rows = std::min(rowsPerRequest, r.B - top);
        const uint32_t* data = bits + size_t(top) * size_t(span) + size_t(r.L);
        // The request wants rows packed without gaps. Rows as wide as the bitmap's row span
        // already are, and go out straight from the bitmap; a narrower area or a byte swap goes
        // through scratch, which leaves the bitmap unchanged.
        if (w != span || visual.swapBytes)
        {
            scratch->resize(size_t(w) * size_t(rows));
            for (int32_t row = 0; row < rows; ++row)
            {
                uint32_t* to = scratch->data() + size_t(row) * size_t(w);
                std::memcpy(to, data + size_t(row) * size_t(span), size_t(w) * 4);
                if (visual.swapBytes)
                    for (int32_t k = 0; k < w; ++k)
                        to[k] = __builtin_bswap32(to[k]);
            }
            data = scratch->data();
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, gc, uint16_t(w), uint16_t(rows), int16_t(x + r.L),
                      int16_t(y + top), 0, visual.depth, uint32_t(size_t(w) * size_t(rows) * 4),
                      reinterpret_cast<const uint8_t*>(data));
    }
}
