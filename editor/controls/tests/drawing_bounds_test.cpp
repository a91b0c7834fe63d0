// Every control kind draws only inside its rectangle (through R and B, where outlines and
// underlines run) and the bitmap, in each of its states and at each GUI size.
#include "controls_fixture.h"

#include "editor/controls/button.h"
#include "editor/controls/check_box.h"
#include "editor/controls/label.h"
#include "editor/controls/name_field.h"
#include "editor/controls/panel.h"
#include "editor/controls/value_box.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Stands for "not drawn": a pixel that still holds this value after a paint counts as untouched,
// so a control painting exactly this colour would go uncounted.
constexpr LICE_pixel kMarker = LICE_ARGB(255, 1, 254, 3);

// One row of the table: the name printed with a failure, the code that makes the controls, and
// their rectangle in size-0 pixels. build gets a fresh fixture each time, so it may leave texts,
// hover flags and parameter values behind.
struct Case
{
    const char* what;
    // Builds the control(s) in rect (scaled from a size-0 design rectangle by the caller).
    std::function<void(ControlsFixture&, PixelRect)> build;
    PixelRect design;
};

// All four edges go through the horizontal scale, T and B too. Gui_ScaleX takes no size argument,
// so the result depends on the GUI size in force: call this only once the fixture for that size
// exists.
PixelRect scaled(const PixelRect& r)
{
    return {Gui_ScaleX(float(r.L)), Gui_ScaleX(float(r.T)), Gui_ScaleX(float(r.R)), Gui_ScaleX(float(r.B))};
}

// Adds the control, places it and hands it back as its own type, so that a case can set a text or
// a flag on it in the same statement.
template <class C> C* put(ControlsFixture& f, C* c, PixelRect r)
{
    return f.place(f.add(c), r);
}

} // namespace

// Paints each control alone on a bitmap filled with kMarker, then sorts the changed pixels into
// those inside and those outside the control's rectangle.
TEST(DrawingBounds, EveryControlKindStaysInsideItsRectangle)
{
    const Case cases[] = {
        {"label style 0 with background",
         [](ControlsFixture& f, PixelRect r)
         {
             // The four numbers are style, alignment, vertical mode and background slot.
             auto* l = put(f, new INimbLabel(&f.plug, f.graphics.get(), 0, 0, 0, 69), r);
             l->SetText("main");
             l->mIsHighlighted = 1;
         },
         {369, 112, 439, 125}},
        {"label style 1 centred, vertical mode 1",
         [](ControlsFixture& f, PixelRect r)
         { put(f, new INimbLabel(&f.plug, f.graphics.get(), 1, 1, 1, 72), r)->SetText("ExtPos:"); },
         {371, 531, 440, 545}},
        {"label style 4 underlined, right",
         [](ControlsFixture& f, PixelRect r)
         { put(f, new INimbLabel(&f.plug, f.graphics.get(), 4, 2, 0, 68), r)->SetText("01 / 128"); },
         {820, 8, 940, 22}},
        {"label style 5 selected",
         [](ControlsFixture& f, PixelRect r)
         {
             auto* l = put(f, new INimbLabel(&f.plug, f.graphics.get(), 5, 0, 1, 20), r);
             l->SetText("KEY SELECT");
             l->mSelected = 1;
         },
         {390, 379, 480, 398}},
        {"block title",
         [](ControlsFixture& f, PixelRect r)
         { put(f, new INimbBlockLabel(&f.plug, f.graphics.get(), "INPUT FILTER"), r); },
         {8, 85, 351, 96}},
        {"top panel",
         [](ControlsFixture& f, PixelRect r)
         { put(f, new INimbPanel(&f.plug, f.graphics.get(), PanelKind_Top), r)->mColorSlot = 68; },
         {0, 0, 990, 49}},
        {"plain panel",
         [](ControlsFixture& f, PixelRect r)
         { put(f, new INimbPanel(&f.plug, f.graphics.get(), PanelKind_Plain), r)->mColorSlot = 71; },
         {361, 453, 990, 524}},
        {"value box container, hovered and marked",
         [](ControlsFixture& f, PixelRect r)
         {
             // Goes to place without add, unlike the single controls: the container's parts are
             // what the loop below finds in the control list.
             auto* c = f.place(
                 new INimbDragBoxBt(&f.plug, f.graphics.get(), Par::ArpMode, 0, "arp mode", 0, 68), r);
             // Setting the flags directly gives the hovered and marked looks without any mouse
             // event.
             c->mBox->mHover = c->mBox->mMarked = 1;
             c->mFirstArrow->mHover = 1;
         },
         {8, 15, 174, 41}},
        {"value box container in list mode",
         [](ControlsFixture& f, PixelRect r) {
             f.place(new INimbDragBoxBt(&f.plug, f.graphics.get(), Par::GuiScale, 1, "size / scaling", 2, 69),
                     r);
         },
         {8, 142, 174, 168}},
        {"lane cell, two keys",
         [](ControlsFixture& f, PixelRect r)
         {
             put(f,
                 new INimbDragBox(&f.plug, f.graphics.get(), Par::LaneFirst + kLaneSteps * Lane_KeySelect, 4),
                 r);
             // 0b101 has two bits set, one for each key in the case's name. The parameter is the
             // one the cell was built for, the first step of the key select lane.
             f.set(Par::LaneFirst + kLaneSteps * Lane_KeySelect, 0b101, 0);
         },
         {493, 380, 521, 397}},
        {"chain badge",
         [](ControlsFixture& f, PixelRect r)
         { put(f, new INimbDragBoxMark(&f.plug, f.graphics.get()), r)->mParamGroup = ParamGroup_Chain; },
         {753, 458, 761, 468}},
        {"MENU button, hovered",
         [](ControlsFixture& f, PixelRect r) {
             put(f, new INimbMainMenuButton(&f.plug, f.graphics.get(), "MENU", ButtonGlyph_Caption), r)
                 ->mHover = 1;
         },
         {369, 126, 439, 141}},
        {"two left arrows",
         [](ControlsFixture& f, PixelRect r)
         { put(f, new INimbButton(&f.plug, f.graphics.get(), "", ButtonGlyph_Left), r); },
         {760, 8, 794, 22}},
        {"two right arrows",
         [](ControlsFixture& f, PixelRect r)
         { put(f, new INimbButton(&f.plug, f.graphics.get(), "", ButtonGlyph_Right), r); },
         {946, 8, 980, 22}},
        {"down arrow",
         [](ControlsFixture& f, PixelRect r)
         { put(f, new INimbButton(&f.plug, f.graphics.get(), "", ButtonGlyph_Down), r); },
         {798, 8, 814, 22}},
        {"check box on, hovered",
         [](ControlsFixture& f, PixelRect r)
         {
             put(f, new INimbCheckBox(&f.plug, f.graphics.get(), Par::Latch, "arp. latch", 69), r)->mHover =
                 1;
             f.set(Par::Latch, 1);
         },
         {185, 205, 264, 220}},
        {"name field",
         [](ControlsFixture& f, PixelRect r)
         {
             auto* e = put(f, new INimbEdit(&f.plug, f.graphics.get(), 68), r);
             // Bounded by the size of mText: a longer text is cut and still ends in a null.
             std::snprintf(e->mText, sizeof e->mText, "Program 01 with a long name");
         },
         {760, 26, 980, 44}},
        {"name field, a name wider than the field",
         [](ControlsFixture& f, PixelRect r)
         {
             auto* e = put(f, new INimbEdit(&f.plug, f.graphics.get(), 68), r);
             std::snprintf(e->mText, sizeof e->mText, "Acid Bassline With Ghost Notes And Octave Jumps");
         },
         {760, 26, 980, 44}},
        {"chain name field, a name wider than the field",
         [](ControlsFixture& f, PixelRect r)
         {
             auto* e = put(f, new INimbEdit(&f.plug, f.graphics.get(), 69), r);
             e->mKind = NameField_Chain;
             std::snprintf(e->mText, sizeof e->mText, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
         },
         {525, 490, 762, 508}},
    };
    for (int32_t size : {0, 1, 2})
        for (const Case& c : cases)
        {
            // A new fixture for each case keeps the controls of one case out of the next one's
            // control list. It has to come before scaled, which works at the current GUI size.
            ControlsFixture f(size);
            c.build(f, scaled(c.design));
            f.paintAll();
            // Without this the labels would count as already painted, and the second paint would
            // not redraw them with their background.
            f.graphics->SetAllControlsDirty();
            f.paintAll(); // labels have measured their text: the next draw has the background
            LICE_SysBitmap* bm = f.graphics->GetDrawBitmap();
            // Each control alone (a container's children each in its own rectangle).
            for (int32_t i = 0; i < f.graphics->NControls(); ++i)
            {
                IControl* control = f.graphics->GetControl(i);
                const PixelRect r = control->mDrawRect;
                // Wipes what the earlier paints left. Those paints also cleared the dirty flags,
                // so after SetDirty the next paint draws this control only. Another control still
                // dirty here would have its pixels counted as this one's.
                Lice_FillRectangle(bm, 0, 0, bm->getWidth(), bm->getHeight(), kMarker, 1.0f,
                                   LICE_BLIT_MODE_COPY);
                control->SetDirty();
                f.paintAll();
                int32_t outside = 0, inside = 0;
                // Scans the whole bitmap, not just the surroundings of the rectangle, so that a
                // stray pixel far away is found too.
                for (int32_t y = 0; y < bm->getHeight(); ++y)
                    for (int32_t x = 0; x < bm->getWidth(); ++x)
                    {
                        // R and B belong to the inside: for a control from 369 to 439, column 439
                        // is allowed and column 440 is not.
                        const bool in = x >= r.L && x <= r.R && y >= r.T && y <= r.B;
                        const bool drawn = Lice_GetPixel(bm, x, y) != kMarker;
                        outside += drawn && !in;
                        inside += drawn && in;
                    }
                EXPECT_EQ(outside, 0) << c.what << ", control " << i << ", size " << size;
                // A control that drew nothing would pass the check above, so at least one pixel
                // must have changed.
                EXPECT_GT(inside, 0) << c.what << ", control " << i << ", size " << size;
            }
        }
}

// Places controls across each edge of the bitmap and paints them; the part of the top panel that
// lies in the bitmap must still get its colour.
TEST(DrawingBounds, ControlsPartlyOutsideTheBitmapDrawOnlyWhatLiesInIt)
{
    ControlsFixture f;
    // The rectangles are built from the bitmap's own size, so they cross its right and bottom
    // edges whatever that size is.
    const int32_t W = f.graphics->Width(), H = f.graphics->Height();
    auto* top =
        put(f, new INimbPanel(&f.plug, f.graphics.get(), PanelKind_Top), PixelRect{-40, -20, W + 40, 30});
    top->mColorSlot = 68;
    // Crosses two edges at once: 60 pixels lie beyond the right edge and 16 below the bottom.
    f.place(new INimbDragBoxBt(&f.plug, f.graphics.get(), Par::Gate, 1, "gate", 0, 69),
            PixelRect{W - 60, H - 10, W + 60, H + 16});
    put(f, new INimbButton(&f.plug, f.graphics.get(), "", ButtonGlyph_Left), PixelRect{-20, 100, 10, 115});
    auto* e = put(f, new INimbEdit(&f.plug, f.graphics.get(), 68), PixelRect{W - 10, 200, W + 200, 230});
    std::snprintf(e->mText, sizeof e->mText, "name");
    // Starts left of the bitmap and ends right of it, so both ends of the title's block are cut
    // off.
    put(f, new INimbBlockLabel(&f.plug, f.graphics.get(), "TITLE"), PixelRect{-100, H - 5, W + 100, H + 6});
    put(f, new INimbDragBoxMark(&f.plug, f.graphics.get()), PixelRect{-4, -4, 4, 6})->mParamGroup = 2;
    f.paintAll();
    f.paintAll();
    // Row 29 is the last one above the panel's B of 30. The middle column is clear of the arrow,
    // the name field and the badge, which sit at the sides.
    EXPECT_EQ(f.pixel(W / 2, 29), Skin_Color(68));
}
