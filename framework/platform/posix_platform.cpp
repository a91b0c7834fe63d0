/*
 * Answers questions about folders, files, the clock and the network from the environment, the
 * password database, /proc and directory listings. The folder functions empty the caller's buffer
 * first and fill it only when the whole path fits, so a failure leaves "" rather than a shortened
 * path. The documents folder builds on two other answers, the home folder and the configuration
 * folder. Results aren't cached, so a changed environment shows at the next call.
 */
#include "framework/platform/platform.h"
#include "framework/platform/window_backend.h"
#include "framework/platform/x11/file_chooser.h"
#include "framework/platform/x11/x11_window.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The text needs room for its closing zero: 10 bytes want a capacity of 11. On refusal out is
// untouched, which is "" because the callers clear it first. They also rule out a capacity of zero
// or less, which the cast would turn into a huge one.
bool copyText(char* out, int32_t capacity, const std::string& text)
{
    if (text.size() >= size_t(capacity)) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// $HOME, else the password database's; "" when neither is an absolute path.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
    {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    return home && home[0] == '/' ? std::string(home) : std::string();
}

// The documents folder the user set: XDG_DOCUMENTS_DIR from the environment, else its line
// in user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path, shell-escaped).
// "" when neither names an absolute path.
std::string documentsSetting(const std::string& home)
{
    const char* env = std::getenv("XDG_DOCUMENTS_DIR");
    // A relative value is passed over and the file is tried instead.
    if (env && env[0] == '/') return env;
    char config[4096];
    if (!Platform_AppDataFolder(config, sizeof config)) return {};
    FILE* f = std::fopen((std::string(config) + "/user-dirs.dirs").c_str(), "r");
    if (!f) return {};
    std::string found;
    char line[4096];
    static const char kKey[] = "XDG_DOCUMENTS_DIR=\"";
    while (std::fgets(line, sizeof line, f))
    {
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (std::strncmp(p, kKey, sizeof kKey - 1) != 0) continue;
        p += sizeof kKey - 1;
        std::string value;
        // The character after $HOME must end the name, so "$HOMEWORK/x" is not taken for the home
        // folder, while "$HOME" alone is.
        if (std::strncmp(p, "$HOME", 5) == 0 && (p[5] == '/' || p[5] == '"'))
        {
            // Without a known home the line can't be resolved; an earlier usable line stays in
            // force.
            if (home.empty()) continue;
            value = home;
            p += 5;
        }
        else if (*p != '/')
            continue;
        for (; *p && *p != '"'; ++p)
        {
            // A backslash is dropped and the character after it kept, so an escaped quote doesn't
            // end the value. The test of p[1] keeps the loop from stepping over the end of the
            // line.
            if (*p == '\\' && p[1]) ++p;
            value += *p;
        }
        // A value without its closing quote, as when the line is longer than the buffer, is
        // dropped. With home /home/u, the text $HOME/Docs" gives /home/u/Docs.
        if (*p == '"') found = value; // a later line overrides an earlier one
    }
    std::fclose(f);
    return found;
}

} // namespace

bool Platform_ModuleFolder(char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    Dl_info info{};
    // The address of this very function leads to the library that contains it, not to the program
    // that loaded it.
    if (!dladdr(reinterpret_cast<void*>(&Platform_ModuleFolder), &info) || !info.dli_fname) return false;
    std::string path = info.dli_fname;
    // A bare file name tells no folder.
    if (path.find('/') == std::string::npos) return false;
    path.erase(path.rfind('/') + 1);
    return copyText(out, capacity, path);
}

bool Platform_AppDataFolder(char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    // Only an absolute XDG folder counts; a relative one would depend on the host's
    // working folder.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return copyText(out, capacity, xdg);
    const std::string home = homeFolder();
    if (home.empty()) return false;
    return copyText(out, capacity, home + "/.config");
}

int32_t Platform_ListFiles(const char* pattern, char (*slots)[kFileNameSlot], int32_t capacity)
{
    if (!pattern || !slots || capacity <= 0) return 0;
    const char* slash = std::strrchr(pattern, '/');
    // A pattern without a slash is looked up in the working folder.
    const std::string folder = slash ? std::string(pattern, size_t(slash - pattern) + 1) : std::string("./");
    const char* wildcard = slash ? slash + 1 : pattern;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
    {
        // With FNM_PERIOD a leading dot must be in the pattern, so "*" skips hidden files. The
        // longest name that fits a slot has 63 bytes, leaving one for the zero.
        if (fnmatch(wildcard, e->d_name, FNM_PERIOD) != 0 || std::strlen(e->d_name) >= size_t(kFileNameSlot))
            continue;
        struct stat st
        {
        };
        // stat follows symbolic links, so a link to a regular file is listed and a broken one is
        // not.
        if (stat((folder + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.emplace_back(e->d_name);
    }
    closedir(dir);
    // Sorted before the cut, so when there are more names than slots the ones kept don't depend on
    // the directory's order. By bytes, "B.ini" comes before "a.ini".
    std::sort(names.begin(), names.end());
    const int32_t n = std::min<int32_t>(int32_t(names.size()), capacity);
    for (int32_t i = 0; i < n; ++i)
        std::snprintf(slots[i], kFileNameSlot, "%s", names[size_t(i)].c_str());
    return n;
}

bool Platform_DocumentsFolder(char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    const std::string home = homeFolder();
    std::string folder = documentsSetting(home);
    // A setting that is missing or isn't a folder gives way to the home folder.
    if (!Path_IsFolder(folder)) folder = home;
    if (folder.empty()) return false;
    if (folder.back() != '/') folder += '/';
    return copyText(out, capacity, folder);
}

uint32_t Platform_Milliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Wraps after about 49.7 days. Unsigned subtraction still gives the time between two readings:
    // 5 - 4294967290 is 11.
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

bool Platform_HostFolder(char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    char path[4096];
    // readlink writes no closing zero, hence the byte held back for it.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    // For /usr/bin/host the folder /usr/bin/ has 9 characters, so a capacity of 10 is the least
    // that passes; the copy below then takes those 9 and the zero.
    if (!slash || slash + 1 - path >= capacity) return false;
    slash[1] = 0;
    std::memcpy(out, path, size_t(slash + 2 - path));
    return true;
}

namespace
{

// A default route in a kernel routing table: IPv4 lines "iface dest gateway ..." with
// destination 00000000, IPv6 lines with a zero-length destination prefix.
bool hasDefaultRoute(const char* table, bool ipv6)
{
    FILE* f = std::fopen(table, "r");
    // A table that can't be opened counts as having no route, which leaves the other one to
    // decide.
    if (!f) return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
    {
        char dest[64] = {}, iface[64] = {};
        // Starts above zero, so that only a prefix really read from the line can count as a
        // default route.
        unsigned prefix = 1;
        if (ipv6)
        {
            char word[10][64];
            // The line has ten fields and the interface is the last, so the seven between are read
            // just to reach it. The prefix length is hexadecimal.
            if (std::sscanf(line, "%63s %x %63s %63s %63s %63s %63s %63s %63s %63s", dest, &prefix, word[0],
                            word[1], word[2], word[3], word[4], word[5], word[6], iface) == 10)
                found = prefix == 0 && std::strcmp(iface, "lo") != 0;
        }
        else if (std::sscanf(line, "%63s %63s", iface, dest) == 2)
            found = std::strcmp(dest, "00000000") == 0 && std::strcmp(iface, "lo") != 0;
    }
    std::fclose(f);
    return found;
}

} // namespace

bool Platform_HasInternetConnection()
{
    // One default route is enough; the IPv6 table is read only when the IPv4 one has none.
    return hasDefaultRoute("/proc/net/route", false) || hasDefaultRoute("/proc/net/ipv6_route", true);
}

std::unique_ptr<WindowBackend> Platform_CreateWindow()
{
    return std::make_unique<X11Window>();
}

const char* Platform_EditorWindowType()
{
    return "X11EmbedWindowID";
}
