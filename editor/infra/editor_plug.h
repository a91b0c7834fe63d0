// The plug-in object as the editor's controls see it: what the engine sees of it
// (PlugInterface, with Engine), what the graphics context asks of it (IGraphicsHost), the
// editor-to-engine requests and the plug-in's lock. The shell's plug-in base implements it;
// tests use a recording fake.
#pragma once

#include "core/engine/plug_interface.h"
#include "framework/igraphics_host.h"

#include <cstdint>

class IControl;

class EditorPlug : public PlugInterface, public IGraphicsHost
{
  public:
    // --- Requests, editor to engine. UI thread. Each runs an editing operation of the core
    // on the engine of the engine index (0, the plug-in's own) and refreshes the editor.
    // The bodies here do nothing; the plug-in class answers them.

    // The program menu under the control; with load set the program chosen becomes current
    // (leaving a current chain first) when the menu answers, at a later tick.
    virtual void Menu_Programs(IControl*, int32_t /*load*/) {}
    // The preset files, through the file dialog, for the program current when it opens.
    virtual void Bank_LoadFxb() {}
    virtual void Bank_SaveFxb() {}
    // The program the request acts on is the one named: a menu that opened on it may answer
    // after a playing chain made another one current.
    virtual void Program_LoadFxp(int32_t /*program*/) {}
    virtual void Program_SaveFxp(int32_t /*program*/) {}

    virtual void Bank_Init(int32_t /*engineIndex*/) {}
    virtual void Program_Copy(int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Program_Cut(int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Program_Paste(int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Program_Init(int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Program_Insert(int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Program_Delete(int32_t /*program*/, int32_t /*engineIndex*/) {}
    // Nothing when program is no longer the current one.
    virtual void Program_ShuffleSteps(int32_t /*program*/) {}
    virtual void Chain_Copy(int32_t /*chain*/, int32_t /*engineIndex*/) {}
    virtual void Chain_Cut(int32_t /*chain*/, int32_t /*engineIndex*/) {}
    virtual void Chain_Paste(int32_t /*chain*/, int32_t /*engineIndex*/) {}
    virtual void Chain_Insert(int32_t /*chain*/, int32_t /*engineIndex*/) {}
    virtual void Chain_Delete(int32_t /*chain*/, int32_t /*engineIndex*/) {}
    virtual void Chain_Init(int32_t /*chain*/, int32_t /*engineIndex*/) {}
    virtual void Chain_InitAll(int32_t /*engineIndex*/) {}
    virtual void Page_Copy(int32_t /*page*/, int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Page_Paste(int32_t /*page*/, int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Page_Init(int32_t /*page*/, int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Lane_SetDefault(int32_t /*lane*/, int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Lane_Flip(int32_t /*lane*/, int32_t /*program*/, int32_t /*engineIndex*/) {}
    virtual void Lane_Transpose(int32_t /*lane*/, int32_t /*program*/, int32_t /*engineIndex*/,
                                int32_t /*delta*/)
    {
    }
    virtual void Lane_SetAll(int32_t /*lane*/, int32_t /*program*/, int32_t /*engineIndex*/,
                             int32_t /*value*/)
    {
    }

    // The editor takes the plug-in's lock (PlugLock) through EngineLock, whose release
    // delivers what was notified under it (PlugInterface::DeliverHostNotifications).
};

// What an EngineLock does once its lock is released.
struct EngineLockDelivery
{
    EditorPlug* plug;
    ~EngineLockDelivery()
    {
        if (plug) plug->DeliverHostNotifications();
    }
};

// The editor's hold of the plug-in's lock for one change of engine or bank state, never
// across file I/O, a dialog, a menu or a call into the host:  EngineLock hold(plug);
// It is a PlugLock, so what must be done under the lock can ask for it. On release the host
// is told of the parameters the change notified. UI thread.
class EngineLock : private EngineLockDelivery, public PlugLock
{
  public:
    // The delivery base is built first and destroyed last: the lock is released before it delivers.
    explicit EngineLock(EditorPlug* plug) : EngineLockDelivery{plug}, PlugLock(plug) {}
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;
};
