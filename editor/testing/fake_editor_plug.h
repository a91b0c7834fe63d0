// A recording fake of the plug-in object as the editor sees it, and a fixture that gives a
// real engine and a headless graphics context at a chosen GUI size, with the process-wide
// geometry, fonts and built-in skin in place. UI thread only.
#pragma once

#include "core/testing/fake_plug.h"
#include "editor/infra/editor_plug.h"
#include "framework/igraphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FakeEditorPlug : public FakePlugOf<EditorPlug>
{
  public:
    // The lock's depth now, and how many host calls came while it was held (there must be
    // none). As the plug-in does, a host notification raised under the lock waits and is
    // delivered when the lock is released.
    int32_t lockDepth = 0;
    int32_t hostCallsUnderLock = 0;
    std::vector<int32_t> pendingHostParams;

    void NotifyHostParam(int32_t index) override
    {
        if (lockDepth > 0)
            pendingHostParams.push_back(index);
        else
            FakePlugOf<EditorPlug>::NotifyHostParam(index);
    }
    // What a test lets the lane notifications do besides being recorded: the editor's
    // answer to them, for the controls a test builds.
    std::function<void(int32_t)> onSelectLane, onUpdateLaneTitle;
    void GUI_SelectLane(int32_t l) override
    {
        FakePlugOf<EditorPlug>::GUI_SelectLane(l);
        if (onSelectLane) onSelectLane(l);
    }
    void GUI_UpdateLaneTitle(int32_t l) override
    {
        FakePlugOf<EditorPlug>::GUI_UpdateLaneTitle(l);
        if (onUpdateLaneTitle) onUpdateLaneTitle(l);
    }
    // As the plug-in's, a begin only marks the gesture open (the host hears it with the first
    // change), so it may come under the lock.
    void BeginHostParamEdit(int32_t i) override { record("BeginHostParamEdit", i); }
    void EndHostParamEdit(int32_t i) override { host("EndHostParamEdit", i); }
    void ShowHostParamMenu(int32_t i, int32_t x, int32_t y) override
    {
        host("ShowHostParamMenu", i);
        record("ShowHostParamMenuAt(" + std::to_string(x) + "," + std::to_string(y) + ")");
    }
    void RequestEditorResize(int32_t w, int32_t h) override
    {
        record("RequestEditorResize(" + std::to_string(w) + "x" + std::to_string(h) + ")");
    }
    void LockForChange() override { ++lockDepth; }
    void UnlockAfterChange() override { --lockDepth; }
    void DeliverHostNotifications() override
    {
        if (lockDepth > 0) return;
        std::vector<int32_t> pending;
        pending.swap(pendingHostParams);
        for (int32_t index : pending)
            FakePlugOf<EditorPlug>::NotifyHostParam(index);
    }

    void Menu_Programs(IControl*, int32_t load) override { record("Menu_Programs", load); }
    void Bank_LoadFxb() override { record("Bank_LoadFxb"); }
    void Bank_SaveFxb() override { record("Bank_SaveFxb"); }
    void Program_LoadFxp(int32_t program) override { record("Program_LoadFxp", program); }
    void Program_SaveFxp(int32_t program) override { record("Program_SaveFxp", program); }
    void Bank_Init(int32_t e) override { record("Bank_Init", e); }
    void Program_Copy(int32_t p, int32_t e) override { request("Program_Copy", {p, e}); }
    void Program_Cut(int32_t p, int32_t e) override { request("Program_Cut", {p, e}); }
    void Program_Paste(int32_t p, int32_t e) override { request("Program_Paste", {p, e}); }
    void Program_Init(int32_t p, int32_t e) override { request("Program_Init", {p, e}); }
    void Program_Insert(int32_t p, int32_t e) override { request("Program_Insert", {p, e}); }
    void Program_Delete(int32_t p, int32_t e) override { request("Program_Delete", {p, e}); }
    void Program_ShuffleSteps(int32_t program) override { record("Program_ShuffleSteps", program); }
    void Chain_Copy(int32_t c, int32_t e) override { request("Chain_Copy", {c, e}); }
    void Chain_Cut(int32_t c, int32_t e) override { request("Chain_Cut", {c, e}); }
    void Chain_Paste(int32_t c, int32_t e) override { request("Chain_Paste", {c, e}); }
    void Chain_Insert(int32_t c, int32_t e) override { request("Chain_Insert", {c, e}); }
    void Chain_Delete(int32_t c, int32_t e) override { request("Chain_Delete", {c, e}); }
    void Chain_Init(int32_t c, int32_t e) override { request("Chain_Init", {c, e}); }
    void Chain_InitAll(int32_t e) override { record("Chain_InitAll", e); }
    void Page_Copy(int32_t pg, int32_t p, int32_t e) override { request("Page_Copy", {pg, p, e}); }
    void Page_Paste(int32_t pg, int32_t p, int32_t e) override { request("Page_Paste", {pg, p, e}); }
    void Page_Init(int32_t pg, int32_t p, int32_t e) override { request("Page_Init", {pg, p, e}); }
    void Lane_SetDefault(int32_t l, int32_t p, int32_t e) override { request("Lane_SetDefault", {l, p, e}); }
    void Lane_Flip(int32_t l, int32_t p, int32_t e) override { request("Lane_Flip", {l, p, e}); }
    void Lane_Transpose(int32_t l, int32_t p, int32_t e, int32_t d) override
    {
        request("Lane_Transpose", {l, p, e, d});
    }
    void Lane_SetAll(int32_t l, int32_t p, int32_t e, int32_t v) override
    {
        request("Lane_SetAll", {l, p, e, v});
    }

  private:
    void host(const char* name, int32_t index)
    {
        hostCallsUnderLock += lockDepth > 0;
        record(name, index);
    }
    // "Page_Copy(2,5,0)"
    void request(const char* name, std::initializer_list<int32_t> args)
    {
        std::string s = name;
        char separator = '(';
        for (int32_t a : args)
        {
            s += separator;
            s += std::to_string(a);
            separator = ',';
        }
        s += ')';
        record(s);
    }
};

// An engine on a FakeEditorPlug, as the plug-in's constructor sets it up, and a headless
// graphics context of the GUI size's editor size on that plug. The process-wide geometry
// is set to the size and measured, the Oxanium faces are registered from the build's data
// folder and the built-in skin is current.
struct EditorFixture
{
    FakeEditorPlug plug;
    std::unique_ptr<ArpEngine> engine;
    std::unique_ptr<IGraphics> graphics;

    explicit EditorFixture(int32_t guiSize = 0);
    ~EditorFixture();
    EditorFixture(const EditorFixture&) = delete;
    EditorFixture& operator=(const EditorFixture&) = delete;

    // The headless backend's answers and records.
    HeadlessScript& script() { return graphics->Headless()->mScript; }
    // Adds a control to the context (which owns it) and returns it.
    template <class C> C* add(C* control)
    {
        graphics->AddControl(control);
        return control;
    }
    // A paint of the whole bitmap: what the next tick would draw of every dirty control.
    void paintAll();
    // The editor's ticks until the menus and boxes it opened have answered from the script
    // and their answers have run (a menu, then its question).
    void settle();
};

// True when the Oxanium faces could be registered (the set-up script fetched them).
bool EditorFixture_HasFonts();
