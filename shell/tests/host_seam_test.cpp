// The seam between the plug-in and its host: no callback while one of the host's calls runs,
// what waited reaching the host at the plug-in's next tick, and a host that cannot cut the
// bank by writing back the sizes it reads.
#include "shell/host_calls.h"
#include "shell/testing/daw_host.h"
#include "shell/testing/editor_fixture.h"
#include "shell/testing/run_loop_host.h"
#include "shell/tests/shell_fixture.h"

#include "core/engine/chain.h"
#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "editor/controls/value_box.h"
#include "shell/testing/editor_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace shelltest;

namespace
{

bool Heard(const std::vector<std::string>& calls, const std::string& what)
{
    return std::find(calls.begin(), calls.end(), what) != calls.end();
}

// A handler that dies on any callback while its host builds its parameter objects, as a
// host does that reads every text and value while it sets the plug-in up.
class BuildingHost final : public Steinberg::Vst::IComponentHandler, public host::DirtyMarks
{
  public:
    bool building = false;
    std::vector<std::string> deaths; // the callbacks that came while building
    int32_t restarts = 0;
    std::vector<std::string> heard; // every callback

    tresult PLUGIN_API beginEdit(ParamID id) override { return Callback("begin", id); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue) override { return Callback("perform", id); }
    tresult PLUGIN_API endEdit(ParamID id) override { return Callback("end", id); }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        ++restarts;
        return Callback("restart", ParamID(flags));
    }
    tresult PLUGIN_API setDirty(TBool state) override
    {
        Callback("dirty", 0);
        return DirtyMarks::setDirty(state);
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (host::AnswerComponentHandler(this, iid, obj)) return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // The host's parameter objects: each one's info, text of its default, value and text of
    // that value.
    void Build(IEditController* controller)
    {
        building = true;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            controller->getParameterInfo(i, info);
            String128 text{};
            controller->getParamStringByValue(info.id, info.defaultNormalizedValue, text);
            const ParamValue x = controller->getParamNormalized(info.id);
            controller->getParamStringByValue(info.id, x, text);
            controller->normalizedParamToPlain(info.id, x);
        }
        building = false;
    }

  private:
    tresult Callback(const char* what, ParamID id)
    {
        heard.push_back(std::string(what) + " " + std::to_string(id));
        if (building) deaths.push_back(heard.back());
        return kResultOk;
    }
};

// Lets a chain play until it has moved to another program, on the audio thread's path.
void PlayChainToNextProgram(Plugin& p, bool withOutputs)
{
    ArpEngine* e = p.plug->ArpEngine;
    {
        PlugLock hold(p.plug);
        Param_Set(e, Par::CurChain, e->ActiveProgram, 0, 0);
        Chain_OnSelect(e);
    }
    ProcessContext context = host::Transport(48000.0, 240.0, 0.0, true);
    host::EventList keys;
    keys.NoteOn(0, 0, 60, 0.8f);
    const int32_t before = e->ActiveProgram;
    for (int32_t block = 0; block < 4000 && e->ActiveProgram == before; ++block)
    {
        host::ParamChanges out;
        p.Process(512, block == 0 ? &keys : nullptr, &context, nullptr, withOutputs ? &out : nullptr);
        context.projectTimeSamples += 512;
        context.projectTimeMusic += 512.0 / 48000.0 * 4.0;
    }
    ASSERT_NE(e->ActiveProgram, before) << "the chain moved on";
}

} // namespace

// The host died: the plug-in called restartComponent from inside getParamStringByValue while
// the host was still building the objects that restart reads.
TEST(HostSeam, ARegressionAHostBuildingItsParametersHearsNothingUntilItIsDoneThenWhatItDidNotRead)
{
    const std::string preset = std::to_string(kPresetParamId);
    struct Row
    {
        const char* what;
        std::function<void(Plugin&)> before; // what the host has not heard of yet
        std::vector<std::string> after;      // what it hears at the tick after building
    } rows[] = {
        {"a new object, whose bank is not the defaults of its infos", [](Plugin&) {}, {}},
        // It read the values, not which program "Preset" shows, nor that the bank changed.
        {"a chain that moved to another program while playing",
         [](Plugin& p) { PlayChainToNextProgram(p, false); },
         {"begin " + preset, "perform " + preset, "end " + preset, "dirty 0"}},
        {"a program chosen through Preset",
         [](Plugin& p)
         {
             host::ParamChanges program;
             program.Add(kPresetParamId, 0, 7.5 / 128.0);
             p.Process(512, nullptr, nullptr, &program);
         },
         {}},
        {"a state loaded",
         [](Plugin& p)
         {
             Plugin other;
             other.controller->setParamNormalized(Par::Gate, 0.1);
             other.Process(64);
             host::MemoryStream state(other.SaveState());
             p.component->setState(&state);
             p.controller->setComponentState(&state);
         },
         {}},
        {"an edit of the engine's own under the lock",
         [](Plugin& p)
         {
             PlugLock hold(p.plug);
             Param_Set(p.plug->ArpEngine, Par::Swing, p.plug->ArpEngine->ActiveProgram, 20, 0);
             p.plug->NotifyHostParam(Par::Swing);
         },
         {"dirty 0"}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        host::RunLoopHost loop;
        Plugin p(false);
        ASSERT_EQ(p.component->initialize(&loop), kResultOk);
        ASSERT_NE(loop.timer, nullptr);
        p.Start();
        BuildingHost handler;
        p.controller->setComponentHandler(&handler);
        r.before(p);
        handler.Build(p.controller);
        EXPECT_TRUE(handler.deaths.empty()) << ::testing::PrintToString(handler.deaths);
        loop.timer->onTimer();
        EXPECT_EQ(handler.heard, r.after);
        loop.timer->onTimer();
        EXPECT_EQ(handler.heard, r.after) << "told once";
        p.controller->setComponentHandler(nullptr);
    }
}

// From setup through load, save, reads, writes, texts and the editor's window: the host hears
// of each change outside its calls, at the plug-in's tick or the editor's event.
TEST(HostSeam, EveryCallbackComesOutsideTheHostsCallsAndWhatWaitedArrivesAtTheNextTick)
{
    editortest::UseHeadlessEditors(NIMBREL_DATA_DIR);
    IPluginFactory* factory = PluginFactory_Get();
    host::DawHost other(factory, kNimbrelClassId, host::Keeping::SixDigits);
    other.Write(Par::Steps, other.controller->plainParamToNormalized(Par::Steps, 9));
    other.Block();
    const host::Project edited = other.Save();

    struct Row
    {
        const char* what;
        std::function<void(host::DawHost&)> change;
        std::string heard; // a callback the host hears at the tick after it, if any
    } rows[] = {
        // (A host that writes its record back to the controller holds every value already.)
        {"the project opened", [&](host::DawHost& h) { h.Open(edited); }, ""},
        {"a program chosen through Preset",
         [](host::DawHost& h)
         {
             h.Write(kPresetParamId, 5.5 / 128.0);
             h.Block();
         },
         ""},
        {"a chain that moved to another program while playing",
         [](host::DawHost& h)
         {
             auto* plug = static_cast<Nimbrel*>(h.processor);
             h.Write(Par::CurChain, h.controller->plainParamToNormalized(Par::CurChain, 0));
             ProcessContext context = host::Transport(48000.0, 240.0, 0.0, true);
             host::EventList keys;
             keys.NoteOn(0, 0, 60, 0.8f);
             const int32_t before = plug->ArpEngine->ActiveProgram;
             for (int32_t block = 0; block < 4000 && plug->ArpEngine->ActiveProgram == before; ++block)
             {
                 h.Block(512, block == 0 ? &keys : nullptr, &context);
                 context.projectTimeSamples += 512;
                 context.projectTimeMusic += 512.0 / 48000.0 * 4.0;
             }
             ASSERT_NE(plug->ArpEngine->ActiveProgram, before);
         },
         "end " + std::to_string(kPresetParamId)},
        {"the user's edit in the editor",
         [](host::DawHost& h)
         {
             auto* plug = static_cast<Nimbrel*>(h.processor);
             auto* box = static_cast<INimbDragBoxBt*>(plug->mItems[32]);
             IGraphics* g = plug->mGraphics;
             g->OnMouseDown(MidX(box->mSecondArrow), MidY(box->mSecondArrow), Left());
             g->OnMouseUp(MidX(box->mSecondArrow), MidY(box->mSecondArrow), Left());
         },
         "end " + std::to_string(Par::Gate)},
        {"a drag in the editor when the host closes it",
         [](host::DawHost& h)
         {
             auto* plug = static_cast<Nimbrel*>(h.processor);
             auto* box = static_cast<INimbDragBoxBt*>(plug->mItems[32]);
             IGraphics* g = plug->mGraphics;
             g->OnMouseDown(MidX(box->mBox), MidY(box->mBox), Left());
             g->OnMouseMove(MidX(box->mBox), MidY(box->mBox) - 30, Left());
             h.CloseEditor();
             EXPECT_FALSE(Heard(h.callbacks, "end " + std::to_string(Par::Gate))) << "not inside removed";
             h.OpenEditor();
         },
         "end " + std::to_string(Par::Gate)},
    };
    // Hosts that give no output parameter list: what the audio thread changed waits too.
    for (host::Keeping keeping : {host::Keeping::SixDigits, host::Keeping::WholeSteps})
        for (const Row& r : rows)
        {
            SCOPED_TRACE(std::string(r.what) +
                         (keeping == host::Keeping::SixDigits ? ", 6 digits" : ", whole steps"));
            host::DawHost h(factory, kNimbrelClassId, keeping);
            ASSERT_TRUE(h.OpenEditor());
            h.Idle();
            h.Block();
            h.callbacks.clear();
            r.change(h);
            // The host's own calls, as a generic editor and a save make them.
            for (ParamID id :
                 {ParamID(Par::Gate), ParamID(Par::Steps), ParamID(Par::NumPrograms), kPresetParamId})
            {
                h.Text(id, h.Read(id));
                h.Text(id, 0.5);
            }
            h.Save();
            h.Write(Par::Swing, h.Read(Par::Swing));
            h.Idle();
            if (!r.heard.empty())
            {
                EXPECT_TRUE(Heard(h.callbacks, r.heard)) << ::testing::PrintToString(h.callbacks);
            }
            h.CloseEditor();
            h.Idle();
            EXPECT_TRUE(h.faults.empty()) << ::testing::PrintToString(h.faults);
            // Nothing was lost: the host's record holds what the bank holds.
            for (const auto& [id, kept] : h.record)
            {
                (void)kept;
                ASSERT_EQ(h.Plain(id), h.controller->normalizedParamToPlain(id, h.Read(id))) << id;
            }
        }
    factory->release();
}

// A host kept NumPrograms as the whole number 0 of its stepped value and wrote it back: the
// bank was saved with 8 programs.
TEST(HostSeam, ARegressionAHostWritingBackTheBanksSizesNoLongerCutsTheBank)
{
    Plugin p;
    p.Start();
    host::ComponentHandler handler;
    p.controller->setComponentHandler(&handler);
    const std::vector<uint8_t> saved = p.SaveState();
    ArpEngine* e = p.plug->ArpEngine;
    const int8_t programs = e->BankParams[Par::NumPrograms], chains = e->BankParams[Par::NumChains];
    for (ParamID id : {ParamID(Par::NumPrograms), ParamID(Par::NumChains)})
        for (double x : {0.0, 1.0, 0.5})
        {
            SCOPED_TRACE(std::to_string(id) + " = " + std::to_string(x));
            const ParamValue held = p.controller->getParamNormalized(id);
            EXPECT_EQ(p.controller->setParamNormalized(id, x), kResultFalse);
            host::ParamChanges changes;
            changes.Add(id, 0, x);
            p.Process(512, nullptr, nullptr, &changes);
            EXPECT_EQ(p.controller->getParamNormalized(id), held);
        }
    EXPECT_EQ(e->BankParams[Par::NumPrograms], programs);
    EXPECT_EQ(e->BankParams[Par::NumChains], chains);
    EXPECT_EQ(p.SaveState(), saved);
    p.Tick();
    EXPECT_TRUE(handler.calls.empty()) << "nothing changed, nothing to tell";
    p.controller->setComponentHandler(nullptr);
}

// The editor changes the bank's sizes as before; the host, which cannot take an edit of them,
// reads them again.
TEST(HostSeam, AnEditorChangeOfTheBanksSizesReachesTheHostAsValuesChanged)
{
    for (int32_t index : {int32_t(Par::NumPrograms), int32_t(Par::NumChains)})
    {
        SCOPED_TRACE(index);
        Plugin p;
        host::ComponentHandler handler;
        p.controller->setComponentHandler(&handler);
        p.Tick();
        handler.calls.clear();
        handler.restarts.clear();
        const ParamValue before = p.controller->getParamNormalized(ParamID(index));
        p.plug->BeginHostParamEdit(index);
        {
            PlugLock hold(p.plug);
            Param_Set(p.plug->ArpEngine, index, p.plug->ArpEngine->ActiveProgram, 4, 0);
            p.plug->NotifyHostParam(index);
        }
        p.plug->DeliverHostNotifications();
        p.plug->EndHostParamEdit(index);
        EXPECT_TRUE(handler.calls.empty()) << "no gesture for a read-only parameter";
        ASSERT_EQ(handler.restarts.size(), 1u);
        EXPECT_NE(handler.restarts[0] & kParamValuesChanged, 0);
        EXPECT_NE(p.controller->getParamNormalized(ParamID(index)), before);
        p.controller->setComponentHandler(nullptr);
    }
}

// Edits and gesture ends asked for inside a host's call wait for the next delivery: each
// gesture reaches the host whole, once, with the value of that moment.
TEST(HostSeam, GesturesAskedForInsideAHostsCallReachItWholeAtTheNextDelivery)
{
    const std::string gate = std::to_string(Par::Gate), preset = std::to_string(kPresetParamId);
    struct Row
    {
        const char* what;
        std::function<void(Nimbrel*)> outside, inside;
        std::vector<std::string> whileInside, after;
    } rows[] = {
        {"an edit of a key press inside the view's call",
         [](Nimbrel*) {},
         [](Nimbrel* n)
         {
             n->BeginHostParamEdit(Par::Gate);
             {
                 PlugLock hold(n);
                 Param_Set(n->ArpEngine, Par::Gate, n->ArpEngine->ActiveProgram, 40, 0);
                 n->NotifyHostParam(Par::Gate);
             }
             n->DeliverHostNotifications();
             n->EndHostParamEdit(Par::Gate);
         },
         {},
         {"begin " + gate, "perform " + gate, "end " + gate}},
        {"a drag begun outside, ended inside",
         [](Nimbrel* n)
         {
             n->BeginHostParamEdit(Par::Gate);
             PlugLock hold(n);
             Param_Set(n->ArpEngine, Par::Gate, n->ArpEngine->ActiveProgram, 41, 0);
             n->NotifyHostParam(Par::Gate);
         },
         [](Nimbrel* n) { n->EndHostParamEdit(Par::Gate); },
         {"begin " + gate, "perform " + gate},
         {"begin " + gate, "perform " + gate, "end " + gate}},
        {"a drag begun outside, moved and ended inside",
         [](Nimbrel* n)
         {
             n->BeginHostParamEdit(Par::Gate);
             PlugLock hold(n);
             Param_Set(n->ArpEngine, Par::Gate, n->ArpEngine->ActiveProgram, 42, 0);
             n->NotifyHostParam(Par::Gate);
         },
         [](Nimbrel* n)
         {
             {
                 PlugLock hold(n);
                 Param_Set(n->ArpEngine, Par::Gate, n->ArpEngine->ActiveProgram, 43, 0);
                 n->NotifyHostParam(Par::Gate);
             }
             n->DeliverHostNotifications();
             n->EndHostParamEdit(Par::Gate);
         },
         {"begin " + gate, "perform " + gate},
         {"begin " + gate, "perform " + gate, "perform " + gate, "end " + gate}},
        {"an edit sent inside",
         [](Nimbrel*) {},
         [](Nimbrel* n) { n->SendHostEdit(ParamID(Par::Gate), 0.0); },
         {},
         {"begin " + gate, "perform " + gate, "end " + gate}},
        {"a Preset edit sent inside",
         [](Nimbrel*) {},
         [](Nimbrel* n) { n->SendHostEdit(kPresetParamId, 0.0); },
         {},
         {"begin " + preset, "perform " + preset, "end " + preset}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        Plugin p;
        host::ComponentHandler handler;
        p.controller->setComponentHandler(&handler);
        p.Tick();
        handler.calls.clear();
        const auto seen = [&]
        {
            std::vector<std::string> out;
            for (const host::HandlerCall& c : handler.calls)
                out.push_back(c.what + " " + std::to_string(c.id));
            return out;
        };
        r.outside(p.plug);
        p.plug->DeliverHostNotifications();
        {
            HostCallScope call;
            r.inside(p.plug);
            EXPECT_EQ(seen(), r.whileInside);
        }
        p.Tick();
        EXPECT_EQ(seen(), r.after);
        // The last perform carries the value the host then reads.
        ASSERT_GE(handler.calls.size(), 2u);
        const host::HandlerCall& last = handler.calls[handler.calls.size() - 2];
        EXPECT_EQ(last.value, p.controller->getParamNormalized(last.id));
        p.Tick();
        EXPECT_EQ(seen(), r.after) << "sent once";
        p.controller->setComponentHandler(nullptr);
    }
}

TEST(HostSeam, AThreadIsInsideTheHostsCallsOnlyWhileItsOwnScopesLast)
{
    EXPECT_FALSE(HostCalls_Inside());
    {
        HostCallScope outer;
        {
            HostCallScope inner;
            EXPECT_TRUE(HostCalls_Inside());
        }
        EXPECT_TRUE(HostCalls_Inside()) << "nested";
        bool otherInside = true;
        std::thread([&] { otherInside = HostCalls_Inside(); }).join();
        EXPECT_FALSE(otherInside) << "another thread is not inside this one's call";
    }
    EXPECT_FALSE(HostCalls_Inside());

    // More threads inside at once than there are slots: each still counts as inside while
    // it is, and none once all have left.
    constexpr int kThreads = 48;
    std::atomic<int> entered{0}, wrong{0};
    std::atomic<bool> leave{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                {
                    HostCallScope call;
                    ++entered;
                    while (!leave)
                        std::this_thread::yield();
                    if (!HostCalls_Inside()) ++wrong;
                }
            });
    while (entered < kThreads)
        std::this_thread::yield();
    leave = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(HostCalls_Inside());
    bool afterwards = true;
    std::thread([&] { afterwards = HostCalls_Inside(); }).join();
    EXPECT_FALSE(afterwards);
}
