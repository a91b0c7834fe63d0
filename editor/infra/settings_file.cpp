/*
 * Moves the settings between the g_Settings record and a small text file. Start-up fills the
 * record with defaults, then loading works out the paths and overwrites the values whose keys the
 * file holds. Saving uses the path that loading stored, so it does nothing until Settings_Load has
 * found a folder. A file that cannot be opened for reading is replaced by one written from the
 * current record.
 */
#include "editor/infra/settings_file.h"

#include "core/engine/crt_random.h"
#include "editor/infra/crt.h"
#include "editor/infra/ini_line.h"

#include "framework/platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

constexpr int32_t kLineCapacity = 512; // 511 characters and the terminator

// Whether snprintf's answer n fit; an empty out when not.
bool fits(int n, char* out, int32_t capacity)
{
    // snprintf answers the length it wanted to write, so an answer equal to the capacity already
    // means the text was cut. An emptied result keeps a truncated path from being used.
    if (n >= 0 && n < capacity) return true;
    out[0] = 0;
    return false;
}

bool joinPath(char* out, int32_t capacity, const char* a, const char* b)
{
    return fits(std::snprintf(out, size_t(capacity), "%s%s", a, b), out, capacity);
}

// folder, the platform's separator, name.
bool joinName(char* out, int32_t capacity, const char* folder, const char* name)
{
    return fits(std::snprintf(out, size_t(capacity), "%s%c%s", folder, kPathSeparator, name), out, capacity);
}

} // namespace

bool Settings_AppDataFolder(char* out, int32_t capacity)
{
    return Platform_AppDataFolder(out, capacity);
}

void Settings_StaticInit()
{
    Settings_Init();
}

Settings* Settings_Init()
{
    Settings& s = g_Settings;
    // Defaults come before the load because the parser touches only the keys it finds; a key left
    // out of the file keeps its default.
    Settings_SetDefaults(s);
    s.last_path[0] = 0;
    s.settings_folder[0] = 0;
    s.settings_file[0] = 0;
    s.gui_size_applied = 0;
    Crt_SeedRandom(uint32_t(Crt_TimeNow()));
    Settings_Load();
    return &s;
}

void Settings_ReadFile(Settings* s, FILE* f)
{
    if (!s || !f) return;
    char line[kLineCapacity];
    while (Crt_ReadLine(f, line, kLineCapacity))
    {
        if (line[0] == '/' || line[0] == '[') continue;
        const char* key = nullptr;
        const char* value = nullptr;
        if (!IniLine_Split(line, &key, &value)) continue;
        if (std::strcmp(key, "skin_index") == 0)
            s->skin_index = Crt_ParseInt(value);
        else if (std::strcmp(key, "gui_size") == 0)
            s->gui_size = Crt_ParseInt(value);
        else if (std::strcmp(key, "octave_numbering") == 0)
            s->octave_numbering = Crt_ParseInt(value);
        else if (std::strcmp(key, "dummy_audio_outs_vst2") == 0)
            s->dummy_audio_outs_vst2 = Crt_ParseInt(value);
        else if (std::strcmp(key, "dummy_audio_outs_vst3") == 0)
            s->dummy_audio_outs_vst3 = Crt_ParseInt(value);
        else if (std::strcmp(key, "last_path") == 0)
            std::snprintf(s->last_path, sizeof s->last_path, "%.*s", int(sizeof s->last_path) - 1, value);
    }
}

void Settings_Load()
{
    Settings& s = g_Settings;
    char appData[kPathLength];
    s.settings_folder[0] = 0;
    s.settings_file[0] = 0;
    if (!Settings_AppDataFolder(appData, kPathLength)) return;
    // ~/.config itself may not exist yet on a fresh account.
    Crt_MakeDirectory(appData);
    if (!joinName(s.settings_folder, kPathLength, appData, "Nimbrel") ||
        !joinName(s.settings_file, kPathLength, s.settings_folder, "Nimbrel.ini"))
    {
        s.settings_folder[0] = 0;
        s.settings_file[0] = 0;
        return;
    }
    Crt_MakeDirectory(s.settings_folder);

    if (FILE* f = Crt_OpenFile(s.settings_file, "r"))
    {
        Settings_ReadFile(&s, f);
        std::fclose(f);
        return;
    }
    // The folder is asked for again to learn its result: 0 or EEXIST means it is there and just
    // the file has to be made.
    const int32_t err = Crt_MakeDirectory(s.settings_folder);
    if (err != 0 && err != EEXIST)
    {
        s.settings_folder[0] = 0;
        return;
    }
    Settings_Save(&s);
}

void Settings_Save(Settings* s)
{
    if (!s || !s->settings_file[0]) return;
    // The 8 extra bytes hold ".tmp" and the terminator even after the longest settings path.
    char temp[kPathLength + 8];
    if (!joinPath(temp, int32_t(sizeof temp), s->settings_file, ".tmp")) return;
    FILE* f = Crt_OpenFile(temp, "w");
    if (!f) return;
    const char* path = s->last_path;
    const int n = std::fprintf(
        f,
        "[SETTINGS]\nskin_index=%d\ngui_size=%d\noctave_numbering=%d\n"
        "dummy_audio_outs_vst2=%d\ndummy_audio_outs_vst3=%d\n[PATH]\nlast_path=%.*s\n",
        s->skin_index, s->gui_size, s->octave_numbering, s->dummy_audio_outs_vst2, s->dummy_audio_outs_vst3,
        int(std::min(strnlen(path, kPathLength - 1), std::strcspn(path, "\r\n"))), path);
    // fclose stands first so that it runs whatever fprintf answered, and because buffered text may
    // fail to reach the disk only at that point.
    const bool written = std::fclose(f) == 0 && n > 0;
    if (!written || !Crt_ReplaceFile(temp, s->settings_file)) Crt_RemoveFile(temp);
}
