/*
 * Holds the range, default, group, name and display list of every parameter and answers lookups by
 * index. The main table for 0..127 is built at compile time and read directly by the inline
 * Param_GetDef, which passes other indices on to Param_GetDefPastMain for the lanes, the settings
 * and the unused rest. Param_GetDefEx and Param_GetDefFor start from the same record but adjust a
 * copy to the state of one engine. Only the settings records can change at run time, through
 * Param_SetSkinMax.
 */
#include "core/params/param_def.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_store.h"

#include <array>

namespace
{

// Usable at compile time, which strncpy is not. Text that is too long is cut to capacity - 1
// characters, so a name keeps at most 31 and a unit at most 7.
constexpr void copy_text(char* out, int capacity, const char* text)
{
    int i = 0;
    for (; text[i] && i < capacity - 1; ++i)
        out[i] = text[i];
    // Fills the whole rest with zeros, which also ends the string, because the loop above stops at
    // least one character short of capacity.
    for (; i < capacity; ++i)
        out[i] = 0;
}

constexpr ParamDef make_def(int16_t min, int16_t max, int16_t def, int8_t ref, uint8_t group,
                            const char* name, int16_t list, int32_t kind = ParamKind_Plain,
                            const char* unit = "")
{
    ParamDef d{};
    d.min = min;
    d.max = max;
    // Every record starts with a step of 1. The coarse step of the velocity lane depends on the
    // engine and is applied in Param_GetDefFor.
    d.step = 1;
    d.def = def;
    d.ref = ref;
    d.group = group;
    copy_text(d.name, sizeof d.name, name);
    d.valueList = list;
    d.kind = kind;
    copy_text(d.unit, sizeof d.unit, unit);
    return d;
}

// A maximum of 0 marks the index as holding no parameter, while the group can still be set.
constexpr ParamDef empty_def(uint8_t group = 0)
{
    return make_def(0, 0, 0, 0, group, "", 0);
}

constexpr std::array<ParamDef, kMainParamDefCount> build_main_table()
{
    std::array<ParamDef, kMainParamDefCount> t{};
    // Fills every slot first, so the indices left out below are valid empty records. They have an
    // empty name; the "- not used -" record is returned only for indices outside this table.
    for (auto& d : t)
        d = empty_def();
    // Indices 6 and 73 hold no parameter but belong to the bank group, unlike the other gaps,
    // which stay in group 0.
    t[6] = empty_def(2);
    t[73] = empty_def(2);

    t[0] = make_def(0, 127, 17, 0, 0, "PatchVer", 0);
    t[1] = make_def(-1, 15, -1, -1, 2, "MIDI In Channel", 1);
    t[2] = make_def(0, 15, 0, 0, 2, "MIDI Out Channel", 16);
    t[3] = make_def(0, 5, 0, -1, 2, "MIDI In Port", 32);
    t[4] = make_def(0, 13, 0, -1, 2, "MIDI Out Port", 33);
    t[5] = make_def(0, 2, 1, 0, 2, "Arp Mode", 28);
    t[7] = make_def(0, 120, 120, 0, 2, "NumPrograms", ValueList_ProgramCount);
    t[8] = make_def(0, 127, 0, -1, 2, "CurProgram", 0);
    t[9] = make_def(0, 5, 3, 0, 2, "SelectedBar", 39);
    t[10] = make_def(1, 16, 8, 8, 2, "Num. chains", 0);
    t[11] = make_def(-1, 15, -1, -1, 2, "Cur_Chain", 21);
    // The maximum of 15 is for the full set of 16 chains. Param_GetDefFor lowers it to the number
    // of chains the engine has.
    t[12] = make_def(0, 8, 5, 5, 2, "Chain quantize", 4);
    t[13] = make_def(0, 1, 0, 0, 2, "Fine velocity adj.", 5);
    t[14] = make_def(0, 3, 0, 0, 2, "Semitone range", 6);
    t[15] = make_def(0, 2, 0, 0, 2, "Prog.chng msg", 7);
    t[16] = make_def(0, 1, 0, 0, 2, "Input range mode", 22);
    t[17] = make_def(0, 2, 0, 0, 2, "Output velo mode", 23);
    t[18] = make_def(0, 2, 0, 0, 2, "Send bank msg", 24);
    t[19] = make_def(0, 1, 0, 0, 5, "Chain restart on sw.", 2);
    t[20] = make_def(0, 1, 1, 0, 0, "ChainInitFlag", 0);
    t[21] = make_def(-1, 127, -1, -1, 4, "SendPatchNum", 3);
    t[22] = make_def(-1, 127, -1, -1, 4, "SendBankNum", 3);
    t[23] = make_def(-1, 127, -1, -1, 4, "SendVolume", 3);
    t[24] = make_def(-1, 18, -1, -1, 4, "Next_Chain", 31);
    for (int i = 0; i < 8; ++i)
    {
        char name[32] = "ChainProg_0";
        // Position 11 is just behind the "0" of the literal, so the names run from "ChainProg_01"
        // to "ChainProg_08". The terminator is written again because the digit replaced the first
        // zero.
        name[11] = char('1' + i);
        name[12] = 0;
        // Fills 31..38, one index per chain slot, ending right before PatchVerProg at 39.
        t[31 + i] = make_def(-1, 127, -1, -1, 4, name, 17);
    }
    t[39] = make_def(0, 127, 17, 0, 0, "PatchVerProg", 0);
    t[40] = make_def(0, 64, 16, 0, 1, "Steps", 0);
    // A ref of -127 means that no value is drawn in the default colour. It lies outside the range
    // 1..125, so it cannot match a real gate.
    t[41] = make_def(1, 125, 90, -127, 1, "Gate", 0, ParamKind_Plain, "%");
    t[42] = make_def(0, 12, 4, -127, 1, "Sync", 8);
    t[43] = make_def(0, 1, 0, 0, 2, "Latch", 2);
    t[44] = make_def(0, 4, 0, 0, 1, "Missing key subst.", 9);
    // Group 5, used here and for the other low range limits, has no name in ParamGroup, and
    // neither has group 3 below. The matching high limits are in the bank group.
    t[45] = make_def(0, 127, 0, 0, 5, "Input range (low)", ValueList_NoteName);
    t[46] = make_def(0, 127, 127, 127, 2, "Input range (high)", ValueList_NoteName);
    t[47] = make_def(0, 127, 0, 0, 5, "Output range wrap (low)", ValueList_NoteName);
    t[48] = make_def(0, 127, 127, 127, 2, "Output range wrap (high)", ValueList_NoteName);
    t[49] = make_def(0, 7, 0, 0, 1, "Order algorithm", 10);
    t[50] = make_def(0, 127, 64, 64, 1, "Fixed key", ValueList_NoteName);
    t[51] = make_def(-3, 3, 0, 0, 1, "Master transpose oct", 11);
    t[52] = make_def(0, 8, 1, 1, 2, "Input quantize", 4);
    t[53] = make_def(-12, 12, 0, 0, 3, "Master transpose semi", 12);
    t[54] = make_def(0, 1, 0, 0, 2, "Page scroll", 2);
    t[55] = make_def(-50, 50, 0, 0, 1, "Swing", 0, ParamKind_Plain, "%");
    t[56] = make_def(0, 3, 0, 0, 2, "Restart On", 13);
    t[57] = make_def(0, 13, 0, 0, 1, "Force scale: key", 14);
    t[58] = make_def(0, 14, 0, 0, 1, "Force scale: scale", 15);
    t[59] = make_def(0, 1, 0, 0, 1, "Force scale: mode", 25);
    t[60] = make_def(0, 1, 0, 0, 0, "Page lock", 2);
    t[61] = make_def(0, 3, 0, 0, 0, "Page selected", 0);
    t[62] = make_def(-8, 8, 0, 0, 0, "Pattern shift", 0);
    t[63] = make_def(0, 127, 0, 0, 5, "Input range wrap (low)", ValueList_NoteName);
    t[64] = make_def(0, 127, 127, 127, 2, "Input range wrap (high)", ValueList_NoteName);
    t[65] = make_def(0, 1, 0, 0, 1, "Polyphonic octave", 2);
    t[66] = make_def(0, 1, 0, 0, 1, "Polyphonic key sel.", 2);
    t[67] = make_def(0, 2, 0, 0, 1, "Missing key octave", 26);
    t[68] = make_def(0, 4, 0, 0, 2, "Selected layer", 0);
    // A value of 1 turns the gate lane into a channel lane, and Param_GetDefFor then returns
    // another definition for its steps.
    t[69] = make_def(0, 1, 0, 0, 1, "GATE lane mode", 0);
    t[70] = make_def(0, 100, 0, 0, 1, "Randomize velocity", 0, ParamKind_Plain, "%");
    t[71] = make_def(0, 100, 0, 0, 1, "Randomize gate per step", 0, ParamKind_Plain, "%");
    t[72] = make_def(0, 100, 0, 0, 1, "Randomize start time", 0, ParamKind_Plain, "%");
    t[74] = make_def(0, 1, 1, 0, 2, "Flt: PBend msg", 30);
    t[75] = make_def(0, 1, 1, 0, 2, "Flt: MWheel msg", 30);
    t[76] = make_def(0, 1, 1, 0, 2, "Flt: ATouch msg", 30);
    t[77] = make_def(0, 1, 0, 0, 2, "Flt: Other CC msg", 30);
    t[78] = make_def(0, 3, 3, 0, 2, "Flt: Sustain msg", 40);
    t[79] = make_def(0, 1, 0, 0, 2, "Sustain polarity", 43);
    t[80] = make_def(-9, 9, 0, 0, 1, "Rotate input keys", 0);
    for (int i = 0; i < 8; ++i)
    {
        char name[32] = "MetaChain_i";
        // As with the chain programs, the digit follows the last character of the literal, giving
        // "MetaChain_i1" to "MetaChain_i8".
        name[11] = char('1' + i);
        name[12] = 0;
        t[110 + i] = make_def(-128, 15, -1, -1, 4, name, 0);
    }
    t[120] = make_def(1, 16, 8, 8, 2, "Num. meta-chains", 0);
    t[121] = make_def(-1, 15, -1, -1, 2, "Cur_MetaChain", 21);
    t[122] = make_def(4, 64, 16, 16, 2, "RefLoop_Beats", 0);
    return t;
}

// One record serves all 64 steps of a lane. The order must match the Lane enum, since the lane
// number is the array index. In the two bit mask lanes bit b stands for min + b, so bit 0 is
// octave -3 in one and key selection -1 in the other, and both need seven bits.
constexpr ParamDef kLaneDefs[Lane_Count] = {
    make_def(-12, 12, 0, 0, 1, "ScaleStep_", 0),
    make_def(-3, 3, 0, 0, 1, "Octave_", 0, ParamKind_BitMask),
    make_def(0, 5, 1, 0, 1, "StepType_", 18),
    make_def(-1, 5, 1, 1, 1, "KeySelect_", 19, ParamKind_BitMask),
    make_def(0, 127, 96, 96, 1, "Velocity_", 0),
    make_def(-3, 5, 0, 0, 1, "GateStep_", 20),
};

// Takes the place of the gate record in channel mode: 0 keeps the MIDI out channel and 1..16 name
// a channel.
constexpr ParamDef kChanStepDef = make_def(0, 16, 0, 0, 1, "ChanStep_", 0);
constexpr ParamDef kNotUsedDef = make_def(0, 0, 0, 0, 0, "- not used -", 0);

// The only mutable definitions: the skin maximum follows the skins found.
constinit ParamDef g_SettingsDefs[6] = {
    make_def(0, 1, 0, 0, 6, "reserved", 0),
    make_def(0, 1, 1, 0, 6, "GUI_Skin", ValueList_SkinName),
    make_def(0, 2, 0, 0, 6, "GUI_Scale", 41),
    make_def(0, 2, 0, 0, 6, "Oct_numbering", 42),
    make_def(0, 1, 1, 1, 6, "DummyAudioOuts_VST2", 45),
    make_def(0, 1, 1, 1, 6, "DummyAudioOuts_VST3", 45),
};

} // namespace

// The extern declaration in the header gives this constant external linkage, so the inline lookup
// can use it from any source file. It is built at compile time and is therefore ready before any
// static initialiser runs.
constexpr std::array<ParamDef, kMainParamDefCount> kMainParamDefs = build_main_table();

// Accepts any index, negative ones included, and falls through to the unused record.
const ParamDef& Param_GetDefPastMain(int32_t index)
{
    // The range check keeps the lane number within 0..5, for example index 450 gives (450 - 128) /
    // 64 = 5, the gate lane.
    if (Param_IsLaneIndex(index)) return kLaneDefs[Param_LaneOf(index)];
    if (index >= Par::SettingReserved && index <= Par::DummyOutsVst3)
        return g_SettingsDefs[index - Par::SettingReserved];
    return kNotUsedDef;
}

ParamDef Param_GetDefEx(const ArpEngine* engine, int32_t index)
{
    // Without an engine program 0 is passed, but it is never used, because Param_GetDefFor then
    // returns the plain definition.
    return Param_GetDefFor(engine, index, engine ? engine->ActiveProgram : 0);
}

ParamDef Param_GetDefFor(const ArpEngine* engine, int32_t index, int32_t program)
{
    // Works on a copy, so the changes below cannot reach the shared tables or other engines.
    ParamDef d = Param_GetDef(index);
    if (!engine) return d;
    if (index == Par::CurChain)
    {
        // Chains count from 0, so 8 chains give a maximum of 7. The minimum of -1 is kept.
        d.max = int16_t(engine->BankParams[Par::NumChains] - 1);
    }
    else if (index >= Lane_StepIndex(Lane_Gate, 0) && index < Par::LaneEnd)
    {
        // The mode belongs to the program, so the same lane index can have a different range in
        // each program. The whole record is replaced, including name and default.
        if (Param_Get(engine, Par::GateLaneMode, program, 0) == 1) d = kChanStepDef;
    }
    else if (index >= Lane_StepIndex(Lane_Velocity, 0) && index < Lane_StepIndex(Lane_Gate, 0))
    {
        // Any FineVelocity value other than 1 gives the coarse step. Only the step changes; the
        // range stays 0..127.
        if (engine->BankParams[Par::FineVelocity] != 1) d.step = 16;
    }
    return d;
}

void Param_SetSkinMax(int16_t max)
{
    // One record is shared by all engines, and Param_GetDef hands out references to it, so a
    // reference already held shows the new maximum too.
    g_SettingsDefs[Par::GuiSkin - Par::SettingReserved].max = max;
}
