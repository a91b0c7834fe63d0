// The program menu of the program button: one submenu per started block of 16 programs,
// titled "Program 017 .. 032", each listing "P017: name" for the programs of its block.
#pragma once

#include "core/params/param_def.h"
#include "framework/pixel_rect.h"

#include <cstdint>
#include <functional>

struct ArpEngine;
class IGraphics;

constexpr int32_t kProgramMenuBlock = 16;
constexpr int32_t kProgramMenuMinCount = 8;

// What the menu lists, copied out of the engine so that the menu never reads it while it is
// shown: the programs in use (NumPrograms + 8, held to 8..128, so a stray count never reads
// past the names or builds a ninth submenu) and their names, bounded and terminated.
struct ProgramList
{
    int32_t count;
    char names[kProgramCount][kNameLength + 1];
};

// Any thread that keeps processing out of the engine (the plug-in's lock).
void ProgramList_Take(const ArpEngine* engine, ProgramList* list);

// Shows the menu with its top left corner at the anchor's bottom left corner and returns;
// chosen gets the program picked at a later tick, nothing when the menu was dismissed. False
// when the menu could not be shown. UI thread, without the plug-in's lock.
bool ProgramMenu_Popup(IGraphics* graphics, const PixelRect& anchor, const ProgramList& list,
                       std::function<void(int32_t program)> chosen);
