// The outgoing messages of a script run, one line each ("12 note-on 1 60 96"), without the
// echo lines of the parameter and chain values set ("param Sync = 1/8").
#pragma once

#include "tools/cli/script.h"

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> Output(const std::string& script)
{
    std::istringstream out(Script_RunText(script));
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        if (line.find(" = ") == std::string::npos) lines.push_back(line);
    return lines;
}

// The lines from block `first` on.
inline std::vector<std::string> From(const std::vector<std::string>& lines, int first)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (std::stoi(line) >= first) kept.push_back(line);
    return kept;
}
