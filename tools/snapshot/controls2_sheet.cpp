/*
 * Builds a lane editor on its own engine, with a test pattern, six lane rows, the matrix and the
 * step bar, and draws it into a bitmap. LaneScene sets up the data first and the controls after
 * it, and can also draw the rows and the matrix directly through DrawLanes. The render function
 * takes a taller scene, draws panels straight into its bitmap, adds tabs, page bars, single LEDs
 * and a message matrix, then paints once on top. The pixels are copied to the caller before the
 * scene is destroyed.
 */
#include "controls2_sheet.h"

#include "core/bank/edit_clipboard.h"
#include "core/bank/program_edit.h"
#include "core/engine/block.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "editor/controls/block_selector.h"
#include "editor/controls/control_draw.h"
#include "editor/controls/label.h"
#include "editor/controls/lane_mark.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/led.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/value_box.h"
#include "editor/infra/skin_slots.h"

#include <cstdio>
#include <cstring>

namespace
{

// Indexed by lane number, so the order has to follow the Lane_ constants.
const char* const kTitles[Lane_Count] = {"SCALE STEP", "OCTAVE",   "STEP TYPE",
                                         "KEY SELECT", "VELOCITY", "GATE TIME"};

int32_t S(int32_t k)
{
    return Gui_ScaleX(float(k));
}

// A rectangle of width w and height h from (l, t): the last column and row inside.
PixelRect sized(int32_t l, int32_t t, int32_t w, int32_t h)
{
    return {l, t, l + w - 1, t + h - 1};
}

// Does not register the control: callers that want graphics to know it call AddControl first.
template <class C> C* place(C* c, const PixelRect& r)
{
    c->mDrawRect = c->mMouseRect = r;
    c->Rescale();
    return c;
}

int32_t X0()
{
    return S(360) + 1;
}

int32_t Y0()
{
    return S(50) + 1;
}

// A pattern that shows every kind of brick: several keys per step, rests that widen the
// brick before them, silent steps.
void fillPattern(ArpEngine* e)
{
    const int32_t p = e->ActiveProgram;
    // Polyphonic key select is turned on before the masks are written, since some of them hold
    // several keys.
    Param_Set(e, Par::PolyKeySelect, p, 1, 0);
    const int32_t types[16] = {1, 1, 2, 1, 0, 4, 2, 2, 1, 3, 1, 5, 1, 2, 1, 1}; // Off Nrm Rst Tie Chr Rnd
    for (int32_t s = 0; s < 16; ++s)
    {
        // Each step gets key s % 7, every third step also the key three further on, and every
        // fifth also key 0. Step 0 gives bits 0 and 3, step 1 just bit 1, and step 15 gives bits
        // 1, 4 and 0, three keys.
        const int32_t keys = 1 << (s % 7) | (s % 3 == 0 ? 1 << ((s + 3) % 7) : 0) | (s % 5 == 0 ? 1 : 0);
        Param_Set(e, Lane_StepIndex(Lane_KeySelect, s), p, keys, 0);
        Param_Set(e, Lane_StepIndex(Lane_StepType, s), p, types[s], 0);
        // Runs through -12, -7, -2, 3 and 8, then starts again at step 5.
        Param_Set(e, Lane_StepIndex(Lane_ScaleStep, s), p, (s * 5) % 25 - 12, 0);
        Param_Set(e, Lane_StepIndex(Lane_Octave, s), p, 1 << (s % 7), 0);
        // Stays within 16 to 127: step 3 gives 16 + 111 = 127, and step 4 wraps to 16 + 148 % 112
        // = 52.
        Param_Set(e, Lane_StepIndex(Lane_Velocity, s), p, 16 + (s * 37) % 112, 0);
        // Goes from -3 at step 0 to 5 at step 8 and returns to -3 at step 9.
        Param_Set(e, Lane_StepIndex(Lane_Gate, s), p, s % 9 - 3, 0);
    }
    // Matches the row that the LaneScene constructor marks as selected; change both together.
    Param_Set(e, Par::SelectedBar, p, Lane_KeySelect, 0);
}

} // namespace

// The pattern is written and the page state updated before the first control is created, so the
// controls start from the finished data. Rectangles are given next, and hover, selection and LED
// states come last.
LaneScene::LaneScene(int32_t width, int32_t height)
    : engine(std::make_unique<ArpEngine>()), graphics(std::make_unique<IGraphics>(&plug, width, height))
{
    engine->Plug = &plug;
    plug.Engine = engine.get();
    ArpEngine_Init(engine.get());
    Bank_Init(engine.get(), 1);
    fillPattern(engine.get());
    Page_OnStepsChanged(engine.get());

    IGraphics* g = graphics.get();
    // Created in the order in which the rows stand on screen, from top to bottom, while rows
    // itself is indexed by lane number.
    for (int32_t lane : {4, 5, 2, 3, 1, 0})
        rows[lane] = new INimbDragBoxBar(&plug, g, lane, kTitles[lane], Lane_StepIndex(lane, 0));
    matrix = new INimbMatrixEditor(&plug, g);
    g->AddControl(matrix);
    stepBar = new INimbLEDBar(&plug, g, 16, 0, 1, 0, 46, 30, 13, Slot::scr_BackColor);
    g->AddControl(stepBar);

    // The main panel's layout.
    const int32_t bh4 = g_GuiSizeInfo->mBoxHeightPlus4, left = X0() + S(8), w = S(615);
    PixelRect r[Lane_Count];
    r[Lane_Velocity] = sized(left, Y0() + S(7) + 1, w, bh4);
    // Starts on the last pixel row of the velocity lane, so the two share a border line. The
    // octave lane does the same with the bottom of key select.
    r[Lane_Gate] = sized(left, Y0() + S(7) + bh4, w, bh4);
    r[Lane_StepType] = sized(left, Y0() + S(302), w, bh4);
    r[Lane_KeySelect] = sized(left, r[Lane_StepType].B + S(7), w, bh4);
    r[Lane_Octave] = sized(left, r[Lane_KeySelect].B, w, bh4);
    r[Lane_ScaleStep] = sized(left, r[Lane_Octave].B + S(7), w, bh4);
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
        place(rows[lane], r[lane]);
    place(matrix, sized(X0() + S(86), r[Lane_Gate].B + S(9) - 1, S(537), S(221)));
    place(stepBar, sized(X0() + S(86), Y0() + S(281), S(537), S(15)));

    rows[Lane_KeySelect]->SetSelected(true);
    stepBar->SetLitLed(5);
    stepBar->SelectOrSwapStep(10);
    // Relies on the octave row having a toggle mark; DrawLanes shows that the pointer can be null
    // in a row.
    rows[Lane_Octave]->mToggleMark->MouseOver(0, 0, nullptr);
    rows[Lane_Velocity]->mMenu->MouseOver(0, 0, nullptr);
}

LaneScene::~LaneScene()
{
    // Graphics goes first, while the plug and engine its controls refer to still exist. The
    // clipboard then drops its pointer before the engine is freed.
    graphics.reset();
    EditClipboard_ForgetEngine(engine.get());
}

// Draws by calling each part's Draw, without Paint. The frame comes first because the label,
// marks, menu and cells lie on top of it.
void LaneScene::DrawLanes()
{
    IGraphics* g = graphics.get();
    for (INimbDragBoxBar* row : rows)
    {
        row->mFrame->Draw(g);
        row->mBarLabel->Draw(g);
        // The casts give both pointers one type, which the braced list needs.
        for (IControl* mark :
             {static_cast<IControl*>(row->mGateMark), static_cast<IControl*>(row->mToggleMark)})
            if (mark) mark->Draw(g);
        row->mMenu->Draw(g);
        for (int32_t k = 0; k < row->mLine->mCellCount; ++k)
            row->mLine->mCells[k]->Draw(g);
    }
    matrix->Draw(g);
}

Controls2Sheet Snapshot_RenderControls2(IGraphics* out)
{
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    // The extra S(250) below the editor's height makes room for the second matrix with its
    // message.
    const int32_t W = gs.mWidth, H = gs.mHeight, tall = H + S(250);
    LaneScene scene(W, tall);
    IGraphics* g = scene.graphics.get();
    QuietEditorPlug* plug = &scene.plug;
    Controls2Sheet where{};
    where.matrix = scene.matrix->mDrawRect;
    where.litStepLed = scene.stepBar->mLeds[5]->mDrawRect;
    where.darkStepLed = scene.stepBar->mLeds[0]->mDrawRect;

    // The panels behind, drawn straight into the bitmap before the controls.
    g->FillRectangle(Skin_Color(Slot::gui_BackColor), {0, 0, W, tall}, &kBlendCopy);
    // These fills go into the bitmap at once, whereas added controls wait for the Paint near the
    // end; filling later than that would cover them.
    const PixelRect leftPanel{0, Y0(), S(360) - 1, S(50) + S(515)},
        mainPanel{X0(), Y0(), W - 1, S(50) + S(401)};
    Control_DrawRoundBox(g, leftPanel, Slot::gui_LeftPanelColor, Slot::gui_OutlineColor);
    Control_DrawRoundBox(g, mainPanel, Slot::gui_MainPanelColor, Slot::gui_OutlineColor);
    const PixelRect lower{X0(), S(50) + S(401) + 2, W - 1, tall - S(4)};
    Control_DrawRoundBox(g, lower, Slot::gui_MainPanelColor, Slot::gui_OutlineColor);

    auto label = [&](const char* text, const PixelRect& r, int32_t bgSlot)
    {
        auto* l = new INimbLabel(plug, g, 0, 0, 0, bgSlot);
        l->SetText(text);
        g->AddControl(l);
        place(l, r);
    };

    // The tabs: "ARP / MAIN" selected, "SETTINGS" hovered.
    auto* selector = new INimbBlockSelector(plug, g);
    g->AddControl(selector);
    place(selector, sized(S(360) / 2 - S(184) / 2, Y0() + S(7) + 1, S(184), gs.mBoxHeightPlus4));
    selector->mTabs[0]->mSelected = 1;
    selector->mTabs[1]->MouseOver(0, 0, nullptr);
    where.litTabLed = selector->mTabs[0]->mLed->mDrawRect;
    where.darkTabLed = selector->mTabs[1]->mLed->mDrawRect;

    // The page bars where the layout puts them: the edited page 1, the playing page 3.
    const int32_t pageOffset = int32_t(4.0f * (gs.mScaleX - 1.0f) + 5.0f * gs.mScaleX);
    const int32_t pageTop = Y0() + S(120) + S(16) + S(7);
    for (int32_t k = 0; k < 2; ++k)
    {
        auto* bar = new INimbLEDBar(plug, g, 4, 1, 0, 1, 0, 17, 12, Slot::gui_LeftPanelColor);
        g->AddControl(bar);
        place(bar, sized(X0() + S(8) + pageOffset - 3, pageTop + 2 * k * S(13), S(71), S(12)));
        // LEDs count from 0, so 0 is page 1 and 2 is page 3.
        bar->SetLitLed(k == 0 ? 0 : 2);
    }

    // Every kind of LED, lit and dark, on its own background and at its own size.
    struct Kind
    {
        const char* name;
        uint8_t ring;
        // As right minus left, side is one less than the width: S(13) - 1 makes an LED 13 pixels
        // wide at scale 1, S(13) one of 14.
        int32_t bgSlot, side; // side: right - left of the rectangle
    };
    const Kind kinds[] = {{"step bar", 0, Slot::scr_BackColor, S(13) - 1},
                          {"page bar", 1, Slot::gui_LeftPanelColor, S(12) - 1},
                          {"tab", 1, Slot::bar_FillColor, S(13)},
                          {"lane title", 1, Slot::bar_FillColor, S(13)}};
    int32_t y = Y0() + S(40);
    label("LEDs: lit, dark", sized(S(12), y, S(300), S(16)), Slot::gui_LeftPanelColor);
    y += S(22);
    for (const Kind& k : kinds)
    {
        label(k.name, sized(S(12), y, S(120), S(16)), Slot::gui_LeftPanelColor);
        for (int32_t lit = 1; lit >= 0; --lit)
        {
            const int32_t x = S(140) + (1 - lit) * S(30);
            // The patch under the LED reaches S(4) beyond it left and right and S(3) above and
            // below, so its edge is seen against its own background colour.
            Control_DrawRoundBox(g, sized(x - S(4), y - S(3), k.side + 1 + S(8), k.side + 1 + S(6)), k.bgSlot,
                                 k.bgSlot);
            auto* led = new INimbLED(plug, g, k.ring, k.bgSlot);
            led->mLit = uint8_t(lit);
            g->AddControl(led);
            place(led, PixelRect{x, y, x + k.side, y + k.side});
        }
        y += S(26);
    }
    label("marks: octave toggle off and hovered, key select on, gate mode 1", sized(S(12), y, S(340), S(16)),
          Slot::gui_LeftPanelColor);

    // A velocity lane under a message of two lines.
    auto* message = new INimbMatrixEditor(plug, g);
    message->mLaneParam = Lane_StepIndex(Lane_Velocity, 0);
    // The line break in the text is what makes the two lines.
    std::snprintf(message->mMessage, sizeof message->mMessage, "%s",
                  "This file is not an FXB bank file.\n(error: invalid FXB header)");
    message->mOverlayMode = 1;
    g->AddControl(message);
    place(message, sized(X0() + S(86), lower.T + S(12), S(537), S(221)));
    where.messageMatrix = message->mDrawRect;
    label("message", sized(X0() + S(8), lower.T + S(12), S(76), S(16)), Slot::gui_MainPanelColor);

    g->Paint(PixelRect{0, 0, W, tall});
    // The caller's bitmap has to take the taller size first, because memcpy checks no bounds and
    // the byte count comes from the source.
    out->ResizeEditor(W, tall);
    const LICE_SysBitmap* from = g->GetDrawBitmap();
    std::memcpy(out->GetDrawBitmap()->getBits(), from->getBits(),
                sizeof(LICE_pixel) * size_t(from->getWidth()) * size_t(from->getHeight()));
    return where;
}
