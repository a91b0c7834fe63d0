// The process-wide editor settings. Parameters 951..955 read and write the five
// numbers here directly; no other copy exists. The settings file that fills this
// record belongs to the editor.
#pragma once

#include <cstdint>

constexpr int32_t kPathLength = 260;

struct Settings
{
    int32_t skin_index;
    int32_t gui_size;
    int32_t octave_numbering;
    int32_t dummy_audio_outs_vst2;
    int32_t dummy_audio_outs_vst3;
    char last_path[kPathLength];
    uint8_t gui_size_applied;
    char settings_folder[kPathLength];
    char settings_file[kPathLength];
};

// Shared by every plug-in object of the process, unlocked.
extern Settings g_Settings;

// The five numbers to the defaults of their parameter definitions. Any thread,
// but only at start-up.
void Settings_SetDefaults(Settings& s);

// Skin names come from the editor's skin list; the core only asks for them.
using SkinNameFn = const char* (*)(int32_t skin);
void Param_SetSkinNameSource(SkinNameFn fn);
const char* Param_GetSkinName(int32_t skin); // nullptr while no skin list exists
