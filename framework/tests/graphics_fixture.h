// A graphics context with a recording host and recording controls, for the event tests.
#pragma once

#include "framework/igraphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Writes each call of the context down as one line of text, in the order the calls come, so that
// tests can compare them as a list.
struct RecordingHost : IGraphicsHost
{
    std::vector<std::string> calls;
    std::function<void(int32_t)> onEnd; // what the host does when it hears an end
    void BeginHostParamEdit(int32_t i) override { calls.push_back("Begin(" + std::to_string(i) + ")"); }
    void EndHostParamEdit(int32_t i) override
    {
        calls.push_back("End(" + std::to_string(i) + ")");
        // Runs after the End is recorded, so calls the hook sets off are listed behind it.
        if (onEnd) onEnd(i);
    }
    void ShowHostParamMenu(int32_t i, int32_t x, int32_t y) override
    {
        calls.push_back("Menu(" + std::to_string(i) + "," + std::to_string(x) + "," + std::to_string(y) +
                        ")");
    }
    void RequestEditorResize(int32_t w, int32_t h) override
    {
        calls.push_back("Resize(" + std::to_string(w) + "x" + std::to_string(h) + ")");
    }
    void GUI_Idle() override { calls.push_back("Idle"); }
    void GUI_Layout() override { calls.push_back("Layout"); }
};

// Records every event as "name:event" into a log shared by the fixture's controls.
class RecordingControl : public IControl
{
  public:
    // A param of -1 makes a control without a parameter. The log is only pointed to, so it has to
    // outlive the control.
    RecordingControl(IGraphics* g, std::vector<std::string>* log, const char* name, PixelRect r,
                     int32_t param = -1, int32_t pages = 1)
        : IControl(nullptr, r, g, param, pages, BlendSpec{}), mLog(log), mName(name)
    {
    }
    void MouseDown(int32_t x, int32_t y, const MouseMods* m) override
    {
        rec("Down", x, y, m);
        if (onEvent) onEvent("Down");
    }
    void MouseUp(int32_t x, int32_t y, const MouseMods* m) override
    {
        rec("Up", x, y, m);
        if (onEvent) onEvent("Up");
    }
    void MouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMods*) override
    {
        add("Drag(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(dx) + "," +
            std::to_string(dy) + ")");
        if (onEvent) onEvent("Drag");
    }
    // Only recorded: onEvent is not called here, unlike for Down, Up, Drag and Wheel.
    void MouseDblClick(int32_t x, int32_t y, const MouseMods* m) override { rec("DblClick", x, y, m); }
    void MouseWheel(int32_t, int32_t, const MouseMods*, int32_t d) override
    {
        add("Wheel(" + std::to_string(d) + ")");
        if (onEvent) onEvent("Wheel");
    }
    bool KeyDown(int32_t, int32_t, int32_t key) override
    {
        add("Key(" + std::to_string(key) + ")");
        // The test chooses the answer through takesKeys; the key is in the log either way.
        return takesKeys;
    }
    void MouseOver(int32_t, int32_t, const MouseMods*) override { add("Over"); }
    void MouseOut() override { add("Out"); }
    void CaptureLost() override { add("CaptureLost"); }
    bool Draw(IGraphics*) override
    {
        add("Draw");
        return true;
    }
    void TextFromEntry(const char* text) override { add(std::string("Text(") + text + ")"); }
    void TextEntryCancelled() override
    {
        add("Cancelled");
        // The base class still does its own part here, while the other handlers only record and
        // call the hook.
        IControl::TextEntryCancelled();
    }

    bool takesKeys = false;
    // What the control does after recording a mouse event ("Down", "Up", "Drag", "Wheel").
    std::function<void(const std::string&)> onEvent;

  private:
    // A right press gives for example "box:Down(5,6,r)". A null m is allowed and counts as no
    // right button.
    void rec(const char* what, int32_t x, int32_t y, const MouseMods* m)
    {
        add(std::string(what) + "(" + std::to_string(x) + "," + std::to_string(y) + (m && m->r ? ",r" : "") +
            ")");
    }
    void add(const std::string& e) { mLog->push_back(mName + ":" + e); }
    std::vector<std::string>* mLog;
    std::string mName;
};

struct GraphicsFixture
{
    // The order of these members matters. The host and the log are built before the context and
    // destroyed after it, so the context's pointer to the host and the controls' pointer to the
    // log stay valid while it is taken down.
    RecordingHost host;
    std::vector<std::string> log;
    // The paint tests rely on this size of 100 by 80 where areas are cut at the bitmap's edge.
    IGraphics g{&host, 100, 80};

    RecordingControl* add(const char* name, PixelRect r, int32_t param = -1, int32_t pages = 1)
    {
        auto* c = new RecordingControl(&g, &log, name, r, param, pages);
        g.AddControl(c);
        return c;
    }
    // The host calls, then the control events, each in order; both lists are then cleared.
    std::vector<std::string> take()
    {
        std::vector<std::string> all = host.calls;
        all.insert(all.end(), log.begin(), log.end());
        host.calls.clear();
        log.clear();
        return all;
    }
    // Brings the shown controls to a clean state through an ordinary tick. That tick logs Idle and
    // the drawings, so both lists are emptied and the next take() holds only what the test does.
    // Hidden controls stay dirty.
    void paintAll()
    {
        g.OnTimer();
        log.clear();
        host.calls.clear();
    }
};

inline MouseMods Left()
{
    MouseMods m;
    m.l = 1;
    return m;
}
inline MouseMods Right()
{
    MouseMods m;
    m.r = 1;
    return m;
}
