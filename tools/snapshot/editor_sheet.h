// The whole editor of a real plug-in object, built on the headless window and painted at a
// chosen GUI size, skin, program and block page. UI thread.
#pragma once

#include <cstdint>

class Nimbrel;

struct EditorShot
{
    int32_t size = 0;    // GUI size 0..2
    int32_t skin = 0;    // 0 the built-in skin, else a skin from the data folder's skins/
    int32_t program = 0; // 0..127
    int32_t page = 0;    // block page: 0 "ARP / MAIN", 1 "SETTINGS"
};

// A new plug-in object whose editor shows the shot, every control painted; the caller
// releases it. dataFolder holds fonts/ and skins/ as they lie beside the module.
Nimbrel* Snapshot_Editor(const EditorShot& shot, const char* dataFolder);
