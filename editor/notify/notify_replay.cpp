/*
 * Carries out one batch taken from the inbox. NotifyBatch_ApplySettings picks out the skin and
 * size items, and NotifyBatch_Apply replays the others, then the parameter marks, the lane marks
 * and the message. Both walk the same items array and leave the batch unchanged, so one batch can
 * go to both, first outside the plug-in's lock and then under it.
 */
#include "editor/notify/notify_replay.h"

#include "editor/creation/gui_layout.h"
#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"
#include "editor/notify/notifications.h"
#include "framework/igraphics.h"

int32_t Message_Expiry(uint32_t nowMs)
{
    // The sum may pass the signed range, and the cast then gives a negative expiry that is still
    // valid: 0xFFFFF000 + 2000 is 0xFFFFF7D0, or -2096.
    const int32_t expiry = int32_t(nowMs + kTimedMessageMs);
    // The sum wraps to exactly 0 when nowMs is 0xFFFFF830. Taking 1 instead ends the message a
    // millisecond late rather than leaving it up for good.
    return expiry ? expiry : 1;
}

void Editor_SetSkin(int32_t skin)
{
    if (skin != 0)
        Skin_Load(skin);
    else
        Skin_SetDefaults();
    // The colour slots are the process's: every editor draws with them.
    for (int32_t i = 0; i < IGraphics_LiveCount(); ++i)
        IGraphics_Live(i)->SetAllControlsDirty();
}

void Editor_SetSize(int32_t size)
{
    GuiSize_Change(size);
}

void NotifyBatch_ApplySettings(const NotifyBatch& batch)
{
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const NotifyBatch::Item& it = batch.items[i];
        if (it.kind == kNotifySetSkin) Editor_SetSkin(it.arg);
        if (it.kind == kNotifySetSize) Editor_SetSize(it.arg);
    }
}

void NotifyBatch_Apply(const NotifyBatch& batch, EditorControls& c, const ArpEngine* engine,
                       IGraphics* graphics, uint32_t nowMs)
{
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const int32_t arg = batch.items[i].arg;
        switch (batch.items[i].kind)
        {
        case kNotifySetStepLed:
            Notify_SetStepLed(c, arg);
            break;
        case kNotifySetPageLed:
            Notify_SetPageLed(c, arg);
            break;
        case kNotifyShowPage:
            Notify_ShowPage(c, engine, arg);
            break;
        case kNotifySetSequencePos:
            Notify_SetSequencePos(c, arg);
            break;
        case kNotifySelectLane:
            Notify_SelectLane(c, arg);
            break;
        case kNotifyUpdateProgram:
            Notify_UpdateProgram(c, engine);
            break;
        case kNotifyUpdateGlobals:
            Notify_UpdateGlobals(c, engine);
            break;
        case kNotifyUpdateChains:
            Notify_UpdateChains(c, engine);
            break;
        case kNotifyUpdateProgramName:
            Notify_UpdateProgramName(c, engine);
            break;
        case kNotifyUpdateChainName:
            Notify_UpdateChainName(c, engine);
            break;
        case kNotifyRedrawMatrix:
            Notify_RedrawMatrix(c);
            break;
        case kNotifyUpdatePageButtons:
            Notify_UpdatePageButtons(c, arg);
            break;
        case kNotifyShowParamInfo:
            Notify_ShowParamInfo(c, engine, arg);
            break;
        case kNotifyRedrawAll:
            Notify_RedrawAll(graphics);
            break;
        case kNotifyLayout:
            GUI_LayoutControls(c);
            break;
        // NotifyBatch_ApplySettings acts on the first two, which must not run under the lock held
        // here.
        case kNotifySetSkin:
        case kNotifySetSize:
        case kNotifyKindCount:
            break;
        }
    }
    // Each round clears the lowest set bit, so only marked parameters cost a call, in rising index
    // order. Parameter 700 is bit 60 of word 10: 10 * 64 + 60. The loop condition also keeps
    // __builtin_ctzll from a zero word, for which its result is undefined.
    for (int32_t w = 0; w < kNotifyParamBits / 64; ++w)
        for (uint64_t bits = batch.params[w]; bits; bits &= bits - 1)
            Notify_UpdateParam(c, engine, w * 64 + __builtin_ctzll(bits));
    for (int32_t lane = 0; lane < 6; ++lane)
    {
        if (batch.redrawLanes >> lane & 1) Notify_RedrawLane(c, lane);
        if (batch.laneTitles >> lane & 1) Notify_UpdateLaneTitle(c, engine, lane);
    }
    // An untimed message passes 0, the value that means no expiry.
    if (batch.hasMessage)
        Notify_ShowMessage(c, batch.message, batch.messageTimed ? Message_Expiry(nowMs) : 0);
}
