/*
 * Supplies the Windows side of the loader on LoadLibraryW, GetProcAddress and FreeLibrary, with
 * paths taken and returned as UTF-8.
 */
#include "tools/vst3-check/module_load.h"

#include <windows.h>

#include <filesystem>

namespace fs = std::filesystem;

std::string Module_PathInBundle(const std::string& path)
{
    // The overload with an error code keeps is_directory from throwing; a missing path counts as
    // no folder and is returned unchanged.
    std::error_code ec;
    const fs::path bundle = fs::u8path(path);
    if (!fs::is_directory(bundle, ec)) return path;
    fs::path name = bundle;
    // A trailing separator leaves the file name empty, and the DLL's name is taken from it below:
    // Nimbrel.vst3/ becomes Nimbrel.vst3.
    if (!name.has_filename()) name = name.parent_path();
    // Nimbrel.vst3/Contents/x86_64-win/Nimbrel.vst3: the DLL has the bundle's name.
    const std::u8string module = (name / "Contents" / "x86_64-win" / name.filename()).u8string();
    return std::string(module.begin(), module.end());
}

void Module_PrepareHost(bool) {}

void* Library_Open(const std::string& path, std::string* error)
{
    HMODULE handle = LoadLibraryW(fs::u8path(path).wstring().c_str());
    if (!handle) *error = "cannot load " + path + ": error " + std::to_string(GetLastError());
    return handle;
}

void* Library_Symbol(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void Library_Close(void* handle)
{
    FreeLibrary(static_cast<HMODULE>(handle));
}

bool Library_Enter(void* handle, const char** entryName)
{
    *entryName = "InitDll";
    // InitDll takes no argument; the handle serves only the lookup.
    auto entry = reinterpret_cast<bool (*)()>(Library_Symbol(handle, "InitDll"));
    return entry && entry();
}

const char* Library_ExitName()
{
    return "ExitDll";
}
