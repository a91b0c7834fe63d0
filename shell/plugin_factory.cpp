/*
 * Presents the plug-in to a VST3 host through one shared, reference-counted factory that offers a
 * single class. PluginFactory_Get creates the factory or adds a reference to the existing one, and
 * the last release deletes it. The info methods copy from descriptions built once, converting them
 * to the layout the host asked for. createInstance checks the class id, constructs the plug-in and
 * hands out the interface requested.
 */
#include "shell/plugin_factory.h"

#include "shell/nimbrel.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

using namespace Steinberg;

// The SDK's four-number form: on Windows its bytes take the COM GUID layout, so that the
// text hosts keep is the same on every system.
const TUID kNimbrelClassId = INLINE_UID(0xF2AEE70D, 0x00DE4F4E, kMakerId, kUniqueId);

namespace
{

constexpr char kVendorUrl[] = "https://brackwater77.invalid/nimbrel";
constexpr char kVendorEmail[] = "nimbrel@brackwater77.invalid";

// Texts are copied and the rest of the field zero-filled.
template <size_t N> void CopyText(char8 (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    // At most N - 1 characters are copied, so the zero fill keeps the last one as terminator: a
    // field of 64 holds 63.
    std::strncpy(field, text, N - 1);
}

template <size_t N> void CopyText(char16 (&field)[N], const char* text)
{
    std::memset(field, 0, sizeof field);
    // Each byte becomes one 16-bit unit, so multi-byte text would not be decoded. The step through
    // uint8_t prevents sign extension: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (size_t i = 0; i + 1 < N && text[i]; ++i)
        field[i] = char16(uint8_t(text[i]));
}

// Guards both the pointer and the factory's reference count, so that finding a factory and adding
// a reference to it are one step.
std::mutex g_FactoryMutex;
PluginFactory* g_Factory = nullptr;

} // namespace

const PFactoryInfo& FactoryInfo_Init()
{
    static const PFactoryInfo info = []
    {
        PFactoryInfo f;
        CopyText(f.vendor, kMakerName);
        CopyText(f.url, kVendorUrl);
        CopyText(f.email, kVendorEmail);
        f.flags = PFactoryInfo::kUnicode;
        return f;
    }();
    return info;
}

const PClassInfo2& ClassInfo_Init(const TUID classId)
{
    // Built by the first call alone; a different classId passed later has no effect.
    static const PClassInfo2 info = [classId]
    {
        PClassInfo2 c;
        std::memcpy(c.cid, classId, sizeof(TUID));
        c.cardinality = PClassInfo::kManyInstances;
        CopyText(c.category, kVstAudioEffectClass);
        CopyText(c.name, kEffectName);
        c.classFlags = 2; // simple mode supported
        CopyText(c.subCategories, "Instrument|Synth");
        CopyText(c.vendor, "");
        CopyText(c.version, "2.3.6");
        CopyText(c.sdkVersion, "VST 3.7.1");
        return c;
    }();
    return info;
}

Nimbrel* Plugin_New()
{
    // Constructors of two instances never overlap: each empties the shared clipboard and
    // loads the factory bank through the shared file chunk.
    static std::mutex creation;
    std::lock_guard<std::mutex> hold(creation);
    // A constructor's exception ends here as null, which createInstance reports as kOutOfMemory,
    // so it does not cross into the host.
    try
    {
        return new Nimbrel();
    }
    catch (...)
    {
        return nullptr;
    }
}

FUnknown* Plugin_CreateInstance(void*)
{
    Nimbrel* plug = Plugin_New();
    return plug ? static_cast<Vst::IAudioProcessor*>(plug) : nullptr;
}

PluginFactory::PluginFactory() = default;
PluginFactory::~PluginFactory()
{
    if (mHostContext) mHostContext->release();
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info) return kInvalidArgument;
    *info = FactoryInfo_Init();
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    // Index 0 is the only class; the other two class queries apply the same check.
    if (!info || index != 0) return kInvalidArgument;
    const PClassInfo2& c = ClassInfo_Init(kNimbrelClassId);
    *info = {};
    std::memcpy(info->cid, c.cid, sizeof(TUID));
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof info->category);
    std::memcpy(info->name, c.name, sizeof info->name);
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info || index != 0) return kInvalidArgument;
    *info = ClassInfo_Init(kNimbrelClassId);
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info || index != 0) return kInvalidArgument;
    const PClassInfo2& c = ClassInfo_Init(kNimbrelClassId);
    *info = {};
    std::memcpy(info->cid, c.cid, sizeof(TUID));
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof info->category);
    // Name, vendor and versions are 16-bit in this layout and need widening, while the category
    // fields stay 8-bit and are copied whole.
    CopyText(info->name, c.name);
    info->classFlags = c.classFlags;
    std::memcpy(info->subCategories, c.subCategories, sizeof info->subCategories);
    CopyText(info->vendor, c.vendor);
    CopyText(info->version, c.version);
    CopyText(info->sdkVersion, c.sdkVersion);
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    // The id is compared as 16 raw bytes, and *obj is already null when an unknown one is refused.
    if (!cid || !iid || std::memcmp(cid, kNimbrelClassId, sizeof(TUID)) != 0) return kNoInterface;
    FUnknown* instance = Plugin_CreateInstance(nullptr);
    if (!instance) return kOutOfMemory;
    tresult result = instance->queryInterface(iid, obj);
    // A successful query has taken the caller's own reference, so the one from creation is dropped
    // here whatever the result.
    instance->release();
    if (result != kResultOk) *obj = nullptr;
    return result;
}

tresult PLUGIN_API PluginFactory::setHostContext(FUnknown* context)
{
    if (mHostContext) mHostContext->release();
    mHostContext = context;
    if (mHostContext) mHostContext->addRef();
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(iid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API PluginFactory::addRef()
{
    std::lock_guard<std::mutex> hold(g_FactoryMutex);
    return ++mRefCount;
}

uint32 PLUGIN_API PluginFactory::release()
{
    std::lock_guard<std::mutex> hold(g_FactoryMutex);
    // The count is kept in a local because the member is gone after the delete. The lock is a
    // global, so it can still be released then.
    uint32 left = --mRefCount;
    if (left == 0)
    {
        // Forgotten with its last reference; a later request builds a new one.
        if (g_Factory == this) g_Factory = nullptr;
        delete this;
    }
    return left;
}

IPluginFactory* PluginFactory_Get()
{
    std::lock_guard<std::mutex> hold(g_FactoryMutex);
    if (g_Factory)
    {
        // The caller owns this reference and must release it.
        ++g_Factory->mRefCount;
        return g_Factory;
    }
    FactoryInfo_Init();
    ClassInfo_Init(kNimbrelClassId);
    // If memory runs out, the pointer stays null and the next call tries again.
    g_Factory = new (std::nothrow) PluginFactory();
    return g_Factory;
}
