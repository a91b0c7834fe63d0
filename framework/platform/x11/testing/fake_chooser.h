// A file chooser program of the test's, put first on $PATH under the name of zenity or
// kdialog (or the opener's, xdg-open): it records its process id (file "pid" in dir), its
// arguments and its environment, one a line, and answers as told.
// One test thread.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct FakeChooser
{
    std::string dir, argsFile, envFile;
    std::string oldPath;

    // No program: $PATH finds no chooser at all.
    FakeChooser(const char* program, const std::string& answer, int exitCode, double seconds = 0)
    {
        char tmpl[] = "/tmp/nimbrel-chooser-XXXXXX";
        dir = mkdtemp(tmpl);
        argsFile = dir + "/args";
        envFile = dir + "/env";
        if (program)
        {
            std::ofstream f(dir + "/" + program);
            f << "#!/bin/sh\necho $$ > '" << dir << "/pid'\nprintf '%s\\n' \"$@\" > '" << argsFile << "'\n";
            f << "/usr/bin/env > '" << envFile << "'\n";
            if (seconds > 0) f << "/bin/sleep " << seconds << "\n";
            f << "printf '%s\\n' '" << answer << "'\nexit " << exitCode << "\n";
            f.close();
            chmod((dir + "/" + program).c_str(), 0755);
        }
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", dir.c_str(), 1);
    }
    ~FakeChooser()
    {
        setenv("PATH", oldPath.c_str(), 1);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    FakeChooser(const FakeChooser&) = delete;
    FakeChooser& operator=(const FakeChooser&) = delete;

    std::vector<std::string> args() const { return lines(argsFile); }
    std::vector<std::string> environment() const { return lines(envFile); }

  private:
    static std::vector<std::string> lines(const std::string& file)
    {
        std::ifstream f(file);
        std::vector<std::string> out;
        for (std::string line; std::getline(f, line);)
            out.push_back(line);
        return out;
    }
};
