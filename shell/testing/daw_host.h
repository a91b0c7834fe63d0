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
//
// Both give the plug-in a run loop whose timer Idle() fires, as the host's UI thread would.
// UI thread; reference counting is a no-op (owned on the stack).
#pragma once

#include "shell/testing/host_objects.h"
#include "shell/testing/run_loop_host.h"

#include "pluginterfaces/base/ipluginbase.h"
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

class DawHost final : public Steinberg::Vst::IComponentHandler, public DirtyMarks
{
  public:
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    std::map<ParamID, double> record;
    std::vector<std::string> edits; // "begin 41", "perform 41", "end 41", as they came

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
        component->initialize(&mRunLoop);
        controller->setComponentHandler(this);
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
        processor->setupProcessing(setup);
        component->setActive(true);
    }
    ~DawHost()
    {
        if (!component) return;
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
        component->setState(&state);
        HandStateToController(&state);
        if (mKeeping == Keeping::PlainValues)
            ReadAll(true);
        else
            for (const auto& [id, value] : project.values)
            {
                record[id] = value;
                mChanges.Add(id, 0, value);
            }
        Block();
    }

    Project Save()
    {
        if (mKeeping == Keeping::SixDigits) ReadAll(false);
        Project project;
        MemoryStream state;
        component->getState(&state);
        project.state = state.bytes;
        project.values = record;
        return project;
    }

    // One process call with what the host has to send; the outputs it reads.
    std::vector<Steinberg::Vst::Event> Block(int32_t samples = 512, EventList* in = nullptr)
    {
        EventList out;
        ParamChanges outParams;
        Steinberg::Vst::ProcessData data;
        data.numSamples = samples;
        data.inputEvents = in;
        data.outputEvents = &out;
        ParamChanges sent = mChanges;
        mChanges = ParamChanges();
        data.inputParameterChanges = &sent;
        // The first kind reads the plug-in's output parameter changes; the second gives none.
        data.outputParameterChanges = mKeeping == Keeping::PlainValues ? &outParams : nullptr;
        processor->process(data);
        for (ParamQueue& q : outParams.queues)
            if (!q.points.empty() && record.count(q.id))
            {
                record[q.id] = Keep(q.id, q.points.back().second);
                mShadow[q.id] = float(q.points.back().second);
            }
        return out.events;
    }

    // The host's UI loop goes round once: the plug-in's timer fires.
    void Idle()
    {
        if (mRunLoop.timer) mRunLoop.timer->onTimer();
    }

    // The plain value a parameter has in the host's record.
    double Plain(ParamID id) const
    {
        const double kept = record.at(id);
        return mKeeping == Keeping::PlainValues ? kept : controller->normalizedParamToPlain(id, kept);
    }

    // --- IComponentHandler
    Steinberg::tresult PLUGIN_API beginEdit(ParamID id) override
    {
        edits.push_back("begin " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override
    {
        edits.push_back("perform " + std::to_string(id));
        if (!record.count(id)) return Steinberg::kResultOk;
        record[id] = Keep(id, v);
        Send(id, Back(id, record[id]));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(ParamID id) override
    {
        edits.push_back("end " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        if (flags & Steinberg::Vst::kParamTitlesChanged) ReadInfos();
        if (flags & Steinberg::Vst::kParamValuesChanged) ReadAll(mKeeping == Keeping::PlainValues);
        return Steinberg::kResultOk;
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
    // The automatable values, and the defaults of their infos.
    void ReadInfos()
    {
        mKept.clear();
        for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) != Steinberg::kResultOk) continue;
            if (!(info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate) ||
                (info.flags & (Steinberg::Vst::ParameterInfo::kIsReadOnly |
                               Steinberg::Vst::ParameterInfo::kIsProgramChange)))
                continue;
            mKept.push_back(info.id);
            mDefaults[info.id] = info.defaultNormalizedValue;
        }
    }
    void HandStateToController(MemoryStream* loaded = nullptr)
    {
        MemoryStream own;
        MemoryStream* state = loaded;
        if (!state)
        {
            component->getState(&own);
            state = &own;
        }
        state->pos = 0;
        controller->setComponentState(state);
    }
    // Every value read into the record; with send, each one that is not what the host holds
    // goes to the processor.
    void ReadAll(bool send)
    {
        for (ParamID id : mKept)
        {
            const ParamValue x = controller->getParamNormalized(id);
            const bool changed = !mShadow.count(id) || double(mShadow[id]) != x;
            record[id] = Keep(id, x);
            mShadow[id] = float(x);
            if (send && changed) mChanges.Add(id, 0, x);
        }
    }
    double Keep(ParamID id, ParamValue x) const
    {
        if (mKeeping == Keeping::SixDigits) return RoundTo6Digits(x);
        return double(float(controller->normalizedParamToPlain(id, x)));
    }
    ParamValue Back(ParamID id, double kept) const
    {
        return mKeeping == Keeping::SixDigits ? kept : controller->plainParamToNormalized(id, kept);
    }
    // A value the host sets: on the controller, and to the processor with the next block.
    void Send(ParamID id, ParamValue x)
    {
        mShadow[id] = float(x);
        controller->setParamNormalized(id, x);
        mChanges.Add(id, 0, x);
    }

    Keeping mKeeping;
    std::vector<ParamID> mKept;
    std::map<ParamID, double> mDefaults;
    std::map<ParamID, float> mShadow; // the normalised values last sent or read
    ParamChanges mChanges;
    RunLoopHost mRunLoop; // offered as the host context
};

} // namespace host
