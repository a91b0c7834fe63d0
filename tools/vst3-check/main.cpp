// Loads a VST3 bundle the way a host of this platform does and reports what it offers: the factory,
// its classes, and for each audio module class the buses and the parameter count. Then,
// as asked:
//   --play          holds a C major chord over a running 120 BPM transport for two bars and
//                   prints every event the plug-in sends
//   --stopped       the same chord with the transport stopped (the plug-in's own clock)
//   --state         saves one instance's state after a host parameter change, restores it
//                   into a second instance and checks that the second saves the same bytes
//                   and plays the same events
//   --state-out FILE  with --state: writes the saved state's bytes (to compare builds)
//   --params        lists every host parameter: id, title, the text of its default, step
//                   count and flags (tools/vst3-check/param_list.h)
//   --script FILE   plays a script of the core driver (tools/cli/script.h) and prints the
//                   driver's lines; the report of the bundle then goes to standard error, so
//                   standard output compares with the driver's
//   --smf FILE      writes what the one run (--script, --play or --stopped) played as a
//                   Standard MIDI File
// and, for those runs, the process calls a DAW makes (tools/cli/script.h):
//   --block N          calls of N samples (the run's timeline keeps its own blocks)
//   --vary-blocks SEED calls of 1 .. N samples (8192 without --block), drawn from SEED
//   --rate HZ          the sample rate
//   --preroll N        N blocks with the transport playing at positions before the play's
//   --stopped-blocks N N blocks with the transport stopped before the play, the first
//                      carrying the events up to it
//   --start-offset N   the transport starts N samples past the play's position
//   --ticks N          song positions in beats rounded down to 1/N of a quarter note
//
//   --editor        opens the editor's view in a window of the tool's own on the X display,
//                   with a run loop and frame of its own, and reports what it sees
//                   (tools/vst3-check/editor_check.h); with it:
//     --gui-size N      a settings file of the tool's own with that GUI size
//     --skin N          the same with that skin (0 the built-in one)
//     --png FILE        the picture of the first editor
//     --input SCRIPT    synthetic mouse and key actions (tools/vst3-check/editor_input.h)
//     --param ID        prints that parameter's value after the input, and before it when
//                       there is one (repeatable)
//     --pixel X,Y       prints the picture's colour at (X, Y) after the input (repeatable)
//     --program-name N  prints program N's name after the input (repeatable)
//     --print-host-calls  prints the input's actions and the host edits and context menus the
//                       plug-in asked for, in the order they came
//     --expect-gestures IDS  the host edits the input brought must be one complete gesture of
//                       each id listed (320, 9,9 for two, none for no edit), with the value read
//                       back the last one performed, none of them inside a call of the host's,
//                       and none begun while a press held the button ending before its release
//                       (tools/vst3-check/gesture_check.h)
//     --cycles N        removed and attached N times while the audio thread plays
//     --cpu-seconds S   the process's CPU time with the editor open and the transport playing
//     --destroy-parent  the host window is destroyed before removed
//     --instances N     N editors open at once
//
//   vst3-check [--play] [--stopped] [--state [--state-out FILE]] [--params] [--script FILE] [--smf FILE]
//              [--block N] [--vary-blocks SEED] [--rate HZ] [--preroll N] [--stopped-blocks N]
//              [--start-offset N] [--ticks N] [--editor ...]
//              BUNDLE.vst3 | MODULE
#include "tools/cli/script.h"
#include "tools/vst3-check/demo_play.h"
#include "tools/vst3-check/editor_check.h"
#include "tools/vst3-check/gesture_check.h"
#include "tools/vst3-check/host_text.h"
#include "tools/vst3-check/module_load.h"
#include "tools/vst3-check/param_list.h"
#include "tools/vst3-check/script_play.h"
#include "tools/vst3-check/smf_write.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

struct Options
{
    bool play = false;
    bool stopped = false;
    bool state = false;
    bool params = false;
    const char* scriptPath = nullptr;
    const char* smfPath = nullptr;
    const char* stateOutPath = nullptr;
    const char* path = nullptr;
    Script script;
    ScriptBlocks blocks;
    std::FILE* info = stdout; // the report of the bundle
    EditorOptions editor;
    int guiSize = -1;
    int skin = -1;
};

bool WriteSmf(const Options& options, const std::vector<OutMessage>& played, const SmfTiming& timing)
{
    if (!options.smfPath) return true;
    std::string error;
    if (Smf_Write(options.smfPath, played, timing, &error)) return true;
    std::fprintf(stderr, "vst3-check: %s\n", error.c_str());
    return false;
}

int RunScript(IComponent* component, IAudioProcessor* processor, IEditController* controller,
              const Options& options)
{
    std::vector<OutMessage> played;
    std::string error;
    if (!ScriptPlay_Run({component, processor, controller}, options.script, options.blocks, std::cout,
                        &played, &error))
    {
        std::fprintf(stderr, "vst3-check: %s: %s\n", options.scriptPath, error.c_str());
        return 1;
    }
    std::cout.flush();
    const Script& s = options.script;
    return WriteSmf(options, played,
                    {ScriptPlay_SampleRate(s, options.blocks), s.blockSize, s.tempo, Script_BlockCount(s)})
               ? 0
               : 1;
}

int RunDemo(IComponent* component, IAudioProcessor* processor, bool transportRunning, const Options& options)
{
    DemoPlayed played;
    int failures = Demo_PlayAndPrint(component, processor, transportRunning, options.blocks, &played) ? 0 : 1;
    if (!WriteSmf(options, played.messages, {played.sampleRate, kDemoBlock, kDemoTempo, played.blocks}))
        ++failures;
    return failures;
}

int CheckClass(IPluginFactory* factory, const PClassInfo& info, const Options& options)
{
    std::FILE* out = options.info;
    void* obj = nullptr;
    if (factory->createInstance(info.cid, IComponent::iid, &obj) != kResultOk || !obj)
    {
        std::fprintf(out, "  no instance could be created\n");
        return 1;
    }
    auto* component = static_cast<IComponent*>(obj);
    int failures = 0;
    if (component->initialize(nullptr) != kResultOk)
    {
        std::fprintf(out, "  initialize failed\n");
        component->release();
        return 1;
    }
    for (MediaType type : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
            for (int32 i = 0; i < component->getBusCount(type, dir); ++i)
            {
                BusInfo bus{};
                component->getBusInfo(type, dir, i, bus);
                std::fprintf(out, "  bus: %s %s \"%s\", %d channels\n", type == kAudio ? "audio" : "event",
                             dir == kInput ? "input" : "output", HostText_Narrow(bus.name).c_str(),
                             bus.channelCount);
            }
    IEditController* controller = nullptr;
    component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller));
    if (controller)
    {
        std::fprintf(out, "  parameters: %d\n", controller->getParameterCount());
        if (options.params && !ParamList_Print(controller, out)) ++failures;
    }
    else
        std::fprintf(out, "  parameters: no controller in the component\n");
    IAudioProcessor* processor = nullptr;
    component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
    if (processor)
    {
        if (options.scriptPath) failures += RunScript(component, processor, controller, options);
        if (options.play) failures += RunDemo(component, processor, true, options);
        if (options.stopped) failures += RunDemo(component, processor, false, options);
        processor->release();
    }
    else if (options.scriptPath || options.play || options.stopped)
    {
        std::fprintf(stderr, "vst3-check: the component has no audio processor\n");
        ++failures;
    }
    if (controller) controller->release();
    component->terminate();
    component->release();
    if (options.state) failures += Demo_CheckState(factory, info.cid, options.stateOutPath);
    if (options.editor.run) failures += Editor_Check(factory, info.cid, options.editor);
    return failures;
}

// False with a message for a command line that cannot be run.
bool ParseOptions(int argc, char** argv, Options* options)
{
    std::string error;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--play") == 0)
            options->play = true;
        else if (std::strcmp(argv[i], "--stopped") == 0)
            options->stopped = true;
        else if (std::strcmp(argv[i], "--state") == 0)
            options->state = true;
        else if (std::strcmp(argv[i], "--params") == 0)
            options->params = true;
        else if (std::strcmp(argv[i], "--script") == 0 && hasValue)
            options->scriptPath = argv[++i];
        else if (std::strcmp(argv[i], "--smf") == 0 && hasValue)
            options->smfPath = argv[++i];
        else if (bool ok = true;
                 hasValue && ScriptBlocks_Option(argv[i], argv[i + 1], &options->blocks, &ok, &error))
        {
            if (!ok)
            {
                std::fprintf(stderr, "vst3-check: %s\n", error.c_str());
                return false;
            }
            ++i;
        }
        else if (std::strcmp(argv[i], "--state-out") == 0 && hasValue)
            options->stateOutPath = argv[++i];
        else if (std::strcmp(argv[i], "--editor") == 0)
            options->editor.run = true;
        else if (std::strcmp(argv[i], "--gui-size") == 0 && hasValue)
            options->guiSize = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--skin") == 0 && hasValue)
            options->skin = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--png") == 0 && hasValue)
            options->editor.pngPath = argv[++i];
        else if (std::strcmp(argv[i], "--input") == 0 && hasValue)
            options->editor.input = argv[++i];
        else if (std::strcmp(argv[i], "--param") == 0 && hasValue)
            options->editor.params.push_back(std::atoi(argv[++i]));
        else if (int x = 0, y = 0; std::strcmp(argv[i], "--pixel") == 0 && hasValue &&
                                   std::sscanf(argv[i + 1], "%d,%d", &x, &y) == 2)
        {
            options->editor.pixels.emplace_back(x, y);
            ++i;
        }
        else if (std::strcmp(argv[i], "--program-name") == 0 && hasValue)
            options->editor.programNames.push_back(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--print-host-calls") == 0)
            options->editor.printHostCalls = true;
        else if (std::strcmp(argv[i], "--expect-gestures") == 0 && hasValue)
        {
            if (!Gestures_Parse(argv[++i], &options->editor.gestures))
            {
                std::fprintf(stderr, "vst3-check: --expect-gestures takes ids (320 or 9,9) or none\n");
                return false;
            }
            options->editor.checkGestures = true;
        }
        else if (std::strcmp(argv[i], "--cycles") == 0 && hasValue)
            options->editor.cycles = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--cpu-seconds") == 0 && hasValue)
            options->editor.cpuSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--destroy-parent") == 0)
            options->editor.destroyParent = true;
        else if (std::strcmp(argv[i], "--instances") == 0 && hasValue)
            options->editor.instances = std::atoi(argv[++i]);
        else if (argv[i][0] == '-' || options->path)
            return false;
        else
            options->path = argv[i];
    }
    const int runs = (options->scriptPath ? 1 : 0) + (options->play ? 1 : 0) + (options->stopped ? 1 : 0);
    if (options->smfPath && runs != 1)
    {
        std::fprintf(stderr, "vst3-check: --smf writes one run: give one of --script, --play, --stopped\n");
        return false;
    }
    if (options->stateOutPath && !options->state)
    {
        std::fprintf(stderr, "vst3-check: --state-out needs --state\n");
        return false;
    }
    return options->path != nullptr;
}

bool ReadScript(Options* options)
{
    std::ifstream in(options->scriptPath);
    if (!in)
    {
        std::fprintf(stderr, "vst3-check: cannot open %s\n", options->scriptPath);
        return false;
    }
    std::string error;
    if (!Script_Parse(in, options->scriptPath, &options->script, &error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    options->info = stderr;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options))
    {
        std::fprintf(
            stderr,
            "usage: vst3-check [--play] [--stopped] [--state [--state-out FILE]] [--params] [--script FILE] "
            "[--smf FILE] [--block N] [--vary-blocks SEED] [--rate HZ] [--preroll N] [--stopped-blocks N] "
            "[--start-offset N] [--ticks N] "
            "[--editor [--gui-size N] [--skin N] [--png FILE] [--input SCRIPT] [--param ID] [--pixel X,Y] "
            "[--program-name N] [--print-host-calls] [--expect-gestures IDS] "
            "[--cycles N] [--cpu-seconds S] [--destroy-parent] [--instances N]] "
            "BUNDLE.vst3|MODULE\n");
        return 2;
    }
    if (options.scriptPath && !ReadScript(&options)) return 1;
    // The module reads its settings when it loads.
    struct SettingsFolder
    {
        std::string path;
        ~SettingsFolder() { Editor_RemoveSettingsFolder(path); }
    } settings{options.guiSize >= 0 || options.skin >= 0
                   ? Editor_UseSettingsFolder(options.guiSize, options.skin)
                   : ""};
    Module_PrepareHost(options.editor.run);
    LoadedModule module;
    std::string error;
    if (!Module_Load(Module_PathInBundle(options.path), &module, &error))
    {
        std::fprintf(stderr, "vst3-check: %s\n", error.c_str());
        return 1;
    }
    int failures = 0;
    IPluginFactory* factory = module.getFactory();
    if (!factory)
    {
        std::fprintf(stderr, "vst3-check: GetPluginFactory gave no factory\n");
        failures = 1;
    }
    else
    {
        PFactoryInfo fi;
        factory->getFactoryInfo(&fi);
        std::fprintf(options.info,
                     "module: %s\nfactory: vendor \"%s\", url \"%s\", e-mail \"%s\", flags %d\n",
                     module.path.c_str(), fi.vendor, fi.url, fi.email, fi.flags);
        IPluginFactory2* f2 = nullptr;
        factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&f2));
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            factory->getClassInfo(i, &info);
            // The ID as hosts keep it: the SDK's text, the same on every system, where the
            // bytes take each system's layout.
            char8 cid[33] = {};
            FUID::fromTUID(info.cid).toString(cid);
            std::fprintf(options.info, "class %d: \"%s\", category \"%s\", cid %s\n", i, info.name,
                         info.category, cid);
            PClassInfo2 info2;
            if (f2 && f2->getClassInfo2(i, &info2) == kResultOk)
                std::fprintf(
                    options.info,
                    "  subcategories \"%s\", version \"%s\", sdk \"%s\", flags %u, cardinality 0x%X\n",
                    info2.subCategories, info2.version, info2.sdkVersion, info2.classFlags,
                    unsigned(info2.cardinality));
            if (std::strcmp(info.category, kVstAudioEffectClass) == 0)
                failures += CheckClass(factory, info, options);
        }
        if (f2) f2->release();
        factory->release();
    }
    Module_Unload(&module);
    return failures ? 1 : 0;
}
