// Whole-lane edits of one program's step lanes.
#include "core/engine/lane.h"

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"

namespace
{

bool valid_lane(int32_t lane)
{
    return lane >= 0 && lane < Lane_Count;
}
bool valid_program(int32_t program)
{
    return program >= 0 && program < kProgramCount;
}

// The first Steps steps of the current program, bounded to the lane.
int32_t current_steps(const ArpEngine* engine)
{
    int32_t n = Param_Get(engine, Par::Steps, engine->ActiveProgram, 0);
    return n < 0 ? 0 : (n > kLaneSteps ? kLaneSteps : n);
}

void update_program(ArpEngine* engine)
{
    if (engine->Plug) engine->Plug->GUI_UpdateProgram();
}

// A mask lane has one bit per value; shifting moves every value and drops those pushed
// past an end, but a step never loses its last value.
int32_t shift_mask(int32_t mask, int32_t delta, int32_t bits)
{
    const int32_t valid = (1 << bits) - 1;
    int32_t m = 0;
    if (delta > 0)
    {
        m = delta < bits ? (mask << delta) & valid : 0;
        if (m == 0) m = 1 << (bits - 1);
    }
    else
    {
        m = -delta < bits ? (mask >> -delta) & valid : 0;
        if (m == 0) m = 1;
    }
    return m;
}

int32_t seen_program(uint8_t seen) { return seen & 0x7F; }
int32_t seen_mode(uint8_t seen) { return seen >> 7; }

} // namespace

void Lane_SetDefault(ArpEngine* engine, int8_t lane, int8_t program)
{
    if (!valid_lane(lane) || !valid_program(program)) return;
    const int32_t def = Param_GetDef(Lane_StepIndex(lane, 0)).def;
    for (int32_t s = 0; s < kLaneSteps; ++s)
        Param_Set(engine, Lane_StepIndex(lane, s), program, def, 1);
    update_program(engine);
}

void Lane_SetAll(ArpEngine* engine, int8_t lane, int8_t program, int8_t value)
{
    if (!valid_lane(lane) || !valid_program(program)) return;
    for (int32_t s = 0; s < kLaneSteps; ++s)
        Param_Set(engine, Lane_StepIndex(lane, s), program, value, 0);
    update_program(engine);
}

void Lane_Transpose(ArpEngine* engine, int8_t lane, int8_t program, int8_t delta)
{
    if (!valid_lane(lane) || !valid_program(program)) return;
    const ParamDef& def = Param_GetDef(Lane_StepIndex(lane, 0));
    const int32_t bits = def.max - def.min + 1;
    // One step of the lane's grid: a single value would round back to where it was.
    const int32_t grid = Param_GetDefFor(engine, Lane_StepIndex(lane, 0), program).step;
    const int32_t move = delta * (grid > 1 ? grid : 1);
    const int32_t n = current_steps(engine);
    for (int32_t s = 0; s < n; ++s)
    {
        const int32_t index = Lane_StepIndex(lane, s);
        const int32_t v = Param_Get(engine, index, program, 0);
        if (def.kind == ParamKind_BitMask)
            Param_Set(engine, index, program, shift_mask(v, delta, bits), 0);
        else
            Param_Set(engine, index, program, v + move, 0); // Param_Set limits the sum
    }
    update_program(engine);
}

void Lane_Flip(ArpEngine* engine, int8_t program)
{
    if (!valid_program(program)) return;
    constexpr int32_t kFirstKey = 2; // bits 2..6: k1..k5; bits 0 and 1 (Fix, Rt) stay
    constexpr int32_t kLastKey = 6;
    const int32_t n = current_steps(engine);

    int32_t top = kFirstKey;
    for (int32_t s = 0; s < n; ++s)
    {
        const int32_t m = Param_Get(engine, Lane_StepIndex(Lane_KeySelect, s), program, 0);
        for (int32_t b = kLastKey; b > top; --b)
            if (m & (1 << b)) top = b;
    }

    for (int32_t s = 0; s < n; ++s)
    {
        const int32_t index = Lane_StepIndex(Lane_KeySelect, s);
        const int32_t m = Param_Get(engine, index, program, 0);
        int32_t flipped = m & 3;
        for (int32_t b = kFirstKey; b <= kLastKey; ++b)
            if (m & (1 << b)) flipped |= 1 << (top + kFirstKey - b);
        if (flipped != 0) // a step holding no valid key keeps what it has
            Param_Set(engine, index, program, flipped, 0);
    }
    // The lane menu is the only caller; refresh like the other lane operations do.
    update_program(engine);
}

void Lane_CollapsePolyMask(ArpEngine* engine, uint32_t switchIndex)
{
    int32_t lane;
    if (switchIndex == uint32_t(Par::PolyOctave))
        lane = Lane_Octave;
    else if (switchIndex == uint32_t(Par::PolyKeySelect))
        lane = Lane_KeySelect;
    else
        return;

    const int32_t program = engine->ActiveProgram;
    if (Param_Get(engine, int32_t(switchIndex), program, 0) == 0)
    {
        for (int32_t s = 0; s < kLaneSteps; ++s)
        {
            const int32_t index = Lane_StepIndex(lane, s);
            if (Param_Get(engine, index, program, 0) == 0)
                continue; // an empty step stays empty rather than gaining a value
            Param_Set(engine, index, program, Param_Get(engine, index, program, 1), 1);
        }
    }
    if (engine->Plug)
    {
        engine->Plug->GUI_RedrawMatrix();
        engine->Plug->GUI_RedrawLane(lane);
    }
}

void Lane_ClearGateLane(ArpEngine* engine, uint32_t gateLaneMode)
{
    const int32_t program = engine->ActiveProgram;
    if (!valid_program(program)) return;
    const int32_t mode = gateLaneMode == 1 ? 1 : 0;
    // A mode recorded for another program was not written now: unchanged. Clearing a lane the
    // user filled is worse than leaving old values.
    const uint8_t seen = engine->GateLaneModeSeen;
    const bool changed = seen_program(seen) == program && seen_mode(seen) != mode;
    engine->GateLaneModeSeen = Lane_EncodeGateMode(program, mode);
    if (!changed) return;

    // The old values mean something else in the new mode (gate scale or channel).
    for (int32_t s = 0; s < kLaneSteps; ++s)
        Param_Set(engine, Lane_StepIndex(Lane_Gate, s), program, 0, 1);
    if (engine->Plug)
    {
        engine->Plug->GUI_RedrawMatrix();
        engine->Plug->GUI_RedrawLane(Lane_Gate);
        engine->Plug->GUI_UpdateLaneTitle(Lane_Gate);
    }
}
