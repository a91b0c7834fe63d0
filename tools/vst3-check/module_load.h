// Loading a VST3 module as the platform's hosts do: the module inside its bundle, its
// entry (ModuleEntry on Linux, InitDll on Windows), the factory, and the matching exit.
// The host's own thread.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

struct LoadedModule
{
    void* handle = nullptr;
    std::string path;
    Steinberg::IPluginFactory* (*getFactory)() = nullptr;
    bool (*exit)() = nullptr;
};

// A bundle folder gives the module inside it for this platform; anything else is the
// module's own path.
std::string Module_PathInBundle(const std::string& path);

// What a desktop host of this system has loaded before any plug-in, when the editor will open.
void Module_PrepareHost(bool editor);

// Loads the module and runs its entry; false with the reason when it cannot be used.
bool Module_Load(const std::string& path, LoadedModule* out, std::string* error);

// Runs the module's exit and unloads it.
void Module_Unload(LoadedModule* module);

// --- What each platform gives the loader.
// The library's handle, or nullptr with the system's reason.
void* Library_Open(const std::string& path, std::string* error);
void* Library_Symbol(void* handle, const char* name);
void Library_Close(void* handle);
// Runs the platform's entry point with the library's handle; false when it fails or is missing.
bool Library_Enter(void* handle, const char** entryName);
// The name of the platform's exit point.
const char* Library_ExitName();
