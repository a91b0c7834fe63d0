// The editor's requests: the program menu, the preset files, initialising all chains, and
// the editing operations of the core on the engine of an engine index. Each takes the
// plug-in's lock for the engine's change alone; the dialogs, the menu, the file I/O and the
// calls into the host happen outside it.
#include "shell/nimbrel.h"

#include "core/bank/chain_edit.h"
#include "core/bank/edit_clipboard.h"
#include "core/bank/page_edit.h"
#include "core/bank/program_edit.h"
#include "core/engine/chain.h"
#include "core/engine/lane.h"
#include "core/engine/program.h"
#include "core/params/settings.h"
#include "core/persist/preset_file.h"
#include "core/persist/rle.h"
#include "editor/infra/settings_file.h"
#include "editor/menus/program_menu.h"
#include "framework/icontrol.h"
#include "framework/igraphics.h"
#include "framework/platform/platform.h"

#include <cstdio>
#include <cstring>

namespace
{

// The requests refresh the editor and post the operation's status text.
constexpr uint8_t kRequestFlags = Edit_Refresh | Edit_Status;
constexpr int32_t kDialogOpen = 0;
constexpr int32_t kDialogSave = 1;
constexpr int32_t kKeySelectLane = 3;

// Runs op on the engine of the index under the plug-in's lock.
template <typename Op> void OnEngine(Nimbrel* plug, int32_t engineIndex, Op&& op)
{
    ::ArpEngine* engine = plug->EngineAt(engineIndex);
    if (!engine) return;
    EngineLock hold(plug);
    op(engine);
}

// Where a preset-file dialog starts: the folder of the file chosen last, else the user's
// documents (the module's own folder may be read-only and goes with a reinstall).
void StartFolder(char* out, int32_t capacity)
{
    const char* last = g_Settings.last_path;
    const char* slash = std::strrchr(last, '/');
    if (const char* back = std::strrchr(last, '\\'); back && (!slash || back > slash)) slash = back;
    if (slash && slash - last + 1 < capacity)
    {
        std::snprintf(out, size_t(capacity), "%.*s", int(slash - last + 1), last);
        return;
    }
    if (!Platform_DocumentsFolder(out, capacity)) out[0] = 0;
}

// A preset-file request: the dialog, then, when it answers (with FileChunkLock held), the
// file operation, whose holds of the plug-in's lock (PlugLock, which delivers nothing) leave
// what the host must hear of to the delivery after it, then the chosen path kept for the
// next dialog and in the settings file, also when the operation failed, whose message stays
// in the editor until replaced. A cancelled dialog changes nothing. The operation gets the
// program current when the dialog opened: a playing chain may move on meanwhile.
template <typename FileOp>
void PresetFileRequest(Nimbrel* plug, int32_t mode, const char* proposedName, const char* extension,
                       int32_t program, FileOp fileOp)
{
    IGraphics* graphics = plug->mGraphics;
    if (!graphics) return;
    char folder[kPathLength];
    StartFolder(folder, sizeof folder);
    graphics->FileDialog(mode, folder, proposedName, extension, kPathLength,
                         [plug, program, fileOp](const char* path)
                         {
                             if (!path) return;
                             char error[kErrorTextLength] = "";
                             {
                                 std::lock_guard<std::mutex> files(FileChunkLock);
                                 fileOp(path, program, error);
                             }
                             // The host hears of the load once the file buffers are free too:
                             // a host that makes an instance from its callback loads the
                             // factory bank through them.
                             plug->DeliverHostNotifications();
                             std::snprintf(g_Settings.last_path, sizeof g_Settings.last_path, "%s", path);
                             Settings_Save(&g_Settings);
                             if (error[0]) plug->GUI_ShowMessage(error);
                         });
}

// The current program as a selection makes it, without a selection's side effects or
// notifications.
struct CurrentProgram
{
    int32_t program;
    int32_t patternShift;
};

void CurrentProgram_Set(::ArpEngine* engine, const CurrentProgram& current)
{
    engine->ActiveProgram = current.program;
    engine->BankParams[Par::CurProgram] = int8_t(current.program);
    engine->CurProgParams = engine->ProgParams[current.program];
    engine->PatternShiftAcc = current.patternShift;
}

} // namespace

::ArpEngine* Nimbrel::EngineAt(int32_t engineIndex) const
{
    return engineIndex == 0 ? mEngines[0] : nullptr;
}

void Nimbrel::Menu_Programs(IControl* control, int32_t load)
{
    if (!control || !control->mGraphics) return;
    ProgramList list;
    {
        EngineLock hold(this);
        ProgramList_Take(ArpEngine, &list);
    }
    ProgramMenu_Popup(control->mGraphics, control->mDrawRect, list,
                      [this, load](int32_t chosen)
                      {
                          if (!load) return;
                          EngineLock hold(this);
                          ::Chain_Leave(ArpEngine);
                          ::Program_Select(ArpEngine, int16_t(chosen),
                                           ProgramSelect_Refresh | ProgramSelect_Hook);
                      });
}

void Nimbrel::Bank_LoadFxb()
{
    PresetFileRequest(this, kDialogOpen, "", "fxb", 0,
                      [this](const char* path, int32_t, char* error)
                      {
                          if (!FxbFile_ReadFileChunk(&mPresetFile, path, error)) return;
                          PlugLock hold(this);
                          // The load starts from program 0; a failed one leaves the current
                          // program as the editor shows it.
                          const CurrentProgram before{ArpEngine->ActiveProgram, ArpEngine->PatternShiftAcc};
                          CurrentProgram_Set(ArpEngine, {0, 0});
                          int32_t position = 0;
                          FxbFile_LoadFileChunk(ArpEngine, &position, error);
                          if (error[0]) CurrentProgram_Set(ArpEngine, before);
                      });
}

void Nimbrel::Bank_SaveFxb()
{
    PresetFileRequest(this, kDialogSave, "Nimbrel_Bank", "fxb", 0,
                      [this](const char* path, int32_t, char* error)
                      {
                          FxbFile_BuildFileChunk(ArpEngine);
                          FxbFile_WriteFileChunk(&mPresetFile, path, error);
                      });
}

void Nimbrel::Program_LoadFxp(int32_t program)
{
    PresetFileRequest(this, kDialogOpen, "", "fxp", program,
                      [this](const char* path, int32_t program, char* error)
                      {
                          if (FxpFile_ReadFileChunk(&mPresetFile, path, error))
                              FxpFile_LoadFileChunk(ArpEngine, program, error);
                      });
}

void Nimbrel::Program_SaveFxp(int32_t program)
{
    // The program whose name is proposed is the one saved; one outside the bank is the first.
    if (program < 0 || program >= kProgramCount) program = 0;
    char name[kNameLength + 1] = "";
    {
        EngineLock hold(this);
        std::memcpy(name, ArpEngine->ProgNames[program], kNameLength);
    }
    PresetFileRequest(this, kDialogSave, name, "fxp", program,
                      [this](const char* path, int32_t program, char* error)
                      {
                          FxpFile_BuildFileChunk(ArpEngine, program);
                          FxpFile_WriteFileChunk(&mPresetFile, path, error);
                      });
}

void Nimbrel::Chain_InitAll(int32_t engineIndex)
{
    ::ArpEngine* engine = EngineAt(engineIndex);
    if (!engine) return;
    {
        EngineLock hold(this);
        for (int32_t c = 0; c < kChainCount; ++c)
            ::Chain_Init(engine, int8_t(c), 0);
        GUI_UpdateGlobals();
        GUI_UpdateProgram();
        GUI_UpdateChains();
        char text[64];
        std::snprintf(text, sizeof text, "All chains for Instance i%d were initialized", engineIndex + 1);
        GUI_ShowMessageTimed(text);
    }
    // A chain copied or cut before is gone.
    EditClipboard_Clear();
}

// --- Forwarding requests: one editing operation each, on the engine of the index.

void Nimbrel::Bank_Init(int32_t e)
{
    OnEngine(this, e, [](::ArpEngine* engine) { ::Bank_Init(engine, kRequestFlags); });
}

void Nimbrel::Program_Copy(int32_t p, int32_t e)
{
    OnEngine(this, e, [p](::ArpEngine* engine) { ::Program_Copy(engine, int8_t(p)); });
}

void Nimbrel::Program_Cut(int32_t p, int32_t e)
{
    OnEngine(this, e, [p](::ArpEngine* engine) { ::Program_Cut(engine, int8_t(p)); });
}

void Nimbrel::Program_Paste(int32_t p, int32_t e)
{
    OnEngine(this, e, [p](::ArpEngine* engine) { ::Program_Paste(engine, int8_t(p)); });
}

void Nimbrel::Program_Init(int32_t p, int32_t e)
{
    OnEngine(this, e, [p](::ArpEngine* engine) { ::Program_Init(engine, int8_t(p), 0, kRequestFlags); });
}

void Nimbrel::Program_Insert(int32_t p, int32_t e)
{
    OnEngine(this, e, [p](::ArpEngine* engine) { ::Program_Insert(engine, int8_t(p), kRequestFlags); });
}

void Nimbrel::Program_Delete(int32_t p, int32_t e)
{
    OnEngine(this, e, [p](::ArpEngine* engine) { ::Program_Delete(engine, int8_t(p), kRequestFlags); });
}

void Nimbrel::Program_ShuffleSteps(int32_t program)
{
    // The steps shuffled are the current program's: one that is no longer current is left.
    OnEngine(this, 0,
             [program](::ArpEngine* engine)
             {
                 if (engine->ActiveProgram == program) ::Program_ShuffleSteps(engine);
             });
}

void Nimbrel::Chain_Copy(int32_t c, int32_t e)
{
    OnEngine(this, e, [c](::ArpEngine* engine) { ::Chain_Copy(engine, int8_t(c)); });
}

void Nimbrel::Chain_Cut(int32_t c, int32_t e)
{
    OnEngine(this, e, [c](::ArpEngine* engine) { ::Chain_Cut(engine, int8_t(c)); });
}

void Nimbrel::Chain_Paste(int32_t c, int32_t e)
{
    OnEngine(this, e, [c](::ArpEngine* engine) { ::Chain_Paste(engine, int8_t(c)); });
}

void Nimbrel::Chain_Insert(int32_t c, int32_t e)
{
    OnEngine(this, e, [c](::ArpEngine* engine) { ::Chain_Insert(engine, int8_t(c), kRequestFlags); });
}

void Nimbrel::Chain_Delete(int32_t c, int32_t e)
{
    OnEngine(this, e, [c](::ArpEngine* engine) { ::Chain_Delete(engine, int8_t(c), kRequestFlags); });
}

void Nimbrel::Chain_Init(int32_t c, int32_t e)
{
    OnEngine(this, e, [c](::ArpEngine* engine) { ::Chain_Init(engine, int8_t(c), kRequestFlags); });
}

void Nimbrel::Page_Copy(int32_t page, int32_t p, int32_t e)
{
    OnEngine(this, e, [page, p](::ArpEngine* engine) { ::Page_Copy(engine, int8_t(page), int8_t(p)); });
}

void Nimbrel::Page_Paste(int32_t page, int32_t p, int32_t e)
{
    OnEngine(this, e, [page, p](::ArpEngine* engine) { ::Page_Paste(engine, int8_t(page), int8_t(p)); });
}

void Nimbrel::Page_Init(int32_t page, int32_t p, int32_t e)
{
    OnEngine(this, e, [page, p](::ArpEngine* engine) { ::Page_Init(engine, int8_t(page), int8_t(p)); });
}

void Nimbrel::Lane_SetDefault(int32_t lane, int32_t p, int32_t e)
{
    OnEngine(this, e, [lane, p](::ArpEngine* engine) { ::Lane_SetDefault(engine, int8_t(lane), int8_t(p)); });
}

void Nimbrel::Lane_Flip(int32_t lane, int32_t p, int32_t e)
{
    // Only the key-select lane has a flip.
    if (lane != kKeySelectLane) return;
    OnEngine(this, e, [p](::ArpEngine* engine) { ::Lane_Flip(engine, int8_t(p)); });
}

void Nimbrel::Lane_Transpose(int32_t lane, int32_t p, int32_t e, int32_t delta)
{
    OnEngine(this, e,
             [lane, p, delta](::ArpEngine* engine)
             { ::Lane_Transpose(engine, int8_t(lane), int8_t(p), int8_t(delta)); });
}

void Nimbrel::Lane_SetAll(int32_t lane, int32_t p, int32_t e, int32_t value)
{
    OnEngine(this, e,
             [lane, p, value](::ArpEngine* engine)
             { ::Lane_SetAll(engine, int8_t(lane), int8_t(p), int8_t(value)); });
}
