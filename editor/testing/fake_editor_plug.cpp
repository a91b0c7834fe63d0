/*
 * Joins a real engine, a fake plug-in object and a headless graphics context into one editor for
 * tests. The constructor wires the engine, then fills the process-wide size, font and skin records
 * that fixtures share. Tests paint at once or tick the timer until open parts are answered.
 */
#include "editor/testing/fake_editor_plug.h"

#include "core/bank/edit_clipboard.h"
#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"

namespace
{

// The folder the build copies fonts/ and skins/ into, standing in for the module's.
const char* dataDir()
{
#ifdef NIMBREL_DATA_DIR
    return NIMBREL_DATA_DIR;
#else
    return "";
#endif
}

void prepareProcessRecords(IGraphics* graphics, int32_t guiSize)
{
    static bool fontsRegistered = false;
    if (!fontsRegistered)
    {
        Fonts_Register(graphics);
        fontsRegistered = true;
    }
    if (!g_SkinManager) SkinManager_Create();
    Skin_SetDefaults();
    GuiSize_Create();
    GuiSize_Set(guiSize);
    GuiFonts_Measure();
}

} // namespace

EditorFixture::EditorFixture(int32_t guiSize) : engine(std::make_unique<ArpEngine>())
{
    EngineFixture_Wire(engine.get(), &plug);
    // The context below takes its width and height from these records, so they must be set first.
    GuiSize_Create();
    GuiSize_Set(guiSize);
    graphics = std::make_unique<IGraphics>(&plug, g_GuiSizeInfo->mWidth, g_GuiSizeInfo->mHeight);
    graphics->SetPluginPath(dataDir());
    prepareProcessRecords(graphics.get(), guiSize);
    plug.clear();
}

EditorFixture::~EditorFixture()
{
    GuiSize_ForgetGraphics(graphics.get());
    graphics.reset();
    EditClipboard_ForgetEngine(engine.get());
}

void EditorFixture::paintAll()
{
    graphics->Paint(PixelRect{0, 0, graphics->Width(), graphics->Height()});
}

void EditorFixture::settle()
{
    // Stops early once nothing is open; the limit of 16 ends a chain that keeps opening parts.
    for (int32_t tick = 0; tick < 16 && graphics->ModalOpen(); ++tick)
        graphics->OnTimer();
}

bool EditorFixture_HasFonts()
{
    return Font_IsInstalled("Oxanium Medium");
}
