// Loads a VST3 bundle the way a Linux host does and reports what it offers: the factory,
// its classes, and for each audio module class the buses and the parameter count. With
// --play it also holds a C major chord over a running 120 BPM transport for two bars and
// prints every event the plug-in sends; --stopped plays the same chord with the transport
// stopped (the plug-in's own clock); --state saves one instance's state after a host
// parameter change, restores it into a second instance and checks that the second saves
// the same bytes and plays the same events.
//
//   vst3-check [--play] [--stopped] [--state] BUNDLE.vst3 | MODULE.so
#include "shell/testing/host_objects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

std::string Narrow(const char16* t)
{
    std::string s;
    for (; t && *t; ++t)
        s += *t < 128 ? char(*t) : '?';
    return s;
}

std::string ModulePath(const std::string& path)
{
    struct stat st
    {
    };
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    {
        std::string name = path;
        while (!name.empty() && name.back() == '/')
            name.pop_back();
        std::string base = name.substr(name.find_last_of('/') + 1);
        if (base.size() > 5 && base.compare(base.size() - 5, 5, ".vst3") == 0) base.resize(base.size() - 5);
        return name + "/Contents/x86_64-linux/" + base + ".so";
    }
    return path;
}

std::string Describe(const Event& e)
{
    char t[96];
    switch (e.type)
    {
    case Event::kNoteOnEvent:
        std::snprintf(t, sizeof t, "note on   ch %2d  pitch %3d  vel %3d", e.noteOn.channel + 1,
                      e.noteOn.pitch, int(e.noteOn.velocity * 127.0f + 0.5f));
        break;
    case Event::kNoteOffEvent:
        std::snprintf(t, sizeof t, "note off  ch %2d  pitch %3d", e.noteOff.channel + 1, e.noteOff.pitch);
        break;
    case Event::kLegacyMIDICCOutEvent:
        std::snprintf(t, sizeof t, "control   ch %2d  number %3d  value %3d %3d", e.midiCCOut.channel + 1,
                      e.midiCCOut.controlNumber, e.midiCCOut.value, e.midiCCOut.value2);
        break;
    default:
        std::snprintf(t, sizeof t, "event of type %d", e.type);
    }
    return t;
}

constexpr double kRate = 48000.0, kTempo = 120.0;
constexpr int32 kBlock = 64;

void Start(IComponent* component, IAudioProcessor* processor)
{
    ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);
}

void Stop(IComponent* component, IAudioProcessor* processor)
{
    processor->setProcessing(false);
    component->setActive(false);
}

// One block at a beat; returns the events the plug-in sent.
std::vector<Event> Block(IAudioProcessor* processor, double beat, bool playing, host::EventList& in,
                         host::ParamChanges* params = nullptr)
{
    ProcessContext context = host::Transport(kRate, kTempo, beat, playing);
    host::EventList out;
    ProcessData data;
    data.numSamples = kBlock;
    data.inputEvents = &in;
    data.outputEvents = &out;
    data.processContext = &context;
    data.inputParameterChanges = params;
    processor->process(data);
    return out.events;
}

struct Played
{
    std::vector<std::string> events;
    int hanging = 0;
};

// Two bars of a held C major chord at 120 BPM, 48 kHz, 64-sample blocks, over a running
// transport or with it stopped; then the keys are released, the transport stops and the
// last notes are given a beat to end.
Played Play(IAudioProcessor* processor, bool transportRunning)
{
    Played played;
    int sounding[16][128] = {};
    const int32 blocks = int32(8.0 * 60.0 / kTempo * kRate / kBlock);
    const int32 tail = int32(60.0 / kTempo * kRate / kBlock);
    for (int32 b = 0; b <= blocks + tail; ++b)
    {
        double beat = b * kBlock / kRate * kTempo / 60.0;
        host::EventList in;
        if (b == 0)
            for (int16 pitch : {60, 64, 67})
                in.NoteOn(0, 0, pitch, 0.8f);
        if (b == blocks)
            for (int16 pitch : {60, 64, 67})
                in.NoteOff(0, 0, pitch);
        for (const Event& e : Block(processor, beat, transportRunning && b <= blocks, in))
        {
            char t[16];
            std::snprintf(t, sizeof t, "%7.3f  ", beat);
            played.events.push_back(t + Describe(e));
            if (e.type == Event::kNoteOnEvent && e.noteOn.pitch >= 0 && e.noteOn.pitch < 128)
                sounding[e.noteOn.channel & 15][e.noteOn.pitch]++;
            if (e.type == Event::kNoteOffEvent && e.noteOff.pitch >= 0 && e.noteOff.pitch < 128)
                sounding[e.noteOff.channel & 15][e.noteOff.pitch] = 0;
        }
    }
    for (auto& channel : sounding)
        for (int n : channel)
            played.hanging += n > 0 ? 1 : 0;
    return played;
}

// Plays and prints; a failure when nothing played or a note stays on.
bool PlayAndPrint(IComponent* component, IAudioProcessor* processor, bool transportRunning)
{
    Start(component, processor);
    Played played = Play(processor, transportRunning);
    Stop(component, processor);
    std::printf("%s\n",
                transportRunning ? "chord over a running transport:" : "chord with the transport stopped:");
    for (const std::string& line : played.events)
        std::printf("  %s\n", line.c_str());
    std::printf("played: %zu events; notes left on: %d\n", played.events.size(), played.hanging);
    return !played.events.empty() && played.hanging == 0;
}

struct Instance
{
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;

    bool Create(IPluginFactory* factory, const TUID cid)
    {
        void* obj = nullptr;
        if (factory->createInstance(cid, IComponent::iid, &obj) != kResultOk || !obj) return false;
        component = static_cast<IComponent*>(obj);
        if (component->initialize(nullptr) != kResultOk) return false;
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        return processor != nullptr;
    }
    ~Instance()
    {
        if (processor) processor->release();
        if (component)
        {
            component->terminate();
            component->release();
        }
    }
};

std::vector<uint8_t> SaveState(IComponent* component, bool& ok)
{
    host::MemoryStream stream;
    ok = component->getState(&stream) == kResultOk && !stream.bytes.empty();
    return stream.bytes;
}

// The state of one instance, changed through the host's automation of the step length
// (Sync) and the order algorithm, restored into a second: the second must save the same
// bytes and play the same events. Returns the number of failures.
int CheckState(IPluginFactory* factory, const TUID cid)
{
    constexpr ParamID kSync = 42, kOrderAlgorithm = 49;
    Instance a, b;
    if (!a.Create(factory, cid) || !b.Create(factory, cid))
    {
        std::printf("state: no two instances could be made\n");
        return 1;
    }
    Start(a.component, a.processor);
    Start(b.component, b.processor);
    host::EventList none;
    host::ParamChanges changes;
    changes.Add(kSync, 0, 0.5);
    changes.Add(kOrderAlgorithm, 0, 0.6);
    Block(a.processor, 0.0, false, none, &changes);
    Block(b.processor, 0.0, false, none);

    bool saved = false, resaved = false;
    std::vector<uint8_t> bytes = SaveState(a.component, saved);
    host::MemoryStream in(bytes);
    bool restored = b.component->setState(&in) == kResultOk;
    std::vector<uint8_t> again = SaveState(b.component, resaved);
    Played fromA = Play(a.processor, true);
    Played fromB = Play(b.processor, true);
    Stop(a.component, a.processor);
    Stop(b.component, b.processor);

    bool sameBytes = saved && resaved && again == bytes;
    bool sameOutput = fromA.events == fromB.events && !fromA.events.empty();
    std::printf("state: %zu bytes, restore %s, saved again %s, played %s (%zu events)\n", bytes.size(),
                restored ? "ok" : "refused", sameBytes ? "identical" : "different",
                sameOutput ? "identical" : "different", fromA.events.size());
    return (restored && sameBytes && sameOutput) ? 0 : 1;
}

struct Options
{
    bool play = false;
    bool stopped = false;
    bool state = false;
};

int CheckClass(IPluginFactory* factory, const PClassInfo& info, const Options& options)
{
    void* obj = nullptr;
    if (factory->createInstance(info.cid, IComponent::iid, &obj) != kResultOk || !obj)
    {
        std::printf("  no instance could be created\n");
        return 1;
    }
    auto* component = static_cast<IComponent*>(obj);
    int failures = 0;
    if (component->initialize(nullptr) != kResultOk)
    {
        std::printf("  initialize failed\n");
        component->release();
        return 1;
    }
    for (MediaType type : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
            for (int32 i = 0; i < component->getBusCount(type, dir); ++i)
            {
                BusInfo bus{};
                component->getBusInfo(type, dir, i, bus);
                std::printf("  bus: %s %s \"%s\", %d channels\n", type == kAudio ? "audio" : "event",
                            dir == kInput ? "input" : "output", Narrow(bus.name).c_str(), bus.channelCount);
            }
    IEditController* controller = nullptr;
    component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
    if (controller)
    {
        std::printf("  parameters: %d\n", controller->getParameterCount());
        controller->release();
    }
    else
        std::printf("  parameters: no controller in the component\n");
    IAudioProcessor* processor = nullptr;
    component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
    if (processor)
    {
        if (options.play) failures += PlayAndPrint(component, processor, true) ? 0 : 1;
        if (options.stopped) failures += PlayAndPrint(component, processor, false) ? 0 : 1;
        processor->release();
    }
    component->terminate();
    component->release();
    if (options.state) failures += CheckState(factory, info.cid);
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--play") == 0)
            options.play = true;
        else if (std::strcmp(argv[i], "--stopped") == 0)
            options.stopped = true;
        else if (std::strcmp(argv[i], "--state") == 0)
            options.state = true;
        else
            path = argv[i];
    }
    if (!path)
    {
        std::fprintf(stderr, "usage: vst3-check [--play] [--stopped] [--state] BUNDLE.vst3|MODULE.so\n");
        return 2;
    }
    std::string module = ModulePath(path);
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        std::fprintf(stderr, "vst3-check: cannot load %s: %s\n", module.c_str(), dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    if (!entry || !exit || !getFactory)
    {
        std::fprintf(stderr, "vst3-check: %s lacks ModuleEntry, ModuleExit or GetPluginFactory\n",
                     module.c_str());
        dlclose(handle);
        return 1;
    }
    int failures = 0;
    if (!entry(handle))
    {
        std::fprintf(stderr, "vst3-check: ModuleEntry failed\n");
        dlclose(handle);
        return 1;
    }
    IPluginFactory* factory = getFactory();
    if (!factory)
    {
        std::fprintf(stderr, "vst3-check: GetPluginFactory gave no factory\n");
        failures = 1;
    }
    else
    {
        PFactoryInfo fi;
        factory->getFactoryInfo(&fi);
        std::printf("module: %s\nfactory: vendor \"%s\", url \"%s\", e-mail \"%s\", flags %d\n",
                    module.c_str(), fi.vendor, fi.url, fi.email, fi.flags);
        IPluginFactory2* f2 = nullptr;
        factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&f2));
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            factory->getClassInfo(i, &info);
            std::printf("class %d: \"%s\", category \"%s\", cid", i, info.name, info.category);
            for (char b : info.cid)
                std::printf(" %02X", unsigned(uint8_t(b)));
            std::printf("\n");
            PClassInfo2 info2;
            if (f2 && f2->getClassInfo2(i, &info2) == kResultOk)
                std::printf(
                    "  subcategories \"%s\", version \"%s\", sdk \"%s\", flags %u, cardinality 0x%X\n",
                    info2.subCategories, info2.version, info2.sdkVersion, info2.classFlags,
                    unsigned(info2.cardinality));
            if (std::strcmp(info.category, kVstAudioEffectClass) == 0)
                failures += CheckClass(factory, info, options);
        }
        if (f2) f2->release();
        factory->release();
    }
    exit();
    dlclose(handle);
    return failures ? 1 : 0;
}
