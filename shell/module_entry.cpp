// The module's exported entry points; everything else in the module stays hidden.
#include "editor/infra/settings_file.h"
#include "shell/plugin_factory.h"

#include <atomic>

#ifdef _WIN32
// exports.def lists what the DLL exports.
#define NIMBREL_EXPORT extern "C"
#else
#define NIMBREL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace
{

// The settings must be read before the host creates the first instance: the silent audio
// output is decided at construction.
struct SettingsAtLoad
{
    SettingsAtLoad() { Settings_StaticInit(); }
} g_SettingsAtLoad;

std::atomic<int> g_LoadCount{0};
void* g_ModuleHandle = nullptr;

bool InitModule(void* handle)
{
    g_LoadCount.fetch_add(1);
    if (handle) g_ModuleHandle = handle;
    return true;
}

bool DeinitModule()
{
    if (g_LoadCount.fetch_sub(1) == 1) g_ModuleHandle = nullptr;
    return true;
}

} // namespace

NIMBREL_EXPORT Steinberg::IPluginFactory* GetPluginFactory()
{
    return PluginFactory_Get();
}

#ifndef _WIN32
// Linux hosts call these around the module's life.
NIMBREL_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
    return InitModule(sharedLibraryHandle);
}
NIMBREL_EXPORT bool ModuleExit()
{
    return DeinitModule();
}
#endif

// The load-counting pair other hosts call.
NIMBREL_EXPORT bool InitDll()
{
    return InitModule(nullptr);
}
NIMBREL_EXPORT bool ExitDll()
{
    return DeinitModule();
}
