#include "editor/menus/program_menu.h"

#include "core/engine/arp_engine.h"
#include "framework/igraphics.h"
#include "framework/popup_menu.h"

#include <cstdio>
#include <cstring>

namespace
{

constexpr int32_t kBlockCount = kProgramCount / kProgramMenuBlock;

struct MenuRecords
{
    PopupMenuDef root;
    PopupMenuDef blocks[kBlockCount];
};

int32_t ClampCount(int32_t count)
{
    return count < kProgramMenuMinCount ? kProgramMenuMinCount
                                        : (count > kProgramCount ? kProgramCount : count);
}

void Build(MenuRecords* menu, const ProgramList& list)
{
    const int32_t count = ClampCount(list.count);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t k = i / kProgramMenuBlock;
        char text[kNameLength + 16];
        if (i % kProgramMenuBlock == 0)
        {
            std::snprintf(text, sizeof text, "Program %03d .. %03d", kProgramMenuBlock * k + 1,
                          kProgramMenuBlock * k + kProgramMenuBlock);
            menu->root.AddItem(text, &menu->blocks[k]);
        }
        std::snprintf(text, sizeof text, "P%03d: %s", i + 1, list.names[i]);
        menu->blocks[k].AddItem(text);
    }
}

} // namespace

void ProgramList_Take(const ArpEngine* engine, ProgramList* list)
{
    // The stored byte: reading the parameter always gives its maximum.
    list->count = ClampCount(engine->BankParams[Par::NumPrograms] + 8);
    for (int32_t p = 0; p < kProgramCount; ++p)
    {
        std::memcpy(list->names[p], engine->ProgNames[p], kNameLength);
        list->names[p][kNameLength] = 0;
    }
}

int32_t ProgramMenu_Popup(IGraphics* graphics, const PixelRect& anchor, const ProgramList& list)
{
    if (!graphics) return -1;
    MenuRecords menu;
    Build(&menu, list);
    if (!graphics->PopupMenu(&menu.root, anchor)) return -1;
    for (int32_t k = 0; k < kBlockCount; ++k)
        if (menu.blocks[k].mChosen >= 0) return kProgramMenuBlock * k + menu.blocks[k].mChosen;
    return -1;
}
