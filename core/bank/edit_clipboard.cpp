/*
 * Guards one record of where the copied data lies with one mutex, and adds a second lock for a
 * paste that reads another engine.
 */
#include "core/bank/edit_clipboard.h"

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"

#include <mutex>

EditClipboard g_EditClipboard = {};

namespace
{
std::mutex g_ClipboardMutex;
}

EditClipboardLock::EditClipboardLock()
{
    g_ClipboardMutex.lock();
}
EditClipboardLock::~EditClipboardLock()
{
    g_ClipboardMutex.unlock();
}

void EditClipboard_Clear()
{
    EditClipboardLock lock;
    g_EditClipboard = EditClipboard{};
}

void EditClipboard_ForgetEngine(const ArpEngine* engine)
{
    EditClipboardLock lock;
    if (engine && g_EditClipboard.sourceEngine == engine) g_EditClipboard = EditClipboard{};
}

EditClipboard EditClipboard_Get()
{
    EditClipboardLock lock;
    return g_EditClipboard;
}

EditSourceLock::EditSourceLock(const ArpEngine* source, const ArpEngine* target)
{
    // mPlug stays null for no source or the same engine, so the destructor unlocks only what was
    // locked here.
    if (source && source != target) mPlug = source->Plug;
    if (mPlug) mPlug->LockForChange();
}

EditSourceLock::~EditSourceLock()
{
    if (mPlug) mPlug->UnlockAfterChange();
}
