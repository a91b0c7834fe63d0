// The plug-in's editor: its creation, layout and idle tick, and the engine's notifications
// routed by thread. The work itself lives in editor/ (creation, notify).
#include "core/params/param_store.h"
#include "editor/controls/block_selector.h"
#include "editor/controls/matrix_editor.h"
#include "editor/creation/build_controls.h"
#include "editor/creation/gui_layout.h"
#include "editor/infra/gui_size.h"
#include "editor/notify/notifications.h"
#include "editor/notify/notify_replay.h"
#include "framework/igraphics.h"
#include "framework/platform/platform.h"
#include "shell/nimbrel.h"
#include "shell/plugin_shell.h"

namespace
{

uint32_t now(const Nimbrel* plug)
{
    return plug->mClock ? plug->mClock() : Platform_Milliseconds();
}

} // namespace

bool Nimbrel::onEditorThread() const
{
    return mEditorThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// On the editor's thread the notification changes the controls now, reading the engine
// under the plug-in's lock (held again by a caller that holds it); any other thread leaves
// it for the next tick. Nothing before the editor is built.
template <class Apply, class Post> void Nimbrel::route(Apply apply, Post post)
{
    if (!mEditorBuilt.load(std::memory_order_acquire)) return;
    if (!onEditorThread())
    {
        post();
        return;
    }
    EngineLock hold(this);
    apply();
}

template <class Apply> void Nimbrel::notify(NotifyKind kind, int32_t arg, Apply apply)
{
    route(apply, [&] { NotifyInbox_Post(&mNotifyInbox, kind, arg); });
}

void Nimbrel::GUI_Create()
{
    if (!mHasEditor) return;
    Editor_PrepareProcess();
    if (mGraphics) return;
    auto* graphics =
        new IGraphics(this, g_GuiSizeInfo->mWidth, g_GuiSizeInfo->mHeight, WindowBackend_Create());
    graphics->GetParamMap()->Clear();
    AttachEditorGraphics(graphics);
    mEditorThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    GUI_BuildControls(this, mGraphics, this);
    int32_t block = 0;
    {
        EngineLock hold(this);
        block = Param_Get(ArpEngine, Par::SelectedLayer, ArpEngine->ActiveProgram, 0);
    }
    mBlockSelector->ShowBlock(block);
    GUI_LayoutControls(*this);
    mMatrixLane.store(mMatrixEditor->mLaneParam, std::memory_order_relaxed);
    // Notifications see the editor only once it is whole.
    const uint8_t wasBuilt = mEditorBuilt.exchange(1, std::memory_order_acq_rel);
    if (!wasBuilt && ArpEngine->EngineIndex == 0)
    {
        EngineLock hold(this);
        // The new editor shows no playing page yet: the next step display lights it.
        ArpEngine->PrevPlayingPage = -1;
        ArpEngine->Plug->GUI_UpdateGlobals();
        ArpEngine->Plug->GUI_UpdateProgram();
        ArpEngine->Plug->GUI_UpdateChains();
    }
}

void Nimbrel::GUI_Layout()
{
    notify(kNotifyLayout, 0, [this] { GUI_LayoutControls(*this); });
}

void Nimbrel::GUI_Idle()
{
    if (!mGraphics || !mEditorBuilt.load(std::memory_order_acquire)) return;
    mEditorThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    const uint32_t t = now(this);
    NotifyBatch batch;
    NotifyInbox_Take(&mNotifyInbox, &batch);
    NotifyBatch_ApplySettings(batch);
    MonitorTexts texts;
    {
        // The tick only reads the bank: the host is told what others left for it, and the
        // bank is not searched for changes of the tick's own.
        PlugLock hold(this);
        NotifyBatch_Apply(batch, *this, ArpEngine, mGraphics, t);
        Monitor_Read(ArpEngine, &texts);
    }
    PluginShell_DeliverHostNotifications(this);
    Monitor_Show(*this, texts);
    Editor_TickControls(*this, t);
    mMatrixLane.store(mMatrixEditor->mLaneParam, std::memory_order_relaxed);
}

void Nimbrel::PaintBegin()
{
    LockForChange();
}

void Nimbrel::PaintEnd()
{
    UnlockAfterChange();
}

void Nimbrel::GUI_SetStepLed(int32_t led)
{
    notify(kNotifySetStepLed, led, [&] { Notify_SetStepLed(*this, led); });
}

void Nimbrel::GUI_SetPageLed(int32_t led)
{
    notify(kNotifySetPageLed, led, [&] { Notify_SetPageLed(*this, led); });
}

void Nimbrel::GUI_ShowPage(int32_t page)
{
    notify(kNotifyShowPage, page, [&] { Notify_ShowPage(*this, ArpEngine, page); });
}

void Nimbrel::GUI_SetSequencePos(int32_t pos)
{
    notify(kNotifySetSequencePos, pos, [&] { Notify_SetSequencePos(*this, pos); });
    PlugInterface::GUI_SetSequencePos(pos);
}

void Nimbrel::GUI_SelectLane(int32_t lane)
{
    notify(kNotifySelectLane, lane,
           [&]
           {
               Notify_SelectLane(*this, lane);
               mMatrixLane.store(mMatrixEditor->mLaneParam, std::memory_order_relaxed);
           });
}

void Nimbrel::GUI_ShowMessage(const char* text)
{
    route([&] { Notify_ShowMessage(*this, text, 0); },
          [&] { NotifyInbox_PostMessage(&mNotifyInbox, text, false); });
}

void Nimbrel::GUI_ShowMessageTimed(const char* text)
{
    route([&] { Notify_ShowMessage(*this, text, Message_Expiry(now(this))); },
          [&] { NotifyInbox_PostMessage(&mNotifyInbox, text, true); });
}

void Nimbrel::GUI_UpdateParam(int32_t index)
{
    route([&] { Notify_UpdateParam(*this, ArpEngine, index); },
          [&] { NotifyInbox_PostParam(&mNotifyInbox, index); });
}

void Nimbrel::GUI_UpdateProgram()
{
    notify(kNotifyUpdateProgram, 0, [&] { Notify_UpdateProgram(*this, ArpEngine); });
    PlugInterface::GUI_UpdateProgram();
}

void Nimbrel::GUI_UpdateGlobals()
{
    notify(kNotifyUpdateGlobals, 0,
           [&]
           {
               Notify_UpdateGlobals(*this, ArpEngine);
               mMatrixLane.store(mMatrixEditor->mLaneParam, std::memory_order_relaxed);
           });
}

void Nimbrel::GUI_UpdateChains()
{
    notify(kNotifyUpdateChains, 0, [&] { Notify_UpdateChains(*this, ArpEngine); });
}

void Nimbrel::GUI_UpdateProgramName()
{
    notify(kNotifyUpdateProgramName, 0, [&] { Notify_UpdateProgramName(*this, ArpEngine); });
}

void Nimbrel::GUI_UpdateChainName()
{
    notify(kNotifyUpdateChainName, 0, [&] { Notify_UpdateChainName(*this, ArpEngine); });
}

void Nimbrel::GUI_RedrawMatrix()
{
    notify(kNotifyRedrawMatrix, 0, [&] { Notify_RedrawMatrix(*this); });
}

void Nimbrel::GUI_RedrawLane(int32_t lane)
{
    route([&] { Notify_RedrawLane(*this, lane); }, [&] { NotifyInbox_PostRedrawLane(&mNotifyInbox, lane); });
}

void Nimbrel::GUI_UpdateLaneTitle(int32_t lane)
{
    route([&] { Notify_UpdateLaneTitle(*this, ArpEngine, lane); },
          [&] { NotifyInbox_PostLaneTitle(&mNotifyInbox, lane); });
}

void Nimbrel::GUI_UpdatePageButtons(int32_t page)
{
    notify(kNotifyUpdatePageButtons, page, [&] { Notify_UpdatePageButtons(*this, page); });
}

void Nimbrel::GUI_ShowParamInfo(int32_t index)
{
    notify(kNotifyShowParamInfo, index, [&] { Notify_ShowParamInfo(*this, ArpEngine, index); });
}

void Nimbrel::GUI_RedrawAll()
{
    notify(kNotifyRedrawAll, 0, [&] { Notify_RedrawAll(mGraphics); });
}

// A skin is read from its file and a new size asks the host to resize: neither while this
// thread holds the plug-in's lock.
void Nimbrel::setting(NotifyKind kind, int32_t value, void (*apply)(int32_t))
{
    if (!mEditorBuilt.load(std::memory_order_acquire)) return;
    if (onEditorThread() && !HoldsLock())
        apply(value);
    else
        NotifyInbox_Post(&mNotifyInbox, kind, value);
}

void Nimbrel::GUI_SetSkin(int32_t skin)
{
    setting(kNotifySetSkin, skin, &Editor_SetSkin);
}

void Nimbrel::GUI_SetSize(int32_t size)
{
    setting(kNotifySetSize, size, &Editor_SetSize);
}

int32_t Nimbrel::GUI_MatrixLaneParam()
{
    return mMatrixLane.load(std::memory_order_relaxed);
}
