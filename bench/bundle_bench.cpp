// A built module loaded by path and driven as a host drives it, so that two builds of the
// plug-in are measured by the same host code: 64-sample blocks at 48 kHz, 120 BPM, four keys
// held, the transport playing, empty parameter changes in and out each block.
//
//   bundle_bench MODULE...         for each module (loaded side by side, measured in turn):
//                                  process ns per block, create + initialize + destroy ms,
//                                  heap KiB per instance with 50 alive (mallinfo2)
//   bundle_bench MODULE blocks N   only N blocks in RunBlocks, for callgrind's toggle
//   bundle_bench MODULE creations N  one creation, then N in RunCreations
#include "shell/testing/host_objects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

class HostApp final : public IHostApplication
{
  public:
    tresult PLUGIN_API getName(String128 name) override
    {
        const char* text = "bundle_bench";
        for (int i = 0; i < 128; ++i)
            if (!(name[i] = char16(text[i]))) break;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
    HOST_OBJECT_REFS(IHostApplication)
};

HostApp g_Host;

struct Module
{
    IPluginFactory* factory = nullptr;
    TUID classId{};
};

bool Module_Load(const char* path, Module& m)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        std::fprintf(stderr, "bundle_bench: %s\n", dlerror());
        return false;
    }
    using EntryFn = bool (*)(void*);
    using FactoryFn = IPluginFactory* (*)();
    if (auto entry = reinterpret_cast<EntryFn>(dlsym(handle, "ModuleEntry"))) entry(handle);
    auto getFactory = reinterpret_cast<FactoryFn>(dlsym(handle, "GetPluginFactory"));
    m.factory = getFactory ? getFactory() : nullptr;
    if (!m.factory)
    {
        std::fprintf(stderr, "bundle_bench: %s has no factory\n", path);
        return false;
    }
    for (int32 i = 0; i < m.factory->countClasses(); ++i)
    {
        PClassInfo info{};
        if (m.factory->getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy(m.classId, info.cid, sizeof(TUID));
            return true;
        }
    }
    std::fprintf(stderr, "bundle_bench: %s has no audio module class\n", path);
    return false;
}

struct Instance
{
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
};

Instance Instance_Create(const Module& m)
{
    Instance in;
    void* obj = nullptr;
    m.factory->createInstance(m.classId, IComponent::iid, &obj);
    in.component = static_cast<IComponent*>(obj);
    if (!in.component) return in;
    in.component->initialize(&g_Host);
    in.component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&in.processor));
    return in;
}

void Instance_Destroy(Instance& in)
{
    if (in.processor) in.processor->release();
    if (in.component)
    {
        in.component->terminate();
        in.component->release();
    }
    in = {};
}

// What a host hands an instance each block: room for four output buses of 16 channels.
struct HostBuffers
{
    ProcessContext context = host::Transport(48000.0, 120.0, 0.0, true);
    host::EventList keys, none, out;
    host::ParamChanges paramsIn, paramsOut;
    std::vector<float> samples = std::vector<float>(4 * 16 * 64, 0.0f);
    std::vector<float*> channelPtrs;
    AudioBusBuffers outputs[4]{};
    ProcessData data;

    HostBuffers()
    {
        for (size_t c = 0; c < 4 * 16; ++c) channelPtrs.push_back(samples.data() + c * 64);
        out.events.reserve(1024);
        for (int16 pitch : {60, 64, 67, 71}) keys.NoteOn(0, 0, pitch, 0.8f);
        data.numSamples = 64;
        data.symbolicSampleSize = kSample32;
        data.processMode = kRealtime;
        data.outputs = outputs;
        data.processContext = &context;
        data.inputParameterChanges = &paramsIn;
        data.outputParameterChanges = &paramsOut;
        data.outputEvents = &out;
        data.inputEvents = &none;
    }
    HostBuffers(const HostBuffers&) = delete;
    HostBuffers& operator=(const HostBuffers&) = delete;

    void Block(IAudioProcessor* processor)
    {
        out.events.clear();
        paramsOut.queues.clear();
        processor->process(data);
        context.projectTimeMusic += 64.0 / 48000.0 * 2.0;
        context.projectTimeSamples += 64;
    }
};

// Set up as a host does before playing, and the first block with the four keys pressed.
void Instance_Start(Instance& in, HostBuffers& h)
{
    ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
    in.processor->setupProcessing(setup);
    int32 buses = std::min(in.component->getBusCount(kAudio, kOutput), int32(4));
    for (int32 b = 0; b < buses; ++b)
    {
        BusInfo info{};
        in.component->getBusInfo(kAudio, kOutput, b, info);
        h.outputs[b].numChannels = std::min(info.channelCount, int32(16));
        h.outputs[b].channelBuffers32 = h.channelPtrs.data() + b * 16;
    }
    h.data.numOutputs = buses;
    in.component->setActive(true);
    in.processor->setProcessing(true);
    h.data.inputEvents = &h.keys;
    h.Block(in.processor);
    h.data.inputEvents = &h.none;
}

void Instance_Stop(Instance& in)
{
    in.processor->setProcessing(false);
    in.component->setActive(false);
    Instance_Destroy(in);
}

struct Player
{
    HostBuffers h;
    Instance in;
    explicit Player(const Module& m) : in(Instance_Create(m)) { Instance_Start(in, h); }
    ~Player() { Instance_Stop(in); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    void Block() { h.Block(in.processor); }
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

__attribute__((noinline)) void RunBlocks(Player& p, long n)
{
    for (long i = 0; i < n; ++i) p.Block();
}

// Batches of each module in turn, so that what else runs on the machine meets them alike;
// each module's figure is the median of its batches.
std::vector<double> ProcessNs(const std::vector<Module>& modules)
{
    // Where the host's records lie against the plug-in's moves a block's time by a tenth
    // either way (loads that seem to wait for unrelated stores): BUNDLE_BENCH_PAD bytes
    // allocated before each player let rounds vary it alike for every build.
    const char* pad = std::getenv("BUNDLE_BENCH_PAD");
    std::vector<std::vector<char>> pads;
    std::vector<std::unique_ptr<Player>> players;
    for (const Module& m : modules)
    {
        if (pad) pads.emplace_back(size_t(std::max(std::atoi(pad), 1)));
        players.push_back(std::make_unique<Player>(m));
        RunBlocks(*players.back(), 20000);
    }
    std::vector<std::vector<double>> batches(modules.size());
    for (int b = 0; b < 15; ++b)
        for (size_t i = 0; i < modules.size(); ++i)
        {
            const long n = 20000;
            auto t = Clock::now();
            RunBlocks(*players[i], n);
            batches[i].push_back(Seconds(t) / double(n) * 1e9);
        }
    std::vector<double> out;
    for (auto& v : batches) out.push_back(Median(v));
    return out;
}

__attribute__((noinline)) void RunCreations(const Module& m, long n)
{
    for (long i = 0; i < n; ++i)
    {
        Instance in = Instance_Create(m);
        Instance_Destroy(in);
    }
}

std::vector<double> CreateMs(const std::vector<Module>& modules)
{
    for (const Module& m : modules) RunCreations(m, 20);
    std::vector<std::vector<double>> batches(modules.size());
    for (int b = 0; b < 15; ++b)
        for (size_t i = 0; i < modules.size(); ++i)
        {
            // Untimed: what the other module's batch left in the allocator is its own.
            RunCreations(modules[i], 2);
            const int n = 15;
            auto t = Clock::now();
            RunCreations(modules[i], n);
            batches[i].push_back(Seconds(t) / n * 1e3);
        }
    std::vector<double> out;
    for (auto& v : batches) out.push_back(Median(v));
    return out;
}

size_t HeapInUse()
{
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// Everything the module holds for 50 playing instances, over 50: what the process shares
// counts its fiftieth part.
double HeapKiBPerInstance(const Module& m)
{
    HostBuffers h;
    std::vector<Instance> alive;
    alive.reserve(50);
    size_t before = HeapInUse();
    for (int i = 0; i < 50; ++i)
    {
        alive.push_back(Instance_Create(m));
        Instance_Start(alive.back(), h);
    }
    size_t after = HeapInUse();
    for (Instance& in : alive) Instance_Stop(in);
    return double(after - before) / 50.0 / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bundle_bench MODULE... | MODULE blocks N | MODULE creations N\n");
        return 2;
    }
    const bool single = argc == 4 && (std::strcmp(argv[2], "blocks") == 0 || std::strcmp(argv[2], "creations") == 0);
    std::vector<Module> modules(single ? 1 : size_t(argc - 1));
    for (size_t i = 0; i < modules.size(); ++i)
        if (!Module_Load(argv[1 + i], modules[i])) return 1;
    if (single && std::strcmp(argv[2], "blocks") == 0)
    {
        Player p(modules[0]);
        for (int i = 0; i < 1000; ++i) p.Block(); // outside callgrind's toggle
        RunBlocks(p, std::atol(argv[3]));
        return 0;
    }
    if (single)
    {
        RunCreations(modules[0], 1);
        RunCreations(modules[0], std::atol(argv[3]));
        return 0;
    }
    // Heap first, before the timings have warmed the allocator.
    std::vector<double> heap;
    for (const Module& m : modules) heap.push_back(HeapKiBPerInstance(m));
    const std::vector<double> create = CreateMs(modules);
    const std::vector<double> process = ProcessNs(modules);
    for (size_t i = 0; i < modules.size(); ++i)
        std::printf("%zu process_ns %.2f\n%zu create_ms %.4f\n%zu heap_KiB %.1f\n", i, process[i], i, create[i], i,
                    heap[i]);
    return 0;
}
