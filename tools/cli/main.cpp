// Command-line driver: runs the core without a host from a small text script and prints
// every outgoing message with its block index. The script form is in tools/cli/script.h.
#include "tools/cli/script.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: nimbrel-cli SCRIPT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
    {
        std::fprintf(stderr, "nimbrel-cli: cannot open %s\n", argv[1]);
        return 1;
    }
    Script script;
    std::string error;
    if (!Script_Parse(in, argv[1], &script, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Script_Run(script, std::cout);
    return 0;
}
