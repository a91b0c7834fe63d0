// The host state: the bank chunk both ways, refusals, and the loaded bank kept.
#include "shell_fixture.h"

#include "core/params/param_def.h"
#include "core/params/param_store.h"

#include <cstring>
#include <memory>

using namespace shelltest;

namespace
{

// The bank chunk the core writes for this object right now.
std::vector<uint8_t> BankBytes(Nimbrel* plug)
{
    auto chunk = std::make_unique<BankChunk>();
    // A length of 0 beforehand turns a Bank_GetChunk that writes nothing into an empty vector.
    chunk->length = 0;
    Bank_GetChunk(plug->ArpEngine, chunk.get());
    return std::vector<uint8_t>(chunk->data, chunk->data + chunk->length);
}

// Tests that compare or cut a chunk assert this first, since two empty states would compare equal
// and prove nothing.
bool ChunksAvailable(Nimbrel* plug)
{
    return !BankBytes(plug).empty();
}

// Every stored byte of the bank, for comparing two engines.
bool SameBank(const ArpEngine* a, const ArpEngine* b)
{
    // Whole arrays are compared, so the bytes after a name's terminator must match as well. Engine
    // state outside these seven arrays is not looked at.
    return std::memcmp(a->BankParams, b->BankParams, sizeof a->BankParams) == 0 &&
           std::memcmp(a->ChainParams, b->ChainParams, sizeof a->ChainParams) == 0 &&
           std::memcmp(a->ChainProgs, b->ChainProgs, sizeof a->ChainProgs) == 0 &&
           std::memcmp(a->ProgParams, b->ProgParams, sizeof a->ProgParams) == 0 &&
           std::memcmp(a->LaneSteps, b->LaneSteps, sizeof a->LaneSteps) == 0 &&
           std::memcmp(a->ProgNames, b->ProgNames, sizeof a->ProgNames) == 0 &&
           std::memcmp(a->ChainNames, b->ChainNames, sizeof a->ChainNames) == 0;
}

// Touches a program parameter, a lane step, a program name and a chain name, so a restore that
// leaves one of these kinds behind shows up in SameBank. In the Param_Set calls 3 is the program,
// and 17 and 5 are the values.
void Edit(Nimbrel* plug)
{
    ArpEngine* e = plug->ArpEngine;
    Param_Set(e, Par::Swing, 3, 17, 0);
    Param_Set(e, Lane_StepIndex(Lane_Velocity, 9), 3, 5, 0);
    std::snprintf(e->ProgNamesPtr[3], kNameLength, "Edited");
    std::snprintf(e->ChainNamesPtr[2], kNameLength, "Chain edited");
}

} // namespace

// Compares with the chunk taken straight from the core, so a header added by getState would fail
// here. The second save shows that saving does not alter what is saved.
TEST(State, TheSavedStateIsTheBareBankChunkAndTwoSavesAreIdentical)
{
    Plugin p;
    Edit(p.plug);
    std::vector<uint8_t> first = p.SaveState();
    EXPECT_EQ(first, BankBytes(p.plug));
    EXPECT_EQ(p.SaveState(), first);
    // Taking four characters from an empty vector would read past its end.
    if (!first.empty())
    {
        EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "bbnk");
    }
}

TEST(State, RestoringIntoAnotherObjectGivesBackEveryByteAndTheSameState)
{
    Plugin a, b;
    ASSERT_TRUE(ChunksAvailable(a.plug));
    Edit(a.plug);
    std::vector<uint8_t> saved = a.SaveState();
    // The later rounds load over a bank that already holds this state, so anything a load adds to
    // the previous one would show.
    for (int round = 0; round < 3; ++round)
    {
        host::MemoryStream in(saved);
        ASSERT_EQ(b.component->setState(&in), kResultOk);
        EXPECT_TRUE(SameBank(a.plug->ArpEngine, b.plug->ArpEngine));
        EXPECT_EQ(b.SaveState(), saved);
    }
}

TEST(State, AStateDeliveredInPiecesWithTrailingBytesReadsBack)
{
    Plugin a, b;
    ASSERT_TRUE(ChunksAvailable(a.plug));
    Edit(a.plug);
    std::vector<uint8_t> saved = a.SaveState();
    std::vector<uint8_t> longer = saved;
    // The 100 extra bytes must neither cause a refusal nor reach the bank.
    longer.resize(saved.size() + 100, 0xAB);
    host::MemoryStream in(longer);
    in.readPiece = 4096;
    ASSERT_EQ(b.component->setState(&in), kResultOk);
    EXPECT_TRUE(SameBank(a.plug->ArpEngine, b.plug->ArpEngine));
}

TEST(State, ABadStateIsRefusedAndTheLoadedBankStays)
{
    Plugin p;
    ASSERT_TRUE(ChunksAvailable(p.plug));
    Edit(p.plug);
    std::vector<uint8_t> good = p.SaveState();
    // A raw copy also carries over the live engine's pointer values, so it serves only for
    // SameBank and must not be run.
    auto before = std::make_unique<ArpEngine>();
    std::memcpy(before.get(), p.plug->ArpEngine, sizeof(ArpEngine));

    std::vector<uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    const std::vector<std::vector<uint8_t>> bad = {
        {},                             // empty stream
        std::vector<uint8_t>(80000, 0), // zeros
        {'j', 'u', 'n', 'k', 1, 2, 3},  // something else
        truncated,                      // breaks off inside the program records
    };
    for (size_t i = 0; i < bad.size(); ++i)
    {
        // Adds the index of the bad stream to a failure message; the same object takes them in
        // turn, so damage done by one is reported under its own index.
        SCOPED_TRACE(i);
        host::MemoryStream in(bad[i]);
        EXPECT_EQ(p.component->setState(&in), kResultFalse);
        EXPECT_TRUE(SameBank(before.get(), p.plug->ArpEngine));
        EXPECT_EQ(p.SaveState(), good);
    }
}

TEST(State, AStreamThatRefusesTheBytesAnswersFailure)
{
    Plugin p;
    ASSERT_TRUE(ChunksAvailable(p.plug));
    host::MemoryStream out;
    out.refuseWrites = true;
    // A stream that takes no bytes is a failed save; a null stream is a wrong call and gets a
    // different code.
    EXPECT_EQ(p.component->getState(&out), kResultFalse);
    EXPECT_EQ(p.component->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(p.component->setState(nullptr), kInvalidArgument);
}

// Overlap is not measured here: the run itself is the check, through a crash, a hang, a thread
// sanitizer report or a failed process call.
TEST(State, StateCallsAndProcessingFromTwoThreadsNeverOverlap)
{
    Plugin p;
    p.Start();
    std::vector<uint8_t> saved = p.SaveState();
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            ProcessContext c = host::Transport(48000.0, 120.0, 0.0, true);
            while (!stop)
            {
                host::EventList in;
                in.NoteOn(0, 0, 60, 0.7f);
                p.Process(256, &in, &c);
                // 120 BPM is 2 quarter notes a second, so 256 samples at 48000 Hz move the song by
                // about 0.0107 quarter notes.
                c.projectTimeMusic += 256.0 / 48000.0 * 2.0;
            }
        });
    for (int i = 0; i < 50; ++i)
    {
        host::MemoryStream in(saved);
        p.component->setState(&in);
        p.SaveState();
    }
    // The thread uses p and stop by reference, so it must be joined before they go; destroying a
    // joinable std::thread would also end the program.
    stop = true;
    audio.join();
    SUCCEED();
}
