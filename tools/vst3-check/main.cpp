// Loads a VST3 bundle the way a Linux host does and reports what it offers: the factory,
// its classes, and for each audio module class the buses and the parameter count. With
// --play it also holds a C major chord over a running 120 BPM transport for two bars and
// prints every event the plug-in sends.
//
//   vst3-check [--play] BUNDLE.vst3 | MODULE.so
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

void PrintEvent(double beat, const Event& e)
{
    switch (e.type)
    {
    case Event::kNoteOnEvent:
        std::printf("  %7.3f  note on   ch %2d  pitch %3d  vel %3d\n", beat, e.noteOn.channel + 1,
                    e.noteOn.pitch, int(e.noteOn.velocity * 127.0f + 0.5f));
        break;
    case Event::kNoteOffEvent:
        std::printf("  %7.3f  note off  ch %2d  pitch %3d\n", beat, e.noteOff.channel + 1, e.noteOff.pitch);
        break;
    case Event::kLegacyMIDICCOutEvent:
        std::printf("  %7.3f  control   ch %2d  number %3d  value %3d %3d\n", beat, e.midiCCOut.channel + 1,
                    e.midiCCOut.controlNumber, e.midiCCOut.value, e.midiCCOut.value2);
        break;
    default:
        std::printf("  %7.3f  event of type %d\n", beat, e.type);
    }
}

// Two bars of a held C major chord at 120 BPM, 48 kHz, 64-sample blocks; then the
// keys are released and the transport stops. Returns the number of notes still on.
int Play(IComponent* component, IAudioProcessor* processor)
{
    constexpr double kRate = 48000.0, kTempo = 120.0;
    constexpr int32 kBlock = 64;
    ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);

    int sounding[16][128] = {};
    int events = 0;
    const int32 blocks = int32(8.0 * 60.0 / kTempo * kRate / kBlock);
    for (int32 b = 0; b <= blocks + 16; ++b)
    {
        double beat = b * kBlock / kRate * kTempo / 60.0;
        ProcessContext context = host::Transport(kRate, kTempo, beat, b <= blocks);
        host::EventList in, out;
        if (b == 0)
            for (int16 pitch : {60, 64, 67})
                in.NoteOn(0, 0, pitch, 0.8f);
        if (b == blocks)
            for (int16 pitch : {60, 64, 67})
                in.NoteOff(0, 0, pitch);
        ProcessData data;
        data.numSamples = kBlock;
        data.inputEvents = &in;
        data.outputEvents = &out;
        data.processContext = &context;
        processor->process(data);
        for (const Event& e : out.events)
        {
            PrintEvent(beat, e);
            ++events;
            if (e.type == Event::kNoteOnEvent && e.noteOn.pitch >= 0 && e.noteOn.pitch < 128)
                sounding[e.noteOn.channel & 15][e.noteOn.pitch]++;
            if (e.type == Event::kNoteOffEvent && e.noteOff.pitch >= 0 && e.noteOff.pitch < 128)
                sounding[e.noteOff.channel & 15][e.noteOff.pitch] = 0;
        }
    }
    processor->setProcessing(false);
    component->setActive(false);
    int hanging = 0;
    for (auto& channel : sounding)
        for (int n : channel)
            hanging += n > 0 ? 1 : 0;
    std::printf("played: %d events; notes left on: %d\n", events, hanging);
    return hanging;
}

int CheckClass(IPluginFactory* factory, const PClassInfo& info, bool play)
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
    if (play && processor) failures += Play(component, processor) ? 1 : 0;
    if (processor) processor->release();
    component->terminate();
    component->release();
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    bool play = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--play") == 0)
            play = true;
        else
            path = argv[i];
    }
    if (!path)
    {
        std::fprintf(stderr, "usage: vst3-check [--play] BUNDLE.vst3|MODULE.so\n");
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
                failures += CheckClass(factory, info, play);
        }
        if (f2) f2->release();
        factory->release();
    }
    exit();
    dlclose(handle);
    return failures ? 1 : 0;
}
