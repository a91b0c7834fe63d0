/*
 * Keeps the one process-wide settings record, refills its five numbers from the parameter
 * definitions and forwards skin-name queries to an installed callback.
 */
#include "core/params/settings.h"

#include "core/params/param_def.h"

// Constant-initialised, so static initialisers elsewhere can already read it.
constinit Settings g_Settings = {1, 0, 0, 1, 1, {}, 0, {}, {}};

namespace
{
SkinNameFn g_SkinNameSource = nullptr;
}

void Settings_SetDefaults(Settings& s)
{
    s.skin_index = Param_GetDef(Par::GuiSkin).def;
    s.gui_size = Param_GetDef(Par::GuiScale).def;
    s.octave_numbering = Param_GetDef(Par::OctNumbering).def;
    s.dummy_audio_outs_vst2 = Param_GetDef(Par::DummyOutsVst2).def;
    s.dummy_audio_outs_vst3 = Param_GetDef(Par::DummyOutsVst3).def;
}

void Param_SetSkinNameSource(SkinNameFn fn) { g_SkinNameSource = fn; }

const char* Param_GetSkinName(int32_t skin) { return g_SkinNameSource ? g_SkinNameSource(skin) : nullptr; }
