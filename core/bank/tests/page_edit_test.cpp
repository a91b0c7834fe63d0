/*
 * Pins down copying, pasting and initialising a page, which is the same run of 16 steps taken from
 * every lane of a program. A copy records only page, program and engine; the steps are read when
 * the paste runs, so later edits to the source come through and the record must not outlive its
 * engine. The tests stamp recognisable steps, run an operation, then compare steps, clipboard
 * record and logged editor calls. Refusals are checked against an image of the whole bank.
 */
#include "core/bank/chain_edit.h"
#include "core/bank/edit_clipboard.h"
#include "core/bank/page_edit.h"
#include "core/bank/program_edit.h"
#include "core/bank/tests/edit_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Every step of every lane of program q gets a value of its own.
void stamp_steps(ArpEngine* e, int q, int salt = 0)
{
    // 7 shares no factor with 120, which makes the same step differ between lanes and between
    // pages, so a paste from the wrong lane or page is noticed. For q = 0, step 0 holds 0 in the
    // first lane and 448 % 120 = 88 in the second. Values stay below 120 and fit an int8_t.
    for (int i = 0; i < Lane_Count * kLaneSteps; ++i)
        e->LaneSteps[q][i] = int8_t((i * 7 + q + salt) % 120);
}

// Compares page p of program q with page sp of program sq, lane by lane. A step's index is 64 *
// lane + 16 * page + step, so lane 2, page 3, step 5 is 128 + 48 + 5 = 181. A failed ASSERT_EQ
// leaves this helper only; the calling test carries on.
void expect_page_equal(const ArpEngine* to, int q, int p, const ArpEngine* from, int sq, int sp)
{
    for (int lane = 0; lane < Lane_Count; ++lane)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(to->LaneSteps[q][64 * lane + 16 * p + i], from->LaneSteps[sq][64 * lane + 16 * sp + i])
                << "lane " << lane << " step " << i;
}

} // namespace

TEST(PageEdit, CopyRecordsThePageRefreshesAndSaysWhich)
{
    EngineFixture f;
    Page_Copy(f.get(), 2, 6);
    EditClipboard clip = EditClipboard_Get();
    EXPECT_EQ(clip.kind, ClipKind_Page);
    EXPECT_EQ(clip.operation, ClipOp_Copy);
    EXPECT_EQ(clip.sourcePage, 2);
    EXPECT_EQ(clip.sourceProgram, 6);
    EXPECT_EQ(clip.sourceEngine, f.get());
    // The texts count from 1, so page 2 of program 6 is announced as Page 3 from P07.
    EXPECT_EQ(EditCalls(f.plug),
              (std::vector<std::string>{"GUI_UpdateProgram", Timed("Copying Page 3 from P07 ...")}));
}

TEST(PageEdit, PasteCopiesAllSixLanesOfThePageAndKeepsTheRecord)
{
    struct Row
    {
        int8_t sp, sq, p, q;
        const char* text;
    } rows[] = {
        {0, 3, 2, 3, "Pasted from Page 1 / Program 4"},
        {3, 0, 0, 127, "Pasted from Page 4 / Program 1"},
        {1, 5, 1, 5, "Pasted from Page 2 / Program 6"},
    };
    for (const Row& r : rows)
    {
        EngineFixture f;
        stamp_steps(f.get(), r.sq);
        // A different salt keeps the target's old steps from passing for the source's. Within one
        // program this is skipped, because it would overwrite the source steps just stamped.
        if (r.q != r.sq) stamp_steps(f.get(), r.q, 50);
        const std::vector<int8_t> before(f->LaneSteps[r.q], f->LaneSteps[r.q] + Lane_Count * kLaneSteps);
        Page_Copy(f.get(), r.sp, r.sq);
        f.plug.clear();

        Page_Paste(f.get(), r.p, r.q);

        expect_page_equal(f.get(), r.q, r.p, f.get(), r.sq, r.sp);
        for (int i = 0; i < Lane_Count * kLaneSteps; ++i)
        {
            // i % 64 is the step within its lane and / 16 gives its page: i = 100 is step 36 of
            // lane 1, on page 2.
            if ((i % 64) / 16 == r.p) continue;
            ASSERT_EQ(f->LaneSteps[r.q][i], before[i]) << "outside the page: " << i;
        }
        EXPECT_EQ(EditCalls(f.plug), (std::vector<std::string>{"GUI_UpdateProgram", Timed(r.text)}));
        EXPECT_EQ(EditClipboard_Get().kind, ClipKind_Page);
    }
}

TEST(PageEdit, PasteReadsTheSourcePageAsEditedAfterTheCopy)
{
    EngineFixture f;
    Page_Copy(f.get(), 0, 3);
    f->LaneSteps[3][64 * Lane_Velocity + 5] = 17;
    f->LaneSteps[3][64 * Lane_KeySelect + 5] = 0x3f; // masks are copied as stored
    Page_Paste(f.get(), 2, 9);
    // Page 2 starts at step 32, so step 5 of page 0 lands on step 37; the later paste to page 3
    // puts it on 53.
    EXPECT_EQ(f->LaneSteps[9][64 * Lane_Velocity + 32 + 5], 17);
    EXPECT_EQ(f->LaneSteps[9][64 * Lane_KeySelect + 32 + 5], 0x3f);
    Page_Paste(f.get(), 3, 9); // the record stays for another paste
    EXPECT_EQ(f->LaneSteps[9][64 * Lane_Velocity + 48 + 5], 17);
}

TEST(PageEdit, PasteRefusesAnEmptyClipboardAndOtherKinds)
{
    EngineFixture f;
    BankImage before(f.get());
    for (int kind = 0; kind < 3; ++kind)
    {
        EditClipboard_Clear();
        if (kind == 1) Chain_Copy(f.get(), 2);
        if (kind == 2) Program_Copy(f.get(), 2);
        // Drops the calls logged by the copy, leaving only those of the refused paste to compare.
        f.plug.clear();
        Page_Paste(f.get(), 1, 1);
        EXPECT_EQ(EditCalls(f.plug), std::vector<std::string>{Timed("Can't paste, no page was copied")});
    }
    EXPECT_TRUE(BankImage(f.get()) == before);
}

TEST(PageEdit, InitialiseSetsEveryLaneOfThePageToItsDefault)
{
    EngineFixture f;
    stamp_steps(f.get(), 5);
    const std::vector<int8_t> before(f->LaneSteps[5], f->LaneSteps[5] + Lane_Count * kLaneSteps);
    f.plug.clear();

    Page_Init(f.get(), 2, 5);

    const int8_t laneDefault[Lane_Count] = {0, 8, 1, 4, 96, 0}; // octave bit of 0, key select k1
    for (int lane = 0; lane < Lane_Count; ++lane)
        for (int s = 0; s < kLaneSteps; ++s)
        {
            const int i = 64 * lane + s;
            // s / 16 == 2 picks steps 32 to 47; steps on the other pages must keep their stamped
            // values.
            EXPECT_EQ(f->LaneSteps[5][i], s / 16 == 2 ? laneDefault[lane] : before[i]) << lane << "/" << s;
        }
    EXPECT_EQ(EditCalls(f.plug),
              (std::vector<std::string>{"GUI_UpdateProgram", Timed("Page 3 for Program 6 was initialized")}));
}

// Regression: pages and programs were used as array indices without a bound.
TEST(PageEdit, PagesBeyondTheLaneAndProgramsOutsideTheBankAreRefused)
{
    EngineFixture f;
    // A valid record is made first, so the pastes below are refused for their target and not for
    // an empty clipboard, and a refused copy that still changed the record would show.
    Page_Copy(f.get(), 1, 1);
    BankImage before(f.get());
    f.plug.clear();
    struct Row
    {
        int8_t page, program;
    } rows[] = {{4, 0}, {-1, 0}, {100, 3}, {0, -1}, {2, -128}, {-128, 127}};
    for (const Row& r : rows)
    {
        Page_Copy(f.get(), r.page, r.program);
        Page_Paste(f.get(), r.page, r.program);
        Page_Init(f.get(), r.page, r.program);
    }
    EXPECT_TRUE(BankImage(f.get()) == before);
    // An index out of range is refused silently, whereas a paste with no usable page record shows
    // a message.
    EXPECT_TRUE(EditCalls(f.plug).empty());
    EditClipboard clip = EditClipboard_Get();
    EXPECT_EQ(clip.sourcePage, 1);
    EXPECT_EQ(clip.sourceProgram, 1);

    g_EditClipboard.sourcePage = 9; // a record that could never be made
    // Page 0 of program 0 is a valid target, so this refusal can only come from the page number in
    // the record, which has to be checked before it is used as an index.
    Page_Paste(f.get(), 0, 0);
    EXPECT_EQ(EditCalls(f.plug), std::vector<std::string>{Timed("Can't paste, no page was copied")});
    EXPECT_TRUE(BankImage(f.get()) == before);
}

TEST(PageEditBetweenEngines, PasteCopiesTheOtherEnginesCurrentSteps)
{
    EngineFixture source, target;
    stamp_steps(source.get(), 8);
    Page_Copy(source.get(), 3, 8);
    // Changed after the copy: step 48 is the first step of page 3, so the 3 must arrive at step 0
    // of the target's gate lane.
    source->LaneSteps[8][64 * Lane_Gate + 48] = 3;
    source.plug.clear();
    target.plug.clear();

    Page_Paste(target.get(), 0, 0);

    expect_page_equal(target.get(), 0, 0, source.get(), 8, 3);
    EXPECT_EQ(target->LaneSteps[0][64 * Lane_Gate], 3);
    EXPECT_EQ(EditCalls(target.plug),
              (std::vector<std::string>{"GUI_UpdateProgram", Timed("Pasted from Page 4 / Program 9")}));
    // Reading from the source must not refresh its editor or show a text there.
    EXPECT_TRUE(EditCalls(source.plug).empty());
}

// Regression: the clipboard kept a reference to a destroyed engine and a paste read freed memory.
TEST(PageEditBetweenEngines, PasteAfterTheSourceEngineIsGoneSaysNothingWasCopied)
{
    EngineFixture target;
    // Both engines exist before the copy, since setting up a fixture empties the clipboard. The
    // pointer lets the source be destroyed while the target lives on.
    auto source = std::make_unique<EngineFixture>();
    Page_Copy(source->get(), 3, 8);
    source.reset();
    BankImage before(target.get());
    target.plug.clear();
    Page_Paste(target.get(), 0, 0);
    EXPECT_EQ(EditCalls(target.plug), std::vector<std::string>{Timed("Can't paste, no page was copied")});
    EXPECT_TRUE(BankImage(target.get()) == before);
}
