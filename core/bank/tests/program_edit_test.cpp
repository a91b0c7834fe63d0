#include "core/bank/chain_edit.h"
#include "core/bank/edit_clipboard.h"
#include "core/bank/page_edit.h"
#include "core/bank/program_edit.h"
#include "core/bank/tests/edit_test_support.h"
#include "core/params/param_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The test framework builds a new fixture for each test, so edits don't carry over. After the
// stamping, position p holds id p.
struct ProgramEdit : ::testing::Test
{
    EngineFixture f;
    void SetUp() override { StampPrograms(f.get()); }
};

// The id order after a move. The target index counts after the removal: moved(5, 127) erases one
// of 128 ids, and inserting at 127 then appends to the remaining 127.
std::vector<int> moved(int from, int to)
{
    std::vector<int> v = Iota(kProgramCount);
    int id = v[from];
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, id);
    return v;
}

// Checks that program p holds the default steps, settings and name. A failing ASSERT leaves only
// this helper, so the calling test goes on with its other checks.
void expect_initial(const ArpEngine* e, int p)
{
    // Default step value by lane index; a lane's steps lie side by side, so lane 2 starts at 2 *
    // kLaneSteps.
    static const int8_t laneDefault[Lane_Count] = {0, 8, 1, 4, 96, 0};
    for (int lane = 0; lane < Lane_Count; ++lane)
        for (int s = 0; s < kLaneSteps; ++s)
            ASSERT_EQ(e->LaneSteps[p][kLaneSteps * lane + s], laneDefault[lane]) << p << " lane " << lane;
    // Parameter indices count over the whole list while a program's row starts at PatchVerProg,
    // hence the subtraction.
    EXPECT_EQ(e->ProgParams[p][Par::Steps - Par::PatchVerProg], 16) << p;
    EXPECT_EQ(e->ProgParams[p][Par::Gate - Par::PatchVerProg], 90) << p;
    EXPECT_EQ(e->ProgParams[p][Par::Sync - Par::PatchVerProg], 4) << p;
    EXPECT_EQ(e->ProgParams[p][Par::FixedKey - Par::PatchVerProg], 64) << p;
    char name[kNameLength];
    // Positions count from 0 and names from 1. The width is a minimum: p = 0 gives "Program 01", p
    // = 127 gives "Program 128".
    std::snprintf(name, sizeof name, "Program %02d", p + 1);
    EXPECT_STREQ(e->ProgNames[p], name);
}

} // namespace

TEST_F(ProgramEdit, InitialiseGivesTheDefaultsAndNamesTheProgram)
{
    // First, an inner and last position, so that both ends of the bank are covered.
    for (int p : {0, 9, 127})
    {
        f.plug.clear();
        Program_Init(f.get(), int8_t(p), 0, 5);
        expect_initial(f.get(), p);
        char text[64];
        std::snprintf(text, sizeof text, "Program P%03d was initialized", p + 1);
        EXPECT_EQ(EditCalls(f.plug), (std::vector<std::string>{"GUI_UpdateProgram", Timed(text)}));
    }
    // Spelled out, so that a wrong format in the helper can't confirm itself.
    EXPECT_STREQ(f->ProgNames[0], "Program 01");
    EXPECT_STREQ(f->ProgNames[127], "Program 128");
}

TEST_F(ProgramEdit, InitialiseResetsTheBankValuesOnlyWhenAsked)
{
    // Values unlike the defaults, otherwise a reset and no reset would look the same.
    f->BankParams[Par::MidiOutChannel] = 5;
    f->BankProgParams[Par::Latch - Par::PatchVerProg] = 1;
    Program_Init(f.get(), 3, 0, 0);
    EXPECT_EQ(f->BankParams[Par::MidiOutChannel], 5);
    EXPECT_EQ(f->BankProgParams[Par::Latch - Par::PatchVerProg], 1);
    Program_Init(f.get(), 3, 1, 0);
    EXPECT_EQ(f->BankParams[Par::MidiOutChannel], 0);
    EXPECT_EQ(f->BankProgParams[Par::Latch - Par::PatchVerProg], 0);
    // This default is -1, so zeroing the bank values would not be enough.
    EXPECT_EQ(f->BankParams[Par::MidiInChannel], -1);
}

TEST_F(ProgramEdit, CopyAndCutRecordTheProgramAndSayWhich)
{
    f.plug.clear();
    Program_Copy(f.get(), 0);
    // Read before the cut, which replaces the record.
    EXPECT_EQ(EditClipboard_Get().operation, ClipOp_Copy);
    Program_Cut(f.get(), 126);
    EditClipboard clip = EditClipboard_Get();
    EXPECT_EQ(clip.kind, ClipKind_Program);
    EXPECT_EQ(clip.operation, ClipOp_Cut);
    EXPECT_EQ(clip.sourceProgram, 126);
    EXPECT_EQ(clip.sourceEngine, f.get());
    EXPECT_EQ(EditCalls(f.plug), (std::vector<std::string>{Timed("Copying Program P001 ..."),
                                                           Timed("Cutting Program P127 ...")}));
}

TEST_F(ProgramEdit, CopyThenPasteDuplicatesTheProgramAsItIsAtPasteTime)
{
    f->ChainProgs[0][1] = 3;
    Program_Copy(f.get(), 3);
    // The clipboard records which program was copied, not its contents, so the paste must deliver
    // this later value.
    f->LaneSteps[3][kLaneSteps * Lane_Velocity] = 50; // edited after the copy
    f.plug.clear();

    Program_Paste(f.get(), 40);

    std::vector<int> want = Iota(kProgramCount);
    want[40] = 3;
    EXPECT_EQ(ProgramIds(f.get()), want);
    EXPECT_EQ(f->LaneSteps[40][kLaneSteps * Lane_Velocity], 50);
    // A copy leaves its source in place, so a slot naming program 3 stays right; only a cut takes
    // the slots along.
    EXPECT_EQ(f->ChainProgs[0][1], 3); // chain references stay
    EXPECT_EQ(EditCalls(f.plug),
              (std::vector<std::string>{"GUI_UpdateProgram", Timed("Pasted to Program P041 from P004")}));
}

TEST_F(ProgramEdit, CutThenPasteInOneEngineMovesTheProgramAndItsChainSlots)
{
    // Moves up to the last position, down, to the direct neighbour and onto itself. The texts
    // count from 1, so 5 to 127 reads P006 to P128.
    struct Row
    {
        int8_t from, to;
        const char* text;
    } rows[] = {
        {5, 127, "Pasted to Program P128 from P006"},
        {20, 3, "Pasted to Program P004 from P021"},
        {0, 1, "Pasted to Program P002 from P001"},
        {9, 9, "Pasted to Program P010 from P010"},
    };
    for (const Row& r : rows)
    {
        // The previous row left the programs reordered; the expected order assumes ids equal to
        // positions.
        StampPrograms(f.get());
        f->ChainProgs[2][0] = r.from;
        f->ChainProgs[2][1] = int8_t(r.from + 1);
        Program_Cut(f.get(), r.from);
        f.plug.clear();

        Program_Paste(f.get(), r.to);

        EXPECT_EQ(ProgramIds(f.get()), moved(r.from, r.to)) << int(r.from) << " -> " << int(r.to);
        EXPECT_EQ(f->ChainProgs[2][0], r.to);
        const int next = r.from + 1; // where the program after the cut one went
        // The neighbour moves down one only if the program passed over it. For 5 to 127, 6 becomes
        // 5; for 20 to 3, 21 stays, as only 3 to 19 shift; for 9 to 9, 10 stays.
        const int nextNow = (r.from < r.to && next <= r.to) ? next - 1 : next;
        EXPECT_EQ(f->ChainProgs[2][1], nextNow) << int(r.from) << " -> " << int(r.to);
        EXPECT_EQ(EditCalls(f.plug), (std::vector<std::string>{"GUI_UpdateProgram", Timed(r.text)}));
        EditClipboard clip = EditClipboard_Get();
        EXPECT_EQ(clip.kind, ClipKind_Program);
        // After a move within one engine the record stays and still names the old position, not
        // the one pasted to.
        EXPECT_EQ(clip.sourceProgram, r.from);
    }
}

TEST_F(ProgramEdit, InsertShiftsTheFollowingProgramsAndTheirChainSlots)
{
    // One slot at the insert position, one that shifts onto the last position, one on the program
    // pushed out and one below the insert, which must not change.
    f->ChainProgs[0][0] = 10;
    f->ChainProgs[0][1] = 126;
    f->ChainProgs[15][7] = 127;
    f->ChainProgs[3][3] = 9;
    f.plug.clear();

    Program_Insert(f.get(), 10, 5);

    EXPECT_EQ(f->ChainProgs[0][0], 11);
    EXPECT_EQ(f->ChainProgs[0][1], 127);
    EXPECT_EQ(f->ChainProgs[15][7], 10); // followed the lost program 127 to the new initial one
    EXPECT_EQ(f->ChainProgs[3][3], 9);
    // Ids 0 to 9, the initial program, then 10 to 126: 10 + 1 + 117 makes 128, and id 127 is gone.
    std::vector<int> want = Iota(10);
    want.push_back(-1);
    for (int id = 10; id < 127; ++id)
        want.push_back(id);
    EXPECT_EQ(ProgramIds(f.get()), want);
    expect_initial(f.get(), 10);
    EXPECT_EQ(EditCalls(f.plug), RefreshAllThen("Inserted initial Program into P011"));
}

TEST_F(ProgramEdit, DeleteShiftsTheFollowingProgramsDownAndEmptiesItsChainSlots)
{
    // The deleted program, its follower, the last program and one below. The first slot must
    // become empty rather than name the program that moves into position 10.
    f->ChainProgs[0][0] = 10;
    f->ChainProgs[0][1] = 11;
    f->ChainProgs[15][7] = 127;
    f->ChainProgs[3][3] = 9;
    f.plug.clear();

    Program_Delete(f.get(), 10, 5);

    EXPECT_EQ(f->ChainProgs[0][0], -1);
    EXPECT_EQ(f->ChainProgs[0][1], 10);
    EXPECT_EQ(f->ChainProgs[15][7], 126);
    EXPECT_EQ(f->ChainProgs[3][3], 9);
    // Ids 0 to 9, then 11 to 127, then an initial program filling the place freed at the end.
    std::vector<int> want = Iota(10);
    for (int id = 11; id < 128; ++id)
        want.push_back(id);
    want.push_back(-1);
    EXPECT_EQ(ProgramIds(f.get()), want);
    expect_initial(f.get(), 127);
    EXPECT_EQ(EditCalls(f.plug), RefreshAllThen("Program P011 was deleted"));
}

// Nothing follows position 127, so no program shifts; the position is only made initial again.
TEST_F(ProgramEdit, DeleteOfTheLastProgramEmptiesItsSlots)
{
    f->ChainProgs[1][2] = 127;
    Program_Delete(f.get(), 127, 0);
    EXPECT_EQ(f->ChainProgs[1][2], -1);
    expect_initial(f.get(), 127);
}

// The record holds a position, so it must shift with its program: inserting at 0 turns 126 into
// 127, deleting 3 turns 90 into 89. An edit above it changes nothing. It empties when its program
// is deleted or pushed off the end, and then reads position 0.
TEST_F(ProgramEdit, InsertAndDeleteKeepTheRecordOnItsProgram)
{
    struct Row
    {
        void (*op)(ArpEngine*, int8_t, uint8_t);
        int8_t copied, at;
        uint8_t kind;
        int8_t recorded;
    } rows[] = {
        {Program_Insert, 126, 0, ClipKind_Program, 127}, {Program_Insert, 127, 0, ClipKind_Empty, 0},
        {Program_Insert, 9, 10, ClipKind_Program, 9},    {Program_Insert, 10, 10, ClipKind_Program, 11},
        {Program_Delete, 3, 3, ClipKind_Empty, 0},       {Program_Delete, 90, 3, ClipKind_Program, 89},
        {Program_Delete, 2, 3, ClipKind_Program, 2},
    };
    for (const Row& r : rows)
    {
        StampPrograms(f.get());
        Program_Copy(f.get(), r.copied);
        r.op(f.get(), r.at, 0);
        EditClipboard clip = EditClipboard_Get();
        EXPECT_EQ(clip.kind, r.kind) << int(r.copied) << " at " << int(r.at);
        EXPECT_EQ(clip.sourceProgram, r.recorded) << int(r.copied) << " at " << int(r.at);
    }
}

// The insert moves id 126 to position 127. A record left at 126 would paste id 125 instead.
TEST_F(ProgramEdit, CopyBeforeInsertPastesTheProgramThatMovedUp)
{
    Program_Copy(f.get(), 126);
    Program_Insert(f.get(), 0, 0);
    Program_Paste(f.get(), 0);
    EXPECT_EQ(ProgramIds(f.get())[0], 126);
}

TEST_F(ProgramEdit, PasteAfterTheCopiedProgramWasDeletedSaysNothingWasCopied)
{
    Program_Copy(f.get(), 3);
    Program_Delete(f.get(), 3, 0);
    // Taken after the delete, so only the paste can make a difference. Position 3 now holds id 4,
    // which a record left standing would have pasted.
    BankImage before(f.get());
    f.plug.clear();
    Program_Paste(f.get(), 5);
    EXPECT_EQ(EditCalls(f.plug), std::vector<std::string>{Timed("Can't paste, no program was copied")});
    EXPECT_TRUE(BankImage(f.get()) == before);
}

TEST_F(ProgramEdit, PasteRefusesAnEmptyClipboardAndOtherKinds)
{
    BankImage before(f.get());
    // Round 0 leaves the clipboard empty, round 1 holds a chain and round 2 a page; a program
    // paste accepts none of them.
    for (int kind = 0; kind < 3; ++kind)
    {
        EditClipboard_Clear();
        if (kind == 1) Chain_Copy(f.get(), 2);
        if (kind == 2) Page_Copy(f.get(), 0, 2);
        f.plug.clear();
        Program_Paste(f.get(), 5);
        EXPECT_EQ(EditCalls(f.plug), std::vector<std::string>{Timed("Can't paste, no program was copied")});
    }
    EXPECT_TRUE(BankImage(f.get()) == before);
}

// Regression: program positions were used as array indices without a bound.
TEST_F(ProgramEdit, ProgramsOutsideTheBankAreRefusedWithoutTouchingData)
{
    // A valid record to start from: had a refused copy or cut replaced or emptied it, the last
    // check would show it.
    Program_Copy(f.get(), 1);
    f->ChainProgs[0][0] = 127;
    BankImage before(f.get());
    f.plug.clear();
    // An int8_t ends at 127, the last program, so only negative positions can fall outside here.
    // The swap takes int16_t and is also tried above the bank.
    for (int8_t p : {int8_t(-1), int8_t(-128), int8_t(-2)})
    {
        Program_Copy(f.get(), p);
        Program_Cut(f.get(), p);
        Program_Paste(f.get(), p);
        Program_Insert(f.get(), p, 5);
        Program_Delete(f.get(), p, 5);
        Program_Init(f.get(), p, 1, 5);
        Program_CopyFrom(f.get(), p, 3, f.get());
        Program_CopyFrom(f.get(), 3, p, f.get());
    }
    for (int16_t p : {int16_t(-1), int16_t(129), int16_t(300), int16_t(-300)})
    {
        Program_Swap(f.get(), p, 3);
        Program_Swap(f.get(), 3, p);
    }
    // 128 is the first position past the end. The other one is valid and named by a chain slot, so
    // a half-done swap would show.
    Program_Swap(f.get(), 128, 127);
    EXPECT_TRUE(BankImage(f.get()) == before);
    EXPECT_TRUE(EditCalls(f.plug).empty());
    EXPECT_EQ(EditClipboard_Get().sourceProgram, 1);
}

TEST_F(ProgramEdit, SwapExchangesProgramsAndTheirSlots)
{
    f->ChainProgs[0][0] = 4;
    f->ChainProgs[0][1] = 70;
    // Names neither swapped program and must stay as it is.
    f->ChainProgs[0][2] = 5;
    Program_Swap(f.get(), 4, 70);
    std::vector<int> want = Iota(kProgramCount);
    std::swap(want[4], want[70]);
    EXPECT_EQ(ProgramIds(f.get()), want);
    EXPECT_EQ(f->ChainProgs[0][0], 70);
    EXPECT_EQ(f->ChainProgs[0][1], 4);
    EXPECT_EQ(f->ChainProgs[0][2], 5);
}

// Regression: the program field of a chain record is stale; program edits must not empty it.
TEST_F(ProgramEdit, ProgramEditsLeaveAChainRecordAlone)
{
    // Program 127 is recorded first because the insert at 0 pushes it out, which would empty a
    // program record; the chain record replacing it must survive.
    Program_Copy(f.get(), 127);
    Chain_Copy(f.get(), 6);
    Program_Insert(f.get(), 0, 0);
    Program_Delete(f.get(), 0, 0);
    EditClipboard clip = EditClipboard_Get();
    EXPECT_EQ(clip.kind, ClipKind_Chain);
    EXPECT_EQ(clip.sourceChain, 6);
}

TEST_F(ProgramEdit, APageRecordFollowsItsProgram)
{
    // A page belongs to a program, so its record shifts likewise: 20 becomes 21, then 20 again,
    // and deleting that program empties it.
    Page_Copy(f.get(), 1, 20);
    Program_Insert(f.get(), 3, 0);
    EXPECT_EQ(EditClipboard_Get().sourceProgram, 21);
    Program_Delete(f.get(), 0, 0);
    EXPECT_EQ(EditClipboard_Get().sourceProgram, 20);
    Program_Delete(f.get(), 20, 0);
    EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Empty);
}

TEST(BankInit, FromTheMenuEverythingIsInitialAndTheClipboardEmpty)
{
    EngineFixture f;
    StampPrograms(f.get());
    StampChains(f.get());
    f->BankParams[Par::MidiOutChannel] = 9;
    f->ActiveProgram = 12;
    // Kept in step with ActiveProgram, so the test can see that the initialisation moves both back
    // to program 0.
    f->CurProgParams = f->ProgParams[12];
    f->ActiveChain = 3;
    f->PatternShiftAcc = 4;
    Program_Copy(f.get(), 2);
    f.plug.clear();

    Bank_Init(f.get(), 5);

    for (int p = 0; p < kProgramCount; ++p)
        expect_initial(f.get(), p);
    for (int c = 0; c < kChainCount; ++c)
    {
        char name[kNameLength];
        std::snprintf(name, sizeof name, "Chain %02d", c + 1);
        EXPECT_STREQ(f->ChainNames[c], name);
        for (int s = 0; s < kChainSlots; ++s)
            EXPECT_EQ(f->ChainProgs[c][s], -1);
        EXPECT_EQ(f->ChainParams[c][0], 1);
    }
    EXPECT_EQ(f->BankParams[Par::MidiOutChannel], 0);
    EXPECT_EQ(f->BankParams[Par::NumChains], 8);
    EXPECT_EQ(f->ActiveProgram, 0);
    EXPECT_EQ(f->BankParams[Par::CurProgram], 0);
    EXPECT_EQ(f->CurProgParams, f->ProgParams[0]);
    EXPECT_EQ(f->ActiveChain, -1);
    EXPECT_EQ(f->PatternShiftAcc, 0);
    EXPECT_EQ(f->ArpModeSeen, 1);
    EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Empty);
    EXPECT_EQ(EditCalls(f.plug), RefreshAllThen("Bank was initialized"));
}

// With 1 as last argument the three refreshes come without a message and the clipboard survives;
// with 5, as above, there is a message and the clipboard is emptied.
TEST(BankInit, AtConstructionRefreshesOnlyAndKeepsTheClipboard)
{
    EngineFixture f;
    Program_Copy(f.get(), 2);
    f.plug.clear();
    Bank_Init(f.get(), 1);
    EXPECT_EQ(EditCalls(f.plug),
              (std::vector<std::string>{"GUI_UpdateGlobals", "GUI_UpdateProgram", "GUI_UpdateChains"}));
    EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Program);
}

TEST(BankInit, EveryFixtureStartsFromTheDefaults)
{
    EngineFixture f;
    expect_initial(f.get(), 0);
    expect_initial(f.get(), 127);
    EXPECT_EQ(Param_Get(f.get(), Par::Sync, 5, 0), 4);
}

TEST(ProgramEditBetweenEngines, CopyThenPasteDuplicatesFromTheOtherEngine)
{
    // Both engines exist before the copy, since ArpEngine_Init empties the shared clipboard. Only
    // the source is stamped, so id 9 in the target can only come from there.
    EngineFixture source, target;
    StampPrograms(source.get());
    Program_Copy(source.get(), 9);
    source->LaneSteps[9][kLaneSteps * Lane_Octave + 3] = 0x15; // edited after the copy
    source.plug.clear();
    target.plug.clear();

    Program_Paste(target.get(), 2);

    EXPECT_EQ(ProgramIds(target.get())[2], 9);
    EXPECT_EQ(target->LaneSteps[2][kLaneSteps * Lane_Octave + 3], 0x15);
    EXPECT_EQ(ProgramIds(source.get()), Iota(kProgramCount));
    EXPECT_EQ(EditCalls(target.plug),
              (std::vector<std::string>{"GUI_UpdateProgram", Timed("Pasted to Program P003 from P010")}));
    // Being copied from changes nothing in the source, so its display needs no refresh.
    EXPECT_TRUE(EditCalls(source.plug).empty());
}

// Between engines a cut acts as an insert in the target and a delete in the source, with the chain
// slots of both following. The record is then emptied, unlike after a move within one engine.
TEST(ProgramEditBetweenEngines, CutThenPasteMovesTheProgramAndEmptiesTheClipboard)
{
    EngineFixture source, target;
    StampPrograms(source.get());
    StampPrograms(target.get());
    source->ChainProgs[0][0] = 9;
    source->ChainProgs[0][1] = 10;
    target->ChainProgs[0][0] = 2;
    Program_Cut(source.get(), 9);
    target.plug.clear();

    Program_Paste(target.get(), 2);

    // Both banks use the same ids, so 9 occurs twice: the pasted program at position 2 and the
    // target's own, shifted to 10.
    std::vector<int> targetWant = {0, 1, 9};
    for (int id = 2; id < 127; ++id)
        targetWant.push_back(id);
    EXPECT_EQ(ProgramIds(target.get()), targetWant);
    EXPECT_EQ(target->ChainProgs[0][0], 3);
    std::vector<int> sourceWant = Iota(9);
    for (int id = 10; id < 128; ++id)
        sourceWant.push_back(id);
    sourceWant.push_back(-1);
    EXPECT_EQ(ProgramIds(source.get()), sourceWant);
    EXPECT_EQ(source->ChainProgs[0][0], -1);
    EXPECT_EQ(source->ChainProgs[0][1], 9);
    EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Empty);
    EXPECT_EQ(EditCalls(target.plug),
              (std::vector<std::string>{"GUI_UpdateProgram", Timed("Pasted to Program P003 from P010")}));
}

// Regression: the clipboard kept a reference to a destroyed engine and a paste read freed memory.
TEST(ProgramEditBetweenEngines, PasteAfterTheSourceEngineIsGoneSaysNothingWasCopied)
{
    EngineFixture target;
    // On the heap, so that it can be destroyed in the middle of the test while the target lives
    // on.
    auto source = std::make_unique<EngineFixture>();
    Program_Copy(source->get(), 9);
    source.reset();

    BankImage before(target.get());
    target.plug.clear();
    Program_Paste(target.get(), 2);

    EXPECT_EQ(EditCalls(target.plug), std::vector<std::string>{Timed("Can't paste, no program was copied")});
    EXPECT_TRUE(BankImage(target.get()) == before);
}
