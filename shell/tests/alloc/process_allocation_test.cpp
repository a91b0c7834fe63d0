// The built bundle's processing call on a host's audio thread allocates nothing. The
// module is loaded with dlopen as a host loads it, and this program's own malloc counts
// every allocation the watched thread makes while a process call runs: the dynamic
// loader's allocations (thread-local storage of a loaded module, made on a thread's first
// touch) are seen as well as the plug-in's.
#include "shell/testing/host_objects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <gtest/gtest.h>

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

const char kClassId[16] = {0x0D, char(0xE7), char(0xAE), char(0xF2), char(0xDE), 0x00, 0x4E, 0x4F,
                           'B',  'r',        'k',        'w',        'N',        'm',  'b',  'l'};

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
        in.events.reserve(64);
        out.events.reserve(1024);
    }
};

constexpr ParamID kCurChain = 11;

} // namespace

TEST(ProcessAllocation, TheBundlesProcessCallAllocatesNothingOnANewAudioThread)
{
    void* handle = dlopen(NIMBREL_BUNDLE_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    ASSERT_TRUE(entry && exit && getFactory);
    ASSERT_TRUE(entry(handle));
    IPluginFactory* factory = getFactory();
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(kClassId, IComponent::iid, &obj), kResultOk);
    auto* component = static_cast<IComponent*>(obj);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    IAudioProcessor* processor = nullptr;
    ASSERT_EQ(component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)),
              kResultOk);
    ProcessSetup setup{kRealtime, kSample32, 64, 48000.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);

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
                    block.in.events.clear();
                    block.out.events.clear();
                    block.params.used = 0;
                    block.outParams.used = 0;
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
                    block.data.numSamples = 64;
                    block.data.inputEvents = &block.in;
                    block.data.outputEvents = &block.out;
                    block.data.processContext = &c;
                    block.data.inputParameterChanges = &block.params;
                    block.data.outputParameterChanges = &block.outParams;
                    g_Armed = true;
                    processor->process(block.data);
                    g_Armed = false;
                    events += int(block.out.events.size());
                }
                allocations = g_Allocations;
            });
        audio.join();
    }
    EXPECT_GT(events, 0);
    EXPECT_EQ(perThread[0], 0) << "allocations in the process calls of the first audio thread";
    EXPECT_EQ(perThread[1], 0) << "allocations in the process calls of a second audio thread";

    component->setActive(false);
    processor->release();
    component->terminate();
    component->release();
    factory->release();
    exit();
    dlclose(handle);
}
