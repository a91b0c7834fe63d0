/*
 * Finds a chooser program and builds what it needs to run: its path, its arguments and its
 * environment. The argument builder takes the start path from FileChooser_StartPath and writes it
 * in the form of the program named, so the name that FileChooser_Find hands back decides the
 * wording. Nothing is started here and no state is kept between calls; the results are plain
 * strings for a process start.
 */
#include "framework/platform/x11/file_chooser.h"

#include "framework/text_encoding.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

const char* const kFileChoosers[2] = {"zenity", "kdialog"};

bool Path_IsFolder(const std::string& path)
{
    struct stat st
    {
    };
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace
{

// An empty path stays empty, since a slash would turn "no folder" into the root folder.
std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

} // namespace

std::string FileChooser_Find(std::string* name)
{
    const char* env = std::getenv("PATH");
    const std::string path = env && *env ? env : "/usr/bin:/bin";
    // The program is the outer loop, so a zenity in the last folder still wins over a kdialog in
    // the first.
    for (const char* program : kFileChoosers)
    {
        size_t start = 0;
        while (start <= path.size())
        {
            size_t end = path.find(':', start);
            // The last entry ends with the text, which puts start one past it and stops the loop:
            // for "/usr/bin:/bin", 13 characters long, start goes 0, 9, 14.
            if (end == std::string::npos) end = path.size();
            const std::string dir = path.substr(start, end - start);
            start = end + 1;
            // An empty or relative entry would run whatever lies in the host's working folder.
            if (dir.empty() || dir[0] != '/') continue;
            const std::string candidate = withSlash(dir) + program;
            // Folders usually carry the execute bit as well, so access alone would accept a folder
            // named zenity.
            if (access(candidate.c_str(), X_OK) == 0 && !Path_IsFolder(candidate))
            {
                if (name) *name = program;
                return candidate;
            }
        }
    }
    if (name) name->clear();
    return "";
}

std::string FileChooser_StartPath(const char* folder, const char* proposedName, const char* extension)
{
    std::string dir = folder ? folder : "";
    if (!dir.empty() && !Path_IsFolder(dir))
    {
        // A remembered file: its folder.
        const size_t slash = dir.rfind('/');
        // "/tmp/a.wav" becomes "/tmp/", and a bare "a.wav" becomes empty.
        dir = slash == std::string::npos ? "" : dir.substr(0, slash + 1);
    }
    dir = withSlash(dir);
    std::string name = Text_Latin1ToUtf8(proposedName);
    // A name is a name, not a path: its slashes must not lead elsewhere.
    for (char& ch : name)
        if (ch == '/') ch = '_';
    // A dot anywhere in the name counts as an extension: with "wav", "a/b" ends as "a_b.wav" while
    // "mix.2" stays as it is.
    if (!name.empty() && extension && *extension && name.find('.') == std::string::npos)
        name += std::string(".") + extension;
    return dir + name;
}

std::vector<std::string> FileChooser_Environment(const char* const* host)
{
    std::vector<std::string> env;
    for (const char* const* e = host; e && *e; ++e)
        env.emplace_back(*e);
    auto value = [&](const char* name) -> std::string
    {
        const std::string prefix = std::string(name) + "=";
        for (const std::string& e : env)
            if (e.compare(0, prefix.size(), prefix) == 0) return e.substr(prefix.size());
        return {};
    };
    // The character set comes from the first of these that is set, as the C library reads them.
    std::string locale = value("LC_ALL");
    if (locale.empty()) locale = value("LC_CTYPE");
    if (locale.empty()) locale = value("LANG");
    // Lower case lets "de_DE.UTF-8" and "C.utf8" both match below; the cast keeps bytes above 127
    // from reaching tolower as negative numbers.
    for (char& c : locale)
        c = char(std::tolower(uint8_t(c)));
    if (locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos) return env;
    // LC_ALL outranks LC_CTYPE and LANG, so replacing it alone is enough. The old entries go
    // first, so that the program does not meet two of them.
    env.erase(std::remove_if(env.begin(), env.end(),
                             [](const std::string& e) { return e.rfind("LC_ALL=", 0) == 0; }),
              env.end());
    env.emplace_back("LC_ALL=C.UTF-8");
    return env;
}

std::vector<std::string> FileChooser_Arguments(const std::string& program, int32_t mode, const char* folder,
                                               const char* proposedName, const char* extension,
                                               uint32_t owner)
{
    const std::string start = FileChooser_StartPath(folder, mode == 1 ? proposedName : nullptr, extension);
    const std::string ext = extension ? extension : "";
    std::vector<std::string> args;
    if (program == "kdialog")
    {
        args.push_back(mode == 1 ? "--getsavefilename" : "--getopenfilename");
        // kdialog tells the start and the filter apart by position: without the "." the filter
        // would be taken for the start.
        args.push_back(start.empty() ? "." : start);
        if (!ext.empty()) args.push_back("*." + ext + "|" + ext + " files (*." + ext + ")");
        args.push_back("--title");
        args.push_back(mode == 1 ? "Save file" : "Open file");
        if (owner)
        {
            args.push_back("--attach");
            args.push_back(std::to_string(owner));
        }
        return args;
    }
    args.push_back("--file-selection");
    args.push_back(std::string("--title=") + (mode == 1 ? "Save file" : "Open file"));
    if (mode == 1)
    {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    if (!start.empty()) args.push_back("--filename=" + start);
    if (!ext.empty())
    {
        // For "wav" this reads "wav files (*.wav) | *.wav"; the second filter keeps files with
        // other extensions within reach.
        args.push_back("--file-filter=" + ext + " files (*." + ext + ") | *." + ext);
        args.push_back("--file-filter=All files | *");
    }
    // Not --modal: that would keep the focus from the host's own windows.
    if (owner) args.push_back("--attach=" + std::to_string(owner));
    return args;
}
