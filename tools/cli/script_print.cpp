// The lines a script run prints, in one form for the core driver and the VST3 host.
#include "tools/cli/script.h"

#include <cstdio>
#include <ostream>

namespace
{

// The low four bits, the channel, are masked off, so 0x93 names the same type as 0x90. A note-on
// with velocity 0 stays "note-on"; 0xF0 and above give "?".
const char* type_name(uint8_t status)
{
    switch (status & 0xF0)
    {
    case 0x80:
        return "note-off";
    case 0x90:
        return "note-on";
    case 0xA0:
        return "polytouch";
    case 0xB0:
        return "cc";
    case 0xC0:
        return "program";
    case 0xD0:
        return "aftertouch";
    case 0xE0:
        return "bend";
    default:
        return "?";
    }
}

} // namespace

std::string Script_MessageText(uint8_t status, uint8_t data1, uint8_t data2)
{
    // The longest text, such as "polytouch 16 127 127", fits with room to spare.
    char line[48];
    const uint8_t type = status & 0xF0;
    // These two types carry one data byte, so data2 is dropped.
    if (type == 0xC0 || type == 0xD0)
        std::snprintf(line, sizeof line, "%s %d %d", type_name(status), (status & 15) + 1, data1);
    else
        std::snprintf(line, sizeof line, "%s %d %d %d", type_name(status), (status & 15) + 1, data1, data2);
    return line;
}

void Script_PrintMessage(std::ostream& out, ScriptTime at, uint8_t status, uint8_t data1, uint8_t data2)
{
    out << at.block;
    // A message at the block's start prints the bare block: "16", not "16+0".
    if (at.offset != 0) out << '+' << at.offset;
    out << ' ' << Script_MessageText(status, data1, data2) << '\n';
}

void Script_PrintParam(std::ostream& out, int32_t block, const char* name, const char* value)
{
    // A negative block means a value set before the run.
    if (block >= 0) out << block << ' ';
    // The test helper Output drops echo lines by finding " = ".
    out << "param " << name << " = " << value << '\n';
}
