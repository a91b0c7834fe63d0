// What the editor checks of both platforms do and print alike: the view and its refusals,
// the user's input played from a thread of its own while the host's loop runs, the
// parameters and host edits after it, and the CPU and cycle figures. The host's UI thread.
#pragma once

#include "shell/testing/menu_component_handler.h"
#include "tools/vst3-check/editor_check.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EditorReport
{
    int failures = 0;
    void Fail(const std::string& what);
};

// The view for "editor", none for other names; the platform's window type taken and the
// other platform's refused. nullptr (a failure reported) when there is no view.
Steinberg::IPlugView* EditorReport_MakeView(Steinberg::Vst::IEditController* controller, const char* ourType,
                                            const char* otherType, EditorReport* report);

// Plays the options' input on the editor's window from a user thread, each action noted in
// the handler's record as it goes; runUntil runs the host's loop until its argument answers
// true.
void EditorReport_PlayInput(const std::string& script, uintptr_t editorWindow,
                            const std::function<void(const std::function<bool()>&)>& runUntil,
                            host::MenuComponentHandler& handler, EditorReport* report);

// The parameters asked for, before the input.
void EditorReport_PrintParamsBeforeInput(Steinberg::Vst::IEditController* controller,
                                         host::MenuComponentHandler& handler, const EditorOptions& options);

struct PictureColour
{
    uint8_t r, g, b;
};

// The picture's colours at the places asked for; colourAt answers false for a place it
// cannot read (outside the picture).
void EditorReport_PrintPixels(const EditorOptions& options,
                              const std::function<bool(int x, int y, PictureColour* out)>& colourAt,
                              EditorReport* report);

// The parameters and program names asked for, the input with the host calls it caused in
// the order they came, and the check of its gestures when asked for (a failure for each
// fault).
void EditorReport_PrintAfterInput(Steinberg::Vst::IComponent* component,
                                  Steinberg::Vst::IEditController* controller,
                                  host::MenuComponentHandler& handler, const EditorOptions& options,
                                  EditorReport* report);

void EditorReport_PrintCycles(int cycles, int32_t blocks, bool bad);
void EditorReport_PrintCpu(double open, double closed, double seconds);
