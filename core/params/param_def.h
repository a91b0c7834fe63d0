// Parameter definitions: one constant record per parameter index.
//
// Index space: 0..127 bank, chain and program values; 128..511 lane steps
// (128 + 64 * lane + step); 950..955 editor settings; everything else holds
// no parameter and gets the "- not used -" record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct ArpEngine;

struct ParamDef
{
    int16_t min;
    int16_t max; // below 1: the index holds no parameter
    int16_t step;
    int16_t def;
    int8_t ref;    // value drawn in the default colour; -127 for none
    uint8_t group; // 0 internal, 1 per program, 2 bank, 4 chain, 6 setting (3, 5 occur)
    char name[32];
    int16_t valueList; // 1..45 list, 0 number, -1 note name, -2 skin name, -3 program count
    int32_t kind;      // ParamKind
    char unit[8];
};

enum ParamKind : int32_t
{
    ParamKind_Plain = 0,
    ParamKind_BitMask = 1, // bit b stands for value min + b
};

enum ParamGroup : uint8_t
{
    ParamGroup_Internal = 0,
    ParamGroup_Program = 1,
    ParamGroup_Bank = 2,
    ParamGroup_Chain = 4,
    ParamGroup_Setting = 6,
};

enum ValueListId : int16_t
{
    ValueList_Number = 0,
    ValueList_NoteName = -1,
    ValueList_SkinName = -2,
    ValueList_ProgramCount = -3,
};

// Parameter indices the code addresses by name.
namespace Par
{
enum : int32_t
{
    PatchVer = 0,
    MidiInChannel = 1,
    MidiOutChannel = 2,
    MidiInPort = 3,
    MidiOutPort = 4,
    ArpMode = 5,
    NumPrograms = 7,
    CurProgram = 8,
    SelectedBar = 9,
    NumChains = 10,
    CurChain = 11,
    ChainQuantize = 12,
    FineVelocity = 13,
    SemitoneRange = 14,
    ProgChangeMsg = 15,
    InputRangeMode = 16,
    OutputVeloMode = 17,
    SendBankMsg = 18,
    ChainRestartOnSwitch = 19,
    ChainInitFlag = 20,
    SendPatchNum = 21,
    SendBankNum = 22,
    SendVolume = 23,
    NextChain = 24,
    ChainProg1 = 31, // .. 38
    PatchVerProg = 39,
    Steps = 40,
    Gate = 41,
    Sync = 42,
    Latch = 43,
    MissingKeySubst = 44,
    InputRangeLow = 45,
    InputRangeHigh = 46,
    OutputWrapLow = 47,
    OutputWrapHigh = 48,
    OrderAlgorithm = 49,
    FixedKey = 50,
    TransposeOct = 51,
    InputQuantize = 52,
    TransposeSemi = 53,
    PageScroll = 54,
    Swing = 55,
    RestartOn = 56,
    ForceScaleKey = 57,
    ForceScaleScale = 58,
    ForceScaleMode = 59,
    PageLock = 60,
    PageSelected = 61,
    PatternShift = 62,
    InputWrapLow = 63,
    InputWrapHigh = 64,
    PolyOctave = 65,
    PolyKeySelect = 66,
    MissingKeyOctave = 67,
    SelectedLayer = 68,
    GateLaneMode = 69,
    RandomVelocity = 70,
    RandomGate = 71,
    RandomStart = 72,
    FltPitchBend = 74,
    FltModWheel = 75,
    FltAftertouch = 76,
    FltOtherCC = 77,
    FltSustain = 78,
    SustainPolarity = 79,
    RotateInputKeys = 80,
    MetaChain1 = 110, // .. 117
    NumMetaChains = 120,
    CurMetaChain = 121,
    RefLoopBeats = 122,

    LaneFirst = 128, // 128 + 64 * lane + step
    LaneEnd = 512,

    SettingReserved = 950,
    GuiSkin = 951,
    GuiScale = 952,
    OctNumbering = 953,
    DummyOutsVst2 = 954,
    DummyOutsVst3 = 955,

    HostLast = 575, // the host sees the defined indices 0..575
};
}

enum Lane : int32_t
{
    Lane_ScaleStep = 0,
    Lane_Octave = 1,
    Lane_StepType = 2,
    Lane_KeySelect = 3,
    Lane_Velocity = 4,
    Lane_Gate = 5,
    Lane_Count = 6,
};

constexpr int32_t kLaneSteps = 64;
constexpr int32_t kProgramCount = 128;
constexpr int32_t kChainCount = 16;
constexpr int32_t kChainSlots = 8;
constexpr int32_t kProgParamCount = 42; // indices 39..80
constexpr int32_t kNameLength = 48;

constexpr int32_t Lane_StepIndex(int32_t lane, int32_t step)
{
    return Par::LaneFirst + kLaneSteps * lane + step;
}
constexpr bool Param_IsLaneIndex(int32_t index)
{
    return index >= Par::LaneFirst && index < Par::LaneEnd;
}
constexpr int32_t Param_LaneOf(int32_t index)
{
    return (index - Par::LaneFirst) / kLaneSteps;
}

// The constant definition of an index; never fails (unused indices get "- not used -").
// Any thread. The main indices are looked up in place: the bank's loops ask by the thousand.
constexpr int32_t kMainParamDefCount = 128;
extern const std::array<ParamDef, kMainParamDefCount> kMainParamDefs;
const ParamDef& Param_GetDefPastMain(int32_t index);
inline const ParamDef& Param_GetDef(int32_t index)
{
    if (index >= 0 && index < kMainParamDefCount) return kMainParamDefs[size_t(index)];
    return Param_GetDefPastMain(index);
}

// The definition as this engine sees it (Cur_Chain range, channel gate lane,
// coarse velocity). Any thread; returns a copy so each caller sees its own engine.
ParamDef Param_GetDefEx(const ArpEngine* engine, int32_t index);
// The same with program in place of the current program (the gate lane's mode).
ParamDef Param_GetDefFor(const ArpEngine* engine, int32_t index, int32_t program);

// The skin count is known only once the skins have been scanned. UI thread.
void Param_SetSkinMax(int16_t max);
