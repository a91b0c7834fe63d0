// The host's state bytes into a plug-in object: any input is refused or loaded, never a
// crash, and a refused one leaves the object able to save its bank.
#include "shell/nimbrel.h"
#include "shell/plugin_factory.h"
#include "shell/testing/host_objects.h"

#include <cstdint>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static IComponent* component = []
    {
        IPluginFactory* factory = PluginFactory_Get();
        void* obj = nullptr;
        factory->createInstance(kNimbrelClassId, IComponent::iid, &obj);
        factory->release();
        auto* c = static_cast<IComponent*>(obj);
        c->initialize(nullptr);
        return c;
    }();
    host::MemoryStream in(std::vector<uint8_t>(data, data + size));
    component->setState(&in);
    host::MemoryStream out;
    component->getState(&out);
    return 0;
}
