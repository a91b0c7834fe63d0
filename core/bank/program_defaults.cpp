#include "core/bank/program_defaults.h"

#include "core/engine/arp_engine.h"
#include "core/engine/lane.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// In the store's order: the upper limit first.
int32_t clamp_value(int32_t v, int32_t lo, int32_t hi)
{
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

// The byte the store keeps when the default is written with indexToBit 1: clamped, a
// bit-mask value turned into its bit, a coarse velocity step rounded.
int8_t stored_default(const ParamDef& d, int32_t index)
{
    int32_t v = d.def;
    if (d.kind == ParamKind_Plain)
        v = clamp_value(v, d.min, d.max);
    else
        v = 1 << (clamp_value(v, d.min, d.max) - d.min);
    if (d.step == 16 && index >= Lane_StepIndex(Lane_Velocity, 0) && index < Lane_StepIndex(Lane_Gate, 0))
        v = Param_CoarseVelocity(v);
    return int8_t(v);
}

struct IndexList
{
    int16_t index[Par::HostLast + 1];
    int32_t count;
};

// Which defaults a program's initialisation writes, and where; [1] with the bank-wide values.
// The block's values and the lanes have no range that depends on the engine except the
// lanes' (gate lane mode, velocity setting); everything else goes through the store, in
// index order before and after the lanes.
struct ProgramDefaults
{
    int8_t block[kProgParamCount];
    bool inBlock[kProgParamCount];
    bool lane[2][Lane_Count];
    IndexList beforeLanes[2];
    IndexList afterLanes[2];
};

ProgramDefaults build_defaults()
{
    ProgramDefaults t{};
    for (int32_t index = 0; index <= Par::HostLast; ++index)
    {
        const ParamDef& d = Param_GetDef(index);
        if (d.max < 1) continue;
        const bool program = d.group == ParamGroup_Program;
        if (program && index > Par::PatchVerProg && index <= Par::RotateInputKeys)
        {
            t.block[index - Par::PatchVerProg] = stored_default(d, index);
            t.inBlock[index - Par::PatchVerProg] = true;
            continue;
        }
        if (Param_IsLaneIndex(index))
        {
            // Every step of a lane shares one definition.
            t.lane[0][Param_LaneOf(index)] = program;
            t.lane[1][Param_LaneOf(index)] = true;
            continue;
        }
        for (int32_t all = program ? 0 : 1; all < 2; ++all)
        {
            IndexList& list = index < Par::LaneFirst ? t.beforeLanes[all] : t.afterLanes[all];
            list.index[list.count++] = int16_t(index);
        }
    }
    return t;
}

void write_through_store(ArpEngine* e, int32_t p, const IndexList& list)
{
    for (int32_t i = 0; i < list.count; ++i)
        Param_Set(e, list.index[i], p, Param_GetDef(list.index[i]).def, 1);
}

bool holds_store_defaults(const ArpEngine* e, int32_t p, const IndexList& list)
{
    for (int32_t i = 0; i < list.count; ++i)
    {
        const int32_t index = list.index[i];
        if (Param_Get(e, index, p, 0) != stored_default(Param_GetDefEx(e, index), index)) return false;
    }
    return true;
}

constexpr char kNamePrefix[] = "Program ";

const ProgramDefaults& defaults()
{
    static const ProgramDefaults kDefaults = build_defaults();
    return kDefaults;
}

} // namespace

int8_t Lane_DefaultByte(const ArpEngine* e, int32_t lane)
{
    const int32_t first = Lane_StepIndex(lane, 0);
    return stored_default(Param_GetDefEx(e, first), first);
}

bool Lanes_HoldDefaults(const ArpEngine* e, int32_t p, int32_t firstStep, int32_t count)
{
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
    {
        const int8_t byte = Lane_DefaultByte(e, lane);
        const int8_t* steps = &e->LaneSteps[p][kLaneSteps * lane + firstStep];
        for (int32_t i = 0; i < count; ++i)
            if (steps[i] != byte) return false;
    }
    return true;
}

bool Lane_HoldsDefault(const ArpEngine* e, int32_t p, int32_t lane)
{
    if (p < 0 || p >= kProgramCount || lane < 0 || lane >= Lane_Count) return false;
    const int8_t byte = Lane_DefaultByte(e, lane);
    const int8_t* steps = &e->LaneSteps[p][kLaneSteps * lane];
    for (int32_t i = 0; i < kLaneSteps; ++i)
        if (steps[i] != byte) return false;
    return true;
}

bool Program_IsInitial(const ArpEngine* e, int32_t p)
{
    if (p < 0 || p >= kProgramCount) return false;
    const ProgramDefaults& t = defaults();
    if (!holds_store_defaults(e, p, t.beforeLanes[0]) || !holds_store_defaults(e, p, t.afterLanes[0]))
        return false;
    for (int32_t k = 0; k < kProgParamCount; ++k)
        if (t.inBlock[k] && e->ProgParams[p][k] != t.block[k]) return false;
    // Every lane is the program's own.
    if (!Lanes_HoldDefaults(e, p, 0, kLaneSteps)) return false;
    // A program moved by an insert or delete keeps the name of its old place: the name of
    // any place is no name a user gave.
    return DefaultName_Place(e->ProgNames[p], kNamePrefix, kProgramCount) >= 0;
}

int32_t DefaultName_Place(const char* stored, const char* prefix, int32_t places)
{
    char name[kNameLength + 1];
    std::memcpy(name, stored, kNameLength);
    name[kNameLength] = 0;
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0) return -1;
    const long number = std::strtol(name + n, nullptr, 10);
    if (number < 1 || number > places) return -1;
    char initial[kNameLength];
    DefaultName_Write(initial, prefix, int32_t(number - 1));
    return std::strcmp(name, initial) == 0 ? int32_t(number - 1) : -1;
}

void Program_WriteDefaults(ArpEngine* e, int32_t p, bool resetGlobals)
{
    if (p < 0 || p >= kProgramCount) return;
    const ProgramDefaults& kDefaults = defaults();
    const int32_t all = resetGlobals ? 1 : 0;

    write_through_store(e, p, kDefaults.beforeLanes[all]);

    int8_t* block = e->ProgParams[p];
    // As the store does on every write of the current program's gate lane mode.
    constexpr int32_t kGateMode = Par::GateLaneMode - Par::PatchVerProg;
    if (kDefaults.inBlock[kGateMode] && p == e->ActiveProgram)
        e->GateLaneModeSeen = Lane_EncodeGateMode(p, block[kGateMode] == 1);
    for (int32_t k = 0; k < kProgParamCount; ++k)
        if (kDefaults.inBlock[k]) block[k] = kDefaults.block[k];

    // The gate lane's range follows the current program's gate lane mode and the velocity
    // lane's rounding the velocity setting, both as they are now that the values are set.
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
    {
        if (!kDefaults.lane[all][lane]) continue;
        std::memset(&e->LaneSteps[p][kLaneSteps * lane], Lane_DefaultByte(e, lane), kLaneSteps);
    }

    write_through_store(e, p, kDefaults.afterLanes[all]);
    Program_WriteDefaultName(e->ProgNames[p], p);
}

void Program_WriteDefaultName(char* name, int32_t program)
{
    DefaultName_Write(name, kNamePrefix, program);
}

void DefaultName_Write(char* name, const char* prefix, int32_t place)
{
    const size_t prefixLength = std::strlen(prefix);
    std::memcpy(name, prefix, prefixLength);

    char digits[12];
    int32_t count = 0;
    for (uint32_t n = uint32_t(place + 1); n > 0 || count < 2; n /= 10)
        digits[count++] = char('0' + n % 10);
    size_t at = prefixLength;
    while (count > 0)
        name[at++] = digits[--count];
    name[at] = 0;
}
