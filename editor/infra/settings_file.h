// The settings file: Nimbrel/Nimbrel.ini in the user's application-data folder
// ($XDG_CONFIG_HOME, else ~/.config). Read once when the module loads; afterwards the
// g_Settings record is the truth and the file a copy, rewritten whole on every edit of a
// setting in the editor and after each preset-file dialog.
//
//   [SETTINGS]
//   skin_index=1
//   gui_size=0
//   octave_numbering=0
//   dummy_audio_outs_vst2=1
//   dummy_audio_outs_vst3=1
//   [PATH]
//   last_path=
//
// On reading, sections mean nothing: each key is recognised wherever it stands; unknown
// keys, comments ('/') and headers ('[') are skipped, the last of duplicate keys wins, and
// numbers are not range-checked here.
#pragma once

#include "core/params/settings.h"

#include <cstdio>

// The module's start-up, before any plug-in object exists, on the thread that loads it.
void Settings_StaticInit();

// Defaults, empty paths, the random generator seeded from the clock, then Settings_Load.
// Returns g_Settings. Start-up only.
Settings* Settings_Init();

// Reads the file into g_Settings, creating folder and file (with the defaults) when missing.
// A folder that cannot be created leaves the defaults and empties settings_folder.
// UI thread or start-up.
void Settings_Load();

// Writes the eight lines anew (through a temporary file, so a failed write never leaves a
// half file); nothing when settings_file is empty or cannot be written. UI thread.
void Settings_Save(Settings* settings);

// The parser of Settings_Load on an open file; exposed for tests and the fuzz target.
void Settings_ReadFile(Settings* settings, FILE* f);

// The user's application-data folder without a trailing separator; false when unknown.
bool Settings_AppDataFolder(char* out, int32_t capacity);
