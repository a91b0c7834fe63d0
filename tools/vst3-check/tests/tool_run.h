// Running the check tool (or the core's driver) from a test: its exit code, the lines of
// its standard output and its standard error; and the test's own temporary files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

struct ToolRun
{
    int exitCode = -1;
    std::vector<std::string> lines; // standard output
    std::string errors;             // standard error
};

// A file of this test, unique to the process (ctest runs tests side by side).
inline std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "vst3_check_" + std::to_string(getpid()) + "_" + name;
}

inline std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = TempPath(name);
    std::ofstream(path) << text;
    return path;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline ToolRun Run(const std::string& exe, const std::string& args)
{
    const std::string errPath = TempPath("stderr.txt");
    ToolRun run;
    std::FILE* p = popen(("'" + exe + "' " + args + " 2>'" + errPath + "'").c_str(), "r");
    if (!p) return run;
    std::string line;
    for (int c; (c = std::fgetc(p)) != EOF;)
        if (c == '\n')
            run.lines.push_back(std::move(line)), line.clear();
        else
            line += char(c);
    const int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadText(errPath);
    std::remove(errPath.c_str());
    return run;
}

inline ToolRun Host(const std::string& args)
{
    return Run(VST3_CHECK_EXE, args + " '" NIMBREL_BUNDLE "'");
}

inline std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& what)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(what) != std::string::npos) out.push_back(l);
    return out;
}

} // namespace
