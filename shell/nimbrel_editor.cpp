// The editor as far as it is built: the process-wide geometry and skin records, and a
// graphics context of the editor's size on the platform's window, with the fonts and the
// skin in place. The controls, their layout and the first refresh come with the whole
// editor, which replaces this file.
#include "core/params/param_def.h"
#include "core/params/settings.h"
#include "editor/infra/gui_size.h"
#include "editor/infra/settings_file.h"
#include "editor/infra/skins.h"
#include "framework/igraphics.h"
#include "shell/nimbrel.h"

namespace
{

// What the first editor of the process prepares for every later one: the fonts, the skin
// list, the skin of the settings and the text metrics.
void prepareFirstEditor(IGraphics* graphics)
{
    Fonts_Register(graphics);
    g_SkinManager->mGraphics = graphics;
    Skins_Scan();
    const int32_t skin = g_Settings.skin_index;
    if (skin < 0 || skin >= g_SkinManager->mCount)
    {
        g_Settings.skin_index = 0;
        Skin_SetDefaults();
        Settings_Save(&g_Settings);
    }
    else if (skin == 0)
        Skin_SetDefaults();
    else
        Skin_Load(skin);
    g_GuiSizeInfo->mGraphics = graphics;
    GuiFonts_Measure();
}

} // namespace

void Nimbrel::GUI_Create()
{
    if (!mHasEditor) return;
    GuiSize_Create();
    SkinManager_Create();
    if (!g_Settings.gui_size_applied)
    {
        GuiSize_Set(g_Settings.gui_size);
        g_Settings.gui_size_applied = 1;
    }
    if (mGraphics) return;
    auto* graphics =
        new IGraphics(this, g_GuiSizeInfo->mWidth, g_GuiSizeInfo->mHeight, WindowBackend_Create());
    graphics->GetParamMap()->Clear();
    AttachEditorGraphics(graphics);
    if (!g_SkinManager->mScanned) prepareFirstEditor(graphics);
    graphics->mMouseOverEnabled = 1;
}

void Nimbrel::GUI_SetSize(int32_t size)
{
    // Every open editor takes the new size, and its host is asked to follow.
    if (mGraphics) GuiSize_Change(size);
}
