#include "framework/platform/platform.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

bool Platform_ModuleFolder(char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&Platform_ModuleFolder), &info) || !info.dli_fname) return false;
    std::string path = info.dli_fname;
    if (path.find('/') == std::string::npos) return false;
    path.erase(path.rfind('/') + 1);
    if (path.size() >= size_t(capacity)) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

int32_t Platform_ListFiles(const char* pattern, char (*slots)[kFileNameSlot], int32_t capacity)
{
    if (!pattern || !slots || capacity <= 0) return 0;
    const char* slash = std::strrchr(pattern, '/');
    const std::string folder = slash ? std::string(pattern, size_t(slash - pattern) + 1) : std::string("./");
    const char* wildcard = slash ? slash + 1 : pattern;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
    {
        if (fnmatch(wildcard, e->d_name, FNM_PERIOD) != 0 || std::strlen(e->d_name) >= size_t(kFileNameSlot))
            continue;
        struct stat st
        {
        };
        if (stat((folder + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.emplace_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    const int32_t n = std::min<int32_t>(int32_t(names.size()), capacity);
    for (int32_t i = 0; i < n; ++i)
        std::snprintf(slots[i], kFileNameSlot, "%s", names[size_t(i)].c_str());
    return n;
}

bool Platform_OpenPath(const char* path)
{
    if (!path || !*path) return false;
    char opener[] = "xdg-open";
    std::string arg = path;
    char* argv[] = {opener, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    // xdg-open hands the path to the desktop and returns; its answer is whether that worked.
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

uint32_t Platform_Milliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}
