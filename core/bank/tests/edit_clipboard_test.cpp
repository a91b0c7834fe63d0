/*
 * Checks the lifetime and locking rules of the one clipboard record that program, chain and page
 * edits share. A copy or cut notes its source engine and a later paste reads that engine's data,
 * so the record has to be emptied when the engine goes, and the source's plug lock has to be held
 * while a different engine reads from it. The tests drive the record directly, race engine
 * creation and destruction on a second thread against pastes on the main one, and count lock calls
 * through a plug that overrides the lock hooks.
 */
#include "core/bank/chain_edit.h"
#include "core/bank/edit_clipboard.h"
#include "core/bank/page_edit.h"
#include "core/bank/program_edit.h"
#include "core/bank/tests/edit_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

TEST(EditClipboard, ForgettingTheSourceEngineEmptiesTheRecordAndOthersKeepIt)
{
    EngineFixture source, bystander;
    Program_Copy(source.get(), 4);
    // Neither a different engine nor null may empty the record; only the engine it names can.
    EditClipboard_ForgetEngine(bystander.get());
    EditClipboard_ForgetEngine(nullptr);
    EXPECT_EQ(EditClipboard_Get().sourceEngine, source.get());
    EditClipboard_ForgetEngine(source.get());
    EditClipboard clip = EditClipboard_Get();
    EXPECT_EQ(clip.kind, ClipKind_Empty);
    EXPECT_EQ(clip.sourceEngine, nullptr);
}

// Regression: a source engine destroyed, or a new engine created, while another engine's
// editor pasted left the paste reading freed memory or a half-changed record. Run under
// AddressSanitizer this shows any read of a destroyed source.
TEST(EditClipboard, EnginesComingAndGoingDuringPastesNeverExposeAFreedSource)
{
    EngineFixture target;
    // Written by the lifecycle thread and polled by the paste loop, so it has to be atomic.
    std::atomic<bool> done{false};

    std::thread lifecycle(
        [&]
        {
            for (int round = 0; round < 150; ++round)
            {
                auto source = std::make_unique<EngineFixture>(); // its initialisation empties the clipboard
                StampPrograms(source->get());
                switch (round % 3)
                {
                case 0:
                    Program_Copy(source->get(), int8_t(round % 128));
                    break;
                case 1:
                    Chain_Copy(source->get(), int8_t(round % 16));
                    break;
                default:
                    Page_Copy(source->get(), int8_t(round % 4), int8_t(round % 128));
                    break;
                }
                std::this_thread::yield();
                source.reset(); // forgets itself before its memory goes
            }
            done = true;
        });

    int pastes = 0;
    // Runs until the other thread has finished and at least 50 passes are done. The record holds
    // one kind at a time, so each pass tries all three pastes to let whichever kind is recorded
    // meet its match.
    while (!done || pastes < 50)
    {
        Program_Paste(target.get(), 3);
        Chain_Paste(target.get(), 2);
        Page_Paste(target.get(), 1, 5);
        ++pastes;
        // The plug logs the calls made to it, so the log is dropped every 64 passes to stop it
        // growing with the loop.
        if (pastes % 64 == 0) target.plug.clear();
    }
    lifecycle.join();

    EditClipboard clip = EditClipboard_Get();
    EXPECT_EQ(clip.kind, ClipKind_Empty);
    EXPECT_EQ(clip.sourceEngine, nullptr);
}

namespace
{

// A plug that remembers whether its lock was held while its engine's data was read.
class LockWatchPlug : public FakePlug
{
  public:
    // depth is locks minus unlocks, so 0 afterwards means they balanced; holds counts locks taken
    // and never goes down.
    int32_t depth = 0, holds = 0;
    void LockForChange() override
    {
        ++depth;
        ++holds;
    }
    void UnlockAfterChange() override { --depth; }
};

struct LockWatchEngine
{
    LockWatchPlug plug;
    std::unique_ptr<ArpEngine> engine = std::make_unique<ArpEngine>();
    LockWatchEngine() { EngineFixture_Wire(engine.get(), &plug); }
    // The destructor body runs before the members are destroyed, so the clipboard drops the engine
    // while it still exists.
    ~LockWatchEngine() { EditClipboard_ForgetEngine(engine.get()); }
};

} // namespace

TEST(EditClipboard, APasteFromAnotherEngineHoldsThatEnginesLockAndOneWithinAnEngineTakesNone)
{
    struct Row
    {
        const char* what;
        void (*record)(ArpEngine*);
        void (*paste)(ArpEngine*);
    } rows[] = {
        {"program copy", [](ArpEngine* e) { Program_Copy(e, 3); }, [](ArpEngine* e) { Program_Paste(e, 5); }},
        {"program cut", [](ArpEngine* e) { Program_Cut(e, 3); }, [](ArpEngine* e) { Program_Paste(e, 5); }},
        {"chain copy", [](ArpEngine* e) { Chain_Copy(e, 2); }, [](ArpEngine* e) { Chain_Paste(e, 4); }},
        {"chain cut", [](ArpEngine* e) { Chain_Cut(e, 2); }, [](ArpEngine* e) { Chain_Paste(e, 4); }},
        {"page copy", [](ArpEngine* e) { Page_Copy(e, 1, 3); }, [](ArpEngine* e) { Page_Paste(e, 2, 5); }},
    };
    for (const Row& r : rows)
    {
        LockWatchEngine source, target;
        r.record(source.engine.get());
        r.paste(target.engine.get());
        // Counts record and paste together. The same-engine half below shows that recording takes
        // no lock, so the single hold comes from the paste.
        EXPECT_EQ(source.plug.holds, 1) << r.what;
        EXPECT_EQ(source.plug.depth, 0) << r.what;
        EXPECT_EQ(target.plug.holds, 0) << r.what << ": the caller holds the target's own lock";

        r.record(target.engine.get());
        r.paste(target.engine.get());
        EXPECT_EQ(target.plug.holds, 0) << r.what << " within one engine";
    }
}
