// Command-line driver: runs the core without a host from a small text script and prints
// every outgoing message with its time. The script form is in tools/cli/script.h; the host
// options (--block, --vary-blocks, --rate, --preroll, --stopped-blocks, --start-offset,
// --ticks) cut the run into calls and give the transport as a DAW does.
#include "tools/cli/script.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    ScriptBlocks blocks;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        bool ok = true;
        std::string error;
        if (i + 1 < argc && ScriptBlocks_Option(argv[i], argv[i + 1], &blocks, &ok, &error))
        {
            if (!ok)
            {
                std::fprintf(stderr, "nimbrel-cli: %s\n", error.c_str());
                return 2;
            }
            ++i;
        }
        else if (argv[i][0] == '-' || path)
            path = nullptr, i = argc;
        else
            path = argv[i];
    }
    if (!path)
    {
        std::fprintf(stderr, "usage: nimbrel-cli [--block N] [--vary-blocks SEED] [--rate HZ] [--preroll N] "
                             "[--stopped-blocks N] [--start-offset N] [--ticks N] SCRIPT\n");
        return 2;
    }
    std::ifstream in(path);
    if (!in)
    {
        std::fprintf(stderr, "nimbrel-cli: cannot open %s\n", path);
        return 1;
    }
    Script script;
    std::string error;
    if (!Script_Parse(in, path, &script, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Script_Run(script, std::cout, blocks);
    return 0;
}
