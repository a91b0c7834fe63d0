/*
 * Checks a plug-in's editor from the host's side and prints what it finds as "editor:" lines,
 * while failures are counted in the EditorReport handed along. The view is made first; a script
 * can then be played on it from a second thread while the caller's loop runs. Parameters, recorded
 * calls, gestures and program names are read after the input, and parameters can also be printed
 * before it for comparison.
 */
#include "tools/vst3-check/editor_report.h"

#include "tools/vst3-check/editor_input.h"
#include "tools/vst3-check/gesture_check.h"

#include "pluginterfaces/vst/ivstunits.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

// Counts the failure and returns, so the caller decides whether to go on.
void EditorReport::Fail(const std::string& what)
{
    std::printf("editor: FAILED: %s\n", what.c_str());
    ++failures;
}

// The caller owns the returned view and must release it; null means that "editor" gave none.
IPlugView* EditorReport_MakeView(IEditController* controller, const char* ourType, const char* otherType,
                                 EditorReport* report)
{
    std::string names;
    // None of these names may give a view: the match is case-sensitive, and an empty or null name
    // is no request for the editor.
    for (const char* name : {"Editor", "", static_cast<const char*>(nullptr)})
    {
        IPlugView* other = controller->createView(name);
        if (name)
            names.append("\"").append(name).append("\"");
        else
            names.append("null");
        names.append(other ? " view; " : " none; ");
        if (other)
        {
            report->Fail(std::string("createView gave a view for ") + (name ? name : "null"));
            // The unwanted view carries a reference for its caller, given back here.
            other->release();
        }
    }
    IPlugView* view = controller->createView(ViewType::kEditor);
    std::printf("editor: createView(\"editor\") %s; %s\n", view ? "view" : "none", names.c_str());
    if (!view)
    {
        report->Fail("no view for \"editor\"");
        return nullptr;
    }
    const bool ours = view->isPlatformTypeSupported(ourType) == kResultOk;
    const bool other = view->isPlatformTypeSupported(otherType) == kResultOk;
    std::printf("editor: platform type %s %s, %s %s\n", ourType, ours ? "ok" : "refused", otherType,
                other ? "ok" : "refused");
    // Supporting the other system's type is as much a failure as refusing our own, but the view is
    // still returned for the later checks.
    if (!ours || other) report->Fail("platform types");
    return view;
}

// The script runs on a thread of its own because the editor, its menus and its dialogs need the
// host's loop, which this thread keeps running through runUntil. A script that does not parse is
// reported before any thread starts.
void EditorReport_PlayInput(const std::string& script, uintptr_t editorWindow,
                            const std::function<void(const std::function<bool()>&)>& runUntil,
                            host::MenuComponentHandler& handler, EditorReport* report)
{
    std::vector<InputAction> actions;
    std::string error;
    if (!EditorInput_Parse(script, &actions, &error))
    {
        report->Fail(error);
        return;
    }
    std::atomic<bool> done{false};
    bool played = false;
    std::vector<std::string> closed;
    std::thread user(
        [&]
        {
            // Taken before the first action, so windows that were already open are not closed
            // afterwards.
            const std::vector<uintptr_t> before = EditorInput_TopLevels();
            played = EditorInput_Play(
                actions, editorWindow,
                [&](const InputAction& a) { handler.NoteInput(InputAction_Kind(a), InputAction_Text(a)); },
                &error);
            // What the input left open would wait for a user who is gone: closed as Escape
            // closes it, while the host's loop runs.
            closed = EditorInput_CloseLeftOpen(before);
            // Set last: by then played, error and closed have their final values, and the leftover
            // windows have been dealt with while the loop still ran.
            done = true;
        });
    runUntil([&] { return done.load(); });
    // After the join this thread alone uses played, error and closed, so they need no lock.
    user.join();
    if (!played)
        report->Fail(error);
    else
        std::printf("editor: input played (%zu actions)\n", actions.size());
    for (const std::string& what : closed)
        std::printf("editor: closed the %s the input left open\n", what.c_str());
}

void EditorReport_PrintParamsBeforeInput(IEditController* controller, host::MenuComponentHandler& handler,
                                         const EditorOptions& options)
{
    // The mark lasts until the function returns and so covers every read in the loop.
    host::HostCallMark inside(handler);
    for (int id : options.params)
        std::printf("editor: parameter %d before the input = %.6f\n", id,
                    controller->getParamNormalized(ParamID(id)));
}

void EditorReport_PrintPixels(const EditorOptions& options,
                              const std::function<bool(int x, int y, PictureColour* out)>& colourAt,
                              EditorReport* report)
{
    for (auto [x, y] : options.pixels)
    {
        PictureColour c{};
        // A pixel that cannot be read counts as a failure, and the remaining ones are still tried.
        if (colourAt(x, y, &c))
            std::printf("editor: pixel %d,%d = %d,%d,%d\n", x, y, c.r, c.g, c.b);
        else
            report->Fail("pixel " + std::to_string(x) + "," + std::to_string(y) +
                         " cannot be read (outside the picture?)");
    }
}

void EditorReport_PrintAfterInput(IComponent* component, IEditController* controller,
                                  host::MenuComponentHandler& handler, const EditorOptions& options,
                                  EditorReport* report)
{
    constexpr ProgramListID kProgramList = 0x70727374; // 'prst', the program list
    // Every call below is one of the host's into the plug-in.
    host::HostCallMark inside(handler);
    for (int id : options.params)
        std::printf("editor: parameter %d = %.6f\n", id, controller->getParamNormalized(ParamID(id)));
    // Entries that begin with "input " are the user's own actions and print as they stand; the
    // others get "host call " in front.
    if (options.printHostCalls)
        for (const std::string& c : handler.calls)
            std::printf("editor: %s%s\n", c.rfind("input ", 0) == 0 ? "" : "host call ", c.c_str());
    if (options.checkGestures)
    {
        // What the input brought; the reads here must bring nothing more.
        const std::vector<host::MenuComponentHandler::Edit> edits = handler.edits;
        // The check reads parameters through the callback, and a plug-in may answer a read with an
        // edit. Working on the copy keeps such edits out of the gestures being judged.
        const std::vector<std::string> faults = Gestures_Check(
            edits, options.gestures, [&](int id) { return controller->getParamNormalized(ParamID(id)); });
        // With 5 edits copied and 7 in the handler now, entries 5 and 6 came from the reads, and
        // each is a failure.
        for (size_t k = edits.size(); k < handler.edits.size(); ++k)
            report->Fail("an edit of " + std::to_string(handler.edits[k].id) +
                         " while the host read the values");
        for (const std::string& f : faults)
            report->Fail("gestures: " + f);
        if (faults.empty() && handler.edits.size() == edits.size())
            std::printf("editor: gestures as expected\n");
    }
    // Stays null when the component has no unit interface; the loop then prints no names and
    // nothing is released.
    IUnitInfo* units = nullptr;
    component->queryInterface(IUnitInfo::iid, reinterpret_cast<void**>(&units));
    for (int program : options.programNames)
    {
        String128 name{};
        // A program whose name is refused is skipped without a failure.
        if (!units || units->getProgramName(kProgramList, program, name) != kResultOk) continue;
        std::string text;
        // The name is UTF-16 and ends at its first zero; units from 128 up print as '?', so "é"
        // (233) becomes one '?'.
        for (const char16* c = name; *c; ++c)
            text += *c < 128 ? char(*c) : '?';
        std::printf("editor: program %d name \"%s\"\n", program, text.c_str());
    }
    // Gives back the reference that queryInterface added.
    if (units) units->release();
}

// Only prints the outcome: a bad run is not counted here, since no report is passed in.
void EditorReport_PrintCycles(int cycles, int32_t blocks, bool bad)
{
    std::printf("editor: %d removed/attached cycles with the audio thread playing (%d blocks): %s\n", cycles,
                int(blocks), bad ? "FAILED" : "ok");
}

// Open and closed are CPU seconds per second of wall time: 0.0123 prints as 12.30 ms and 1.230 %
// of one core.
void EditorReport_PrintCpu(double open, double closed, double seconds)
{
    std::printf(
        "editor: cpu %.2f ms per second of wall time (%.3f %% of one core) over %.1f s with the editor "
        "open and the transport playing; %.2f ms with the editor closed\n",
        open * 1000.0, open * 100.0, seconds, closed * 1000.0);
}
