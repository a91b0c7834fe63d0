// The built bundle's processing call on a host's audio thread allocates nothing. The
// module is loaded with dlopen as a host loads it, and this program's own malloc counts
// every allocation the watched thread makes while a process call runs: the dynamic
// loader's allocations (thread-local storage of a loaded module, made on a thread's first
// touch) are seen as well as the plug-in's.
#include "shell/testing/host_objects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void __libc_free(void*);

namespace
{

std::atomic<bool> g_Armed{false};
std::atomic<pthread_t> g_Watched{};
std::atomic<int> g_Allocations{0};

void Note()
{
    if (g_Armed.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), g_Watched.load()))
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" void* malloc(size_t n)
{
    Note();
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size)
{
    Note();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n)
{
    Note();
    return __libc_realloc(p, n);
}
extern "C" void* memalign(size_t alignment, size_t n)
{
    Note();
    return __libc_memalign(alignment, n);
}
extern "C" void* aligned_alloc(size_t alignment, size_t n)
{
    Note();
    return __libc_memalign(alignment, n);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t n)
{
    Note();
    *out = __libc_memalign(alignment, n);
    return *out ? 0 : 12; // ENOMEM
}
extern "C" void free(void* p)
{
    __libc_free(p);
}

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// The room the plug-in's output queue is made with.
constexpr int kMidiOutRoom = 1024;

// Parameter changes in fixed storage: one point per parameter, room for 64 parameters.
class FixedParamChanges final : public IParameterChanges
{
  public:
    struct Queue final : public IParamValueQueue
    {
        ParamID id = 0;
        int32 count = 0;
        ParamValue value = 0.0;
        ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return count; }
        tresult PLUGIN_API getPoint(int32 i, int32& offset, ParamValue& v) override
        {
            if (i != 0 || count == 0) return kInvalidArgument;
            offset = 0;
            v = value;
            return kResultOk;
        }
        tresult PLUGIN_API addPoint(int32, ParamValue v, int32& index) override
        {
            value = v;
            count = 1;
            index = 0;
            return kResultOk;
        }
        HOST_OBJECT_REFS(IParamValueQueue)
    };
    Queue queues[64];
    int32 used = 0;

    int32 PLUGIN_API getParameterCount() override { return used; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 i) override
    {
        return i >= 0 && i < used ? &queues[i] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override
    {
        for (index = 0; index < used; ++index)
            if (queues[index].id == id) return &queues[index];
        if (used == 64) return nullptr;
        queues[used] = Queue{};
        queues[used].id = id;
        index = used;
        return &queues[used++];
    }
    HOST_OBJECT_REFS(IParameterChanges)
};

// Host lists with their room made beforehand, so that only the plug-in can allocate.
struct Block
{
    host::EventList in, out;
    FixedParamChanges params, outParams;
    ProcessData data;
    Block()
    {
        in.events.reserve(1024);
        out.events.reserve(1 << 16);
    }
    void Clear()
    {
        in.events.clear();
        out.events.clear();
        params.used = 0;
        outParams.used = 0;
    }
    std::vector<Event>& Process(IAudioProcessor* processor, int32 samples, ProcessContext* context)
    {
        data.numSamples = samples;
        data.inputEvents = &in;
        data.outputEvents = &out;
        data.processContext = context;
        data.inputParameterChanges = &params;
        data.outputParameterChanges = &outParams;
        g_Armed = true;
        processor->process(data);
        g_Armed = false;
        return out.events;
    }
};

constexpr ParamID kCurChain = 11;

// The built bundle loaded as a host loads it, one instance set up and active.
struct Bundle
{
    void* handle = nullptr;
    bool (*exit)() = nullptr;
    IPluginFactory* factory = nullptr;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;

    void Load(int32 maxBlock)
    {
        handle = dlopen(NIMBREL_BUNDLE_SO, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
        ASSERT_TRUE(entry && exit && getFactory);
        ASSERT_TRUE(entry(handle));
        factory = getFactory();
        // The class the factory names, as a host creates it.
        PClassInfo info;
        ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
        void* obj = nullptr;
        ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, &obj), kResultOk);
        component = static_cast<IComponent*>(obj);
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        ASSERT_EQ(component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)),
                  kResultOk);
        ASSERT_EQ(component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)),
                  kResultOk);
        ProcessSetup setup{kRealtime, kSample32, maxBlock, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
    }
    ~Bundle()
    {
        if (component)
        {
            component->setActive(false);
            controller->release();
            processor->release();
            component->terminate();
            component->release();
        }
        if (factory) factory->release();
        if (exit) exit();
        if (handle) dlclose(handle);
    }
    // A host's change of a parameter to a plain value, normalised by the plug-in.
    void Set(Block& block, ParamID id, double plain)
    {
        int32 index = 0;
        block.params.addParameterData(id, index)->addPoint(0, controller->plainParamToNormalized(id, plain),
                                                           index);
    }
};

} // namespace

TEST(ProcessAllocation, TheBundlesProcessCallAllocatesNothingOnANewAudioThread)
{
    Bundle bundle;
    ASSERT_NO_FATAL_FAILURE(bundle.Load(64));

    // A chain started by the host's automation and a chord over a running transport, then
    // with it stopped: the engine plays the chain's programs, ends its notes and runs its
    // internal clock.
    int perThread[2] = {-1, -1};
    int events = 0;
    for (int& allocations : perThread)
    {
        std::thread audio(
            [&]
            {
                g_Watched = pthread_self();
                Block block;
                g_Allocations = 0;
                for (int32 b = 0; b < 8000; ++b)
                {
                    block.Clear();
                    if (b == 0)
                    {
                        int32 index = 0;
                        block.params.addParameterData(kCurChain, index)->addPoint(0, 0.2, index);
                    }
                    if (b == 0 || b == 7000)
                        for (int16 pitch : {60, 64, 67})
                            block.in.NoteOn(0, 0, pitch, 0.8f);
                    if (b == 6000 || b == 7900)
                        for (int16 pitch : {60, 64, 67})
                            block.in.NoteOff(0, 0, pitch);
                    ProcessContext c = host::Transport(48000.0, 120.0, b * 64 / 48000.0 * 2.0, b < 6500);
                    events += int(block.Process(bundle.processor, 64, &c).size());
                }
                allocations = g_Allocations;
            });
        audio.join();
    }
    EXPECT_GT(events, 0);
    EXPECT_EQ(perThread[0], 0) << "allocations in the process calls of the first audio thread";
    EXPECT_EQ(perThread[1], 0) << "allocations in the process calls of a second audio thread";
}

// The most a block makes: 8192 samples at 1000 BPM hold 45 steps of "1/64"; every step plays
// the chord of the 15 keys held and, with a gate of 125 %, ends and starts all 15 notes
// again (a sixteenth would fill the sounding notes, which then take no step's notes); 400
// passed-through notes start in one block and end in the next. More messages than the
// queue's room: it hands them to the host as it fills and never grows.
TEST(ProcessAllocation, AWorstCaseBlockAllocatesNothingAndEveryNoteReachesTheHost)
{
    Bundle bundle;
    ASSERT_NO_FATAL_FAILURE(bundle.Load(8192));
    constexpr double kTempo = 1000.0;
    int allocations = -1, largest = 0, unmatched = 0, events = 0;
    std::thread audio(
        [&]
        {
            g_Watched = pthread_self();
            Block block;
            int sounding[16][128] = {};
            bool ordered = true;
            g_Allocations = 0;
            for (int32 b = 0; b < 12; ++b)
            {
                block.Clear();
                if (b == 0)
                {
                    bundle.Set(block, 5, 1);    // Arp Mode on
                    bundle.Set(block, 40, 16);  // Steps
                    bundle.Set(block, 42, 0);   // Sync 1/64
                    bundle.Set(block, 41, 125); // Gate
                    bundle.Set(block, 45, 36);  // Input range (low)
                    bundle.Set(block, 16, 1);   // pass thru / no arping
                    for (int32 step = 0; step < 16; ++step)
                        bundle.Set(block, ParamID(128 + 64 * 2 + step), 4); // step type Chr
                    for (int16 pitch = 48; pitch < 63; ++pitch)
                        block.in.NoteOn(0, 0, pitch, 0.8f);
                }
                if (b == 4 || b == 5)
                    for (int32 i = 0; i < 400; ++i)
                    {
                        const int32 offset = i * 8192 / 400;
                        const int16 channel = int16(i % 16), pitch = int16(i / 16);
                        if (b == 4)
                            block.in.NoteOn(offset, channel, pitch, 0.5f);
                        else
                            block.in.NoteOff(offset, channel, pitch);
                    }
                if (b == 10)
                    for (int16 pitch = 48; pitch < 63; ++pitch)
                        block.in.NoteOff(0, 0, pitch);
                ProcessContext c =
                    host::Transport(48000.0, kTempo, b * 8192 / 48000.0 * kTempo / 60.0, b < 11);
                int32 last = 0;
                const std::vector<Event>& out = block.Process(bundle.processor, 8192, &c);
                for (const Event& e : out)
                {
                    ordered = ordered && e.sampleOffset >= last;
                    last = e.sampleOffset;
                    if (e.type == Event::kNoteOnEvent)
                        ++sounding[e.noteOn.channel & 15][e.noteOn.pitch & 127];
                    if (e.type == Event::kNoteOffEvent)
                    {
                        int& n = sounding[e.noteOff.channel & 15][e.noteOff.pitch & 127];
                        if (n > 0) --n;
                    }
                }
                events += int(out.size());
                largest = std::max(largest, int(out.size()));
            }
            allocations = g_Allocations;
            for (auto& channel : sounding)
                for (int n : channel)
                    unmatched += n;
            unmatched += ordered ? 0 : 1000000;
        });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(largest, kMidiOutRoom + 512) << "the block must overfill the queue";
    EXPECT_EQ(unmatched, 0) << "every note-on has its note-off, every block in time order";
    EXPECT_GT(events, 4 * kMidiOutRoom);
}
