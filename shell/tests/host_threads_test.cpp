// A DAW's three threads at once on one plug-in object: the audio thread processing every
// millisecond, the UI thread reading and writing parameters, program names and the state,
// and a thread saving the state as hosts autosave. Run under ThreadSanitizer in CI; here it
// checks what every call answers, every output event and that every note ends.
#include "shell_fixture.h"

#include "core/params/param_def.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace shelltest;

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int32 kBlock = 256;
constexpr double kRate = 48000.0;

// A saved bank: its chains, then as many programs as NumPrograms says (the host may set it).
bool WholeBank(const std::vector<uint8_t>& state)
{
    const size_t programs = state.size() >= 1446 ? (state.size() - 1446) / 546 : 0;
    return programs >= 8 && programs <= 128 && 1446 + 546 * programs == state.size() &&
           std::memcmp(state.data(), "bbnk", 4) == 0;
}

// What went wrong on a thread, reported by the test's own thread.
struct Faults
{
    std::mutex mutex;
    std::vector<std::string> list;

    void Add(const std::string& what)
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (list.size() < 20) list.push_back(what);
    }
};

bool ValidOutputEvent(const Event& e)
{
    if (e.busIndex != 0 || e.sampleOffset < 0 || e.sampleOffset >= kBlock) return false;
    switch (e.type)
    {
    case Event::kNoteOnEvent:
        return e.noteOn.channel >= 0 && e.noteOn.channel < 16 && e.noteOn.pitch >= 0 &&
               e.noteOn.pitch < 128 && e.noteOn.velocity >= 0.0f && e.noteOn.velocity <= 1.0f;
    case Event::kNoteOffEvent:
        return e.noteOff.channel >= 0 && e.noteOff.channel < 16 && e.noteOff.pitch >= 0 &&
               e.noteOff.pitch < 128;
    case Event::kLegacyMIDICCOutEvent:
    {
        const LegacyMIDICCOutEvent& c = e.midiCCOut;
        const bool control = c.controlNumber < 128 || c.controlNumber == kAfterTouch ||
                             c.controlNumber == kPitchBend || c.controlNumber == kCtrlProgramChange;
        return control && c.channel >= 0 && c.channel < 16 && c.value >= 0 && c.value2 >= 0;
    }
    default:
        return false;
    }
}

// Sounding notes by channel and pitch, from the output events.
struct Sounding
{
    std::map<std::pair<int, int>, int> notes;

    void Add(const Event& e)
    {
        if (e.type == Event::kNoteOnEvent) ++notes[{e.noteOn.channel, e.noteOn.pitch}];
        if (e.type == Event::kNoteOffEvent)
        {
            auto it = notes.find({e.noteOff.channel, e.noteOff.pitch});
            if (it != notes.end() && --it->second == 0) notes.erase(it);
        }
    }
};

// The host's audio thread: a block every millisecond while the transport plays, held keys
// changing, and host parameter changes in the process data.
void RunAudio(Plugin& p, const std::vector<ParamID>& ids, const std::atomic<bool>& stop, Faults& faults,
              Sounding& sounding)
{
    std::mt19937 random(1);
    ProcessContext context = host::Transport(kRate, 140.0, 0.0, true);
    std::set<int16> held;
    auto next = Clock::now();
    auto block = [&](host::EventList& in, host::ParamChanges* changes)
    {
        host::ParamChanges outChanges;
        for (const Event& e : p.Process(kBlock, &in, &context, changes, &outChanges))
        {
            if (!ValidOutputEvent(e))
                faults.Add("an output event that is not valid, type " + std::to_string(e.type));
            sounding.Add(e);
        }
        context.projectTimeMusic += kBlock / kRate * context.tempo / 60.0;
        context.projectTimeSamples += kBlock;
    };
    while (!stop)
    {
        host::EventList in;
        if (random() % 4 == 0)
        {
            int16 pitch = int16(48 + random() % 24);
            if (held.count(pitch))
            {
                in.NoteOff(int32(random() % kBlock), 0, pitch);
                held.erase(pitch);
            }
            else
            {
                in.NoteOn(int32(random() % kBlock), 0, pitch, 0.3f + float(random() % 70) / 100.0f);
                held.insert(pitch);
            }
        }
        host::ParamChanges changes;
        for (uint32_t n = random() % 3; n > 0; --n)
            changes.Add(ids[random() % ids.size()], int32(random() % kBlock),
                        double(random() % 1000) / 1000.0);
        if (random() % 200 == 0) changes.Add(kPresetParamId, 0, double(random() % 128) / 128.0);
        block(in, &changes);
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
    }
    // Keys up, transport stopped: every note the plug-in started must have ended.
    host::EventList release;
    for (int16 pitch : held)
        release.NoteOff(0, 0, pitch);
    block(release, nullptr);
    context.state &= ~ProcessContext::kPlaying;
    for (int i = 0; i < 8; ++i)
    {
        host::EventList none;
        block(none, nullptr);
    }
}

// The host's UI thread: parameter values, texts, infos, program names and the state.
void RunUi(Plugin& p, const std::vector<ParamID>& ids, const std::vector<std::vector<uint8_t>>& states,
           const std::atomic<bool>& stop, Faults& faults)
{
    std::mt19937 random(2);
    const std::vector<uint8_t> bad(states[0].begin(), states[0].begin() + 5000);
    const int32 count = p.controller->getParameterCount();
    for (uint32_t round = 0; !stop; ++round)
    {
        const ParamID id = ids[random() % ids.size()];
        const double x = double(random() % 1000) / 1000.0;
        // The bank's sizes are read-only: the host's write is refused.
        const tresult want = HostParam_IsReadOnly(id) ? kResultFalse : kResultOk;
        if (p.controller->setParamNormalized(id, x) != want)
            faults.Add("setParamNormalized answered otherwise for " + std::to_string(id));
        const double back = p.controller->getParamNormalized(id);
        if (!(back >= 0.0 && back < 1.0))
            faults.Add("getParamNormalized outside 0..1 for " + std::to_string(id));
        String128 text{};
        // (An empty mask of a polyphonic lane step has an empty text.)
        if (p.controller->getParamStringByValue(id, x, text) != kResultOk)
            faults.Add("no value text for " + std::to_string(id));
        for (ParamID none : {ParamID(6), ParamID(25), ParamID(512), kPresetParamId})
            if (p.controller->setParamNormalized(none, x) != kResultFalse) faults.Add("no parameter was set");
        String128 name{};
        if (p.units->getProgramName(kPresetParamId, int32(random() % 128), name) != kResultOk)
            faults.Add("getProgramName refused");
        ParameterInfo info{};
        const int32 index = int32(random() % uint32_t(count));
        if (p.controller->getParameterInfo(index, info) != kResultOk ||
            (index > 0 && info.id != ids[size_t(index - 1)]))
            faults.Add("getParameterInfo " + std::to_string(index));

        if (round % 20 == 0)
        {
            host::MemoryStream in(states[round / 20 % states.size()]);
            if (p.component->setState(&in) != kResultOk) faults.Add("a good state was refused");
            host::MemoryStream wrong(bad);
            if (p.component->setState(&wrong) != kResultFalse) faults.Add("a bad state was taken");
            host::MemoryStream out;
            if (p.component->getState(&out) != kResultOk || !WholeBank(out.bytes))
                faults.Add("getState on the UI thread");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The host's autosave: every state it saves is a whole bank that loads.
void RunSaver(Plugin& p, const std::atomic<bool>& stop, Faults& faults)
{
    Plugin other;
    while (!stop)
    {
        host::MemoryStream out;
        if (p.component->getState(&out) != kResultOk || !WholeBank(out.bytes))
            faults.Add("getState on the saving thread");
        host::MemoryStream in(out.bytes);
        if (other.component->setState(&in) != kResultOk) faults.Add("a saved state does not load");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

TEST(HostThreads, ProcessingParameterAndStateCallsFromThreeThreadsAnswerAsAlone)
{
    Plugin p;
    p.Start(kRate, kBlock);
    host::ComponentHandler handler;
    p.controller->setComponentHandler(&handler);

    std::vector<ParamID> ids;
    for (int32 i = 1; i < p.controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(p.controller->getParameterInfo(i, info), kResultOk);
        ids.push_back(info.id);
    }
    // Two banks to switch between: the factory bank and one edited through the host.
    std::vector<std::vector<uint8_t>> states = {p.SaveState()};
    {
        Plugin edited;
        std::mt19937 random(3);
        for (int i = 0; i < 500; ++i)
            edited.controller->setParamNormalized(ids[random() % ids.size()],
                                                  double(random() % 1000) / 1000.0);
        states.push_back(edited.SaveState());
    }

    Faults faults;
    Sounding sounding;
    std::atomic<bool> stop{false};
    std::thread audio([&] { RunAudio(p, ids, stop, faults, sounding); });
    std::thread ui([&] { RunUi(p, ids, states, stop, faults); });
    std::thread saver([&] { RunSaver(p, stop, faults); });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    ui.join();
    saver.join();
    audio.join();

    EXPECT_TRUE(faults.list.empty()) << faults.list.front();
    EXPECT_TRUE(sounding.notes.empty()) << sounding.notes.size() << " notes never ended";
    p.controller->setComponentHandler(nullptr);
}
