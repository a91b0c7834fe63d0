// The editor's requests on a real plug-in object: each editing operation under the plug-in's
// lock, the program menu, initialising all chains, and the host hearing of what changed
// only once the lock is released.
#include "editor_requests_fixture.h"

#include "core/bank/edit_clipboard.h"
#include "core/engine/program.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "editor/menus/main_menu.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace shelltest;

namespace
{

// Reads the engine's own storage, past the parameter layer. A program's lanes lie end to end with
// 64 steps each, so lane 2, step 0 is element 128. Nothing checks the indexes.
int8_t Step(const ::ArpEngine* e, int32_t program, int32_t lane, int32_t step)
{
    return e->LaneSteps[program][64 * lane + step];
}

// What an operation that moves programs or chains sends: the whole refresh, then its text.
std::vector<std::string> AllRefreshed(const char* text)
{
    // The result is compared with the recorded notes element by element, so the order counts: the
    // three refreshes first, the status text last.
    return {"GUI_UpdateGlobals", "GUI_UpdateProgram", "GUI_UpdateChains",
            std::string("GUI_ShowMessageTimed(") + text + ")"};
}

} // namespace

// The rows share one engine and one clipboard and must run in this order. Program_Paste reports
// P006 because the row before it copied index 5, and Chain_Paste still reports i1:C05 after the
// refused Chain_Cut(-1), so a refused cut leaves the clipboard as it was. Indexes count from 0,
// the texts from 1.
TEST_F(EditorRequests, EachRequestRunsItsEditingOperationUnderTheLockWithRefreshAndStatusText)
{
    ::Program_Select(engine(), 5, 0);
    struct Row
    {
        std::function<void(Nimbrel*)> request;
        // The exact notes expected, in order. Empty means the request must raise none, as for the
        // engine indexes 1 and -1.
        std::vector<std::string> notes;
    } rows[] = {
        {[](Nimbrel* n) { n->Program_Copy(5, 0); }, {"GUI_ShowMessageTimed(Copying Program P006 ...)"}},
        {[](Nimbrel* n) { n->Program_Paste(7, 0); },
         {"GUI_UpdateProgram", "GUI_ShowMessageTimed(Pasted to Program P008 from P006)"}},
        {[](Nimbrel* n) { n->Program_Cut(5, 0); }, {"GUI_ShowMessageTimed(Cutting Program P006 ...)"}},
        {[](Nimbrel* n) { n->Program_Init(3, 0); },
         {"GUI_UpdateProgram", "GUI_ShowMessageTimed(Program P004 was initialized)"}},
        {[](Nimbrel* n) { n->Program_Insert(2, 0); }, AllRefreshed("Inserted initial Program into P003")},
        {[](Nimbrel* n) { n->Program_Delete(2, 0); }, AllRefreshed("Program P003 was deleted")},
        {[](Nimbrel* n) { n->Program_ShuffleSteps(n->ArpEngine->ActiveProgram); }, {"GUI_UpdateProgram"}},
        {[](Nimbrel* n) { n->Chain_Copy(4, 0); }, {"GUI_ShowMessageTimed(Copying Chain i1:C05 ...)"}},
        {[](Nimbrel* n) { n->Chain_Cut(-1, 0); }, {"GUI_ShowMessageTimed(Can't cut, no chain selected)"}},
        {[](Nimbrel* n) { n->Chain_Paste(6, 0); }, AllRefreshed("Pasted to Chain i1:C07 from i1:C05")},
        {[](Nimbrel* n) { n->Chain_Insert(1, 0); }, AllRefreshed("Inserted empty Chain into i1:C02")},
        {[](Nimbrel* n) { n->Chain_Delete(1, 0); }, AllRefreshed("Deleted Chain i1:C02")},
        {[](Nimbrel* n) { n->Chain_Init(4, 0); }, AllRefreshed("Chain i1:C05 was initialized")},
        {[](Nimbrel* n) { n->Page_Copy(1, 5, 0); },
         {"GUI_UpdateProgram", "GUI_ShowMessageTimed(Copying Page 2 from P06 ...)"}},
        {[](Nimbrel* n) { n->Page_Paste(2, 5, 0); },
         {"GUI_UpdateProgram", "GUI_ShowMessageTimed(Pasted from Page 2 / Program 6)"}},
        {[](Nimbrel* n) { n->Page_Init(2, 5, 0); },
         {"GUI_UpdateProgram", "GUI_ShowMessageTimed(Page 3 for Program 6 was initialized)"}},
        {[](Nimbrel* n) { n->Lane_SetDefault(0, 5, 0); }, {"GUI_UpdateProgram"}},
        {[](Nimbrel* n) { n->Lane_SetAll(2, 5, 0, 0); }, {"GUI_UpdateProgram"}},
        {[](Nimbrel* n) { n->Lane_Transpose(4, 5, 0, -1); }, {"GUI_UpdateProgram"}},
        {[](Nimbrel* n) { n->Bank_Init(0); }, AllRefreshed("Bank was initialized")},
        // The plug-in has one engine.
        {[](Nimbrel* n) { n->Program_Copy(5, 1); }, {}},
        {[](Nimbrel* n) { n->Bank_Init(-1); }, {}},
    };
    for (const Row& r : rows)
    {
        // Only the notes start afresh for each row; the bank and the clipboard carry over.
        plug->notes.clear();
        r.request(plug);
        // The last note, where there is one, labels a failure. The empty case needs its own text
        // because back() on an empty vector is undefined.
        const std::string first = r.notes.empty() ? "(none)" : r.notes.back();
        EXPECT_EQ(plug->what(), r.notes) << first;
        for (const auto& n : plug->notes)
            EXPECT_TRUE(n.locked) << n.what;
        // Holds for the refused requests too: whichever way a request returns, the lock is free
        // again.
        EXPECT_FALSE(LockHeld(plug)) << first;
    }
}

// The program is passed by index and is not selected here first, so the requests have to work on
// program 3 whichever one is current.
TEST_F(EditorRequests, TheLaneRequestsChangeTheRowsLaneOfTheProgram)
{
    ::ArpEngine* e = engine();
    plug->Lane_SetAll(2, 3, 0, 0); // step type Off
    plug->Lane_Transpose(4, 3, 0, +1);
    // Read after lane 4 was transposed, so this also shows that transposing one lane leaves the
    // steps of lane 2 at 0.
    for (int32_t s = 0; s < 64; ++s)
        EXPECT_EQ(Step(e, 3, 2, s), 0);
    Param_Set(e, Lane_StepIndex(Lane_ScaleStep, 0), 3, 5, 0);
    plug->Lane_Transpose(0, 3, 0, +1);
    EXPECT_EQ(Param_Get(e, Lane_StepIndex(Lane_ScaleStep, 0), 3, 0), 6);
    // The step stands at 6 by now, after 5 was raised by one. The default is looked up in the
    // parameter's definition, so the test holds if that default changes.
    plug->Lane_SetDefault(0, 3, 0);
    EXPECT_EQ(Param_Get(e, Lane_StepIndex(Lane_ScaleStep, 0), 3, 0),
              Param_GetDef(Lane_StepIndex(Lane_ScaleStep, 0)).def);
}

TEST_F(EditorRequests, OnlyTheKeySelectLaneIsFlippedAndTheFlipIsShown)
{
    ::ArpEngine* e = engine();
    ::Program_Select(e, 2, 0);
    // The flip turns round only the steps in use. With three steps, 1 2 3 becomes 3 2 1, so the
    // value from step 0 must land on step 2 and not at the far end of the 64.
    Param_Set(e, Par::Steps, 2, 3, 0);
    for (int32_t s = 0; s < 3; ++s)
        Param_Set(e, Lane_StepIndex(Lane_KeySelect, s), 2, s + 1, 1); // k1, k2, k3
    plug->notes.clear();
    plug->Lane_Flip(3, 2, 0);
    EXPECT_EQ(Param_Get(e, Lane_StepIndex(Lane_KeySelect, 0), 2, 1), 3);
    EXPECT_EQ(Param_Get(e, Lane_StepIndex(Lane_KeySelect, 2), 2, 1), 1);
    ASSERT_EQ(plug->what(), std::vector<std::string>{"GUI_UpdateProgram"});
    EXPECT_TRUE(plug->notes[0].locked);

    plug->notes.clear();
    const int8_t before = Step(e, 2, 2, 0);
    plug->Lane_Flip(2, 2, 0); // no other lane has a flip
    EXPECT_EQ(Step(e, 2, 2, 0), before);
    // A lane without a flip raises no refresh either, so the editor does not redraw for nothing.
    EXPECT_TRUE(plug->notes.empty());
}

TEST_F(EditorRequests, InitializeAllChainsPostsItsTextAndEmptiesTheClipboard)
{
    ::ArpEngine* e = engine();
    // The name and the first entry are moved off their initial values, so that the checks below
    // can tell a reset chain from an untouched one.
    std::snprintf(e->ChainNames[3], kNameLength, "Verse");
    e->ChainProgs[3][0] = 9;
    plug->Chain_Copy(3, 0);
    // Without a chain on the clipboard at this point, finding it empty later would prove nothing.
    ASSERT_EQ(EditClipboard_Get().kind, ClipKind_Chain);
    plug->notes.clear();

    plug->Chain_InitAll(0);
    EXPECT_STREQ(e->ChainNames[3], "Chain 04");
    EXPECT_STREQ(e->ChainNames[15], "Chain 16");
    // An entry of -1 holds no program.
    EXPECT_EQ(e->ChainProgs[3][0], -1);
    EXPECT_EQ(plug->what(), AllRefreshed("All chains for Instance i1 were initialized"));
    for (const auto& n : plug->notes)
        EXPECT_TRUE(n.locked) << n.what;
    EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Empty);

    plug->notes.clear();
    // With the clipboard emptied, the paste is refused: it raises its text alone, without the
    // three refreshes.
    plug->Chain_Paste(5, 0);
    EXPECT_EQ(plug->what(),
              std::vector<std::string>{"GUI_ShowMessageTimed(Can't paste, no chain was copied)"});
}

// --- The program menu.

TEST_F(EditorRequests, TheProgramMenuMakesTheChosenProgramCurrent)
{
    struct Row
    {
        // The stored value is eight less than the number of programs: 120 gives 128, and 16 gives
        // 24.
        int8_t numPrograms;
        // The submenu, then the entry in it, 16 programs to a submenu: {1, 7} is 16 * 1 + 7 = 23.
        // Empty dismisses the menu.
        std::vector<int32_t> pick;
        int32_t chosen;
        // One submenu for each 16 programs, rounded up: 128 programs need 8, and 24 need 2.
        size_t submenus;
    } rows[] = {
        {120, {1, 1}, 17, 8}, // P018: with 128 programs
        {16, {1, 7}, 23, 2},  // P024, the last of 24 programs
        {120, {}, -1, 8},     // dismissed: nothing changes
    };
    for (const Row& r : rows)
    {
        ::Program_Select(engine(), 4, 0);
        // Set before the menu opens, since the number of submenus follows from it.
        engine()->BankParams[Par::NumPrograms] = r.numPrograms;
        plug->notes.clear();
        script().menuPicks.push_back(r.pick);
        plug->Menu_Programs(control, 1);
        EXPECT_EQ(engine()->ActiveProgram, 4) << "the choice runs at a later tick";
        // Runs the deferred choice. Before this call the old program must still be current.
        Settle();
        EXPECT_EQ(engine()->ActiveProgram, r.chosen < 0 ? 4 : r.chosen);
        // Counts the entries without a slash, which are the submenu titles.
        size_t titles = 0;
        for (const std::string& item : script().menusShown.back().items)
            titles += item.find('/') == std::string::npos;
        EXPECT_EQ(titles, r.submenus);
        EXPECT_EQ(script().menusShown.back().y, 78); // at the control's bottom left corner
        EXPECT_EQ(plug->what("GUI_UpdateProgram").size(), r.chosen < 0 ? 0u : 1u);
        for (const auto& n : plug->notes)
            EXPECT_TRUE(n.locked) << n.what;
    }
    engine()->BankParams[Par::NumPrograms] = 120;
    script().menuPicks.push_back({0, 2});
    // Entry {0, 2} would be program 2, but program 4, left by the dismissed row, stays current.
    plug->Menu_Programs(control, 0); // without load: nothing but the menu
    Settle();
    EXPECT_EQ(engine()->ActiveProgram, 4);
}

TEST_F(EditorRequests, ChoosingAProgramWithAChainCurrentLeavesTheChainAndTheHostSeesOneGestureFor11)
{
    ::ArpEngine* e = engine();
    Param_Set(e, Par::CurChain, 0, 2, 0);
    // The parameter and the engine's active chain are separate values, so both are set to make
    // chain 2 current.
    e->ActiveChain = 2;
    handler.calls.clear();
    plug->notes.clear();
    script().menuPicks.push_back({0, 9});
    plug->Menu_Programs(control, 1);
    Settle();
    EXPECT_EQ(Param_Get(e, Par::CurChain, 0, 0), -1);
    EXPECT_EQ(e->ActiveProgram, 9);
    // The chain is left before the program is refreshed, and the host hears of the two in the same
    // order.
    EXPECT_EQ(plug->what(), (std::vector<std::string>{"GUI_UpdateParam(11)", "GUI_UpdateProgram"}));
    const std::string preset = std::to_string(kPresetParamId);
    // The values match the middle of a step: program 9 gives (9 + 0.5) / 128 = 0.074, and -1 as
    // the first of 17 chain values gives 0.5 / 17 = 0.029.
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"begin 11", "perform 11 0.029", "end 11", "begin " + preset,
                                        "perform " + preset + " 0.074", "end " + preset}));
    EXPECT_EQ(handler.callsUnderLock, 0);

    handler.calls.clear();
    e->ActiveChain = -1;
    script().menuPicks.push_back({0, 3});
    plug->Menu_Programs(control, 1);
    Settle();
    // No chain to leave: the host hears of the program alone.
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"begin " + preset, "perform " + preset + " 0.027", "end " + preset}));
}

// --- The lock and the host.

TEST_F(EditorRequests, ANotificationRaisedUnderTheEditorsLockReachesTheHostOnceItIsReleased)
{
    ::ArpEngine* e = engine();
    // Declared outside the block because it is filled under the lock and compared after the
    // release.
    char want[32];
    {
        EngineLock hold(plug);
        EXPECT_TRUE(plug->HoldsLock());
        Param_Set(e, Par::Swing, e->ActiveProgram, 10, 0);
        plug->NotifyHostParam(Par::Swing);
        plug->NotifyHostParam(Par::Swing); // once, with the newest value
        {
            EngineLock nested(plug); // a nested hold delivers nothing: the lock is still held
            plug->NotifyHostParam(Par::Swing);
        }
        // The nested hold has ended by now, yet nothing was sent: only the release of the
        // outermost hold delivers.
        EXPECT_TRUE(handler.calls.empty());
        // Changed after the last notification and without a new one. The host must still receive
        // 20, so the value is read on delivery, not when the notification is raised.
        Param_Set(e, Par::Swing, e->ActiveProgram, 20, 0);
        std::snprintf(want, sizeof want, "perform %d %.3f", Par::Swing,
                      Param_GetNormalizedForHost(e, Par::Swing));
    }
    EXPECT_FALSE(plug->HoldsLock());
    // Three notifications for one parameter become a single gesture.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin " + std::to_string(Par::Swing), want,
                                                       "end " + std::to_string(Par::Swing)}));
    EXPECT_EQ(handler.callsUnderLock, 0);

    // Inside a gesture the editor began, the perform alone.
    handler.calls.clear();
    plug->BeginHostParamEdit(Par::Gate);
    {
        EngineLock hold(plug);
        Param_Set(e, Par::Gate, e->ActiveProgram, 40, 0);
        plug->NotifyHostParam(Par::Gate);
    }
    plug->EndHostParamEdit(Par::Gate);
    // Begin and end come from the two edit calls around the block. A delivery that added its own
    // pair would make five calls. The assertion also guards the index below.
    ASSERT_EQ(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls[1].rfind("perform " + std::to_string(Par::Gate), 0), 0u);

    // Without a handler the change waits for the plug-in's tick after the host sets one, never
    // inside the host's call.
    handler.calls.clear();
    plug->setComponentHandler(nullptr);
    {
        EngineLock hold(plug);
        Param_Set(e, Par::Gate, e->ActiveProgram, 41, 0);
        plug->NotifyHostParam(Par::Gate);
    }
    plug->setComponentHandler(&handler);
    EXPECT_TRUE(handler.calls.empty());
    // Stands in for the plug-in's tick and sends the whole gesture kept back while no handler was
    // set.
    PluginShell_DeliverHostNotifications(plug);
    EXPECT_EQ(handler.calls.size(), 3u);
}

TEST_F(EditorRequests, TheLockIsFreeWhileAMenuOrABoxIsOpen)
{
    Start();
    int32_t opened = 0, blocked = 0;
    // Runs each time a menu, box or dialog is open. It captures locals by reference, so it is
    // taken off the window again before the test ends.
    window->whileOpen = [&]
    {
        ++opened;
        // An audio thread's block goes through while the user looks at the menu.
        auto block = std::async(std::launch::async, [&] { Process(64); });
        // A block that cannot finish within five seconds counts as held up by the lock.
        blocked += block.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
        block.wait();
    };
    script().menuPicks.push_back({0, 0});
    plug->Menu_Programs(control, 1);
    Settle();
    for (std::vector<int32_t> pick : {std::vector<int32_t>{5, 4}, {5, 1}, {0, 3}, {2, 7}})
    {
        // The pick is queued first because the menu takes its answer from the script when it
        // opens.
        script().menuPicks.push_back(pick);
        MainMenu_Popup(control);
        Settle();
    }
    SaveAndLoadBothFiles();
    window->whileOpen = nullptr;
    // Five menus, three boxes (one asks before the factory bank's chains are initialised),
    // four file dialogs.
    EXPECT_EQ(opened, 12);
    EXPECT_EQ(blocked, 0);
    // The bracket is part of the search text, so the timed status messages do not match.
    EXPECT_TRUE(plug->what("GUI_ShowMessage(").empty());
}

TEST_F(EditorRequests, LoadsSavesAndMenusRunWhileAnAudioThreadPlays)
{
    // Every engine change of a request waits for the block in progress and the next block
    // waits for the change; the outputs stay valid throughout.
    Start();
    std::atomic<bool> stop{false};
    // Counted on the audio thread and checked after the join.
    std::atomic<int32_t> blocks{0}, badEvents{0};
    std::thread audio(
        [&]
        {
            ProcessContext transport = host::Transport(48000.0, 140.0, 0.0, true);
            host::EventList keys;
            keys.NoteOn(0, 0, 60, 0.8f);
            keys.NoteOn(0, 0, 64, 0.8f);
            keys.NoteOn(0, 0, 67, 0.8f);
            // Runs at least eight blocks, even if stop is set at once.
            for (int32_t n = 0; !stop.load() || n < 8; ++n)
            {
                // The chord goes in with the first block only and is never released, so the keys
                // stay held throughout.
                for (const Event& e : Process(256, n == 0 ? &keys : nullptr, &transport))
                {
                    const bool note = e.type == Event::kNoteOnEvent || e.type == Event::kNoteOffEvent;
                    const int16_t pitch = e.type == Event::kNoteOnEvent ? e.noteOn.pitch : e.noteOff.pitch;
                    // For other event types the pitch means nothing, and the test on note comes
                    // first to leave them out. An offset must lie inside its block, 0 to 255.
                    badEvents +=
                        note && (pitch < 0 || pitch > 127 || e.sampleOffset < 0 || e.sampleOffset >= 256);
                }
                transport.projectTimeSamples += 256;
                // Quarter notes per block: 256 / 48000 seconds at 140 beats a minute is about
                // 0.0124.
                transport.projectTimeMusic += 256.0 / 48000.0 * 140.0 / 60.0;
                ++blocks;
            }
        });
    for (int32_t round = 0; round < 20; ++round)
    {
        SaveAndLoadBothFiles();
        // Both indexes stay inside 8 submenus of 16: round 9 picks {1, 9}, program 25.
        script().menuPicks.push_back({round % 8, round % 16});
        plug->Menu_Programs(control, 1);
        Settle();
        plug->Program_Copy(int8_t(round), 0);
        plug->Program_Paste(int8_t(round + 1), 0);
        plug->Program_ShuffleSteps(current());
        plug->Chain_InitAll(0);
        script().menuPicks.push_back({2, 6});
        MainMenu_Popup(control);
        Settle();
    }
    stop = true;
    // The thread uses locals of this test by reference and must end before they do. After the join
    // no block can be holding the lock when it is checked below.
    audio.join();
    // The ninth block starts only while stop is still unset, so more than eight shows that audio
    // ran during the requests.
    EXPECT_GT(blocks.load(), 8);
    EXPECT_EQ(badEvents.load(), 0);
    EXPECT_TRUE(plug->what("GUI_ShowMessage(").empty());
    EXPECT_EQ(handler.callsUnderLock, 0);
    EXPECT_FALSE(LockHeld(plug));
}

TEST(EditorWebPages, TheMainMenusAddressesLieOnTheSiteTheFactoryReports)
{
    IPluginFactory* factory = PluginFactory_Get();
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    factory->release();
    const std::string url = info.url;
    ASSERT_EQ(url.rfind("https://", 0), 0u);
    // The search starts at 8, the length of the scheme checked above, and finds the slash after
    // the host name. Without one, substr takes the whole address. The added slash keeps a longer
    // host name with the same beginning from matching.
    const std::string site = url.substr(0, url.find('/', 8)) + "/";
    for (const char* address : {kManualUrlDe, kManualUrlRu, kDonationUrl, kDeveloperUrl})
        EXPECT_EQ(std::string(address).rfind(site, 0), 0u) << address;
}
