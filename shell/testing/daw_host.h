// A host as the DAWs on Linux hold a plug-in, for the shell's tests. It keeps a record of its
// own of every value it may automate and saves that record beside the plug-in's state; it
// writes the record back when it opens the project, hands every edit it is sent back to the
// processor through its record, and reads its values again when told to. Two kinds:
//
// - PlainValues starts from the defaults of the parameter infos, hands the component's state
//   to the controller, and keeps plain values in single precision (normalised -> plain on
//   saving, plain -> normalised on writing back) beside the last normalised value it sent or
//   read, in single precision too. Opening a project it writes its record first, then loads
//   the state, hands it to the controller, reads every value again and sends each one that
//   is not the single-precision value it holds (nearly all of them).
// - SixDigits reads every value after creation and before saving, keeps it rounded to 6
//   significant digits as its project file does, and after loading the state writes every
//   value of its record back.
// - WholeSteps is SixDigits with another record: a parameter with a step count above 1 gets the
//   range 0..stepCount in whole numbers, into which the host puts the plug-in's 0..1 value
//   (so it keeps 0 or 1), one with step count 1 is kept as a toggle, every other one to 6
//   digits. It keeps the read-only values too, and writes its whole record back to the
//   controller and the processor after loading the state.
//
// Every kind gives the plug-in a run loop whose timer Idle() fires, as the host's UI thread
// would, and shows the editor in a view on a frame that offers the same loop. The host holds a
// guard around each of its calls into the plug-in; a callback of the plug-in (an edit, a
// restart, a dirty mark) made while one runs is recorded in faults, with the call it came
// from, as the fault that crashes a host building its objects.
// UI thread; reference counting is a no-op (owned on the stack).
#pragma once

#include "framework/platform/platform.h"
#include "shell/testing/host_objects.h"
#include "shell/testing/run_loop_host.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace host
{

enum class Keeping
{
    PlainValues,
    SixDigits,
    WholeSteps,
};

// What the host saves in its project.
struct Project
{
    std::vector<uint8_t> state;
    std::map<Steinberg::Vst::ParamID, double> values; // the record: plain values or rounded ones
};

inline double RoundTo6Digits(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", x);
    return std::strtod(text, nullptr);
}

// The frame a host gives the editor's view: it offers the host's run loop.
class ViewFrame final : public Steinberg::IPlugFrame
{
  public:
    Steinberg::Linux::IRunLoop* runLoop = nullptr;
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* rect) override
    {
        if (!view || !rect) return Steinberg::kInvalidArgument;
        view->onSize(rect);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        if (runLoop && iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        {
            *obj = runLoop;
            return Steinberg::kResultOk;
        }
        if (iidEqual(iid, Steinberg::IPlugFrame::iid) || iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::IPlugFrame*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class DawHost final : public Steinberg::Vst::IComponentHandler, public DirtyMarks
{
  public:
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::IPlugView* view = nullptr; // while the editor is open
    std::map<ParamID, double> record;
    std::vector<std::string> edits;     // "begin 41", "perform 41", "end 41", as they came
    std::vector<std::string> callbacks; // every callback: "restart 1", "dirty", "perform 41", ...
    std::vector<std::string> faults;    // "restart 1 inside getParamStringByValue", ...

    // Held around each of the host's calls into the plug-in.
    struct Calling
    {
        Calling(DawHost* h, const char* what) : host(h) { host->mInside.push_back(what); }
        ~Calling() { host->mInside.pop_back(); }
        Calling(const Calling&) = delete;
        Calling& operator=(const Calling&) = delete;
        DawHost* host;
    };

    DawHost(Steinberg::IPluginFactory* factory, const Steinberg::TUID cid, Keeping keeping)
        : mKeeping(keeping)
    {
        void* obj = nullptr;
        if (factory->createInstance(cid, Steinberg::Vst::IComponent::iid, &obj) != Steinberg::kResultOk)
            return;
        component = static_cast<Steinberg::Vst::IComponent*>(obj);
        component->queryInterface(Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        component->queryInterface(Steinberg::Vst::IEditController::iid,
                                  reinterpret_cast<void**>(&controller));
        mFrame.runLoop = &mViewLoop;
        {
            Calling call(this, "initialize");
            component->initialize(&mRunLoop);
        }
        {
            Calling call(this, "setComponentHandler");
            controller->setComponentHandler(this);
        }
        ReadInfos();
        if (mKeeping == Keeping::PlainValues)
        {
            for (ParamID id : mKept)
            {
                record[id] = Keep(id, mDefaults[id]);
                mShadow[id] = float(mDefaults[id]);
            }
            HandStateToController();
        }
        else
            ReadAll(false);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512,
                                           48000.0};
        {
            Calling call(this, "setupProcessing");
            processor->setupProcessing(setup);
        }
        Calling call(this, "setActive");
        component->setActive(true);
    }
    ~DawHost()
    {
        if (!component) return;
        CloseEditor();
        Calling call(this, "shut-down");
        component->setActive(false);
        controller->setComponentHandler(nullptr);
        component->terminate();
        controller->release();
        processor->release();
        component->release();
    }
    DawHost(const DawHost&) = delete;
    DawHost& operator=(const DawHost&) = delete;

    // The project opened in this new instance.
    void Open(const Project& project)
    {
        if (mKeeping == Keeping::PlainValues)
            for (const auto& [id, value] : project.values)
            {
                record[id] = value;
                Send(id, Back(id, value));
            }
        MemoryStream state(project.state);
        {
            Calling call(this, "setState");
            component->setState(&state);
        }
        HandStateToController(&state);
        if (mKeeping == Keeping::PlainValues)
            ReadAll(true);
        else
            for (const auto& [id, value] : project.values)
            {
                record[id] = value;
                if (mKeeping == Keeping::WholeSteps)
                    Send(id, value);
                else
                    mChanges.Add(id, 0, value);
            }
        Block();
    }

    Project Save()
    {
        if (mKeeping != Keeping::PlainValues) ReadAll(false);
        Project project;
        MemoryStream state;
        {
            Calling call(this, "getState");
            component->getState(&state);
        }
        project.state = state.bytes;
        project.values = record;
        return project;
    }

    // The editor's window, as the user opens and closes it: a view on a frame that offers the
    // host's run loop, attached to the host's window (the test's editor is headless).
    bool OpenEditor()
    {
        if (view) return true;
        {
            Calling call(this, "createView");
            view = controller->createView(Steinberg::Vst::ViewType::kEditor);
        }
        if (!view) return false;
        Steinberg::ViewRect size;
        Calling call(this, "attached");
        view->setFrame(&mFrame);
        view->getSize(&size);
        static int parent = 0;
        if (view->attached(&parent, Platform_EditorWindowType()) != Steinberg::kResultOk)
        {
            view->setFrame(nullptr);
            view->release();
            view = nullptr;
            return false;
        }
        return true;
    }
    void CloseEditor()
    {
        if (!view) return;
        Calling call(this, "removed");
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }

    // Texts and values as a host's generic editor reads them.
    std::string Text(ParamID id, ParamValue x)
    {
        Calling call(this, "getParamStringByValue");
        Steinberg::Vst::String128 text{};
        controller->getParamStringByValue(id, x, text);
        std::string out;
        for (const Steinberg::Vst::TChar* c = text; *c; ++c)
            out += char(*c);
        return out;
    }
    ParamValue Read(ParamID id)
    {
        Calling call(this, "getParamNormalized");
        return controller->getParamNormalized(id);
    }
    // The user moves the host's own control of a parameter.
    void Write(ParamID id, ParamValue x)
    {
        if (record.count(id)) record[id] = Keep(id, x);
        Send(id, x);
    }

    // One process call with what the host has to send; the outputs it reads.
    std::vector<Steinberg::Vst::Event> Block(int32_t samples = 512, EventList* in = nullptr,
                                             Steinberg::Vst::ProcessContext* context = nullptr)
    {
        EventList out;
        ParamChanges outParams;
        Steinberg::Vst::ProcessData data;
        data.numSamples = samples;
        data.inputEvents = in;
        data.outputEvents = &out;
        data.processContext = context;
        ParamChanges sent = mChanges;
        mChanges = ParamChanges();
        data.inputParameterChanges = &sent;
        // The first kind reads the plug-in's output parameter changes; the second gives none.
        data.outputParameterChanges = mKeeping == Keeping::PlainValues ? &outParams : nullptr;
        {
            Calling call(this, "process");
            processor->process(data);
        }
        for (ParamQueue& q : outParams.queues)
            if (!q.points.empty() && record.count(q.id))
            {
                record[q.id] = Keep(q.id, q.points.back().second);
                mShadow[q.id] = float(q.points.back().second);
            }
        return out.events;
    }

    // The host's UI loop goes round once: the timers registered on it fire.
    void Idle()
    {
        if (mRunLoop.timer) mRunLoop.timer->onTimer();
        if (mViewLoop.timer) mViewLoop.timer->onTimer();
    }

    // The plain value a parameter has in the host's record.
    double Plain(ParamID id)
    {
        const double kept = record.at(id);
        if (mKeeping == Keeping::PlainValues) return kept;
        Calling call(this, "normalizedParamToPlain");
        return controller->normalizedParamToPlain(id, kept);
    }

    // --- IComponentHandler
    Steinberg::tresult PLUGIN_API beginEdit(ParamID id) override
    {
        Heard("begin " + std::to_string(id));
        edits.push_back("begin " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override
    {
        Heard("perform " + std::to_string(id));
        edits.push_back("perform " + std::to_string(id));
        if (!record.count(id)) return Steinberg::kResultOk;
        record[id] = Keep(id, v);
        Send(id, Back(id, record[id]));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(ParamID id) override
    {
        Heard("end " + std::to_string(id));
        edits.push_back("end " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        Heard("restart " + std::to_string(flags));
        if (flags & Steinberg::Vst::kParamTitlesChanged) ReadInfos();
        if (flags & Steinberg::Vst::kParamValuesChanged) ReadAll(mKeeping == Keeping::PlainValues);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override
    {
        Heard("dirty");
        return DirtyMarks::setDirty(state);
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (AnswerComponentHandler(this, iid, obj)) return Steinberg::kResultOk;
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

  private:
    void Heard(const std::string& what)
    {
        callbacks.push_back(what);
        if (!mInside.empty()) faults.push_back(what + " inside " + mInside.back());
    }
    // The automatable values (the third kind: the read-only ones too), and the defaults and
    // step counts of their infos.
    void ReadInfos()
    {
        Calling call(this, "getParameterInfo");
        mKept.clear();
        using Info = Steinberg::Vst::ParameterInfo;
        const Steinberg::int32 wanted =
            Info::kCanAutomate | (mKeeping == Keeping::WholeSteps ? Info::kIsReadOnly : 0);
        for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Info info{};
            if (controller->getParameterInfo(i, info) != Steinberg::kResultOk) continue;
            if (!(info.flags & wanted) || (info.flags & Info::kIsProgramChange)) continue;
            if (mKeeping != Keeping::WholeSteps && (info.flags & Info::kIsReadOnly)) continue;
            mKept.push_back(info.id);
            mDefaults[info.id] = info.defaultNormalizedValue;
            mSteps[info.id] = info.stepCount;
        }
    }
    void HandStateToController(MemoryStream* loaded = nullptr)
    {
        MemoryStream own;
        MemoryStream* state = loaded;
        if (!state)
        {
            Calling call(this, "getState");
            component->getState(&own);
            state = &own;
        }
        state->pos = 0;
        Calling call(this, "setComponentState");
        controller->setComponentState(state);
    }
    // Every value read into the record; with send, each one that is not what the host holds
    // goes to the processor.
    void ReadAll(bool send)
    {
        for (ParamID id : mKept)
        {
            const ParamValue x = Read(id);
            const bool changed = !mShadow.count(id) || double(mShadow[id]) != x;
            record[id] = Keep(id, x);
            mShadow[id] = float(x);
            if (send && changed) mChanges.Add(id, 0, x);
        }
    }
    double Keep(ParamID id, ParamValue x)
    {
        if (mKeeping == Keeping::SixDigits) return RoundTo6Digits(x);
        if (mKeeping == Keeping::WholeSteps)
        {
            const Steinberg::int32 steps = mSteps.count(id) ? mSteps[id] : 0;
            if (steps > 1) return std::round(x); // 0..steps in whole numbers, given x
            if (steps == 1) return x >= 0.5 ? 1.0 : 0.0;
            return RoundTo6Digits(x);
        }
        Calling call(this, "normalizedParamToPlain");
        return double(float(controller->normalizedParamToPlain(id, x)));
    }
    ParamValue Back(ParamID id, double kept)
    {
        if (mKeeping != Keeping::PlainValues) return kept;
        Calling call(this, "plainParamToNormalized");
        return controller->plainParamToNormalized(id, kept);
    }
    // A value the host sets: on the controller, and to the processor with the next block.
    void Send(ParamID id, ParamValue x)
    {
        mShadow[id] = float(x);
        {
            Calling call(this, "setParamNormalized");
            controller->setParamNormalized(id, x);
        }
        mChanges.Add(id, 0, x);
    }

    Keeping mKeeping;
    std::vector<ParamID> mKept;
    std::map<ParamID, double> mDefaults;
    std::map<ParamID, Steinberg::int32> mSteps;
    std::map<ParamID, float> mShadow; // the normalised values last sent or read
    ParamChanges mChanges;
    RunLoopHost mRunLoop;  // offered as the host context
    RunLoopHost mViewLoop; // the same loop, as the view's frame offers it
    ViewFrame mFrame;
    std::vector<const char*> mInside; // the host's calls into the plug-in now running
};

} // namespace host
