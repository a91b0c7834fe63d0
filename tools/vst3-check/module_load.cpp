/*
 * Brings a plug-in library in and takes it out again through the Library_ functions, which keeps
 * platform calls out of the sequence; objects made by the module must be gone before
 * Module_Unload.
 */
#include "tools/vst3-check/module_load.h"

bool Module_Load(const std::string& path, LoadedModule* out, std::string* error)
{
    void* handle = Library_Open(path, error);
    if (!handle) return false;
    out->exit = reinterpret_cast<bool (*)()>(Library_Symbol(handle, Library_ExitName()));
    out->getFactory =
        reinterpret_cast<Steinberg::IPluginFactory* (*)()>(Library_Symbol(handle, "GetPluginFactory"));
    const char* entryName = "";
    if (!out->exit || !out->getFactory)
        *error = path + " lacks " + Library_ExitName() + " or GetPluginFactory";
    else if (!Library_Enter(handle, &entryName))
        *error = std::string(entryName) + " failed or is missing";
    else
    {
        // Set only on success, so a failed load leaves the caller's handle as it was.
        out->handle = handle;
        out->path = path;
        return true;
    }
    Library_Close(handle);
    return false;
}

void Module_Unload(LoadedModule* module)
{
    // A second unload does nothing.
    if (!module->handle) return;
    module->exit();
    Library_Close(module->handle);
    module->handle = nullptr;
}
