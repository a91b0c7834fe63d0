// The test sheet of the lane rows, marks, LEDs, LED bars, block tabs and the matrix editor,
// drawn by the real controls on a real engine at the current GUI size and skin, and the
// scene of the six lane rows over the matrix editor and its step bar that the sheet and the
// drawing benchmark share. UI thread.
#pragma once

#include "core/engine/arp_engine.h"
#include "editor/testing/quiet_editor_plug.h"
#include "framework/igraphics.h"

#include <cstdint>
#include <memory>

class INimbDragBoxBar;
class INimbLEDBar;
class INimbMatrixEditor;

// The main panel's lanes as the editor lays them out at the current size: the six rows, the
// matrix editor on the key-select lane filled with bricks, and the step bar with step 6
// playing and step 11 selected for a swap.
struct LaneScene
{
    QuietEditorPlug plug;
    std::unique_ptr<ArpEngine> engine;
    std::unique_ptr<IGraphics> graphics;
    INimbDragBoxBar* rows[6] = {};
    INimbMatrixEditor* matrix = nullptr;
    INimbLEDBar* stepBar = nullptr;

    // A context of width x height (at least the editor's size) with the controls placed.
    LaneScene(int32_t width, int32_t height);
    ~LaneScene();
    LaneScene(const LaneScene&) = delete;
    LaneScene& operator=(const LaneScene&) = delete;

    // Draws the six rows' controls and the matrix editor once, dirty or not.
    void DrawLanes();
};

// Where the pieces the tests look at lie.
struct Controls2Sheet
{
    PixelRect matrix;        // the key-select lane
    PixelRect messageMatrix; // a velocity lane under a two-line message
    PixelRect litStepLed, darkStepLed;
    PixelRect litTabLed, darkTabLed;
};

// Draws the sheet into graphics' bitmap, which it sizes to the editor's width and a taller
// height (Snapshot_Prepare sets size, skin, fonts and metrics first).
Controls2Sheet Snapshot_RenderControls2(IGraphics* graphics);
