/*
 * Checks the texts that the host, value boxes and lane cells show. Most tests store a value
 * through the parameter store and ask for the current value's text, so they also cover the way
 * back from storage. The mask tests mostly hand a raw mask straight to the formatter. Note names
 * depend on the process-wide octave numbering, which a guard resets.
 */
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"
#include "core/params/settings.h"
#include "core/params/value_lists.h"
#include "core/testing/fake_plug.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string name_of(int32_t index)
{
    char out[kParamTextLength];
    Param_GetName(index, out);
    return out;
}

// Sets the stored value, then asks for the current value's text.
std::string text_of(ArpEngine* e, int32_t index, int32_t value, bool unit = false)
{
    // Stores through the normal write path, so value is clamped first and becomes a bit on mask
    // lanes.
    Param_Set(e, index, e->ActiveProgram, value, 1);
    char out[kParamTextLength];
    Param_GetValueText(e, index, out, -1, unit);
    return out;
}

std::string formatted(ArpEngine* e, int32_t index, int32_t raw)
{
    char out[kParamTextLength];
    Param_FormatValue(e, index, out, raw);
    return out;
}

// Sets the numbering back to 0 when the test's scope ends, however it is left, since other tests
// in the process read the same setting.
struct NumberingGuard
{
    ~NumberingGuard() { g_Settings.octave_numbering = 0; }
};

} // namespace

TEST(ParamText, Names)
{
    EXPECT_EQ(name_of(6), "reserved_006");
    EXPECT_EQ(name_of(600), "reserved_600");
    EXPECT_EQ(name_of(949), "reserved_949");
    // The three digits of the format are a minimum width, so a longer index is printed in full.
    EXPECT_EQ(name_of(20000), "reserved_20000");
    EXPECT_EQ(name_of(128), "ScaleStep_01");
    EXPECT_EQ(name_of(129), "ScaleStep_02");
    EXPECT_EQ(name_of(136), "ScaleStep_09");
    EXPECT_EQ(name_of(137), "ScaleStep_10");
    // A lane's number is its step offset plus one. The gate lane starts at 448, so 511 is step 64.
    EXPECT_EQ(name_of(511), "GateStep_64");
    EXPECT_EQ(name_of(955), "DummyAudioOuts_VST3");
    EXPECT_EQ(name_of(1), "MIDI In Channel");
}

TEST(ParamText, ValueTextsOfTheMainTable)
{
    EngineFixture f;
    // Cur_Chain can only hold 3 if enough chains exist, and the chain slots below can only be
    // stored while a chain is current.
    f->BankParams[Par::NumChains] = 16;
    f->ActiveChain = 0;
    struct Row
    {
        int32_t index;
        int32_t value;
        bool unit;
        const char* text;
    } rows[] = {
        {Par::MidiInChannel, -1, false, "all"},
        {Par::MidiInChannel, 0, false, "1"},
        {Par::CurChain, -1, false, "---"},
        {Par::CurChain, 3, false, "4"},
        {Par::ChainProg1 + 2, -1, false, "-"},
        {Par::ChainProg1 + 2, 0, false, "1"},
        {Par::CurProgram, 0, false, "1"},
        {Par::RotateInputKeys, 0, false, "none"},
        {Par::RotateInputKeys, 3, false, "+3"},
        {Par::RotateInputKeys, -3, false, "-3"},
        {Par::Swing, 25, true, "+25 %"},
        {Par::Gate, 90, true, "90 %"},
        {Par::Sync, 12, false, "3/8"},
        {Par::NextChain, 2, false, "caller + 1"},
        {Par::TransposeSemi, 0, false, "none"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(text_of(f.get(), r.index, r.value, r.unit), r.text) << r.index << " = " << r.value;

    char out[kParamTextLength];
    Param_GetValueText(f.get(), Par::NumPrograms, out, -1, 0);
    // The stored value reads 120 and the text shows eight more.
    EXPECT_STREQ(out, "128");
}

TEST(ParamText, NoteNamesFollowTheOctaveNumbering)
{
    EngineFixture f;
    NumberingGuard guard;
    // Note 60 is entry 60 of the name table, octave 60 / 12 - 2 = 3; each numbering step moves it
    // up by 12 entries.
    const char* expected[3] = {"C3", "C4", "C5"};
    for (int numbering = 0; numbering < 3; ++numbering)
    {
        g_Settings.octave_numbering = numbering;
        EXPECT_EQ(text_of(f.get(), Par::FixedKey, 60), expected[numbering]);
    }
    // 127 + 24 = 151, the last entry of the table.
    EXPECT_EQ(text_of(f.get(), Par::InputRangeHigh, 127), "G10"); // numbering 2
    g_Settings.octave_numbering = 0;
    EXPECT_EQ(text_of(f.get(), Par::InputRangeLow, 0), "C-2");
    EXPECT_STREQ(NoteName_Get(60), "C3");
    EXPECT_STREQ(NoteName_Get(151), "G10");
    EXPECT_STREQ(NoteName_Get(13), "C#-1");
}

TEST(ParamText, LaneCells)
{
    EngineFixture f;
    f->BankParams[Par::FineVelocity] = 1;
    const int32_t gate = Lane_StepIndex(Lane_Gate, 0);
    // Gate values count from -3, so -1 is the third list entry and 0 the fourth, the dash.
    EXPECT_EQ(text_of(f.get(), gate, -1), "1/2");
    EXPECT_EQ(text_of(f.get(), gate, 0), "-");
    EXPECT_EQ(text_of(f.get(), Lane_StepIndex(Lane_ScaleStep, 4), 0), "-");
    EXPECT_EQ(text_of(f.get(), Lane_StepIndex(Lane_ScaleStep, 4), 7), "+7");
    EXPECT_EQ(text_of(f.get(), Lane_StepIndex(Lane_Velocity, 4), 0), "-");

    // Written straight to program storage; from here the same step holds 0..16 and reads as a
    // plain channel number, with 0 shown as a dash.
    f->ProgParams[0][Par::GateLaneMode - Par::PatchVerProg] = 1; // channel per step
    EXPECT_EQ(text_of(f.get(), gate, 0), "-");
    EXPECT_EQ(text_of(f.get(), gate, 5), "5");
}

TEST(ParamText, MasksReadAsTheirLowestValueWithAStarForSeveral)
{
    EngineFixture f;
    const int32_t keySel = Lane_StepIndex(Lane_KeySelect, 0);
    const int32_t octave = Lane_StepIndex(Lane_Octave, 0);
    // Bit 1 is the lowest set and names the cell "Rt"; bit 3 only adds the star.
    EXPECT_EQ(formatted(f.get(), keySel, (1 << 1) | (1 << 3)), "Rt*");
    EXPECT_EQ(formatted(f.get(), keySel, 1 << 0), "Fix");
    EXPECT_EQ(formatted(f.get(), keySel, 1 << 6), "k5");
    // Bit 3 is octave 0, shown as a dash in a cell. An empty mask has no lowest bit and gives an
    // empty text.
    EXPECT_EQ(formatted(f.get(), octave, 1 << 3), "-");
    EXPECT_EQ(formatted(f.get(), octave, 1 << 0), "-3");
    EXPECT_EQ(formatted(f.get(), octave, 1 << 6), "+3");
    EXPECT_EQ(formatted(f.get(), octave, 0), "");
    // A negative value stands for the stored mask.
    Param_Set(f.get(), octave, 0, 1 << 4, 0);
    // The stored bit 4 is -3 + 4 = +1.
    EXPECT_EQ(formatted(f.get(), octave, -1), "+1");
}

TEST(ParamText, DisplayTextCarriesTheUnit)
{
    EngineFixture f;
    Param_Set(f.get(), Par::Gate, 0, 90, 1);
    char out[kParamTextLength];
    // This form takes no unit switch; the unit follows the number after a space.
    Param_GetDisplayText(f.get(), Par::Gate, out);
    EXPECT_STREQ(out, "90 %");
}
