// A host's component handler with the context-menu extension, for the editor's tests and
// the check tool on every system.
#pragma once

#include "shell/testing/host_objects.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace host
{

// Records the edits and the context menus asked for and popped up, in order: "begin(55)",
// "perform(55)", "end(55)", "createContextMenu(55)", "popup(150,120)"; and the edits with
// their values and whether they came while the host was inside one of its calls into the
// plug-in (the host raises insideHostCall around them, through HostCallMark). A user's input
// noted from another thread (NoteInput) joins both records where it came: "input press 170
// 299". The callbacks come on the host's UI thread; read the records once the input is done.
class MenuComponentHandler final : public Steinberg::Vst::IComponentHandler,
                                   public Steinberg::Vst::IComponentHandler3
{
  public:
    struct Edit
    {
        // 'b' begin, 'p' perform, 'e' end; the input: 'd' a press that holds the button,
        // 'u' its release, 'i' any other action
        char kind;
        Steinberg::Vst::ParamID id;
        double value; // the perform's
        bool insideHostCall;
        std::string input = {}; // the input's action, as written
    };
    std::vector<std::string> calls;
    std::vector<Edit> edits;
    int insideHostCall = 0;
    Steinberg::IPlugView* menuView = nullptr; // the view of the last menu

    // The user's action, just before it reaches the editor's window. Any thread.
    void NoteInput(char kind, const std::string& action)
    {
        std::lock_guard<std::mutex> hold(mRecord);
        edits.push_back({kind, 0, 0.0, false, action});
        calls.push_back("input " + action);
    }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        return edit('b', id, 0.0);
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue x) override
    {
        return edit('p', id, x);
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override { return edit('e', id, 0.0); }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(Steinberg::IPlugView* view,
                                                               const Steinberg::Vst::ParamID* id) override
    {
        menuView = view;
        record("createContextMenu(" + std::to_string(id ? int64_t(*id) : -1) + ")");
        return &mMenu;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IComponentHandler3::iid))
        {
            *obj = static_cast<Steinberg::Vst::IComponentHandler3*>(this);
            return Steinberg::kResultOk;
        }
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IComponentHandler::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::Vst::IComponentHandler*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

  private:
    // The host's menu: it holds the host's own items only; popping it up is recorded.
    struct Menu final : public Steinberg::Vst::IContextMenu
    {
        explicit Menu(MenuComponentHandler* h) : handler(h) {}
        MenuComponentHandler* handler;
        Steinberg::int32 PLUGIN_API getItemCount() override { return 0; }
        Steinberg::tresult PLUGIN_API getItem(Steinberg::int32, Item&,
                                              Steinberg::Vst::IContextMenuTarget**) override
        {
            return Steinberg::kResultFalse;
        }
        Steinberg::tresult PLUGIN_API addItem(const Item&, Steinberg::Vst::IContextMenuTarget*) override
        {
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API removeItem(const Item&, Steinberg::Vst::IContextMenuTarget*) override
        {
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API popup(Steinberg::UCoord x, Steinberg::UCoord y) override
        {
            handler->record("popup(" + std::to_string(x) + "," + std::to_string(y) + ")");
            return Steinberg::kResultOk;
        }
        HOST_OBJECT_REFS(Steinberg::Vst::IContextMenu)
    } mMenu{this};

    Steinberg::tresult edit(char kind, Steinberg::Vst::ParamID id, double x)
    {
        std::lock_guard<std::mutex> hold(mRecord);
        edits.push_back({kind, id, x, insideHostCall > 0});
        calls.push_back(std::string(kind == 'b'   ? "begin"
                                    : kind == 'p' ? "perform"
                                                  : "end") +
                        "(" + std::to_string(id) + ")");
        return Steinberg::kResultOk;
    }
    void record(const std::string& call)
    {
        std::lock_guard<std::mutex> hold(mRecord);
        calls.push_back(call);
    }
    std::mutex mRecord;
};

// The host inside one of its calls into the plug-in while this lives.
struct HostCallMark
{
    explicit HostCallMark(MenuComponentHandler& h) : handler(h) { ++handler.insideHostCall; }
    ~HostCallMark() { --handler.insideHostCall; }
    HostCallMark(const HostCallMark&) = delete;
    HostCallMark& operator=(const HostCallMark&) = delete;
    MenuComponentHandler& handler;
};

} // namespace host
