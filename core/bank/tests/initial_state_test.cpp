// What still counts as initial, so that the editor asks before destroying anything else.
#include "core/bank/chain_edit.h"
#include "core/bank/page_edit.h"
#include "core/bank/program_defaults.h"
#include "core/bank/program_edit.h"
#include "core/engine/lane.h"
#include "core/params/param_store.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace
{

// Answers for program 5, page 1 of that program, chain 3 and the bank settings. Indices count from
// 0 but Describe prints from 1, so program 5 shows as P6 and chain 3 as C4.
struct State
{
    bool program5, page1Of5, chain3, settings;
};

State Read(const ArpEngine* e)
{
    return {Program_IsInitial(e, 5), Page_IsInitial(e, 1, 5), Chain_IsInitial(e, 3),
            Bank_SettingsAreInitial(e)};
}

// Lists the parts that are still initial, so a failed row reads as text: with only the chain
// edited it gives "P6 page2 settings". Each flag adds its own word, so equal strings mean equal
// states.
std::string Describe(const State& s)
{
    return std::string(s.program5 ? "P6 " : "") + (s.page1Of5 ? "page2 " : "") + (s.chain3 ? "C4 " : "") +
           (s.settings ? "settings" : "");
}

} // namespace

// Each row makes one edit and states which answers turn false. A page is judged by its own steps:
// step 20 lies on page 1 (20 / 16) and clears page and program, while step 2 lies on page 0 and
// clears the program alone. A name passes if it is the default of any position, so "Program 99"
// passes, but "Program 9" lacks the zero padding and "Program 129" numbers no program.
TEST(InitialState, EachPartIsInitialUntilSomethingOfItsOwnIsEdited)
{
    const State all{true, true, true, true};
    struct Row
    {
        const char* what;
        std::function<void(ArpEngine*)> edit;
        State expected;
    } rows[] = {
        {"nothing", [](ArpEngine*) {}, all},
        {"a step of page 2",
         [](ArpEngine* e) { e->LaneSteps[5][Lane_Velocity * 64 + 20] = 12; },
         {false, false, true, true}},
        {"a step of page 1",
         [](ArpEngine* e) { e->LaneSteps[5][Lane_Gate * 64 + 2] = 1; },
         {false, true, true, true}},
        {"a program value",
         [](ArpEngine* e) { Param_Set(e, Par::Swing, 5, 10, 1); },
         {false, true, true, true}},
        {"the name",
         [](ArpEngine* e) { std::snprintf(e->ProgNames[5], kNameLength, "Lead"); },
         {false, true, true, true}},
        {"the name of another place",
         [](ArpEngine* e) { std::snprintf(e->ProgNames[5], kNameLength, "Program 99"); }, all},
        {"a name like it",
         [](ArpEngine* e) { std::snprintf(e->ProgNames[5], kNameLength, "Program 9"); },
         {false, true, true, true}},
        {"a name of no place",
         [](ArpEngine* e) { std::snprintf(e->ProgNames[5], kNameLength, "Program 129"); },
         {false, true, true, true}},
        {"a name without a terminator",
         [](ArpEngine* e) { std::memset(e->ProgNames[5], '7', kNameLength); },
         {false, true, true, true}},
        {"a chain slot", [](ArpEngine* e) { e->ChainProgs[3][7] = 0; }, {true, true, false, true}},
        {"a chain value",
         [](ArpEngine* e) { e->ChainParams[3][Par::NextChain - Par::ChainInitFlag] = 2; },
         {true, true, false, true}},
        {"the chain's name",
         [](ArpEngine* e) { std::snprintf(e->ChainNames[3], kNameLength, "Verse"); },
         {true, true, false, true}},
        {"the chain name of another place",
         [](ArpEngine* e) { std::snprintf(e->ChainNames[3], kNameLength, "Chain 16"); }, all},
        {"a bank setting",
         [](ArpEngine* e) { Param_Set(e, Par::MidiInChannel, 0, 3, 1); },
         {true, true, true, false}},
        {"the chain count",
         [](ArpEngine* e) { Param_Set(e, Par::NumChains, 0, 3, 1); },
         {true, true, true, false}},
        {"which lane, program and block page are shown",
         [](ArpEngine* e)
         {
             Param_Set(e, Par::SelectedBar, 0, 1, 1);
             Param_Set(e, Par::SelectedLayer, 0, 1, 1);
             // The current program is held both here and in BankParams, so the two are moved
             // together; neither counts as an edit.
             e->ActiveProgram = 9;
             e->BankParams[Par::CurProgram] = 9;
         },
         all},
        {"the velocity scale's rounding",
         [](ArpEngine* e) { Param_Set(e, Par::FineVelocity, 0, 1, 1); },
         {true, true, true, false}},
    };
    for (const Row& r : rows)
    {
        // A new engine for each row keeps one row's edit from showing in the next.
        EngineFixture f;
        r.edit(f.get());
        EXPECT_EQ(Describe(Read(f.get())), Describe(r.expected)) << r.what;
    }
}

TEST(InitialState, ProgramsAndChainsMovedByAnInsertOrDeleteStayInitial)
{
    EngineFixture f;
    // Deleting program 2 moves the later ones down with their names, so position 2 then holds
    // "Program 04". That is why a default name from another position must still count as initial.
    Program_Delete(f.get(), 2, 0);
    Program_Insert(f.get(), 40, 0);
    Chain_Delete(f.get(), 0, 0);
    for (int32_t p = 0; p < kProgramCount; ++p)
        EXPECT_TRUE(Program_IsInitial(f.get(), p)) << p << " " << f->ProgNames[p];
    for (int32_t c = 0; c < kChainCount; ++c)
        EXPECT_TRUE(Chain_IsInitial(f.get(), c)) << c << " " << f->ChainNames[c];
    // Without this the loops above would also pass if the delete had moved nothing.
    EXPECT_STREQ(f->ProgNames[2], "Program 04") << "the programs did move";
}

TEST(InitialState, OutOfRangeIsNeverInitialAndTheSlotsOfAProgramAreCounted)
{
    EngineFixture f;
    EXPECT_FALSE(Program_IsInitial(f.get(), -1));
    EXPECT_FALSE(Program_IsInitial(f.get(), kProgramCount));
    // A lane has 64 steps at 16 to a page, so pages run from 0 to 3 and 4 is the first one out of
    // range.
    EXPECT_FALSE(Page_IsInitial(f.get(), 4, 0));
    EXPECT_FALSE(Page_IsInitial(f.get(), 0, -1));
    EXPECT_FALSE(Chain_IsInitial(f.get(), -1));
    EXPECT_FALSE(Chain_IsInitial(f.get(), kChainCount));

    EXPECT_EQ(Program_ChainSlotCount(f.get(), 5), 0);
    // Slots in three different chains name program 5, first and last chain included, and the slot
    // set to 6 must not be counted.
    f->ChainProgs[0][0] = f->ChainProgs[15][7] = f->ChainProgs[7][3] = 5;
    f->ChainProgs[1][0] = 6;
    EXPECT_EQ(Program_ChainSlotCount(f.get(), 5), 3);
    // Slots are int8_t and reach 127 at most, so none can name program 128.
    EXPECT_EQ(Program_ChainSlotCount(f.get(), 128), 0);
}
