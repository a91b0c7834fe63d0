/*
 * Keeps the list of skins and the colours the controls draw with, in one shared SkinManager.
 * SkinManager_Create sets up entry 0, the built-in skin; Skins_Scan then lists the skin files and
 * records, for each "[name]" header, its file and the offset of the section's body. Skin_Load uses
 * that record to go straight to one section, reads its colours by key and fills gaps from related
 * slots. Controls fetch the result through Skin_Color. Scanning needs mGraphics set, as the folder
 * and the file list come from it.
 */
#include "editor/infra/skins.h"

#include "core/params/param_def.h"
#include "core/params/settings.h"
#include "editor/infra/crt.h"
#include "editor/infra/ini_line.h"
#include "framework/igraphics.h"

#include <cstring>

SkinManager* g_SkinManager = nullptr;

namespace
{

SkinManager g_SkinStorage;

// Ties one index of mColors to the keys that may set it. The older key is an equal alternative:
// when a section holds both, the later line wins.
struct SlotDef
{
    int32_t slot;
    const char* key;
    const char* olderKey; // nullptr when none
    ArgbColor builtIn;
};

// The 51 slots the controls draw with, and the colours of "default (nimb)".
constexpr SlotDef kSlots[] = {
    {1, "box_LineColorNrm", "box_LineColor", {255, 146, 173, 254}},
    {2, "box_LineColorSel", nullptr, {255, 146, 173, 254}},
    {3, "box_FillColorNrm", "box_FillColor", {255, 80, 107, 200}},
    {4, "box_FillColorSel", "box_FillColorActive", {255, 76, 128, 255}},
    {5, "box_FontColorDef", "box_FontColor", {255, 176, 176, 240}},
    {6, "box_FontColorNrm", "box_FontColorActive", {255, 240, 240, 240}},
    {7, "box_LabelFontColorNrm", "box_LabelFontColorInActive", {255, 208, 208, 255}},
    {8, "box_LabelFontColorSel", "box_LabelFontColor", {255, 224, 224, 255}},
    {10, "boxArw_LineColorNrm", nullptr, {255, 146, 173, 254}},
    {11, "boxArw_LineColorSel", nullptr, {255, 146, 173, 254}},
    {12, "boxArw_FillColorNrm", nullptr, {255, 80, 107, 200}},
    {13, "boxArw_FillColorSel", nullptr, {255, 76, 128, 255}},
    {14, "boxArw_MarkColorNrm", nullptr, {255, 176, 176, 240}},
    {15, "boxArw_MarkColorSel", nullptr, {255, 240, 240, 240}},
    {16, "box_MarkColorProg", nullptr, {255, 176, 176, 240}},
    {17, "box_MarkColorBank", nullptr, {255, 80, 107, 200}},
    {20, "bar_FillColor", nullptr, {255, 4, 4, 47}},
    {21, "bar_LabelFontColorNrm", "bar_LabelFontColor", {255, 160, 160, 224}},
    {22, "bar_LabelFontColorSel", "bar_LabelFontColorHighlight", {255, 240, 240, 255}},
    {25, "editBox_FontColor", nullptr, {255, 208, 208, 255}},
    {26, "editBox_UnderlineColor", nullptr, {255, 208, 208, 255}},
    {30, "btn_FillColorNrm", "btn_FillColor", {255, 23, 69, 111}},
    {31, "btn_FillColorSel", "btn_FillColorActive", {255, 32, 128, 192}},
    {32, "btn_LineColorNrm", nullptr, {255, 146, 173, 254}},
    {33, "btn_LineColorSel", nullptr, {255, 146, 173, 254}},
    {34, "btn_FontColorNrm", "btn_FontColor", {255, 146, 173, 254}},
    {35, "btn_FontColorSel", nullptr, {255, 146, 173, 254}},
    {40, "led_BackColor", nullptr, {255, 0, 0, 0}},
    {41, "led_OnColorOuter", nullptr, {255, 177, 197, 10}},
    {42, "led_OnColorInner", nullptr, {255, 255, 255, 117}},
    {43, "led_OffColorOuter", nullptr, {255, 0, 47, 0}},
    {44, "led_OffColorInner", nullptr, {255, 0, 128, 64}},
    {50, "scr_BackColor", nullptr, {255, 5, 5, 53}},
    {51, "scr_GridBackColor", nullptr, {255, 29, 27, 55}},
    {52, "scr_LineColorBright", nullptr, {255, 239, 241, 143}},
    {53, "scr_LineColorDark", nullptr, {255, 95, 145, 91}},
    {54, "scr_LabelColorBright", nullptr, {255, 239, 241, 143}},
    {55, "scr_LabelColorDark", nullptr, {255, 95, 145, 91}},
    {56, "scr_BrickColorOn", nullptr, {255, 215, 215, 156}},
    {57, "scr_BrickColorOff", nullptr, {255, 112, 112, 96}},
    {65, "gui_BackColor", "panels_BackColor", {255, 0, 0, 22}},
    {66, "gui_OutlineColor", "panels_OutlineColor", {255, 158, 173, 217}},
    {67, "gui_BlockLabelColor", "panels_BlockLabelColor", {255, 239, 241, 143}},
    {68, "gui_TopPanelColor", "panels_TopPanelColor", {255, 22, 22, 108}},
    {69, "gui_LeftPanelColor", "panels_SettingsPanelColor", {255, 11, 11, 72}},
    {70, "gui_MainPanelColor", nullptr, {255, 11, 11, 72}},
    {71, "gui_ChainsPanelColor", nullptr, {255, 11, 11, 72}},
    {72, "gui_InfoPanelColor", "panels_InfoPanelColor", {255, 4, 4, 47}},
    {73, "gui_InfoPanelFontColor", "info_panel_LabelFontColor", {255, 160, 160, 224}},
    {74, "gui_AuthorPanelColor", nullptr, {255, 11, 11, 72}},
    {75, "gui_MChainPanelColor", nullptr, {255, 11, 11, 72}},
};

// Slot, then the slot it copies when a loaded skin left it out, in this order.
constexpr int32_t kFallbacks[][2] = {
    {2, 1},  {10, 1}, {11, 1},  {12, 30}, {13, 31}, {14, 34}, {15, 34}, {21, 7},  {16, 7},  {17, 3},
    {25, 8}, {26, 7}, {35, 34}, {32, 34}, {33, 34}, {70, 69}, {71, 69}, {74, 65}, {75, 69},
};

constexpr int32_t kScanLine = 256;    // 255 characters and the terminator
constexpr int32_t kSectionLine = 255; // 254 characters and the terminator

// Handed to the parameter code as a callback, so it checks the index itself and answers nullptr
// for a skin that is not in the list.
const char* skinName(int32_t skin)
{
    const SkinManager* m = g_SkinManager;
    return m && skin >= 0 && skin < m->mCount ? m->mNames[skin] : nullptr;
}

// All zero, alpha included, marks a slot no skin line has set. Skin_ReadSection stores alpha 255,
// so a skin's own black is {255, 0, 0, 0} and is not mistaken for a gap.
bool isUnset(const ArgbColor& c)
{
    return c.A == 0 && c.R == 0 && c.G == 0 && c.B == 0;
}

// "[name]" with its line end: the name between, cut to the slot.
void headerName(const char* line, char* out)
{
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r' || line[n - 1] == ' '))
        --n;
    if (n > 0 && line[n - 1] == ']') --n;
    // For "[Dark]" n has dropped from 6 to 5 with the bracket, so 4 characters are copied from
    // just after '['. A lone "[" leaves n at 1 and gives an empty name.
    const size_t len = n > 1 ? std::min(n - 1, size_t(kSkinNameLength - 1)) : 0;
    std::memcpy(out, line + 1, len);
    out[len] = 0;
}

} // namespace

void SkinManager_Construct(SkinManager* m)
{
    if (!m) return;
    m->mGraphics = nullptr;
    for (ArgbColor& c : m->mColors)
        c = {255, 0, 0, 0};
    m->mCurrent = 0;
    // The built-in skin takes entry 0, so the count starts at 1 and scanned skins follow from
    // index 1. A file count of -1 means the folder has not been listed yet, unlike 0, which means
    // it held nothing.
    m->mCount = 1;
    m->mFileCount = -1;
    m->mScanned = 0;
    m->mFolder.clear();
    std::memset(m->mNames, 0, sizeof m->mNames);
    std::memset(m->mFileIndex, 0, sizeof m->mFileIndex);
    std::memset(m->mSectionOffset, 0, sizeof m->mSectionOffset);
    std::memset(m->mFileNames, 0, sizeof m->mFileNames);
    std::snprintf(m->mNames[0], kSkinNameLength, "default (nimb)");
    Param_SetSkinNameSource(&skinName);
    // Skin_SetDefaults writes through g_SkinManager, so for any other object it would recolour the
    // shared one instead.
    if (m == g_SkinManager) Skin_SetDefaults();
}

SkinManager* SkinManager_Create()
{
    if (!g_SkinManager)
    {
        // The global is set before construction because the constructor loads the built-in colours
        // only into the object the global points to.
        g_SkinManager = &g_SkinStorage;
        SkinManager_Construct(g_SkinManager);
    }
    return g_SkinManager;
}

// Also the way back from a loaded skin: it restores the built-in colour of the slots in kSlots and
// makes skin 0 current.
void Skin_SetDefaults()
{
    SkinManager* m = g_SkinManager;
    if (!m) return;
    m->mCurrent = 0;
    for (const SlotDef& d : kSlots)
        m->mColors[d.slot] = d.builtIn;
}

// An unknown key changes nothing, so skin files may carry keys that no slot uses.
void Skin_SetColorByKey(const char* key, ArgbColor color)
{
    SkinManager* m = g_SkinManager;
    if (!m || !key) return;
    for (const SlotDef& d : kSlots)
        if (std::strcmp(key, d.key) == 0 || (d.olderKey && std::strcmp(key, d.olderKey) == 0))
        {
            m->mColors[d.slot] = color;
            return;
        }
}

LICE_pixel Skin_Color(int32_t slot)
{
    const SkinManager* m = g_SkinManager;
    // Without a manager, or for a slot outside the table, the answer is pixel value 0.
    if (!m || slot < 0 || slot >= kSkinSlots) return 0;
    return ArgbColor_Pixel(m->mColors[slot]);
}

// Takes an index into the listed files, not a skin index; Skin_Load translates through mFileIndex.
// With the file count still at -1 every index is refused.
FILE* Skin_OpenFile(int32_t j)
{
    const SkinManager* m = g_SkinManager;
    if (!m || j < 0 || j >= m->mFileCount || j >= kMaxSkinFiles) return nullptr;
    const std::string path = m->mFolder + m->mFileNames[j];
    // Binary: the section offsets are byte offsets, whatever the line ends.
    return Crt_OpenFile(path.c_str(), "rb");
}

void Skins_ScanFile(FILE* f, int32_t j)
{
    SkinManager* m = g_SkinManager;
    if (!m || !f) return;
    char line[kScanLine];
    while (m->mCount < kMaxSkins && Crt_ReadLine(f, line, kScanLine))
    {
        if (line[0] != '[') continue;
        // Taken after the header has been read, so the offset is that of the first line below it,
        // where Skin_ReadSection can start without meeting its own header.
        const long offset = std::ftell(f);
        if (offset < 0 || offset > INT32_MAX) return;
        headerName(line, m->mNames[m->mCount]);
        m->mSectionOffset[m->mCount] = int32_t(offset);
        m->mFileIndex[m->mCount] = j;
        // The entry counts only once name, offset and file are filled in; leaving early on a bad
        // offset keeps the half-filled entry out of the list.
        ++m->mCount;
    }
}

void Skins_Scan()
{
    SkinManager* m = g_SkinManager;
    if (!m) return;
    m->mScanned = 1;
    // The folder is listed once. Without a graphics context the count stays -1, the loop below
    // does not run, and a later call can still do the listing.
    if (m->mFileCount == -1 && m->mGraphics)
    {
        char folder[1024];
        m->mFolder = m->mGraphics->PluginPath(folder, int32_t(sizeof folder))
                         ? std::string(folder) + "skins" + kPathSeparator
                         : "";
        // A missing module folder is stored as 0 files rather than -1, so it is not asked for
        // again.
        m->mFileCount = m->mFolder.empty() ? 0
                                           : m->mGraphics->ListFiles((m->mFolder + "*.ini").c_str(),
                                                                     m->mFileNames, kMaxSkinFiles);
    }
    for (int32_t j = 0; j < m->mFileCount && m->mCount < kMaxSkins; ++j)
    {
        FILE* f = Skin_OpenFile(j);
        if (!f) break;
        Skins_ScanFile(f, j);
        std::fclose(f);
    }
    // The parameter's top value is the last skin index: the built-in skin plus three scanned ones
    // make a count of 4 and a maximum of 3.
    Param_SetSkinMax(int16_t(m->mCount - 1));
}

void Skin_ReadSection(FILE* f)
{
    if (!f) return;
    char line[kSectionLine];
    while (Crt_ReadLine(f, line, kSectionLine))
    {
        // The next header ends the section; reading on would let the following skin overwrite
        // these colours.
        if (line[0] == '[') break;
        if (line[0] == '/') continue;
        const char* key = nullptr;
        const char* value = nullptr;
        if (!IniLine_Split(line, &key, &value)) continue;
        ArgbColor c{255, 0, 0, 0};
        if (value[0] == '$')
        {
            // The '$' form holds red in its lowest byte: $FEAD92 gives red 0x92, green 0xAD and
            // blue 0xFE, that is 146, 173, 254.
            const uint32_t n = Crt_ParseHex(value + 1);
            c = {255, int32_t(n & 0xFF), int32_t((n >> 8) & 0xFF), int32_t((n >> 16) & 0xFF)};
        }
        else if (value[0] == '0' && value[1] == 'x')
        {
            // The 0x form holds red in its highest byte, so the same colour is written 0x92ADFE.
            const uint32_t n = Crt_ParseHex(value + 2);
            c = {255, int32_t((n >> 16) & 0xFF), int32_t((n >> 8) & 0xFF), int32_t(n & 0xFF)};
        }
        else
            continue;
        Skin_SetColorByKey(key, c);
    }
}

void Skin_Load(int32_t i)
{
    SkinManager* m = g_SkinManager;
    if (!m) return;
    // Index 0 is the built-in skin and has no file behind it; an index past the list, such as one
    // saved when more skins were present, is treated the same way.
    if (i < 1 || i >= m->mCount)
    {
        Skin_SetDefaults();
        return;
    }
    m->mCurrent = i;
    // Every slot is unset first, so that colours of the previous skin do not show through and the
    // fallback pass can tell which ones this section left out.
    for (ArgbColor& c : m->mColors)
        c = {0, 0, 0, 0};
    FILE* f = Skin_OpenFile(m->mFileIndex[i]);
    if (!f) return;
    if (std::fseek(f, m->mSectionOffset[i], SEEK_SET) == 0) Skin_ReadSection(f);
    std::fclose(f);
    // Runs after the whole section is read, so line order in the file does not matter. A skin
    // without gui_ChainsPanelColor (slot 71) gets its gui_LeftPanelColor (slot 69); a colour the
    // skin did set is kept.
    for (const auto& fb : kFallbacks)
        if (isUnset(m->mColors[fb[0]])) m->mColors[fb[0]] = m->mColors[fb[1]];
}
