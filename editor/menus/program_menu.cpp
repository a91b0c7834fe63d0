/*
 * Copies the program count and names out of the engine, builds a two-level menu from the copy and
 * turns a pick back into a 0-based program number. Taking the list and showing it are separate
 * calls because the first needs the lock and the second must run without it.
 */
#include "editor/menus/program_menu.h"

#include "core/engine/arp_engine.h"
#include "framework/igraphics.h"
#include "framework/popup_menu.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

int32_t ClampCount(int32_t count)
{
    return count < kProgramMenuMinCount ? kProgramMenuMinCount
                                        : (count > kProgramCount ? kProgramCount : count);
}

// The blocks, in order, as the root's submenus.
std::unique_ptr<PopupMenuDef> Build(const ProgramList& list)
{
    auto root = std::make_unique<PopupMenuDef>();
    PopupMenuDef* block = nullptr;
    const int32_t count = ClampCount(list.count);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t k = i / kProgramMenuBlock;
        char text[kNameLength + 16];
        // True at i = 0, so block is set before its first item. With 20 programs the second title
        // still reads 017 .. 032, while its items end at P020.
        if (i % kProgramMenuBlock == 0)
        {
            std::snprintf(text, sizeof text, "Program %03d .. %03d", kProgramMenuBlock * k + 1,
                          kProgramMenuBlock * k + kProgramMenuBlock);
            block = root->AddSubmenu(text);
        }
        std::snprintf(text, sizeof text, "P%03d: %s", i + 1, list.names[i]);
        block->AddItem(text);
    }
    return root;
}

} // namespace

void ProgramList_Take(const ArpEngine* engine, ProgramList* list)
{
    // The stored byte: reading the parameter always gives its maximum.
    list->count = ClampCount(engine->BankParams[Par::NumPrograms] + 8);
    for (int32_t p = 0; p < kProgramCount; ++p)
    {
        // Copies the full width whether or not the name ends earlier; the extra byte then
        // guarantees a terminator.
        std::memcpy(list->names[p], engine->ProgNames[p], kNameLength);
        list->names[p][kNameLength] = 0;
    }
}

bool ProgramMenu_Popup(IGraphics* graphics, const PixelRect& anchor, const ProgramList& list,
                       std::function<void(int32_t program)> chosen)
{
    if (!graphics) return false;
    std::unique_ptr<PopupMenuDef> menu = Build(list);
    // Taken before the move; the answer searches this tree, so it must outlive the answer.
    const PopupMenuDef* root = menu.get();
    return graphics->PopupMenu(std::move(menu), anchor,
                               [root, chosen = std::move(chosen)](const PopupMenuDef* picked)
                               {
                                   // The block is the root's item whose submenu holds the pick.
                                   for (int32_t k = 0; picked && k < root->NItems(); ++k)
                                       if (root->GetItem(k)->submenu == picked)
                                       {
                                           // The root holds nothing but blocks, so k is the
                                           // block's number: k = 1 and row 3 give 19, listed as
                                           // P020.
                                           if (chosen) chosen(kProgramMenuBlock * k + picked->mChosen);
                                           return;
                                       }
                               });
}
