#include "tools/vst3-check/module_load.h"

#include <dlfcn.h>
#include <sys/stat.h>

std::string Module_PathInBundle(const std::string& path)
{
    struct stat st
    {
    };
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return path;
    std::string name = path;
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    std::string base = name.substr(name.find_last_of('/') + 1);
    if (base.size() > 5 && base.compare(base.size() - 5, 5, ".vst3") == 0) base.resize(base.size() - 5);
    return name + "/Contents/x86_64-linux/" + base + ".so";
}

void Module_PrepareHost(bool editor)
{
    // A desktop host has the font library loaded before any editor opens and keeps it to the
    // end: its process-wide caches must not count as the plug-in's once the module is unloaded.
    if (editor) dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_GLOBAL);
}

void* Library_Open(const std::string& path, std::string* error)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) *error = "cannot load " + path + ": " + dlerror();
    return handle;
}

void* Library_Symbol(void* handle, const char* name)
{
    return dlsym(handle, name);
}

void Library_Close(void* handle)
{
    dlclose(handle);
}

bool Library_Enter(void* handle, const char** entryName)
{
    *entryName = "ModuleEntry";
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    return entry && entry(handle);
}

const char* Library_ExitName()
{
    return "ModuleExit";
}
