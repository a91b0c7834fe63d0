#include "editor_sheet.h"

#include "core/engine/program.h"
#include "core/params/settings.h"
#include "editor/controls/block_selector.h"
#include "editor/notify/notify_replay.h"
#include "shell/testing/editor_fixture.h"

Nimbrel* Snapshot_Editor(const EditorShot& shot, const char* dataFolder)
{
    editortest::UseHeadlessEditors(dataFolder);
    Nimbrel* plug = Plugin_New();
    if (!plug) return nullptr;
    plug->GUI_Create();
    if (!plug->mGraphics)
    {
        plug->release();
        return nullptr;
    }
    // As the settings page's boxes would choose them, so they show what is drawn.
    g_Settings.gui_size = shot.size;
    g_Settings.skin_index = shot.skin;
    Editor_SetSize(shot.size);
    Editor_SetSkin(shot.skin);
    {
        EngineLock hold(plug);
        Program_Select(plug->ArpEngine, int16_t(shot.program), ProgramSelect_Refresh);
    }
    plug->mBlockSelector->SelectBlock(shot.page);
    // Two ticks: the monitor's texts, then whatever the first drew for the first time.
    plug->mGraphics->OnTimer();
    plug->mGraphics->SetAllControlsDirty();
    plug->mGraphics->OnTimer();
    return plug;
}
