/*
 * Checks the chain editing functions by their effects: the order of the chains, the clipboard
 * record and the calls the plug-in receives. StampChains marks the chains so that ChainIds reads 0
 * to 15 in order before an edit, and -1 for a chain that an insert or delete has initialised. The
 * recorded calls are cleared before the step under test and compared as a whole list, so a surplus
 * refresh or text fails too. The clipboard is shared by all engines and building a fixture empties
 * it, so cases with two engines build both before they copy or cut.
 */
#include "core/bank/chain_edit.h"
#include "core/bank/edit_clipboard.h"
#include "core/bank/program_edit.h"
#include "core/bank/tests/edit_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

struct ChainEdit : ::testing::Test
{
    EngineFixture f;
    void SetUp() override { StampChains(f.get()); }
};

// The ids after moving chain `from` to `to` by hand.
std::vector<int> moved(int from, int to)
{
    std::vector<int> v = Iota(kChainCount);
    int id = v[from];
    // Erasing first makes `to` the final place in both directions. For 2 to 5 the erase leaves 0,
    // 1, 3, 4, 5, 6 and so on, and the insert at index 5 gives 0, 1, 3, 4, 5, 2, 6.
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, id);
    return v;
}

} // namespace

TEST_F(ChainEdit, CopyAndCutRecordTheChainAndSayWhich)
{
    struct Row
    {
        void (*op)(ArpEngine*, int8_t);
        int8_t chain;
        uint8_t operation;
        const char* text;
    } rows[] = {
        {Chain_Copy, 2, ClipOp_Copy, "Copying Chain i1:C03 ..."},
        {Chain_Cut, 15, ClipOp_Cut, "Cutting Chain i1:C16 ..."},
        {Chain_Copy, 0, ClipOp_Copy, "Copying Chain i1:C01 ..."},
    };
    for (const Row& r : rows)
    {
        f.plug.clear();
        r.op(f.get(), r.chain);
        EditClipboard clip = EditClipboard_Get();
        EXPECT_EQ(clip.kind, ClipKind_Chain);
        EXPECT_EQ(clip.operation, r.operation);
        EXPECT_EQ(clip.sourceChain, r.chain);
        EXPECT_EQ(clip.sourceEngine, f.get());
        EXPECT_EQ(EditCalls(f.plug), std::vector<std::string>{Timed(r.text)});
    }
}

TEST_F(ChainEdit, CopyThenPasteDuplicatesTheChainAsItIsAtPasteTime)
{
    Chain_Copy(f.get(), 2);
    // Changed after the copy: 77 at the target shows that the clipboard holds a place, not the
    // chain's values. A ChainParams column is the parameter's index less that of ChainInitFlag.
    f->ChainParams[2][Par::SendVolume - Par::ChainInitFlag] = 77;
    f.plug.clear();

    Chain_Paste(f.get(), 5);

    std::vector<int> want = Iota(kChainCount);
    // Paste overwrites chain 5 and shifts nothing, so id 2 appears twice and id 5 is gone.
    want[5] = 2;
    EXPECT_EQ(ChainIds(f.get()), want);
    EXPECT_EQ(f->ChainParams[5][Par::SendVolume - Par::ChainInitFlag], 77);
    EXPECT_EQ(EditCalls(f.plug), RefreshAllThen("Pasted to Chain i1:C06 from i1:C03"));
    EXPECT_EQ(EditClipboard_Get().sourceChain, 2);
}

TEST_F(ChainEdit, CutThenPasteInOneEngineMovesTheChainAndKeepsTheRecord)
{
    struct Row
    {
        int8_t from, to;
        const char* text;
    } rows[] = {
        {2, 5, "Pasted to Chain i1:C06 from i1:C03"}, // 3, 4, 5 become 2, 3, 4
        {5, 2, "Pasted to Chain i1:C03 from i1:C06"}, // 2, 3, 4 become 3, 4, 5
        {0, 15, "Pasted to Chain i1:C16 from i1:C01"}, {15, 0, "Pasted to Chain i1:C01 from i1:C16"},
        {7, 7, "Pasted to Chain i1:C08 from i1:C08"},
    };
    for (const Row& r : rows)
    {
        // The row before left the chains reordered, while moved() starts from 0 to 15 in order.
        StampChains(f.get());
        Chain_Cut(f.get(), r.from);
        f.plug.clear();
        Chain_Paste(f.get(), r.to);
        EXPECT_EQ(ChainIds(f.get()), moved(r.from, r.to)) << int(r.from) << " -> " << int(r.to);
        EXPECT_EQ(EditCalls(f.plug), RefreshAllThen(r.text));
        EditClipboard clip = EditClipboard_Get();
        EXPECT_EQ(clip.kind, ClipKind_Chain);
        EXPECT_EQ(clip.operation, ClipOp_Cut);
        // The record keeps the old place: after 2 has moved to 5 it still says 2.
        EXPECT_EQ(clip.sourceChain, r.from);
    }
}

TEST_F(ChainEdit, InsertShiftsTheFollowingChainsAndLosesTheLast)
{
    f.plug.clear();
    // The new chain reads -1 at place 3, the old 3 to 14 move up one and id 15 drops out. Flags 5
    // ask for the refresh (1) and the status text (4).
    Chain_Insert(f.get(), 3, 5);
    std::vector<int> want = {0, 1, 2, -1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    EXPECT_EQ(ChainIds(f.get()), want);
    EXPECT_STREQ(f->ChainNames[3], "Chain 04");
    EXPECT_EQ(EditCalls(f.plug), RefreshAllThen("Inserted empty Chain into i1:C04"));
}

TEST_F(ChainEdit, DeleteShiftsTheFollowingChainsDownAndInitialisesTheLast)
{
    f.plug.clear();
    Chain_Delete(f.get(), 0, 5);
    // Ids 1 to 15 move down to places 0 to 14; the -1 is the initial chain that arrives at 15.
    std::vector<int> want = Iota(15, 1);
    want.push_back(-1);
    EXPECT_EQ(ChainIds(f.get()), want);
    EXPECT_STREQ(f->ChainNames[15], "Chain 16");
    for (int s = 0; s < kChainSlots; ++s)
        EXPECT_EQ(f->ChainProgs[15][s], -1);
    EXPECT_EQ(EditCalls(f.plug), RefreshAllThen("Deleted Chain i1:C01"));
}

// Next_Chain 3..18 names chains 1..16 by number: after a delete "Step Types" handed over to
// the chain that had moved into the number it named, and after an insert a chain handed
// over to itself.
TEST_F(ChainEdit, NextChainReferencesFollowTheChainsTheyNameThroughInsertDeleteAndMove)
{
    enum Op
    {
        Insert,
        Delete,
        Move // cut and paste in one engine
    };
    // Values below 3 name no chain by number, so they must come through each edit unchanged.
    // Numbered references start at 3, hence the offset in chain(): chain 0 is 3 and chain 15 is
    // 18.
    constexpr int kNone = -1, kCaller = 0, kCallerDown = 1, kCallerUp = 2;
    const auto chain = [](int c) { return c + 3; };
    // Places are those before the edit, except holderAfter. Deleting 0 moves holder 1 to 0 and
    // turns its reference to chain 2 from 5 into 4. Inserting at 0 moves holder 0 to 1 and turns
    // its reference to chain 1 from 4 into 5; left at 4 it would name the holder itself.
    struct Row
    {
        Op op;
        int at, to;        // the chain inserted or deleted, or moved from at to to
        int holder, value; // the chain holding the reference, and its Next_Chain
        int holderAfter, valueAfter;
    } rows[] = {
        {Delete, 0, 0, 1, chain(2), 0, chain(1)},   // to a chain that moved down
        {Delete, 0, 0, 3, chain(0), 2, kNone},      // to the deleted chain
        {Delete, 5, 0, 1, chain(3), 1, chain(3)},   // to a chain before it
        {Delete, 5, 0, 1, chain(15), 1, chain(14)}, // to the last chain
        {Delete, 5, 0, 7, chain(7), 6, chain(6)},   // to itself
        {Delete, 0, 0, 4, kCaller, 3, kCaller},     // relative values stay
        {Delete, 0, 0, 4, kCallerDown, 3, kCallerDown},
        {Delete, 0, 0, 4, kCallerUp, 3, kCallerUp},
        {Delete, 0, 0, 4, kNone, 3, kNone},
        {Insert, 0, 0, 0, chain(1), 1, chain(2)},   // not to itself after the insert
        {Insert, 0, 0, 3, chain(15), 4, kNone},     // to the chain pushed out
        {Insert, 4, 0, 1, chain(2), 1, chain(2)},   // to a chain before it
        {Insert, 4, 0, 1, chain(4), 1, chain(5)},   // to the chain at the place
        {Insert, 4, 0, 9, chain(9), 10, chain(10)}, // to itself
        {Insert, 4, 0, 9, kCallerUp, 10, kCallerUp},
        {Insert, 4, 0, 9, kCaller, 10, kCaller},
        {Move, 2, 5, 0, chain(2), 0, chain(5)}, // to the chain moved
        {Move, 2, 5, 0, chain(4), 0, chain(3)}, // to a chain it passed
        {Move, 5, 2, 9, chain(2), 9, chain(3)},
        {Move, 5, 2, 9, kCallerDown, 9, kCallerDown},
    };
    for (const Row& r : rows)
    {
        // A fresh engine for each row, so no reference from an earlier row is left when the other
        // chains are compared with kNone.
        EngineFixture g;
        StampChains(g.get());
        g->ChainParams[r.holder][Par::NextChain - Par::ChainInitFlag] = int8_t(r.value);
        if (r.op == Insert)
            Chain_Insert(g.get(), int8_t(r.at), 0);
        else if (r.op == Delete)
            Chain_Delete(g.get(), int8_t(r.at), 0);
        else
        {
            Chain_Cut(g.get(), int8_t(r.at));
            Chain_Paste(g.get(), int8_t(r.to));
        }
        // All chains are checked, so a reference left behind at the holder's old place, or written
        // into another chain, fails the row.
        for (int c = 0; c < kChainCount; ++c)
            EXPECT_EQ(g->ChainParams[c][Par::NextChain - Par::ChainInitFlag],
                      c == r.holderAfter ? r.valueAfter : kNone)
                << "op " << r.op << " at " << r.at << " holder " << r.holder << " value " << r.value
                << ": chain " << c;
    }
}

TEST_F(ChainEdit, InitialiseGivesTheDefaultsAndNamesTheChain)
{
    f.plug.clear();
    Chain_Init(f.get(), 4, 5);
    const int8_t defaults[5] = {1, -1, -1, -1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f->ChainParams[4][i], defaults[i]) << i;
    for (int s = 0; s < kChainSlots; ++s)
        EXPECT_EQ(f->ChainProgs[4][s], -1);
    EXPECT_STREQ(f->ChainNames[4], "Chain 05");
    EXPECT_EQ(EditCalls(f.plug), RefreshAllThen("Chain i1:C05 was initialized"));
}

TEST_F(ChainEdit, FlagsChooseTheRefreshAndTheStatusText)
{
    // Bit 0 alone gives the three refresh calls in this order, bit 2 alone the text, 5 the refresh
    // followed by the text, and 0 no call.
    struct Row
    {
        uint8_t flags;
        std::vector<std::string> calls;
    } rows[] = {
        {0, {}},
        {1, {"GUI_UpdateGlobals", "GUI_UpdateProgram", "GUI_UpdateChains"}},
        {4, {Timed("Chain i1:C03 was initialized")}},
        {5, RefreshAllThen("Chain i1:C03 was initialized")},
    };
    for (const Row& r : rows)
    {
        f.plug.clear();
        Chain_Init(f.get(), 2, r.flags);
        EXPECT_EQ(EditCalls(f.plug), r.calls) << int(r.flags);
    }
    f.plug.clear();
    Chain_Insert(f.get(), 2, 0);
    Chain_Delete(f.get(), 2, 0);
    EXPECT_TRUE(EditCalls(f.plug).empty());
}

TEST_F(ChainEdit, InsertAndDeleteKeepTheRecordOnItsChain)
{
    // An insert at or before the recorded chain raises the record by one, 14 to 15, and a recorded
    // 15 falls off the end. A delete before it lowers the record, and a delete of the chain itself
    // empties the clipboard. An emptied record reads chain 0, so the kind has to be checked as
    // well.
    struct Row
    {
        void (*op)(ArpEngine*, int8_t, uint8_t);
        int8_t copied, at;
        uint8_t kind;
        int8_t recorded;
    } rows[] = {
        {Chain_Insert, 14, 0, ClipKind_Chain, 15}, {Chain_Insert, 15, 0, ClipKind_Empty, 0},
        {Chain_Insert, 3, 4, ClipKind_Chain, 3},   {Chain_Insert, 4, 4, ClipKind_Chain, 5},
        {Chain_Delete, 3, 3, ClipKind_Empty, 0},   {Chain_Delete, 9, 3, ClipKind_Chain, 8},
        {Chain_Delete, 2, 3, ClipKind_Chain, 2},
    };
    for (const Row& r : rows)
    {
        StampChains(f.get());
        Chain_Copy(f.get(), r.copied);
        r.op(f.get(), r.at, 0);
        EditClipboard clip = EditClipboard_Get();
        EXPECT_EQ(clip.kind, r.kind) << int(r.copied) << " at " << int(r.at);
        EXPECT_EQ(clip.sourceChain, r.recorded) << int(r.copied) << " at " << int(r.at);
    }
}

TEST_F(ChainEdit, CopyBeforeInsertPastesTheChainThatMovedUp)
{
    Chain_Copy(f.get(), 14);
    // The insert shifts the copied chain from 14 to 15 and the record with it. A record left at 14
    // would paste the old 13.
    Chain_Insert(f.get(), 0, 0);
    Chain_Paste(f.get(), 0);
    EXPECT_EQ(ChainIds(f.get())[0], 14);
}

TEST_F(ChainEdit, PasteAfterTheCopiedChainWasDeletedSaysNothingWasCopied)
{
    Chain_Copy(f.get(), 3);
    Chain_Delete(f.get(), 3, 0);
    // Taken after the delete, so the comparison covers the refused paste alone.
    BankImage before(f.get());
    f.plug.clear();
    Chain_Paste(f.get(), 5);
    EXPECT_EQ(EditCalls(f.plug), std::vector<std::string>{Timed("Can't paste, no chain was copied")});
    EXPECT_TRUE(BankImage(f.get()) == before);
}

TEST_F(ChainEdit, PasteRefusesAnEmptyClipboardAndOtherKinds)
{
    BankImage before(f.get());
    // Kind 0 is an empty clipboard, 1 a program record and 2 a chain record whose source chain is
    // -1; all three must give the same text and leave the bank alone.
    for (int kind = 0; kind < 3; ++kind)
    {
        EditClipboard_Clear();
        if (kind == 1) Program_Copy(f.get(), 2);
        if (kind == 2) g_EditClipboard = EditClipboard{ClipKind_Chain, ClipOp_Copy, 0, -1, 0, 0, f.get()};
        f.plug.clear();
        Chain_Paste(f.get(), 5);
        EXPECT_EQ(EditCalls(f.plug), std::vector<std::string>{Timed("Can't paste, no chain was copied")});
    }
    EXPECT_TRUE(BankImage(f.get()) == before);
}

TEST_F(ChainEdit, OpeningANewInstanceEmptiesTheClipboard)
{
    Chain_Copy(f.get(), 3);
    // Building a second engine is enough to drop the record, although the first engine and its
    // chain still exist.
    EngineFixture other;
    EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Empty);
    f.plug.clear();
    Chain_Paste(f.get(), 5);
    EXPECT_EQ(EditCalls(f.plug), std::vector<std::string>{Timed("Can't paste, no chain was copied")});
}

// Regression: only -1 was refused, so a chain of 16 or more from a loaded bank was indexed.
TEST_F(ChainEdit, AnyChainOutsideTheBankMeansNoChainSelected)
{
    // Both sides of the range: -1 and 16 lie next to the valid 0 to 15, while -128 and 127 are the
    // ends of int8_t.
    for (int8_t chain : {int8_t(-1), int8_t(16), int8_t(100), int8_t(-2), int8_t(-128), int8_t(127)})
    {
        // A valid record goes in first, so the paste below is refused for its target alone, and
        // sourceChain can show that the refused copy and cut did not replace the record.
        Chain_Copy(f.get(), 1);
        BankImage before(f.get());
        f.plug.clear();
        Chain_Copy(f.get(), chain);
        Chain_Cut(f.get(), chain);
        Chain_Paste(f.get(), chain);
        Chain_Insert(f.get(), chain, 5);
        Chain_Delete(f.get(), chain, 5);
        Chain_Init(f.get(), chain, 5);
        Chain_Swap(f.get(), chain, 3);
        Chain_Swap(f.get(), 3, chain);
        Chain_CopyFrom(f.get(), chain, 3);
        Chain_CopyFrom(f.get(), 3, chain);
        // Ten calls but six texts: swap and copy-from refuse without a word, and no refresh comes
        // although flags 5 ask for one.
        std::vector<std::string> want = {
            Timed("Can't copy, no chain selected"),   Timed("Can't cut, no chain selected"),
            Timed("Can't paste, no chain selected"),  Timed("Can't insert, no chain selected"),
            Timed("Can't delete, no chain selected"), Timed("Can't initialize, no chain selected"),
        };
        EXPECT_EQ(EditCalls(f.plug), want) << int(chain);
        EXPECT_TRUE(BankImage(f.get()) == before) << int(chain);
        EXPECT_EQ(EditClipboard_Get().sourceChain, 1) << int(chain);
    }
    f.plug.clear();
    // Neither 0 nor 1 has the status bit, so these refusals must not show a message.
    Chain_Insert(f.get(), 16, 0);
    Chain_Init(f.get(), -1, 1);
    EXPECT_TRUE(f.plug.callNames("GUI_ShowMessage").empty());
}

TEST_F(ChainEdit, SwapExchangesTwoChainsAndSixteenDoesNothing)
{
    Chain_Swap(f.get(), 1, 9);
    std::vector<int> want = Iota(kChainCount);
    std::swap(want[1], want[9]);
    EXPECT_EQ(ChainIds(f.get()), want);
    // Place 16 is one past the end. Here it changes nothing, whereas Program_Swap takes its own
    // past-the-end place, 128, as the order to empty slots.
    Chain_Swap(f.get(), 15, 16);
    EXPECT_EQ(ChainIds(f.get()), want);
}

// Regression: the chain field of a program record is stale; chain edits must not empty it.
TEST_F(ChainEdit, ChainEditsLeaveAProgramRecordAlone)
{
    Chain_Copy(f.get(), 15);
    Program_Copy(f.get(), 7);
    // With chain 15 recorded, either of these edits would empty the clipboard: the insert pushes
    // 15 out and the delete removes it. A program record must survive both.
    Chain_Insert(f.get(), 0, 0);
    Chain_Delete(f.get(), 15, 0);
    EditClipboard clip = EditClipboard_Get();
    EXPECT_EQ(clip.kind, ClipKind_Program);
    EXPECT_EQ(clip.sourceProgram, 7);
}

TEST(ChainEditBetweenEngines, CopyThenPasteDuplicatesFromTheOtherEngine)
{
    EngineFixture source, target;
    StampChains(source.get());
    Chain_Copy(source.get(), 4);
    source->ChainParams[4][Par::SendBankNum - Par::ChainInitFlag] = 33; // edited after the copy
    source.plug.clear();
    target.plug.clear();

    Chain_Paste(target.get(), 1);

    EXPECT_EQ(ChainIds(target.get())[1], 4);
    EXPECT_EQ(target->ChainParams[1][Par::SendBankNum - Par::ChainInitFlag], 33);
    EXPECT_EQ(ChainIds(source.get()), Iota(kChainCount));
    EXPECT_EQ(EditCalls(target.plug), RefreshAllThen("Pasted to Chain i1:C02 from i1:C05"));
    EXPECT_TRUE(EditCalls(source.plug).empty());
}

TEST(ChainEditBetweenEngines, CutThenPasteMovesTheChainAndEmptiesTheClipboard)
{
    EngineFixture source, target;
    StampChains(source.get());
    StampChains(target.get());
    Chain_Cut(source.get(), 4);
    source.plug.clear();
    target.plug.clear();

    Chain_Paste(target.get(), 1);

    // Between engines a cut is inserted, not written over the target: the first 4 is the source's
    // chain, the second the target's own, and the target's 15 drops out.
    std::vector<int> targetWant = {0, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    EXPECT_EQ(ChainIds(target.get()), targetWant);
    // The source closes the gap left by chain 4 and gets an initial chain at 15.
    std::vector<int> sourceWant = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1};
    EXPECT_EQ(ChainIds(source.get()), sourceWant);
    EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Empty);
    EXPECT_EQ(EditCalls(target.plug), RefreshAllThen("Pasted to Chain i1:C02 from i1:C05"));
    EXPECT_TRUE(EditCalls(source.plug).empty());
}

// Regression: the clipboard kept a reference to a destroyed engine and a paste read freed memory.
TEST(ChainEditBetweenEngines, PasteAfterTheSourceEngineIsGoneSaysNothingWasCopied)
{
    // The target is built first: building an engine empties the clipboard too, and here the
    // emptying has to come from destroying the source.
    EngineFixture target;
    auto source = std::make_unique<EngineFixture>();
    Chain_Cut(source->get(), 4);
    source.reset();

    BankImage before(target.get());
    target.plug.clear();
    Chain_Paste(target.get(), 1);
    Chain_CopyFrom(target.get(), 1, 4);

    EXPECT_EQ(EditCalls(target.plug), std::vector<std::string>{Timed("Can't paste, no chain was copied")});
    EXPECT_TRUE(BankImage(target.get()) == before);
}
