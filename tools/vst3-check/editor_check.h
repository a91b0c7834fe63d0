// The editor through the bundle, as a Linux host shows it: the view and its refusals, a
// top-level window of the tool's own with the view's window embedded, the host's run loop
// and frame, synthetic input, the picture as PNG, removal and reattachment while the audio
// thread plays, a host window destroyed under the editor, several editors at once.
// Prints one "editor: ..." line per finding; the host's UI thread.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>
#include <utility>
#include <vector>

struct EditorOptions
{
    bool run = false;
    const char* pngPath = nullptr;           // the first editor's picture
    std::string input;                       // tools/vst3-check/editor_input.h
    int cycles = 0;                          // removed/attached with the audio thread playing
    bool destroyParent = false;              // the host window goes before removed
    int instances = 1;                       // editors open at once
    double cpuSeconds = 0;                   // measured with the editor open and the transport playing
    std::vector<int> params;                 // normalised values printed before and after the input
    std::vector<std::pair<int, int>> pixels; // the picture's colours there printed after the input
    std::vector<int> programNames;           // program names printed after the input
    bool printHostCalls = false;             // the host edits and context menus the plug-in asked for
    bool checkGestures = false;              // the host edits must be the gestures listed
    std::vector<int> gestures;               // tools/vst3-check/gesture_check.h
};

// The number of failures.
int Editor_Check(Steinberg::IPluginFactory* factory, const Steinberg::TUID cid, const EditorOptions& options);

// A settings folder of the tool's own holding the GUI size and the skin (each when 0 or more),
// in place of the user's: made before the module loads (which reads it), removed at the end.
// Its path; empty on failure.
std::string Editor_UseSettingsFolder(int guiSize, int skin);
void Editor_RemoveSettingsFolder(const std::string& folder);
