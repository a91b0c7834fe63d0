/*
 * Sets up the plug-in object around its embedded engine and implements the lock, the channel
 * buffers and the end of the editor's graphics. The constructor fixes the channel pairs and sizes
 * the channel lists; ApplyBlockSize later gives those channels their buffers, and LegalIO answers
 * from the pairs. Locking rests on three shared fields: the mutex, the holder's thread id and a
 * depth that counts only nested holds.
 */
#include "shell/iplug_base.h"

#include "core/params/settings.h"
#include "editor/infra/gui_size.h"
#include "editor/infra/skins.h"
#include "framework/igraphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// Text over 127 characters is cut; the result is always terminated.
void CopyName(char (&out)[128], const char* text)
{
    std::snprintf(out, sizeof out, "%s", text);
}

} // namespace

IPlugBase::IPlugBase()
{
    std::memset(&mEngine, 0, sizeof mEngine);
    ArpEngine = &mEngine;
    Engine = &mEngine;
    CopyName(mEffectName, kEffectName);
    CopyName(mProductName, "");
    CopyName(mMakerName, kMakerName);

    // Without the setting the pair list stays empty here, so LegalIO refuses even 0-0.
    if (g_Settings.dummy_audio_outs_vst3 == 0) return;
    int32_t maxIn = 0, maxOut = 0;
    char text[sizeof kChannelIoText];
    char* rest = nullptr;
    // strtok_r writes into its text, so it gets a copy of the constant.
    std::memcpy(text, kChannelIoText, sizeof text);
    for (char* item = strtok_r(text, " ", &rest); item; item = strtok_r(nullptr, " ", &rest))
    {
        ChannelIO pair{0, 0};
        std::sscanf(item, "%d-%d", &pair.in, &pair.out);
        mChannelIO.push_back(pair);
        maxIn = std::max(maxIn, pair.in);
        maxOut = std::max(maxOut, pair.out);
    }
    // "0-1 0-2" gives maxima 0 and 2: no input channel, two output channels.
    mInChannels.resize(size_t(maxIn));
    mOutChannels.resize(size_t(maxOut));
}

IPlugBase::~IPlugBase()
{
    DestroyEditorGraphics();
}

void IPlugBase::DestroyEditorGraphics()
{
    // A second call, as from the base destructor, finds null and does nothing.
    if (!mGraphics) return;
    // The process-wide records outlive every editor; none may keep pointing at this one.
    GuiSize_ForgetGraphics(mGraphics);
    if (g_SkinManager && g_SkinManager->mGraphics == mGraphics) g_SkinManager->mGraphics = nullptr;
    delete mGraphics;
    mGraphics = nullptr;
}

void IPlugBase::AttachEditorGraphics(IGraphics* graphics)
{
    mGraphics = graphics;
}

void IPlugBase::LockForChange()
{
    // Free, it is not ours: the holder's own test comes only when it is taken.
    if (!mMutex.try_lock())
    {
        if (HoldsLock())
        {
            // The first hold leaves the depth at 0: three nested takes make it 2, and the third
            // release frees the mutex.
            ++mLockDepth;
            return;
        }
        mMutex.lock();
    }
    mLockHolder.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void IPlugBase::UnlockAfterChange()
{
    UnlockAfterProcess();
}

bool IPlugBase::HoldsLock() const
{
    // Only the holder stores its own id here, so a relaxed read is exact for the caller.
    return mLockHolder.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void IPlugBase::ActivationHook(bool)
{
    PlugLock hold(this);
}

void IPlugBase::ApplyBlockSize(int32_t blockSize)
{
    if (blockSize == mBlockSize) return;
    for (auto* list : {&mInChannels, &mOutChannels})
        for (ShellChannel& c : *list)
        {
            c.scratch.assign(size_t(std::max(blockSize, 0)), 0.0);
            // assign may move the buffer, so the pointer is taken again after it.
            c.samples = c.scratch.data();
        }
    mBlockSize = blockSize;
}

bool IPlugBase::LegalIO(int32_t inputs, int32_t outputs) const
{
    for (const ChannelIO& pair : mChannelIO)
        if (pair.in == inputs && pair.out == outputs) return true;
    return false;
}
