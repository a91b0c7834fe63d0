/*
 * Checks the parameter definitions at two levels: the plain lookup by index, which needs no
 * engine, and the engine form, whose ranges, steps and names follow values stored in an engine.
 * The engine tests write the storage arrays directly, so they do not depend on the parameter
 * store.
 */
#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ParamDefs, IndicesWithoutParameterGetTheNotUsedDefinition)
{
    // 6, 25, 73 and 100 lie inside the main table's 128 indices; -1 and 20000 are past either end
    // and must still give a usable record.
    for (int32_t index : {6, 25, 73, 100, 512, 600, 949, 956, 20000, -1})
    {
        const ParamDef& d = Param_GetDef(index);
        EXPECT_EQ(d.max, 0) << index;
        EXPECT_EQ(d.step, 1) << index;
    }
    EXPECT_STREQ(Param_GetDef(600).name, "- not used -");
    EXPECT_STREQ(Param_GetDef(20000).name, "- not used -");
    // The holes of the main table keep their own empty records (6 and 73 in group 2).
    EXPECT_EQ(Param_GetDef(6).group, 2);
    EXPECT_EQ(Param_GetDef(73).group, 2);
    EXPECT_STREQ(Param_GetDef(6).name, "");
}

TEST(ParamDefs, MainTableHoldsEightyFourParameters)
{
    // A maximum of at least 1 is what marks a parameter here; empty records have a maximum of 0.
    int defined = 0;
    for (int32_t i = 0; i < 128; ++i)
        defined += Param_GetDef(i).max >= 1;
    EXPECT_EQ(defined, 84);
}

TEST(ParamDefs, SelectedRecordsMatchTheTable)
{
    struct Row
    {
        int32_t index;
        const char* name;
        int min, max, def, ref, group, list;
    } rows[] = {
        {1, "MIDI In Channel", -1, 15, -1, -1, 2, 1},
        {7, "NumPrograms", 0, 120, 120, 0, 2, -3},
        {24, "Next_Chain", -1, 18, -1, -1, 4, 31},
        {33, "ChainProg_03", -1, 127, -1, -1, 4, 17},
        {41, "Gate", 1, 125, 90, -127, 1, 0},
        {53, "Master transpose semi", -12, 12, 0, 0, 3, 12},
        {116, "MetaChain_i7", -128, 15, -1, -1, 4, 0},
        {122, "RefLoop_Beats", 4, 64, 16, 16, 2, 0},
        {200, "Octave_", -3, 3, 0, 0, 1, 0},
        {447, "Velocity_", 0, 127, 96, 96, 1, 0},
        {952, "GUI_Scale", 0, 2, 0, 0, 6, 41},
        {955, "DummyAudioOuts_VST3", 0, 1, 1, 1, 6, 45},
    };
    for (const Row& r : rows)
    {
        const ParamDef& d = Param_GetDef(r.index);
        EXPECT_STREQ(d.name, r.name) << r.index;
        EXPECT_EQ(d.min, r.min) << r.index;
        EXPECT_EQ(d.max, r.max) << r.index;
        EXPECT_EQ(d.def, r.def) << r.index;
        EXPECT_EQ(d.ref, r.ref) << r.index;
        EXPECT_EQ(d.group, r.group) << r.index;
        EXPECT_EQ(d.valueList, r.list) << r.index;
    }
    EXPECT_STREQ(Param_GetDef(41).unit, "%");
    EXPECT_STREQ(Param_GetDef(40).unit, "");
    EXPECT_EQ(Param_GetDef(Lane_StepIndex(Lane_KeySelect, 5)).kind, ParamKind_BitMask);
    EXPECT_EQ(Param_GetDef(Lane_StepIndex(Lane_Gate, 5)).kind, ParamKind_Plain);
}

TEST(ParamDefs, EngineFormFollowsTheEnginesOwnValues)
{
    EngineFixture f;
    // The highest chain index is the chain count minus one, so 4 chains give -1..3, with -1 for no
    // chain.
    f->BankParams[Par::NumChains] = 4;
    ParamDef d = Param_GetDefEx(f.get(), Par::CurChain);
    EXPECT_EQ(d.min, -1);
    EXPECT_EQ(d.max, 3);

    const int32_t velocityStep = Lane_StepIndex(Lane_Velocity, 3);
    f->BankParams[Par::FineVelocity] = 0;
    EXPECT_EQ(Param_GetDefEx(f.get(), velocityStep).step, 16);
    f->BankParams[Par::FineVelocity] = 1;
    EXPECT_EQ(Param_GetDefEx(f.get(), velocityStep).step, 1);

    const int32_t gateStep = Lane_StepIndex(Lane_Gate, 0);
    EXPECT_STREQ(Param_GetDefEx(f.get(), gateStep).name, "GateStep_");
    // Program storage starts at PatchVerProg, hence the subtraction. Mode 1 turns the same gate
    // step from a gate time into a channel, with another name and range.
    f->ProgParams[0][Par::GateLaneMode - Par::PatchVerProg] = 1;
    d = Param_GetDefEx(f.get(), gateStep);
    EXPECT_STREQ(d.name, "ChanStep_");
    EXPECT_EQ(d.min, 0);
    EXPECT_EQ(d.max, 16);
}

TEST(ParamDefs, SkinMaximumIsTheOnlyDefinitionThatChanges)
{
    // The maximum lives in process-wide state, so the second call also decides what later tests
    // see.
    Param_SetSkinMax(5);
    EXPECT_EQ(Param_GetDef(Par::GuiSkin).max, 5);
    Param_SetSkinMax(1);
    EXPECT_EQ(Param_GetDef(Par::GuiSkin).max, 1);
}
