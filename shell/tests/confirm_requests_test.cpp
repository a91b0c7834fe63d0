// The main menu's actions that destroy bank data ask first, with the yes/no box, naming what
// would be lost; nothing is asked where all of it is still initial. On a real plug-in object,
// the answers scripted.
#include "editor_requests_fixture.h"

#include "core/bank/program_defaults.h"
#include "core/bank/program_edit.h"
#include "core/bank/tests/edit_test_support.h"
#include "core/engine/program.h"
#include "core/params/param_store.h"
#include "editor/controls/lane_row.h"
#include "editor/menus/main_menu.h"

#include <cstring>
#include <fstream>
#include <functional>

using namespace shelltest;

namespace
{

// The target must have room for kNameLength characters. A longer text is cut to fit, with the
// terminating zero counted in that length.
void Name(char* name, const char* text)
{
    std::snprintf(name, kNameLength, "%s", text);
}

// Shared by the tests here: it starts from a known bank, drives the main menu along a scripted
// path and turns the boxes shown into strings that can be compared whole.
struct ConfirmedActions : EditorRequests
{
    ConfirmedActions()
    {
        // An initial bank with program 6 and page 2 current.
        ::Bank_Init(engine(), 0);
        ::Program_Select(engine(), 5, 0);
        // Pages, programs and chains count from 0 in the engine and from 1 in the texts, so 1 here
        // is page 2 and program 5 is P006.
        engine()->SelectedPage = 1;
    }
    // The path holds the item index at each menu level, from 0: {1, 9} is item 9 of the Program
    // submenu. The pick is queued before the menu opens because the script answers it, and Settle
    // lets the choice and any question it raises run to their end.
    void pick(std::vector<int32_t> path)
    {
        script().menuPicks.push_back(std::move(path));
        MainMenu_Popup(control);
        Settle();
    }
    // Caption, kind and text are joined in one string, so a single comparison also catches a plain
    // message shown where a yes/no question is due.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const HeadlessScript::Message& m : window->mScript.messages)
            out.push_back(m.caption + (m.type == 1 ? " (yes/no): " : ": ") + m.text);
        return out;
    }
};

// One row of the table: the menu path, the change that gives the user something to lose, and the
// exact question expected from it.
struct Action
{
    const char* what;
    std::vector<int32_t> path;
    std::function<void(::ArpEngine*)> edit; // makes what the action destroys not initial
    const char* box;                        // caption (yes/no): text
};

// Indices in the edits are one below the numbers in the texts. A step is found at lane times 64
// plus its place in the lane, with 16 steps to a page: 64 * 4 + 16 + 3 is the fourth step on page
// 2 of the lane with index 4.
const Action kActions[] = {
    {"Bank > Initialize",
     {0, 3},
     [](::ArpEngine* e)
     {
         // A name alone in program 4 and a step alone in program 128 each make their program
         // count, hence "2 programs". The slot set in the third chain gives "1 chain", and the
         // MIDI channel brings in the bank settings.
         Name(e->ProgNames[3], "Verse");
         e->LaneSteps[127][5] = 3;
         e->ChainProgs[2][0] = 7;
         Param_Set(e, Par::MidiInChannel, 0, 4, 1);
     },
     "Initialize bank (yes/no): Initialize the whole bank?\n\n"
     "2 programs, 1 chain and the bank settings will be lost."},
    {"Program > Delete",
     {1, 7},
     [](::ArpEngine* e) { Name(e->ProgNames[5], "Keep Me"); },
     "Delete program (yes/no): Delete program P006 \"Keep Me\"?\n\nIts values, steps and name will be lost."},
    {"Program > Delete of a program that a chain plays",
     {1, 7},
     [](::ArpEngine* e)
     {
         // Slots hold the program's index from 0, so the 5 below is P006, the current program. Its
         // own data and the slot playing it are both lost, and the question has to name the two
         // losses.
         Name(e->ProgNames[5], "Keep Me");
         e->ChainProgs[3][0] = 5;
     },
     "Delete program (yes/no): Delete program P006 \"Keep Me\"?\n\n"
     "Its values, steps and name will be lost, and the chain slot playing it will be emptied."},
    {"Program > Delete of an initial program that chains play",
     {1, 7},
     [](::ArpEngine* e) { e->ChainProgs[0][2] = e->ChainProgs[4][7] = 5; },
     "Delete program (yes/no): Delete program P006 \"Program 06\"?\n\n"
     "The 2 chain slots playing it will be emptied."},
    {"Program > Initialize",
     {1, 9},
     [](::ArpEngine* e) { Param_Set(e, Par::Gate, 5, 50, 1); },
     "Initialize program (yes/no): Initialize program P006 \"Program 06\"?\n\n"
     "Its values, steps and name will be lost."},
    {"Program > Insert initial",
     {1, 6},
     [](::ArpEngine* e) { Name(e->ProgNames[127], "Keep Me"); },
     "Insert initial program (yes/no): Insert an initial program at P006?\n\n"
     "Program P128 \"Keep Me\" is pushed out of the bank and will be lost."},
    {"Page > Initialize",
     {3, 3},
     [](::ArpEngine* e) { e->LaneSteps[5][64 * 4 + 16 + 3] = 127; },
     "Initialize page (yes/no): Initialize page 2 of program P006 \"Program 06\"?\n\n"
     "Its steps in all six lanes will be lost."},
    {"Chain > Initialize all chains",
     {2, 7},
     [](::ArpEngine* e)
     {
         // A name in one chain and a parameter in another: either is enough for a chain to count,
         // which makes 2.
         Name(e->ChainNames[0], "Intro");
         e->ChainParams[9][4] = 3;
     },
     "Initialize all chains (yes/no): Initialize all chains?\n\n"
     "2 chains with their slots, names and settings will be lost."},
    {"Chain > Initialize",
     {2, 6},
     [](::ArpEngine* e)
     {
         // The chain actions work on the active chain, and index 2 is C03 in the question.
         e->ActiveChain = 2;
         e->ChainProgs[2][1] = 9;
     },
     "Initialize chain (yes/no): Initialize chain C03 \"Chain 03\"?\n\n"
     "Its slots, name and settings will be lost."},
    {"Chain > Delete",
     {2, 4},
     [](::ArpEngine* e)
     {
         e->ActiveChain = 2;
         Name(e->ChainNames[2], "Intro");
     },
     "Delete chain (yes/no): Delete chain C03 \"Intro\"?\n\nIts slots, name and settings will be lost."},
    {"Chain > Delete of a chain others go on to",
     {2, 4},
     [](::ArpEngine* e)
     {
         // Parameter 4 of a chain holds its next chain as index plus 3, so 2 + 3 is C03. Two
         // chains refer to it, and the text must give that number beside the chain's own data.
         e->ActiveChain = 2;
         Name(e->ChainNames[2], "Intro");
         e->ChainParams[5][4] = e->ChainParams[7][4] = 2 + 3;
     },
     "Delete chain (yes/no): Delete chain C03 \"Intro\"?\n\nIts slots, name and settings will be lost, and "
     "the 2 "
     "chains that go on to it will have no next chain."},
    {"Chain > Delete of an initial chain another goes on to",
     {2, 4},
     [](::ArpEngine* e)
     {
         // The chain itself is still initial, so the link from the first chain is the whole loss.
         // The question then leaves out slots and name and uses the singular.
         e->ActiveChain = 2;
         e->ChainParams[0][4] = 2 + 3;
     },
     "Delete chain (yes/no): Delete chain C03 \"Chain 03\"?\n\nThe chain that goes on to it will have no "
     "next chain."},
    {"Chain > Insert initial before an initial last chain another goes on to",
     {2, 3},
     [](::ArpEngine* e)
     {
         // Inserting at C03 moves the later chains up by one and drops the last. C16 is initial,
         // but 15 + 3 in the second chain points at it, and that link is reason enough to ask.
         e->ActiveChain = 2;
         e->ChainParams[1][4] = 15 + 3;
     },
     "Insert initial chain (yes/no): Insert an initial chain at C03?\n\n"
     "Chain C16 \"Chain 16\" is pushed out of the bank and will be lost. The chain that goes on to it will "
     "have no "
     "next chain."},
    {"Chain > Insert initial",
     {2, 3},
     [](::ArpEngine* e)
     {
         // The chain at risk is the last one, not the active one where the insertion takes place.
         e->ActiveChain = 2;
         Name(e->ChainNames[15], "Keep Me");
     },
     "Insert initial chain (yes/no): Insert an initial chain at C03?\n\n"
     "Chain C16 \"Keep Me\" is pushed out of the bank and will be lost."},
};

} // namespace

// Each row runs twice on the same edited bank, first with no and then with yes. The order matters:
// no has to leave the edit in place, or the second run would find nothing to lose and ask nothing.
TEST_F(ConfirmedActions, EachDestroyingActionAsksNamingWhatIsLostAndNoKeepsTheBankWhileYesRunsIt)
{
    for (const Action& a : kActions)
    {
        ::Bank_Init(engine(), 0);
        ::Program_Select(engine(), 5, 0);
        // Set again for each row, because the yes of the row before has changed the bank and
        // perhaps what is selected in it.
        engine()->SelectedPage = 1;
        a.edit(engine());
        // Taken after the edit, so the comparison is with the bank the user would lose.
        const BankImage before(engine());
        int32_t lockedWhileAsked = 0;
        // Runs while a menu or box is open and adds up the times the plug-in's lock is held.
        // Holding it there would keep whatever else needs the lock waiting for the user's answer.
        window->whileOpen = [&] { lockedWhileAsked += LockHeld(plug); };

        script().messages.clear();
        plug->notes.clear();
        script().messageAnswer = false;
        pick(a.path);
        // The whole list is compared, so a second box fails the test as much as a wrong text does.
        EXPECT_EQ(boxes(), std::vector<std::string>{a.box}) << a.what;
        EXPECT_TRUE(BankImage(engine()) == before) << a.what << ": no keeps every byte";
        EXPECT_TRUE(plug->what("GUI_ShowMessageTimed").empty()) << a.what;

        script().messages.clear();
        script().messageAnswer = true;
        pick(a.path);
        EXPECT_EQ(boxes().size(), 1u) << a.what;
        EXPECT_FALSE(BankImage(engine()) == before) << a.what << ": yes runs the action";
        // The status message tells that the action ran: none after no, one after yes.
        EXPECT_EQ(plug->what("GUI_ShowMessageTimed").size(), 1u) << a.what;
        EXPECT_EQ(lockedWhileAsked, 0) << a.what << ": the box is open without the plug-in's lock";
        // The callback refers to a local of this pass, so it must be gone before the pass ends.
        window->whileOpen = nullptr;
    }
}

// The counterpart of the table above. Each edit changes something close to what the action
// destroys but outside it, so a check that looks too widely would ask a question here.
TEST_F(ConfirmedActions, NothingIsAskedWhereOnlyInitialDataWouldBeLost)
{
    struct Row
    {
        std::vector<int32_t> path;
        // For example, a name in program 127 moves to 128 when a program is inserted and is not
        // lost, and a slot playing P006 stays as it is when that program is initialized.
        std::function<void(::ArpEngine*)> edit; // what the action leaves alone
        const char* status;
    } rows[] = {
        {{0, 3},
         [](::ArpEngine* e)
         {
             // Which lane and block page are shown is no setting of the bank.
             Param_Set(e, Par::SelectedBar, 0, 1, 1);
             // The layer and the bar shown are stored as parameters like real settings, yet they
             // must not count as bank data that would be lost.
             Param_Set(e, Par::SelectedLayer, 0, 1, 0);
         },
         "Bank was initialized"},
        {{1, 7}, [](::ArpEngine* e) { Name(e->ProgNames[4], "Other"); }, "Program P006 was deleted"},
        {{1, 9}, [](::ArpEngine* e) { e->ChainProgs[1][1] = 5; }, "Program P006 was initialized"},
        {{1, 6},
         [](::ArpEngine* e) { Name(e->ProgNames[126], "Not the last"); },
         "Inserted initial Program into P006"},
        {{3, 3},
         [](::ArpEngine* e) { e->LaneSteps[5][64 * 2 + 3] = 4; }, // page 1
         "Page 2 for Program 6 was initialized"},
        {{2, 7},
         [](::ArpEngine* e) { Name(e->ProgNames[5], "Lead"); },
         "All chains for Instance i1 were initialized"},
        {{2, 6},
         [](::ArpEngine* e)
         {
             // The active chain C03 stays initial; the name goes to its neighbour C04.
             e->ActiveChain = 2;
             Name(e->ChainNames[3], "Other");
         },
         "Chain i1:C03 was initialized"},
        {{2, 4},
         [](::ArpEngine* e)
         {
             e->ActiveChain = 2;
             Name(e->ChainNames[15], "Not this one");
         },
         "Deleted Chain i1:C03"},
        {{2, 3},
         [](::ArpEngine* e)
         {
             // Index 14 is C15, which moves up to C16 on insertion. The chain pushed out is the
             // initial one that was last before.
             e->ActiveChain = 2;
             Name(e->ChainNames[14], "Not the last");
         },
         "Inserted empty Chain into i1:C03"},
    };
    for (const Row& r : rows)
    {
        ::Bank_Init(engine(), 0);
        ::Program_Select(engine(), 5, 0);
        engine()->SelectedPage = 1;
        r.edit(engine());
        script().messages.clear();
        plug->notes.clear();
        script().messageAnswer = false; // a question would stop the action
        pick(r.path);
        EXPECT_TRUE(script().messages.empty()) << r.status;
        // With no as the scripted answer, this message can appear just when the action ran without
        // asking.
        EXPECT_EQ(plug->what("GUI_ShowMessageTimed"),
                  std::vector<std::string>{std::string("GUI_ShowMessageTimed(") + r.status + ")"});
    }
}

TEST_F(ConfirmedActions, TheLaneMenusInitializeAsksFirstAndNoKeepsTheLaneWhileYesResetsIt)
{
    auto* menu = new INimbDragBoxBarMenu(plug, graphics.get(), Lane_Velocity);
    graphics->AddControl(menu);
    menu->mDrawRect = menu->mMouseRect = PixelRect{200, 200, 212, 212};
    // Step 10 of the velocity lane in program P006, the current one. The pointer leads into the
    // engine's own array, so it shows the value after the menu has run.
    int8_t* step = &engine()->LaneSteps[5][kLaneSteps * Lane_Velocity + 9];
    *step = 112;
    // The snapshot includes the 112 set above. That value differs from the initial 96, which gives
    // the lane something to lose.
    const BankImage before(engine());
    int32_t lockedWhileAsked = 0;
    window->whileOpen = [&] { lockedWhileAsked += LockHeld(plug); };
    const MouseMods left{1, 0};
    for (bool yes : {false, true})
    {
        script().messages.clear();
        script().messageAnswer = yes;
        // Item 0 of the lane's own menu is its initialize. One pick is queued per pass, since
        // every click opens the menu anew.
        script().menuPicks.push_back({0});
        menu->MouseDown(203, 203, &left);
        Settle();
        EXPECT_EQ(boxes(),
                  std::vector<std::string>{
                      "Initialize lane (yes/no): Initialize lane VELOCITY of program P006 \"Program 06\"?"
                      "\n\nIts 64 steps will be lost."});
        // Reads both ways: after no the bank must equal the snapshot, after yes it must not.
        EXPECT_EQ(BankImage(engine()) == before, !yes) << "yes " << yes;
    }
    // The initial velocity, reached in the second pass.
    EXPECT_EQ(*step, 96);
    EXPECT_EQ(lockedWhileAsked, 0) << "the box is open without the plug-in's lock";
    window->whileOpen = nullptr;
}

// The answer acts on what the question named: a playing chain that makes another program
// current while the menu or its question is open moves nothing of the flow.
TEST_F(ConfirmedActions, YesInitializesTheProgramTheQuestionNamedEvenWhenAnotherBecameCurrentMeanwhile)
{
    // The switch of program comes at two moments: before the question is put together, and while
    // it waits for its answer. In both the text and the action must keep to P006.
    for (bool duringQuestion : {false, true})
    {
        SCOPED_TRACE(duringQuestion ? "while the question is open" : "while the menu is open");
        ::Bank_Init(engine(), 0);
        ::Program_Select(engine(), 5, 0);
        Name(engine()->ProgNames[5], "Asked");
        Name(engine()->ProgNames[8], "Playing");
        // Counts the calls of the callback. The menu is the first, number 0, and the question the
        // second, number 1, so one comparison picks the moment.
        int32_t shown = 0;
        window->whileOpen = [&]
        {
            if (shown++ == (duringQuestion ? 1 : 0))
            {
                // The lock is taken for the change alone and released at the end of this block,
                // before the box goes on.
                EngineLock hold(plug);
                ::Program_Select(engine(), 8, 0);
            }
        };
        script().messages.clear();
        script().messageAnswer = true;
        pick({1, 9});
        window->whileOpen = nullptr;
        EXPECT_EQ(boxes(),
                  std::vector<std::string>{"Initialize program (yes/no): Initialize program P006 "
                                           "\"Asked\"?\n\nIts values, steps and name will be lost."});
        // Program 5 must have been reset although 8 was current when the answer took effect. Code
        // that read ActiveProgram again at that point would have wiped "Playing" instead.
        EXPECT_TRUE(Program_IsInitial(engine(), 5)) << "the program asked about";
        EXPECT_STREQ(engine()->ProgNames[8], "Playing") << "the current one is left alone";
        EXPECT_EQ(engine()->ActiveProgram, 8);
    }
}

// The program items act on the program the menu opened on, whatever a playing chain made
// current before it answered: the file saved is that program's, and a shuffle leaves the
// program now current as it is.
TEST_F(ConfirmedActions, TheProgramFileAndShuffleItemsActOnTheProgramTheMenuOpenedOn)
{
    // Two different names, so the file and its proposed name tell which of the two programs was
    // used.
    Name(engine()->ProgNames[5], "Asked");
    Name(engine()->ProgNames[8], "Playing");
    const int32_t scaleStep = Par::LaneFirst + kLaneSteps * Lane_ScaleStep;
    // Gives program 8 sixteen different values, from -8 at the first step to 7 at the sixteenth.
    // Equal values would hide a shuffle that went to the wrong program.
    for (int32_t s = 0; s < 16; ++s)
        Param_Set(engine(), scaleStep + s, 8, s - 8, 0);
    // Stands in for a playing chain that makes program 8 current each time a menu or box is open.
    auto moveOn = [&]
    {
        EngineLock hold(plug);
        ::Program_Select(engine(), 8, 0);
    };
    window->whileOpen = moveOn;
    const std::string file = path("asked.fxp");
    script().fileAnswers.push_back(file);
    pick({1, 1}); // Program > Save to file (*.fxp)
    window->whileOpen = nullptr;
    ASSERT_EQ(script().fileRequests.size(), 1u);
    EXPECT_EQ(script().fileRequests[0].proposedName, "Asked");
    std::ifstream saved(file, std::ios::binary);
    // In an fxp header the program name starts at byte 28, after seven fields of four bytes.
    // Reading 32 bytes therefore yields the first four letters, "Aske" of "Asked"; "Play" would
    // mean the wrong program was saved.
    std::string header(32, '\0');
    saved.read(header.data(), 32);
    EXPECT_EQ(header.substr(28, 4), "Aske") << "the name in the file's header";

    ::Program_Select(engine(), 5, 0);
    // P006 was made current again just above, so this menu too opens on it before the callback
    // moves on to program 8.
    window->whileOpen = moveOn;
    pick({1, 10}); // Program > Shuffle steps
    window->whileOpen = nullptr;
    // Confirms that the switch took place, without which the unchanged steps below would prove
    // nothing.
    EXPECT_EQ(engine()->ActiveProgram, 8);
    for (int32_t s = 0; s < 16; ++s)
        EXPECT_EQ(Param_Get(engine(), scaleStep + s, 8, 0), s - 8) << "step " << s + 1;
}

// The editor closing with the question open answers it as no; an answer given but not yet
// carried out runs once as it closes; a context destroyed with one answered runs nothing.
TEST_F(ConfirmedActions, AnEditorClosedOrDestroyedWithTheQuestionOpenRunsItsAnswerOnceOrNotAtAll)
{
    // The rows differ in how far the answer has got when the editor goes away. The one that
    // destroys the context must stay last, because the fixture has no graphics after it.
    struct Row
    {
        const char* what;
        bool answered; // yes given, not yet carried out
        bool destroy;  // the plug-in's editor context goes instead of closing its window
        bool initialized;
    } rows[] = {
        {"closed unanswered: no", false, false, false},
        {"answered yes, then closed: runs once", true, false, true},
        {"answered yes, then destroyed: runs nothing", true, true, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        ::Bank_Init(engine(), 0);
        ::Program_Select(engine(), 5, 0);
        Name(engine()->ProgNames[5], "Keep Me");
        plug->notes.clear();
        script().messages.clear();
        // Keeps menus and boxes open until Answer is called, which lets the test stop between the
        // steps that Settle would run through.
        script().leaveOpen = true;
        // Yes is scripted in all the rows. In the unanswered one the program must survive
        // nonetheless, so closing may not pick up the answer that is waiting in the script.
        script().messageAnswer = true;
        script().menuPicks.push_back({1, 9}); // Program > Initialize
        MainMenu_Popup(control);
        window->Answer(); // the menu
        // The choice in the menu is carried out on the timer, not in Answer. This tick runs
        // Program > Initialize, which puts up the question.
        graphics->OnTimer();
        ASSERT_EQ(script().messages.size(), 1u);
        ASSERT_TRUE(window->ModalShown()) << "the question waits";
        // Yes is given but no tick follows, so the action is still pending when the editor closes.
        if (r.answered) window->Answer();
        if (r.destroy)
        {
            // The plug-in's pointer is cleared first, so that nothing reached during the
            // destruction finds a context that is half gone.
            plug->mGraphics = nullptr;
            graphics.reset();
        }
        else
            graphics->CloseEditorWindow();
        EXPECT_EQ(Program_IsInitial(engine(), 5), r.initialized);
        EXPECT_EQ(plug->what("GUI_ShowMessageTimed").size(), r.initialized ? 1u : 0u);
        // The ticks below need the graphics object, which this row has just destroyed.
        if (r.destroy) break;
        // A pending answer that was run at closing but not taken off would run again on one of
        // these ticks and show a second status message.
        graphics->OnTimer();
        graphics->OnTimer();
        EXPECT_EQ(plug->what("GUI_ShowMessageTimed").size(), r.initialized ? 1u : 0u) << "nothing runs twice";
        EXPECT_FALSE(graphics->ModalOpen());
        // Back to answering at once, so the setting does not outlive the row.
        script().leaveOpen = false;
    }
}
