// The built bundle as a host loads it: dlopen, the entry points, the factory, one instance.
#include "shell/testing/host_objects.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>

using namespace Steinberg;

namespace
{

// Each test gets a bundle opened afresh: SetUp loads the library, looks up the entry points and
// runs ModuleEntry, and TearDown undoes this in reverse. The tests reach the plug-in only through
// these looked-up pointers, so references they take must be released before the library is
// unloaded.
class Bundle : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // RTLD_NOW binds every undefined function at load, so a missing one fails here with the
        // text of dlerror and not in the middle of a test. RTLD_LOCAL keeps the bundle's symbols
        // out of the test program's global scope; dlsym on the handle still finds them.
        handle = dlopen(NIMBREL_BUNDLE_SO, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
        moduleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
        ASSERT_NE(getFactory, nullptr);
        ASSERT_NE(moduleEntry, nullptr);
        ASSERT_NE(moduleExit, nullptr);
        ASSERT_TRUE(moduleEntry(handle));
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, so either pointer may still be null.
        // ModuleExit lies in the library and has to run before dlclose.
        if (moduleExit)
        {
            EXPECT_TRUE(moduleExit());
        }
        if (handle) dlclose(handle);
    }

    void* handle = nullptr;
    IPluginFactory* (*getFactory)() = nullptr;
    bool (*moduleEntry)(void*) = nullptr;
    bool (*moduleExit)() = nullptr;
};

// Narrows each UTF-16 unit to one char, which is right for ASCII only, as the texts compared here
// are.
std::string Wide(const char16* t)
{
    std::string s;
    for (; *t; ++t)
        s += char(*t);
    return s;
}

// The class ID as hosts and preset files keep it, on Linux and Windows alike.
constexpr char kClassIdText[] = "F2AEE70D00DE4F4E42726B774E6D626C";

// Sixteen bytes give 32 hex digits, and the 33rd char is the terminator.
std::string IdText(const TUID cid)
{
    char8 text[33] = {};
    FUID::fromTUID(cid).toString(text);
    return text;
}

} // namespace

TEST_F(Bundle, ExportsTheFiveEntryPointsAndNothingElseOfOurs)
{
    for (const char* name : {"GetPluginFactory", "InitDll", "ExitDll", "ModuleEntry", "ModuleExit"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    // The C++ functions are looked up by mangled names, since a leaked one would be exported under
    // that name and a search for the plain one would miss it.
    for (const char* name :
         {"PluginShell_Process", "_Z19PluginShell_ProcessP9IPlugVST3RN9Steinberg3Vst11ProcessDataE",
          "_Z14ArpEngine_InitP9ArpEngine", "g_Settings"})
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
}

TEST_F(Bundle, FactoryAndClassInformationAreTheSystemsOwn)
{
    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "brackwater77");
    EXPECT_EQ(info.flags, 16);
    EXPECT_EQ(factory->countClasses(), 1);

    // queryInterface adds a reference of its own, so f3 and factory are each released at the end.
    IPluginFactory3* f3 = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&f3)), kResultOk);
    PClassInfo2 c2;
    ASSERT_EQ(f3->getClassInfo2(0, &c2), kResultOk);
    // A regression: on Linux the text read 0DE7AEF2DE004E4F..., so a project saved on one
    // system did not find the plug-in on the other.
    EXPECT_EQ(IdText(c2.cid), kClassIdText);
    EXPECT_EQ(c2.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(c2.category, "Audio Module Class");
    EXPECT_STREQ(c2.name, "Nimbrel.x64");
    EXPECT_EQ(c2.classFlags, 2u);
    EXPECT_STREQ(c2.subCategories, "Instrument|Synth");
    EXPECT_STREQ(c2.vendor, "");
    EXPECT_STREQ(c2.version, "2.3.6");
    EXPECT_STREQ(c2.sdkVersion, "VST 3.7.1");

    PClassInfoW cw;
    ASSERT_EQ(f3->getClassInfoUnicode(0, &cw), kResultOk);
    EXPECT_EQ(IdText(cw.cid), kClassIdText);
    EXPECT_EQ(Wide(cw.name), "Nimbrel.x64");
    EXPECT_EQ(Wide(cw.version), "2.3.6");
    EXPECT_EQ(Wide(cw.sdkVersion), "VST 3.7.1");

    PClassInfo c1;
    ASSERT_EQ(factory->getClassInfo(0, &c1), kResultOk);
    EXPECT_EQ(IdText(c1.cid), kClassIdText);
    EXPECT_STREQ(c1.name, "Nimbrel.x64");
    EXPECT_NE(factory->getClassInfo(1, &c1), kResultOk);
    f3->release();
    factory->release();
}

TEST_F(Bundle, SecondGetPluginFactoryIsTheSameFactoryWithOneMoreReference)
{
    IPluginFactory* a = getFactory();
    IPluginFactory* b = getFactory();
    EXPECT_EQ(a, b);
    // Two calls hold two references, so addRef returns 3. The three releases below bring it to 0,
    // and it does not matter which pointer they go through, as both are one object.
    EXPECT_EQ(a->addRef(), 3u);
    a->release();
    b->release();
    EXPECT_EQ(a->release(), 0u);
    // Released for good: the next call builds a new one that works the same.
    IPluginFactory* c = getFactory();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->countClasses(), 1);
    c->release();
}

TEST_F(Bundle, AnInstanceFromTheBundleInitializesWith469Parameters)
{
    IPluginFactory* factory = getFactory();
    FUID cid;
    ASSERT_TRUE(cid.fromString(kClassIdText));
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(cid.toTUID(), Vst::IComponent::iid, &obj), kResultOk);
    auto* component = static_cast<Vst::IComponent*>(obj);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);
    // The controller is another interface of the component object, not a second class, which fits
    // the factory's count of one.
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ(component->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller)),
              kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 469);
    controller->release();
    component->terminate();
    component->release();

    // A class ID that is not registered has to be refused. obj still holds the address of the
    // component released above, so the null check shows that the failed call clears it.
    const char otherClass[16] = {};
    EXPECT_NE(factory->createInstance(otherClass, Vst::IComponent::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
    factory->release();
}
