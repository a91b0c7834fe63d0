// Command-line driver: runs the core without a host from a small text script.
//
//   param INDEX VALUE    set a parameter and print its name and value text
//
// Lines starting with '#' are comments.
#include "core/bank/program_edit.h"
#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

class CliPlug : public PlugInterface
{
public:
    float HostSampleRate() override { return 44100.0f; }
    float HostPosition() override { return 0.0f; }
    bool IsTransportPlaying() override { return false; }
    float HostTempo() override { return 120.0f; }
    bool QueueMidiOut(const MidiMsg&) override { return true; }
    void NotifyHostParam(int32_t) override {}
};

} // namespace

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

    CliPlug plug;
    auto engine = std::make_unique<ArpEngine>();
    engine->Plug = &plug;
    plug.Engine = engine.get();
    ArpEngine_Init(engine.get());
    Bank_Init(engine.get(), 1);

    std::string line;
    int lineNo = 0;
    while (std::getline(in, line))
    {
        ++lineNo;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#')
            continue;
        if (command == "param")
        {
            int index = 0, value = 0;
            if (!(words >> index >> value))
            {
                std::fprintf(stderr, "%s:%d: param INDEX VALUE\n", argv[1], lineNo);
                return 1;
            }
            Param_Set(engine.get(), index, engine->ActiveProgram, value, 1);
            char name[kParamTextLength], text[kParamTextLength];
            Param_GetName(index, name);
            Param_GetValueText(engine.get(), index, text, -1, 1);
            std::printf("%s = %s\n", name, text);
        }
        else
        {
            std::fprintf(stderr, "%s:%d: unknown command '%s'\n", argv[1], lineNo, command.c_str());
            return 1;
        }
    }
    return 0;
}
