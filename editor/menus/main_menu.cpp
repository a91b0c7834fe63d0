/*
 * Builds the main menu from one table of rows, shows it, and turns the picked row into a request
 * to the plug-in, a message box or an opened address. The same table serves both ways: Build makes
 * the menu tree from it, and Chosen counts through it to find the row behind a pick. The program,
 * chain and page are copied under the lock before the menu opens and travel by value to the
 * action. Between pick and action stands Question, which reads the engine under the lock again,
 * and LossQuestion_Confirm, which is called with the lock released.
 */
#include "editor/menus/main_menu.h"

#include "core/engine/arp_engine.h"
#include "core/params/settings.h"
#include "editor/infra/editor_plug.h"
#include "editor/menus/loss_question.h"
#include "framework/icontrol.h"
#include "framework/igraphics.h"
#include "framework/popup_menu.h"
#include "framework/text_encoding.h"

#include <array>
#include <cstdio>
#include <memory>

// A const array at namespace scope is private to its file by default; the extern declarations in
// main_menu.h give these four external linkage, so that header must stay included above them and
// they must stay outside the unnamed namespace.
const char kManualUrlDe[] = "https://brackwater77.invalid/nimbrel/Nimbrel_Manual_v232_DE.pdf";
const char kManualUrlRu[] = "https://brackwater77.invalid/nimbrel/Nimbrel_Manual_v232_RU.pdf";
const char kDonationUrl[] = "https://brackwater77.invalid/nimbrel/donate";
const char kDeveloperUrl[] = "https://brackwater77.invalid/";

namespace
{

// The root and its seven submenus, in the order the chosen item is looked for.
enum Menu : int8_t
{
    Menu_Root,
    Menu_Bank,
    Menu_Program,
    Menu_Chain,
    Menu_Page,
    Menu_Debug,
    Menu_Manual,
    Menu_Count,
    // Marks a row without a submenu. It must not reach an index into the menus array, which is why
    // Build tests for it first.
    Menu_None = -1,
};

enum Action : int8_t
{
    // Carried by separators and submenu titles; Run does nothing for it.
    Act_None,
    Act_BankLoad,
    Act_BankSave,
    Act_BankInit,
    Act_ProgramLoad,
    Act_ProgramSave,
    Act_ProgramCopy,
    Act_ProgramCut,
    Act_ProgramPaste,
    Act_ProgramInsert,
    Act_ProgramDelete,
    Act_ProgramInit,
    Act_ProgramShuffle,
    Act_ChainCopy,
    Act_ChainCut,
    Act_ChainPaste,
    Act_ChainInsert,
    Act_ChainDelete,
    Act_ChainInit,
    Act_ChainInitAll,
    Act_PageCopy,
    Act_PagePaste,
    Act_PageInit,
    Act_SettingsFolder,
    Act_GuiApi,
    Act_PluginPath,
    Act_HostPath,
    Act_PatchVersion,
    Act_ManualEn,
    Act_ManualDe,
    Act_ManualRu,
    Act_Donation,
    Act_Website,
};

// One row per item, menu by menu in order; no text is a separator.
struct Item
{
    // The menu this row stands in, not the one it opens.
    Menu menu;
    const char* text;
    // The menu this row opens, or Menu_None for a separator and for an item that acts.
    Menu submenu;
    Action action;
};

// A row's position among the rows of its own menu, separators included, is the index a pick
// reports. In the Program menu "Initialize" is row 9, because the separators at 2 and 8 count.
// Moving a row therefore needs no change in Chosen, but the tests name rows by these positions.
constexpr Item kItems[] = {
    {Menu_Root, "Bank", Menu_Bank, Act_None},
    {Menu_Root, "Program", Menu_Program, Act_None},
    {Menu_Root, "Chain", Menu_Chain, Act_None},
    {Menu_Root, "Page", Menu_Page, Act_None},
    {Menu_Root, nullptr, Menu_None, Act_None},
    {Menu_Root, "Debug info", Menu_Debug, Act_None},
    {Menu_Root, nullptr, Menu_None, Act_None},
    {Menu_Root, "Open Manual (pdf)", Menu_Manual, Act_None},
    {Menu_Root, nullptr, Menu_None, Act_None},
    {Menu_Root, "Make a Donation", Menu_None, Act_Donation},
    {Menu_Root, "Developer's website", Menu_None, Act_Website},

    {Menu_Bank, "Load from file (*.fxb)", Menu_None, Act_BankLoad},
    {Menu_Bank, "Save to file (*.fxb)", Menu_None, Act_BankSave},
    {Menu_Bank, nullptr, Menu_None, Act_None},
    {Menu_Bank, "Initialize", Menu_None, Act_BankInit},

    {Menu_Program, "Load from file (*.fxp)", Menu_None, Act_ProgramLoad},
    {Menu_Program, "Save to file (*.fxp)", Menu_None, Act_ProgramSave},
    {Menu_Program, nullptr, Menu_None, Act_None},
    {Menu_Program, "Copy ... ", Menu_None, Act_ProgramCopy},
    {Menu_Program, "Cut ...", Menu_None, Act_ProgramCut},
    {Menu_Program, "Paste", Menu_None, Act_ProgramPaste},
    {Menu_Program, "Insert initial", Menu_None, Act_ProgramInsert},
    {Menu_Program, "Delete", Menu_None, Act_ProgramDelete},
    {Menu_Program, nullptr, Menu_None, Act_None},
    {Menu_Program, "Initialize", Menu_None, Act_ProgramInit},
    {Menu_Program, "Shuffle steps", Menu_None, Act_ProgramShuffle},

    {Menu_Chain, "Copy ...", Menu_None, Act_ChainCopy},
    {Menu_Chain, "Cut ...", Menu_None, Act_ChainCut},
    {Menu_Chain, "Paste", Menu_None, Act_ChainPaste},
    {Menu_Chain, "Insert initial", Menu_None, Act_ChainInsert},
    {Menu_Chain, "Delete ", Menu_None, Act_ChainDelete},
    {Menu_Chain, nullptr, Menu_None, Act_None},
    {Menu_Chain, "Initialize", Menu_None, Act_ChainInit},
    {Menu_Chain, "Initialize all chains", Menu_None, Act_ChainInitAll},

    {Menu_Page, "Copy ...", Menu_None, Act_PageCopy},
    {Menu_Page, "Paste", Menu_None, Act_PagePaste},
    {Menu_Page, nullptr, Menu_None, Act_None},
    {Menu_Page, "Initialize", Menu_None, Act_PageInit},

    {Menu_Debug, "Open settings.ini location", Menu_None, Act_SettingsFolder},
    {Menu_Debug, "pGraphics->GetGUIAPI()", Menu_None, Act_GuiApi},
    {Menu_Debug, "pGraphics->PluginPath()", Menu_None, Act_PluginPath},
    {Menu_Debug, "pGraphics->HostPath()", Menu_None, Act_HostPath},
    {Menu_Debug, "ArpEngine->PatchVer_loaded", Menu_None, Act_PatchVersion},

    {Menu_Manual, "English (EN)", Menu_None, Act_ManualEn},
    {Menu_Manual, "Deutsch (DE)", Menu_None, Act_ManualDe},
    {Menu_Manual, "Russian (RU)", Menu_None, Act_ManualRu},
};

// Appended directly to the plug-in's folder, which has to end with its separator.
constexpr char kManualFileEn[] = "Nimbrel_Manual_v232_EN.pdf";
// The box adds what failed: "Can't open URL: no internet connection detected".
constexpr char kCantOpenUrl[] = "Can't open URL";
// Bytes for the prefix and the path together, terminator included.
constexpr int32_t kErrorLength = 256;
constexpr int32_t kFolderLength = 1024;

// The tree of one showing: the root owns the submenus, each reached here by its menu.
struct MenuRecords
{
    // Handed over when the menu is shown; the pointers below stay good because moving the
    // unique_ptr does not move the record it owns.
    std::unique_ptr<PopupMenuDef> root = std::make_unique<PopupMenuDef>();
    // Null until Build has run, which fills an entry for every menu before the root.reaches the
    // screen.
    std::array<PopupMenuDef*, Menu_Count> menus = {};
};

// Fills the tree and the pointers to its menus in one pass over the table.
void Build(MenuRecords* records)
{
    records->menus[Menu_Root] = records->root.get();
    // The root's rows come first, so every submenu exists before its own rows.
    for (const Item& item : kItems)
    {
        PopupMenuDef& menu = *records->menus[size_t(item.menu)];
        // Tested before the submenu, since a separator row also carries Menu_None and would
        // otherwise be added as an item with a null text.
        if (!item.text)
            menu.AddSeparator();
        else if (item.submenu == Menu_None)
            menu.AddItem(item.text);
        else
            records->menus[size_t(item.submenu)] = menu.AddSubmenu(item.text);
    }
}

// The row of the picked item in the record that holds it.
const Item* Chosen(const std::array<PopupMenuDef*, Menu_Count>& menus, const PopupMenuDef* chosen)
{
    // Finds which menu the pick was made in by comparing addresses. A null pointer, as for a
    // dismissed menu, matches none of the filled entries and ends in the null return.
    for (int32_t m = 0; m < Menu_Count; ++m)
    {
        if (menus[size_t(m)] != chosen) continue;
        // A copy to count down, lowered only by rows of this menu because the menu test comes
        // first. For index 6 in the Chain menu the six rows from "Copy ..." to the separator take
        // it to 0, and "Initialize" is returned.
        int32_t index = chosen->mChosen;
        for (const Item& item : kItems)
            if (item.menu == m && index-- == 0) return &item;
        // Reached when the index fits no row of the menu; a negative one only moves further from
        // 0.
        return nullptr;
    }
    return nullptr;
}

// What the requests are run for, each as its low byte, read under the lock.
struct Targets
{
    // Never changed here: each request that takes an engine index gets 0.
    int32_t engineIndex = 0; // the plug-in's one engine
    int32_t program = 0;
    // Also what a chain of -1 in the engine gives, so requests must expect a negative chain.
    int32_t chain = -1;
    int32_t page = 0;
    int32_t patchVersion = 0;
};

// Copies the values out so that nothing later depends on the engine staying as it was. Without an
// engine the defaults go out: program 0, chain -1, page 0.
Targets ReadTargets(EditorPlug* plug)
{
    Targets t;
    const ArpEngine* engine = plug->Engine;
    if (!engine) return t;
    EngineLock hold(plug);
    // The cast keeps the low byte as a signed number: 127 stays 127, -1 stays -1, and 255 would
    // become -1.
    t.program = int8_t(engine->ActiveProgram);
    t.chain = int8_t(engine->ActiveChain);
    t.page = int8_t(engine->SelectedPage);
    t.patchVersion = engine->PatchVer_loaded;
    return t;
}

// The opener gets the path in its own UTF-8 bytes; only the copy inside the error text is turned
// into Latin-1 for the box.
void OpenFile(IGraphics* graphics, const char* path, const char* title)
{
    // The message holds at most 255 characters and what failed; a longer path is cut.
    constexpr char kCantOpen[] = "Can't open file ";
    char error[kErrorLength];
    std::snprintf(error, sizeof error, "%s", kCantOpen);
    // The path starts at offset 16, over the prefix's terminator. That leaves 240 bytes, so up to
    // 239 characters of path follow the 16 of the prefix, 255 in all.
    Text_Utf8ToLatin1(path, error + sizeof kCantOpen - 1, int32_t(sizeof error - sizeof kCantOpen + 1));
    graphics->OpenUrl(path, title, nullptr, error);
}

// The member pointer lets one function serve both the plug-in's and the host's folder.
void ShowFolder(IGraphics* graphics, bool (IGraphics::*folder)(char*, int32_t) const, const char* caption)
{
    char path[kFolderLength];
    // On failure the buffer is made an empty string, so the box still appears, with its caption
    // and no text.
    if (!(graphics->*folder)(path, sizeof path)) path[0] = 0;
    char shown[kFolderLength];
    // The same size is enough, as Latin-1 text is never longer than the UTF-8 it came from: a
    // two-byte character becomes one byte.
    Text_Utf8ToLatin1(path, shown, sizeof shown);
    graphics->MessageDialog(shown, caption, 0);
}

// What an action would destroy that is not yet initial, worked out under the lock; an
// empty text asks nothing.
LossQuestion Question(Action action, const Targets& t, EditorPlug* plug)
{
    // Zeroed, so the text is empty and the action runs unasked when there is no engine or no case
    // below matches.
    LossQuestion q{};
    const ArpEngine* engine = plug->Engine;
    if (!engine) return q;
    {
        // Held only within this block: the caller passes the result straight to
        // LossQuestion_Confirm, which must run without the lock.
        EngineLock hold(plug);
        switch (action)
        {
        case Act_BankInit:
            LossQuestion_BankInit(engine, &q);
            break;
        case Act_ProgramInit:
            LossQuestion_ProgramInit(engine, t.program, &q);
            break;
        case Act_ProgramInsert:
            LossQuestion_ProgramInsert(engine, t.program, &q);
            break;
        case Act_ProgramDelete:
            LossQuestion_ProgramDelete(engine, t.program, &q);
            break;
        case Act_PageInit:
            LossQuestion_PageInit(engine, t.page, t.program, &q);
            break;
        case Act_ChainInit:
            LossQuestion_ChainInit(engine, t.chain, &q);
            break;
        case Act_ChainInsert:
            LossQuestion_ChainInsert(engine, t.chain, &q);
            break;
        case Act_ChainDelete:
            LossQuestion_ChainDelete(engine, t.chain, &q);
            break;
        case Act_ChainInitAll:
            LossQuestion_ChainInitAll(engine, &q);
            break;
        // The remaining actions, cut and paste among them, get no question here.
        default:
            break;
        }
    }
    return q;
}

// Called without the lock, since each request that changes the engine takes it for itself. It may
// run some ticks after the pick, so it works from the copied targets and does not ask the engine
// what is current.
void Run(Action action, const Targets& t, EditorPlug* plug, IGraphics* graphics)
{
    switch (action)
    {
    case Act_None:
        break;
    case Act_BankLoad:
        plug->Bank_LoadFxb();
        break;
    case Act_BankSave:
        plug->Bank_SaveFxb();
        break;
    case Act_BankInit:
        plug->Bank_Init(t.engineIndex);
        break;
    case Act_ProgramLoad:
        plug->Program_LoadFxp(t.program);
        break;
    case Act_ProgramSave:
        plug->Program_SaveFxp(t.program);
        break;
    case Act_ProgramCopy:
        plug->Program_Copy(t.program, t.engineIndex);
        break;
    case Act_ProgramCut:
        plug->Program_Cut(t.program, t.engineIndex);
        break;
    case Act_ProgramPaste:
        plug->Program_Paste(t.program, t.engineIndex);
        break;
    case Act_ProgramInsert:
        plug->Program_Insert(t.program, t.engineIndex);
        break;
    case Act_ProgramDelete:
        plug->Program_Delete(t.program, t.engineIndex);
        break;
    case Act_ProgramInit:
        plug->Program_Init(t.program, t.engineIndex);
        break;
    case Act_ProgramShuffle:
        plug->Program_ShuffleSteps(t.program);
        break;
    case Act_ChainCopy:
        plug->Chain_Copy(t.chain, t.engineIndex);
        break;
    case Act_ChainCut:
        plug->Chain_Cut(t.chain, t.engineIndex);
        break;
    case Act_ChainPaste:
        plug->Chain_Paste(t.chain, t.engineIndex);
        break;
    case Act_ChainInsert:
        plug->Chain_Insert(t.chain, t.engineIndex);
        break;
    case Act_ChainDelete:
        plug->Chain_Delete(t.chain, t.engineIndex);
        break;
    case Act_ChainInit:
        plug->Chain_Init(t.chain, t.engineIndex);
        break;
    case Act_ChainInitAll:
        plug->Chain_InitAll(t.engineIndex);
        break;
    case Act_PageCopy:
        plug->Page_Copy(t.page, t.program, t.engineIndex);
        break;
    case Act_PagePaste:
        plug->Page_Paste(t.page, t.program, t.engineIndex);
        break;
    case Act_PageInit:
        plug->Page_Init(t.page, t.program, t.engineIndex);
        break;
    case Act_SettingsFolder:
        // With no folder set, a box says so instead of an empty path going to the opener.
        if (g_Settings.settings_folder[0])
            OpenFile(graphics, g_Settings.settings_folder, "settings.ini location");
        else
            graphics->MessageDialog("settings.ini path not defined", "settings.ini location", 0);
        break;
    case Act_GuiApi:
        graphics->MessageDialog(graphics->GetGUIAPI(), "GUI API request", 0);
        break;
    case Act_PluginPath:
        ShowFolder(graphics, &IGraphics::PluginPath, "Plugin path request");
        break;
    case Act_HostPath:
        ShowFolder(graphics, &IGraphics::HostPath, "Host path request");
        break;
    case Act_PatchVersion:
    {
        // A 32-bit number needs at most 11 characters and the terminator, so it is never cut.
        char text[16];
        std::snprintf(text, sizeof text, "%d", t.patchVersion);
        graphics->MessageDialog(text, "Loaded bank/patch version", 0);
        break;
    }
    case Act_ManualEn:
    {
        // Room for the longest folder and the whole file name, so the joined path is not cut.
        char path[kFolderLength + sizeof kManualFileEn] = "";
        char folder[kFolderLength];
        // Without a folder the path stays empty, and the box from OpenFile reports the failure;
        // the bare file name is never tried on its own.
        if (graphics->PluginPath(folder, sizeof folder) && folder[0])
            std::snprintf(path, sizeof path, "%s%s", folder, kManualFileEn);
        OpenFile(graphics, path, "OpenURL");
        break;
    }
    case Act_ManualDe:
        graphics->OpenUrl(kManualUrlDe, "OpenURL", nullptr, kCantOpenUrl);
        break;
    case Act_ManualRu:
        graphics->OpenUrl(kManualUrlRu, "OpenURL", nullptr, kCantOpenUrl);
        break;
    case Act_Donation:
        graphics->OpenUrl(kDonationUrl, "OpenURL", nullptr, kCantOpenUrl);
        break;
    case Act_Website:
        graphics->OpenUrl(kDeveloperUrl, "OpenURL", nullptr, kCantOpenUrl);
        break;
    }
}

} // namespace

void MainMenu_Popup(IControl* button)
{
    if (!button || !button->mGraphics || !button->mPlugin) return;
    EditorPlug* plug = button->mPlugin;
    IGraphics* graphics = button->mGraphics;
    // Lives only until this function returns, while the answer comes at a later tick; that is why
    // the answer holds its own copy of the pointer array.
    MenuRecords records;
    Build(&records);
    // The program, chain and page the menu is shown for: a playing chain may move on meanwhile.
    const Targets t = ReadTargets(plug);
    // An action that would destroy what is not yet initial runs after the user says yes.
    auto answer = [menus = records.menus, t, plug, graphics](const PopupMenuDef* chosen)
    {
        const Item* item = Chosen(menus, chosen);
        if (!item) return;
        const Action action = item->action;
        // The question looks at the engine as it is now, but for the program, chain and page taken
        // when the menu opened. The inner function copies what it needs, as a yes may come after
        // the answer itself has ended. Both plug and graphics are plain pointers and must still be
        // valid then.
        LossQuestion_Confirm(graphics, Question(action, t, plug),
                             [action, t, plug, graphics] { Run(action, t, plug, graphics); });
    };
    graphics->PopupMenu(std::move(records.root), button->mDrawRect, answer);
}
