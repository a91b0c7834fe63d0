// What the host hears of changes it did not make: restartComponent for values and infos,
// "Preset" following the current program, the project's dirty mark; and that it hears of
// nothing it made itself, nothing for ids that are no host parameters, nothing for an action
// that changes nothing.
#include "shell_fixture.h"

#include "core/engine/chain.h"
#include "core/engine/lane.h"
#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "core/params/settings.h"
#include "core/persist/rle.h"
#include "editor/controls/control_edit.h"
#include "editor/controls/lane_mark.h"
#include "editor/controls/lane_row.h"
#include "editor/controls/matrix_editor.h"
#include "editor/controls/value_box.h"
#include "editor/infra/edit_sequence.h"
#include "shell/testing/editor_fixture.h"
#include "shell/testing/editor_mouse.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

using namespace shelltest;

namespace
{

// Calls() writes the id in decimal after the call's name, so expected sequences are put together
// from this text, as in "begin " + kPreset.
const std::string kPreset = std::to_string(kPresetParamId);

// The plug-in with its editor in a host that has read its values.
struct HostNews : ::testing::Test
{
    Plugin p;
    host::ComponentHandler handler;
    // Taken from p.plug while the fixture is constructed, so p has to stay declared above it.
    ArpEngine* e = p.plug->ArpEngine;
    // Copied before SetUp writes the test's folder and file into the global; TearDown puts the
    // copy back, so later tests in the same process see the earlier settings.
    Settings saved = g_Settings;
    std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("nimbrel-news-" + std::to_string(::getpid()));

    // The settings point at the test's folder before the plug-in starts and the editor is created.
    // ReadAll and Forget come last, so what the handler recorded during start-up does not count in
    // a test.
    void SetUp() override
    {
        // Preset files and the settings file of the test's own.
        std::filesystem::create_directories(folder);
        std::snprintf(g_Settings.settings_folder, sizeof g_Settings.settings_folder, "%s", folder.c_str());
        std::snprintf(g_Settings.settings_file, sizeof g_Settings.settings_file, "%s",
                      (folder / "Nimbrel.ini").c_str());
        editortest::UseHeadlessEditors(NIMBREL_DATA_DIR);
        p.controller->setComponentHandler(&handler);
        p.Start(48000.0, 512);
        p.plug->GUI_Create();
        ReadAll();
        Forget();
    }
    // The handler is declared after p and is therefore destroyed before it; detaching it here
    // keeps the controller from holding a pointer to a dead object while p is torn down.
    void TearDown() override
    {
        p.controller->setComponentHandler(nullptr);
        g_Settings = saved;
        std::filesystem::remove_all(folder);
    }

    // The host reads every value, as after a restart.
    void ReadAll()
    {
        for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            p.controller->getParameterInfo(i, info);
            // The value is dropped; the call is made for the sake of the read itself, for the
            // parameter whose id the info just gave.
            p.controller->getParamNormalized(info.id);
        }
    }
    // Clears the three records the tests check. An installed onCall stays in place, so a test that
    // sets one removes it itself.
    void Forget()
    {
        handler.calls.clear();
        handler.restarts.clear();
        handler.dirtyMarks = 0;
    }
    // Leaves out the values, so that order and ids can be compared as text; a test that cares
    // about a value looks at handler.calls.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> seq;
        for (const host::HandlerCall& c : handler.calls)
            seq.push_back(c.what + " " + std::to_string(c.id));
        return seq;
    }
    IGraphics* graphics() const { return p.plug->mGraphics; }
    const EditorControls& controls() const { return *p.plug; }
    // The plug-in's next tick on the host's UI thread.
    void HostCalls() { p.Tick(); }
    // A file saved, then loaded once the program it holds changed.
    void LoadFile(Nimbrel* n, const std::function<void()>& save, const std::function<void()>& load,
                  const char* name)
    {
        // The script answers dialogs from a queue: one answer is pushed before the save and one
        // before the load, both naming the same file.
        HeadlessScript& script = graphics()->Headless()->mScript;
        // 77 is the mark the file carries. It is overwritten with 50 before the load, so finding
        // 77 at the end proves that the value came from the file.
        Param_ApplyGuiEdit(e, Par::Gate, 77, 0);
        script.fileAnswers.push_back((folder / name).string());
        save();
        graphics()->OnTimer(); // the dialog answers
        Param_ApplyGuiEdit(e, Par::Gate, 50, 0);
        // A second difference from the saved program, in a lane's steps, so the load has more than
        // the gate to bring back.
        n->Lane_SetAll(Lane_Velocity, 0, 0, 32);
        // The two edits above are changes of their own. Reading and forgetting here leaves just
        // the load's news for the caller to check.
        ReadAll();
        Forget();
        script.fileAnswers.push_back((folder / name).string());
        load();
        graphics()->OnTimer();
        EXPECT_EQ(Param_Get(e, Par::Gate, e->ActiveProgram, 1), 77);
    }
};

} // namespace

TEST_F(HostNews, AProgramChosenInTheEditorIsReadAgainShownInPresetAndMarksTheProject)
{
    Click(graphics(), controls().mItems[14]); // the next program
    EXPECT_EQ(e->ActiveProgram, 1);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"begin " + kPreset, "perform " + kPreset, "end " + kPreset}));
    // An assertion that ends the test, because the next line indexes calls[1].
    ASSERT_EQ(handler.calls.size(), 3u);
    // Preset is expected in the middle of the program's slot, (index + 0.5) / 128: program 1 gives
    // 1.5 / 128, about 0.0117.
    EXPECT_DOUBLE_EQ(handler.calls[1].value, 1.5 / 128.0);
    EXPECT_EQ(handler.restarts, (std::vector<int32>{kParamValuesChanged}));
    EXPECT_EQ(handler.dirtyMarks, 1);
}

TEST_F(HostNews, TheHostsOwnValuesBringItNoEditRestartOrDirtyMark)
{
    // The host can write a value by two routes, and both are tried: Gate through the input changes
    // of a process call, Steps through the controller. The tick afterwards gives the plug-in its
    // chance to report either of them.
    host::ParamChanges changes;
    changes.Add(Par::Gate, 0, p.controller->plainParamToNormalized(Par::Gate, 33));
    p.Process(512, nullptr, nullptr, &changes);
    p.controller->setParamNormalized(Par::Steps, p.controller->plainParamToNormalized(Par::Steps, 7));
    HostCalls();
    EXPECT_EQ(Param_Get(e, Par::Gate, e->ActiveProgram, 1), 33);
    EXPECT_EQ(Param_Get(e, Par::Steps, e->ActiveProgram, 1), 7);
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(handler.restarts.empty());
    EXPECT_EQ(handler.dirtyMarks, 0);

    // Choosing a program through its parameter, the host reads the program's values again;
    // Preset follows in the call's outputs.
    host::ParamChanges program, out;
    program.Add(Par::CurProgram, 0, p.controller->plainParamToNormalized(Par::CurProgram, 5));
    // With an output list given, Preset's new value travels in out. That is why calls stays empty
    // below, although the tick still asks for a restart to have the program's values read again.
    p.Process(512, nullptr, nullptr, &program, &out);
    HostCalls();
    ASSERT_EQ(out.queues.size(), 1u);
    EXPECT_EQ(out.queues[0].id, kPresetParamId);
    EXPECT_DOUBLE_EQ(out.queues[0].points.back().second, 5.5 / 128.0);
    EXPECT_EQ(handler.restarts, (std::vector<int32>{kParamValuesChanged}));
    EXPECT_TRUE(handler.calls.empty());
    // The host chose the program itself, so the project gets no dirty mark, unlike a program
    // chosen in the editor.
    EXPECT_EQ(handler.dirtyMarks, 0);
}

TEST_F(HostNews, AChainChangingTheProgramWhilePlayingMovesPresetAndTheHostReadsAgain)
{
    {
        EngineLock hold(p.plug);
        Param_Set(e, Par::CurChain, e->ActiveProgram, 0, 0);
        Chain_OnSelect(e);
    }
    ReadAll();
    Forget();
    // At 240 beats a minute the song moves 4 quarter notes a second, the factor used below to
    // advance projectTimeMusic.
    ProcessContext context = host::Transport(48000.0, 240.0, 0.0, true);
    host::EventList keys;
    keys.NoteOn(0, 0, 60, 0.8f);
    const int32_t first = e->ActiveProgram;
    // Outputs first, then none: the key goes in with the first pass's first block and no note-off
    // follows, so the second pass goes on from the chain as the first left it.
    for (int32_t withOutputs : {1, 0})
    {
        SCOPED_TRACE(withOutputs ? "a host reading output changes" : "a host giving no output list");
        host::ParamChanges out;
        const int32_t before = e->ActiveProgram;
        // The bound ends the loop should the chain never move: 4000 blocks of 512 samples are
        // about 42.7 seconds, or some 170 quarter notes.
        for (int32_t block = 0; block < 4000 && e->ActiveProgram == before; ++block)
        {
            // Emptied for each block, so after the loop it holds the changes of the last block
            // alone, the one in which the program moved.
            out = host::ParamChanges();
            p.Process(512, block == 0 && withOutputs ? &keys : nullptr, &context, nullptr,
                      withOutputs ? &out : nullptr);
            context.projectTimeSamples += 512;
            // One block is 512 / 48000 * 4, about 0.043 quarter notes; it has to keep step with
            // the sample position above.
            context.projectTimeMusic += 512.0 / 48000.0 * 4.0;
        }
        ASSERT_NE(e->ActiveProgram, before) << "the chain moved on";
        // Checked before the tick: processing itself must not call the handler, even when there is
        // no output list to carry Preset.
        EXPECT_TRUE(handler.calls.empty()) << "nothing from the audio thread";
        const double shown = Param_ValueToNormalized(e->ActiveProgram, 0, kProgramCount - 1);
        if (withOutputs)
        {
            ASSERT_FALSE(out.queues.empty());
            EXPECT_EQ(out.queues.back().id, kPresetParamId);
            EXPECT_DOUBLE_EQ(out.queues.back().points.back().second, shown);
        }
        HostCalls();
        EXPECT_EQ(handler.restarts, (std::vector<int32>{kParamValuesChanged}));
        EXPECT_EQ(handler.dirtyMarks, 1);
        // Preset reaches the host once, by one of two ways: already in the output queue, or, where
        // the host gave no list, as an edit made at the tick.
        if (withOutputs)
            EXPECT_TRUE(handler.calls.empty());
        else
            EXPECT_EQ(Calls(),
                      (std::vector<std::string>{"begin " + kPreset, "perform " + kPreset, "end " + kPreset}));
        Forget();
    }
    // Two moves have been made by now, and together they must not have led back to the starting
    // program.
    EXPECT_NE(e->ActiveProgram, first);
}

TEST_F(HostNews, EditsOfTheBankMarkTheProjectAndThoseOfTheCurrentProgramsValuesAreReadAgain)
{
    // The rows run in order on one plug-in with no reset between them, so each starts from what
    // the row before left. Program 0 is the current one, which the rows with index 0 rely on.
    struct Row
    {
        const char* what;
        std::function<void(Nimbrel*)> edit;
        int32 restart; // the flags of the one restart, 0 for none
    } rows[] = {
        {"a program pasted over the current one",
         [](Nimbrel* n) { n->Program_Copy(3, 0), n->Program_Paste(0, 0); }, kParamValuesChanged},
        {"a program pasted over another", [](Nimbrel* n) { n->Program_Copy(3, 0), n->Program_Paste(50, 0); },
         0},
        {"the current program initialised", [](Nimbrel* n) { n->Program_Init(0, 0); }, kParamValuesChanged},
        {"a lane of the current program set", [](Nimbrel* n) { n->Lane_SetAll(Lane_Velocity, 0, 0, 64); },
         kParamValuesChanged},
        {"the current program renamed",
         [](Nimbrel* n)
         {
             // The name is written straight into the engine, which tells nobody; the dirty mark
             // this row expects has to come from GUI_UpdateProgramName. The lock is held until the
             // lambda ends, so also during that call.
             EngineLock hold(n);
             std::snprintf(n->ArpEngine->ProgNames[0], kNameLength, "renamed");
             n->GUI_UpdateProgramName();
         },
         0},
        // Its defaults hold another chain count, which Cur_Chain's info follows.
        {"the bank initialised", [](Nimbrel* n) { n->Bank_Init(0); },
         kParamValuesChanged | kParamTitlesChanged},
        {"a program file loaded into the current program",
         [&](Nimbrel* n)
         {
             // The program is looked up when each lambda runs, so the save and the load both act
             // on the program current at that moment.
             LoadFile(
                 n, [&] { n->Program_SaveFxp(e->ActiveProgram); },
                 [&] { n->Program_LoadFxp(e->ActiveProgram); }, "p.fxp");
         },
         kParamValuesChanged},
        {"a bank file loaded",
         [&](Nimbrel* n)
         {
             LoadFile(
                 n, [&] { n->Bank_SaveFxb(); }, [&] { n->Bank_LoadFxb(); }, "b.fxb");
         },
         kParamValuesChanged},
    };
    // The host hears of a loaded file with the file buffers free: a host that makes an
    // instance from its callback loads that instance's factory bank through them.
    int32_t whileFilesHeld = 0;
    // Runs inside each call the handler receives, and so samples the lock at the very moment the
    // host is being called.
    handler.onCall = [&]
    {
        // The try has to come from another thread: the calling thread may be the one holding the
        // lock, and its own try would not show that reliably. Joining at once keeps the sample
        // within the callback.
        std::thread other(
            [&]
            {
                if (!FileChunkLock.try_lock()) return void(++whileFilesHeld);
                FileChunkLock.unlock();
            });
        other.join();
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        r.edit(p.plug);
        // No HostCalls() comes before these checks: the news has to arrive during the edit itself,
        // or, for the file rows, during the editor tick that answers the dialog.
        EXPECT_EQ(whileFilesHeld, 0) << "host calls made with the file buffers held";
        // Exactly one restart with all its flags combined: initialising the bank must give values
        // and titles in a single call, not in two.
        EXPECT_EQ(handler.restarts, r.restart ? std::vector<int32>{r.restart} : std::vector<int32>{});
        // One mark for each row, however much it changed: a bank file and a single new name count
        // the same.
        EXPECT_EQ(handler.dirtyMarks, 1);
        EXPECT_TRUE(handler.calls.empty());
        ReadAll();
        Forget();
    }
    // The callback refers to the local counter, which is gone when the test returns, while the
    // handler lives on into TearDown.
    handler.onCall = nullptr;
    // A copy changes nothing.
    p.plug->Page_Copy(0, 0, 0);
    p.plug->Program_Copy(1, 0);
    EXPECT_TRUE(handler.restarts.empty());
    EXPECT_EQ(handler.dirtyMarks, 0);
}

TEST_F(HostNews, ASwitchOfALanesDefinitionTellsTheHostTheInfosChanged)
{
    // getParameterInfo takes a position and not an id, so the position of the gate lane's first
    // step is looked up here, to read the same entry again after the switch.
    int32 position = 0;
    for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        p.controller->getParameterInfo(i, info);
        if (info.id == ParamID(Lane_StepIndex(Lane_Gate, 0))) position = i;
    }
    host::ParamChanges changes;
    changes.Add(Par::GateLaneMode, 0, p.controller->plainParamToNormalized(Par::GateLaneMode, 1));
    p.Process(512, nullptr, nullptr, &changes);
    HostCalls();
    ASSERT_FALSE(handler.restarts.empty());
    // Tests the one flag by mask, as the same restart may carry others, such as changed values.
    EXPECT_NE(handler.restarts.back() & kParamTitlesChanged, 0);
    ParameterInfo info{};
    p.controller->getParameterInfo(position, info);
    // Normalized 1.0 is the top of the plain range, so 16 shows that the step now follows the
    // channel definition; the default must land on 0, the "-".
    EXPECT_EQ(p.controller->normalizedParamToPlain(info.id, 1.0), 16.0); // channels "-", 1 .. 16
    EXPECT_EQ(p.controller->normalizedParamToPlain(info.id, info.defaultNormalizedValue), 0.0);
}

TEST_F(HostNews, AnActionThatChangesNothingSendsNoEdit)
{
    IGraphics* g = graphics();
    // The page past the pattern's end.
    for (int32_t page = 0; page < 4; ++page)
        Click(g, controls().mItems[109]);
    Forget();
    Click(g, controls().mItems[109]);
    // An arrow at the end of the range.
    Param_ApplyGuiEdit(e, Par::Steps, 64, 0);
    // Setting Steps to 64 is an edit too; its news is dropped so that the checks below see what
    // the arrow and the menu cause.
    Forget();
    Click(g, static_cast<INimbDragBoxBt*>(controls().mItems[30])->mSecondArrow);
    EXPECT_EQ(Param_Get(e, Par::Steps, e->ActiveProgram, 1), 64);
    // The program menu closed without a choice.
    Click(g, controls().mItems[12]);
    EXPECT_TRUE(handler.calls.empty()) << ::testing::PrintToString(Calls());
    EXPECT_TRUE(handler.restarts.empty());
}

TEST_F(HostNews, TheEditorsTickTellsTheHostWhatOthersLeftAsItsTimerWouldAndAQuietTickTellsNothing)
{
    struct Row
    {
        const char* what;
        std::function<void(int32_t round)> change;
    };
    // The round number makes the second change a real one: Gate goes to 40 and then 41, Steps to 5
    // and then 6. Repeating the same value could leave the editor's tick with nothing to tell.
    const Row rows[] = {
        {"a value the engine notified under the lock, as processing without outputs does",
         [&](int32_t round)
         {
             PlugLock hold(p.plug);
             Param_Set(e, Par::Gate, e->ActiveProgram, 40 + round, 0);
             p.plug->NotifyHostParam(Par::Gate);
         }},
        {"a bank the host loaded",
         [&](int32_t round)
         {
             {
                 // Held in a scope of its own, so the lock is released before the state is saved
                 // and loaded. No notification is sent for this write; the host has to learn of it
                 // through setState.
                 PlugLock hold(p.plug);
                 Param_Set(e, Par::Steps, e->ActiveProgram, 5 + round, 0);
             }
             host::MemoryStream in(p.SaveState());
             EXPECT_EQ(p.component->setState(&in), kResultOk);
         }},
        {"the host's restart of its controller", [&](int32_t) { p.controller->setComponentState(nullptr); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Told by the plug-in's own timer, then by the editor's tick.
        row.change(0);
        p.Tick();
        const std::vector<std::string> byTimer = Calls();
        const std::vector<int32> timerRestarts = handler.restarts;
        const int32_t timerMarks = handler.dirtyMarks;
        // Guards the comparison below: if the timer had told nothing, two empty records would
        // match and prove nothing.
        EXPECT_FALSE(byTimer.empty() && timerRestarts.empty());
        ReadAll();
        Forget();
        row.change(1);
        graphics()->OnTimer();
        EXPECT_EQ(Calls(), byTimer);
        EXPECT_EQ(handler.restarts, timerRestarts);
        EXPECT_EQ(handler.dirtyMarks, timerMarks);
        ReadAll();
        Forget();
        // News must be told once: further ticks with no change in between may not repeat it.
        for (int32_t tick = 0; tick < 3; ++tick)
            graphics()->OnTimer();
        EXPECT_TRUE(handler.calls.empty()) << ::testing::PrintToString(Calls());
        EXPECT_TRUE(handler.restarts.empty());
        EXPECT_EQ(handler.dirtyMarks, 0);
    }
}

// The GATE lane's mode chosen in the editor: another mode clears the lane's steps, so the
// user is asked first where the lane holds more than its defaults; the host hears of the mode
// as an edit and of the cleared steps. A host's own write of the mode clears without asking.
TEST_F(HostNews, ChangingTheGateLanesModeInTheEditorAsksFirstAndTheHostHearsOfTheClearedSteps)
{
    INimbMark* mark = controls().mLaneRows[Lane_Gate]->mGateMark;
    ASSERT_NE(mark, nullptr);
    HeadlessScript& script = graphics()->Headless()->mScript;
    const int32_t program = e->ActiveProgram;
    const int32_t step3 = Lane_StepIndex(Lane_Gate, 3);
    // Puts 2 into one step, where a cleared lane holds 0, so the lane has something to lose and
    // the value shows whether it was cleared.
    auto fillLane = [&]
    {
        EngineLock hold(p.plug);
        Param_Set(e, step3, program, 2, 0);
    };
    // Messages are cleared first, so their count belongs to this choice alone. The pick and the
    // answer are scripted before the click, as the menu and the question are answered in the ticks
    // that follow; at most 8 are run, so a box that never closes cannot hang the test.
    auto chooseMode = [&](int32_t mode, bool yes)
    {
        script.messages.clear();
        script.messageAnswer = yes;
        script.menuPicks.push_back({mode});
        Click(graphics(), mark);
        for (int32_t tick = 0; tick < 8 && graphics()->ModalOpen(); ++tick)
            graphics()->OnTimer();
        HostCalls();
    };
    const std::string question = "Change lane mode (yes/no): Change lane GATE TIME of program P001 \"";

    // No: the lane and the mode stay, and the host hears of nothing.
    fillLane();
    ReadAll();
    Forget();
    chooseMode(1, false);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].caption, "Change lane mode");
    EXPECT_EQ(script.messages[0].type, 1);
    EXPECT_NE(script.messages[0].text.find("to CHANNEL / STEP?\n\nIts 64 steps will be lost."),
              std::string::npos)
        << script.messages[0].text;
    // rfind with position 0 can match nowhere but at the start, so this checks how the text
    // begins.
    EXPECT_EQ(script.messages[0].text.rfind("Change lane GATE TIME of program P001 \"", 0), 0u);
    EXPECT_EQ(Param_Get(e, Par::GateLaneMode, program, 0), 0);
    EXPECT_EQ(Param_Get(e, step3, program, 0), 2);
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(handler.restarts.empty());

    // Yes: the mode is an edit of its own, the steps are cleared and the host reads them again.
    chooseMode(1, true);
    EXPECT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(Param_Get(e, Par::GateLaneMode, program, 0), 1);
    EXPECT_EQ(Param_Get(e, step3, program, 0), 0);
    const std::string mode = std::to_string(Par::GateLaneMode);
    std::vector<std::string> modeCalls;
    // Keeps the calls whose id, the part after the space, is the mode's. The cleared steps may be
    // told as edits as well, and those must not upset the exact sequence expected here.
    for (const std::string& c : Calls())
        if (c.substr(c.find(' ') + 1) == mode) modeCalls.push_back(c);
    EXPECT_EQ(modeCalls, (std::vector<std::string>{"begin " + mode, "perform " + mode, "end " + mode}));
    // Either way of telling is accepted: a restart that has the values read again, or an edit of
    // the step itself.
    const bool stepsTold = std::any_of(handler.restarts.begin(), handler.restarts.end(),
                                       [](int32 flags) { return (flags & kParamValuesChanged) != 0; }) ||
                           std::any_of(handler.calls.begin(), handler.calls.end(),
                                       [&](const host::HandlerCall& c) { return int32_t(c.id) == step3; });
    EXPECT_TRUE(stepsTold) << "the host must hear of the cleared steps";
    // What the host would read now has to agree with the engine's cleared step.
    EXPECT_DOUBLE_EQ(p.controller->getParamNormalized(step3),
                     p.controller->plainParamToNormalized(step3, Param_Get(e, step3, program, 1)));

    // A lane at its defaults, or the mode it already has: nothing is asked.
    ReadAll();
    Forget();
    // The scripted answer is no, so the mode can reach 0 only if no question stood in the way.
    chooseMode(0, false);
    EXPECT_TRUE(script.messages.empty()) << "the cleared lane holds its defaults";
    EXPECT_EQ(Param_Get(e, Par::GateLaneMode, program, 0), 0);
    fillLane();
    // The lane is filled again, so a question would be due if the mode changed; picking mode 0
    // while it is 0 must neither ask nor touch the step.
    chooseMode(0, false);
    EXPECT_TRUE(script.messages.empty()) << "the same mode clears nothing";
    EXPECT_EQ(Param_Get(e, step3, program, 0), 2);

    // The host's write of the mode clears the lane as before, with no question.
    ReadAll();
    Forget();
    host::ParamChanges changes;
    // Step 3 still holds 2 from the case before, so this write has something to clear, and the
    // same change made in the editor would have asked.
    changes.Add(Par::GateLaneMode, 0, p.controller->plainParamToNormalized(Par::GateLaneMode, 1));
    p.Process(512, nullptr, nullptr, &changes);
    // Gives the editor three ticks in which a question could open before the checks rule one out.
    for (int32_t tick = 0; tick < 3; ++tick)
        graphics()->OnTimer();
    EXPECT_TRUE(script.messages.empty());
    EXPECT_FALSE(graphics()->ModalOpen());
    EXPECT_EQ(Param_Get(e, Par::GateLaneMode, program, 0), 1);
    EXPECT_EQ(Param_Get(e, step3, program, 0), 0);
}
