// What the graphics context asks of the plug-in object that owns it. The plug-in base
// implements it; tests use a recording fake. Every call comes on the UI thread.
#pragma once

#include <cstdint>

class IGraphicsHost
{
  public:
    virtual ~IGraphicsHost() = default;

    // The host's edit gesture of an id (a parameter index or another host id) that a press
    // holds (IGraphics::HoldHostEdit): begun when the press holds it, ended when the press
    // ends. A begin may come while the plug-in's lock is held, since the host hears it only
    // with the first change; an end never does.
    virtual void BeginHostParamEdit(int32_t index) = 0;
    virtual void EndHostParamEdit(int32_t index) = 0;
    // The host's context menu for a parameter, at a position in the editor window.
    virtual void ShowHostParamMenu(int32_t index, int32_t x, int32_t y) = 0;
    // The editor's size changed; the host is asked to follow.
    virtual void RequestEditorResize(int32_t width, int32_t height) = 0;
    // The window's 33 ms tick, before the dirty controls are painted.
    virtual void GUI_Idle() {}
    // Around the drawing of each control in a paint: what it shows may be changed by another
    // thread of the host, which the host holds still meanwhile.
    virtual void PaintBegin() {}
    virtual void PaintEnd() {}
    // The editor geometry changed under this editor (a GUI size chosen in another editor):
    // place the controls again.
    virtual void GUI_Layout() {}
};
