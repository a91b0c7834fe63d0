#include "core/persist/bank_limits.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"

namespace
{

int8_t clamp_to(int32_t v, const ParamDef& d)
{
    if (v < d.min) v = d.min;
    if (v > d.max) v = d.max;
    return int8_t(v);
}

// A mask holds one bit per value of the range; higher bits stand for nothing.
int8_t valid_mask(int8_t v, const ParamDef& d)
{
    const int32_t bits = d.max - d.min + 1;
    const uint32_t keep = bits >= 8 ? 0xFFu : (1u << bits) - 1u;
    return int8_t(uint8_t(v) & keep);
}

int8_t limit(int8_t v, const ParamDef& d)
{
    return d.kind == ParamKind_BitMask ? valid_mask(v, d) : clamp_to(v, d);
}

// A whole lane, as limit() does each step. The bounds sit in locals: the steps are bytes,
// which may alias the definition, and a loop that reloads them is not vectorised.
void limit_steps(int8_t* steps, const ParamDef& d)
{
    if (d.kind == ParamKind_BitMask)
    {
        const int8_t keep = valid_mask(int8_t(-1), d);
        for (int32_t s = 0; s < kLaneSteps; ++s)
            steps[s] = int8_t(steps[s] & keep);
        return;
    }
    const int32_t lo = d.min, hi = d.max;
    for (int32_t s = 0; s < kLaneSteps; ++s)
    {
        int32_t v = steps[s];
        if (v < lo) v = lo;
        if (v > hi) v = hi;
        steps[s] = int8_t(v);
    }
}

// Shown names are C strings; a foreign field may hold 48 characters and no terminator.
void terminate_name(char* name)
{
    for (int32_t i = 0; i < kNameLength; ++i)
        if (name[i] == 0) return;
    name[kNameLength - 1] = 0;
}

} // namespace

void Program_ClampLoaded(ArpEngine* engine, int32_t p)
{
    if (p < 0 || p >= kProgramCount) return;
    int8_t* block = engine->ProgParams[p];
    for (int32_t k = 1; k < kProgParamCount; ++k)
    {
        const ParamDef& d = Param_GetDef(Par::PatchVerProg + k);
        if (d.max >= 1 && d.group == ParamGroup_Program) block[k] = limit(block[k], d);
    }

    const bool channelLane = block[Par::GateLaneMode - Par::PatchVerProg] == 1;
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
    {
        ParamDef d = Param_GetDef(Lane_StepIndex(lane, 0));
        if (lane == Lane_Gate && channelLane)
        {
            // The channel lane's range, as the store gives it to such a program.
            d.min = 0;
            d.max = 16;
        }
        limit_steps(&engine->LaneSteps[p][kLaneSteps * lane], d);
    }
    terminate_name(engine->ProgNames[p]);
}

void Bank_ClampLoaded(ArpEngine* engine)
{
    for (int32_t i = 1; i < 20; ++i)
    {
        const ParamDef& d = Param_GetDef(i);
        if (d.max < 1) continue;
        int8_t& v = engine->BankParams[i];
        if (i == Par::CurChain && v < -1) continue; // stands for program -2 - v
        v = limit(v, d);
    }
    for (int32_t k = 1; k < kProgParamCount; ++k)
    {
        const ParamDef& d = Param_GetDef(Par::PatchVerProg + k);
        if (d.max >= 1 && d.group != ParamGroup_Program)
            engine->BankProgParams[k] = limit(engine->BankProgParams[k], d);
    }
    for (int32_t c = 0; c < kChainCount; ++c)
    {
        for (int32_t k = 0; k < 5; ++k)
            engine->ChainParams[c][k] =
                limit(engine->ChainParams[c][k], Param_GetDef(Par::ChainInitFlag + k));
        for (int32_t s = 0; s < kChainSlots; ++s)
            engine->ChainProgs[c][s] = limit(engine->ChainProgs[c][s], Param_GetDef(Par::ChainProg1 + s));
        terminate_name(engine->ChainNames[c]);
    }
}
