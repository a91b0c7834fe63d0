// Skins: every colour the editor draws is a slot of SkinManager::mColors. Skin 0 is the
// built-in "default (nimb)"; skins 1 and up come from the *.ini files in the skins/ folder
// beside the module, one skin per "[name]" section of "key = colour" lines:
//
//   [Night]
//   // a comment
//   box_LineColorNrm = 0x92ADFE     0x RRGGBB
//   box_FillColorNrm = $C86B50      $ BBGGRR
//
// Files are taken in name order (so skin numbers stay stable), skins within a file in the
// order of their headers. A loaded skin that leaves a slot out gets its fallback slot's
// colour, or transparent black when it has none. Limits: 16 files, 128 skins with the
// built-in one, 63 characters per name; more is ignored. UI thread only.
#pragma once

#include "framework/lice.h"

#include <cstdint>
#include <cstdio>
#include <string>

class IGraphics;

struct ArgbColor
{
    int32_t A, R, G, B;
};

inline LICE_pixel ArgbColor_Pixel(const ArgbColor& c)
{
    return LICE_ARGB(uint32_t(c.A), uint32_t(c.R), uint32_t(c.G), uint32_t(c.B));
}

constexpr int32_t kSkinSlots = 100;
constexpr int32_t kMaxSkins = 128;
constexpr int32_t kMaxSkinFiles = 16;
constexpr int32_t kSkinNameLength = 64;

struct SkinManager
{
    IGraphics* mGraphics;
    ArgbColor mColors[kSkinSlots];
    int32_t mCurrent;
    int32_t mCount;
    int32_t mFileCount; // -1 before the folder was listed
    uint8_t mScanned;
    std::string mFolder;
    char mNames[kMaxSkins][kSkinNameLength];
    int32_t mFileIndex[kMaxSkins];
    int32_t mSectionOffset[kMaxSkins]; // the byte after the skin's header line
    char mFileNames[kMaxSkinFiles][kSkinNameLength];
};

// nullptr until the first editor build creates it; never freed.
extern SkinManager* g_SkinManager;

// Creates the record on first call, constructed as below; later calls return it.
SkinManager* SkinManager_Create();
// The constructor: slots opaque black, only the built-in skin, the folder not listed yet,
// then Skin_SetDefaults. Also gives the parameter texts of 951 their skin names.
void SkinManager_Construct(SkinManager* m);

// The built-in skin: mCurrent 0 and its 51 colours; other slots keep their values.
void Skin_SetDefaults();

// Lists the skin files and registers every skin in them; sets the maximum of parameter 951
// to the skin count - 1. Once per process.
void Skins_Scan();

// Skin file j for reading, or nullptr when j is not a listed file.
FILE* Skin_OpenFile(int32_t j);

// Loads skin i from its file; an index that is no file skin gives the built-in skin.
void Skin_Load(int32_t i);

// The slot of a current or older key gets the colour; unknown keys are ignored.
void Skin_SetColorByKey(const char* key, ArgbColor color);

// The current colour of a slot as a pixel; transparent black outside the table.
LICE_pixel Skin_Color(int32_t slot);

// The readers of the two operations above on an open file; exposed for tests and the fuzz
// target. Skins_ScanFile registers the skins of file j; Skin_ReadSection reads colour
// lines up to the next header.
void Skins_ScanFile(FILE* f, int32_t j);
void Skin_ReadSection(FILE* f);
