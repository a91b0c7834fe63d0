/*
 * Shows a program or chain name as centred, underlined text and edits it in place through the
 * graphics context's text entry. A press opens the entry on mText, and mEditing keeps the field
 * from drawing until the entry commits or is cancelled. A commit updates mText, copies it into the
 * engine's current program or chain under the engine lock, and notifies the plugin once the lock
 * is released.
 */
#include "editor/controls/name_field.h"

#include "core/engine/arp_engine.h"
#include "editor/controls/control_draw.h"
#include "editor/infra/editor_plug.h"

#include <cstdio>

namespace
{

// A stored name holds at most 47 characters and its terminator.
void storeName(char* name, const char* text)
{
    // The precision cuts longer text. The name is passed as an argument, so a percent sign in it
    // is stored as typed.
    std::snprintf(name, kNameLength, "%.*s", kNameLength - 1, text);
}

} // namespace

INimbEdit::INimbEdit(EditorPlug* plugin, IGraphics* graphics, int32_t backgroundSlot)
    : IControl(plugin, PixelRect{0, 0, 1, 1}, graphics, -1, 1, BlendSpec{0, 1.0f}), mBgSlot(backgroundSlot)
{
    mEntryLength = kNameFieldEntryLength;
}

PixelRect INimbEdit::TextRect() const
{
    const GuiSizeInfo& gs = *g_GuiSizeInfo;
    const PixelRect& r = mDrawRect;
    // Measured up from the underline so that the ink ends one pixel above it. The entry uses the
    // same rectangle as the drawn text.
    return {r.L, r.B - gs.mMedium14InkHeight - gs.mMedium14InkTop - 1, r.R, r.B};
}

bool INimbEdit::Draw(IGraphics* graphics)
{
    if (mEditing) return true;
    const PixelRect& r = mDrawRect;
    if (mBgSlot != 0) Control_Fill(graphics, r.L, r.T, r.W(), r.H(), mBgSlot, true);
    TextStyle style = Control_TextStyle("Oxanium Medium", Gui_ScaleY(14), 25, kAlignCenter);
    Control_DrawTextInside(graphics, style, mText, TextRect(), r);
    Control_Line(graphics, r.L, r.B, r.R, r.B, 26, true);
    return true;
}

void INimbEdit::MouseDown(int32_t, int32_t, const MouseMods*)
{
    const ArpEngine* engine = mPlugin ? mPlugin->Engine : nullptr;
    if (!engine || !mGraphics) return;
    if (mKind == NameField_Chain)
    {
        EngineLock hold(mPlugin);
        // With no current chain there is no name to edit, so the entry stays closed.
        if (engine->ActiveChain == -1) return;
    }
    mEditing = 1;
    TextStyle style = Control_TextStyle("Oxanium SemiBold", Gui_ScaleY(14), 6, kAlignCenter);
    style.mQuality = kTextQualityNonAntialiased;
    mGraphics->TextEntry(this, &style, TextRect(), mText);
    // An entry that could not open would leave the field hidden for good.
    if (mGraphics->TextEntryControl() != this) mEditing = 0;
}

void INimbEdit::TextFromEntry(const char* text)
{
    mEditing = 0;
    // Done before the engine is looked up, so the field shows the new text even when nothing can
    // be stored. Null becomes an empty name.
    std::snprintf(mText, sizeof mText, "%s", text ? text : "");
    SetDirty();
    ArpEngine* engine = mPlugin ? mPlugin->Engine : nullptr;
    if (!engine) return;
    if (mKind == NameField_Program)
    {
        {
            EngineLock hold(mPlugin);
            if (engine->ActiveProgram >= 0 && engine->ActiveProgram < kProgramCount)
                storeName(engine->ProgNames[engine->ActiveProgram], mText);
        }
        mPlugin->GUI_UpdateProgramName();
        mPlugin->ProgramNameHook();
        return;
    }
    // A current chain below -1 stands for a program: the name is shown, not stored.
    bool stored = false;
    {
        EngineLock hold(mPlugin);
        if (engine->ActiveChain >= 0 && engine->ActiveChain < kChainCount)
        {
            storeName(engine->ChainNames[engine->ActiveChain], mText);
            stored = true;
        }
    }
    // The name display is refreshed only after a store, but the hook runs either way.
    if (stored) mPlugin->GUI_UpdateChainName();
    mPlugin->ChainNameHook();
}

void INimbEdit::TextEntryCancelled()
{
    // mText was not touched, so the redraw brings back the old name.
    mEditing = 0;
    SetDirty();
}

void INimbEdit::TextEntryFull()
{
    if (mPlugin) mPlugin->GUI_ShowMessageTimed(kNameFieldFullMessage);
}
