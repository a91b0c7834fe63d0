/*
 * Resolves an index to a byte in the engine's bank, chain, program or lane arrays, or to a
 * settings field, and converts values on the way in and out. Reads and writes share the same two
 * lookups, so they agree on where a value lives. Chain values follow ActiveChain, so one index
 * reaches another byte when that changes. A write is limited and encoded first and compared with
 * the stored byte last, so repeating a value leaves StoreChanges alone.
 */
#include "core/params/param_store.h"

#include "core/engine/arp_engine.h"
#include "core/engine/lane.h"
#include "core/params/param_def.h"
#include "core/params/settings.h"

namespace
{

// The lower bound is applied last, so it wins if a range is ever empty (hi below lo).
int32_t clamp_value(int32_t v, int32_t lo, int32_t hi)
{
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

bool valid_program(int32_t program)
{
    return program >= 0 && program < kProgramCount;
}

// The chain the chain values address: any value outside 0..15 means no chain.
int32_t current_chain(const ArpEngine* engine)
{
    int32_t chain = engine->ActiveChain;
    return (chain >= 0 && chain < kChainCount) ? chain : -1;
}

int32_t* settings_field(int32_t index)
{
    switch (index)
    {
    case Par::GuiSkin:
        return &g_Settings.skin_index;
    case Par::GuiScale:
        return &g_Settings.gui_size;
    case Par::OctNumbering:
        return &g_Settings.octave_numbering;
    case Par::DummyOutsVst2:
        return &g_Settings.dummy_audio_outs_vst2;
    case Par::DummyOutsVst3:
        return &g_Settings.dummy_audio_outs_vst3;
    default:
        return nullptr;
    }
}

// Where the byte of an index lives, or nullptr when it has no storage.
const int8_t* storage_of(const ArpEngine* engine, int32_t index, int32_t program)
{
    if (index >= 0 && index < 20) return &engine->BankParams[index];
    if (index >= Par::ChainInitFlag && index <= Par::NextChain)
    {
        int32_t chain = current_chain(engine);
        return chain < 0 ? nullptr : &engine->ChainParams[chain][index - Par::ChainInitFlag];
    }
    if (index >= Par::ChainProg1 && index < Par::ChainProg1 + kChainSlots)
    {
        int32_t chain = current_chain(engine);
        return chain < 0 ? nullptr : &engine->ChainProgs[chain][index - Par::ChainProg1];
    }
    if (index >= Par::PatchVerProg && index <= Par::RotateInputKeys)
    {
        // Only the Program group and PatchVerProg have a byte per program. The other indexes in
        // this span share one byte per bank, so program is ignored for them, even an invalid one.
        if (index == Par::PatchVerProg || Param_GetDef(index).group == ParamGroup_Program)
            return valid_program(program) ? &engine->ProgParams[program][index - Par::PatchVerProg] : nullptr;
        return &engine->BankProgParams[index - Par::PatchVerProg];
    }
    if (Param_IsLaneIndex(index))
        return valid_program(program) ? &engine->LaneSteps[program][index - Par::LaneFirst] : nullptr;
    return nullptr;
}

// The write of Param_Set with the definition and whether program is the current one given.
void store_value(ArpEngine* engine, int32_t index, int32_t program, int32_t v, int32_t indexToBit,
                 const ParamDef& d, bool current)
{
    if (index == Par::PatchVer || index == Par::PatchVerProg) return;
    // Whether the index holds a parameter is the definition's own word: with one chain the
    // engine's Cur_Chain range is -1..0.
    if (Param_GetDef(index).max < 1) return;
    // Out of range on either side becomes the maximum; the clamp below would send a low value to
    // the minimum instead.
    if (index == Par::NumPrograms && (v < d.min || v > d.max)) v = d.max;
    // With indexToBit, min + 3 is stored as 1 << 3 = 8. A raw mask passes through unclamped.
    if (d.kind == ParamKind_Plain)
        v = clamp_value(v, d.min, d.max);
    else if (indexToBit)
        v = 1 << (clamp_value(v, d.min, d.max) - d.min);
    if (d.step == 16 && index >= Lane_StepIndex(Lane_Velocity, 0) && index < Lane_StepIndex(Lane_Gate, 0))
        v = Param_CoarseVelocity(v);
    if (int32_t* s = settings_field(index))
    {
        *s = v;
        return;
    }
    // The lookup is const so that readers can share it; the engine is writable here, so the cast
    // is sound.
    int8_t* p = const_cast<int8_t*>(storage_of(engine, index, program));
    if (!p) return;
    // Keeps the mode held before this write, so it must run before the byte changes. It runs even
    // when the new value equals the old one.
    if (index == Par::GateLaneMode && current)
        engine->GateLaneModeSeen = Lane_EncodeGateMode(program, *p == 1);
    // Compared as int8_t because a mask of 128 is stored as -128 and would otherwise look changed
    // on each write.
    if (*p == int8_t(v)) return;
    *p = int8_t(v);
    ++engine->StoreChanges;
}

// Mask 5 (bits 0 and 2) with min 1 gives 3.
int32_t highest_bit_value(int32_t mask, int32_t min)
{
    for (int32_t b = 7; b >= 0; --b)
        if (mask & (1 << b)) return min + b;
    return 0;
}

} // namespace

int32_t Param_Get(const ArpEngine* engine, int32_t index, int32_t program, int32_t bitMode)
{
    const ParamDef& d = Param_GetDef(index);
    if (d.max < 1) return 0;
    if (index == Par::NumPrograms) return d.max;
    if (const int32_t* s = settings_field(index)) return *s;
    const int8_t* p = storage_of(engine, index, program);
    // With no chain selected, chain values read as their minimum; other indexes without storage
    // read 0.
    if (!p) return (index >= Par::ChainInitFlag && index < Par::ChainProg1 + kChainSlots) ? d.min : 0;
    int32_t v = *p;
    if (d.kind == ParamKind_BitMask)
    {
        // Through uint8_t, so that bit 7 reads as 128 and does not extend the sign.
        int32_t mask = uint8_t(*p);
        return bitMode ? highest_bit_value(mask, d.min) : mask;
    }
    return v;
}

void Param_Set(ArpEngine* engine, int32_t index, int32_t program, int32_t v, int32_t indexToBit)
{
    // The limits come from the engine's present state, so the same value may be clamped
    // differently at another time.
    store_value(engine, index, program, v, indexToBit, Param_GetDefEx(engine, index),
                program == engine->ActiveProgram);
}

void Param_ToggleBit(ArpEngine* engine, int32_t index, int32_t k)
{
    int32_t program = engine->ActiveProgram;
    if (Param_GetDef(index).kind == ParamKind_Plain)
    {
        Param_Set(engine, index, program, Param_GetDefEx(engine, index).min + k, 0);
        return;
    }
    if (k < 0 || k >= 8) return;
    int32_t m = Param_Get(engine, index, program, 0);
    // Starting from an empty mask makes a click replace the old choice. A polyphonic step flips
    // just the one bit: 5 with k = 2 becomes 1.
    if (!Param_IsPolyphonicStep(engine, index, program)) m = 0;
    m ^= 1 << k;
    if (m == 0) return; // the last set row of a polyphonic step stays
    Param_Set(engine, index, program, m, 0);
}

int32_t Param_CoarseVelocity(int32_t v)
{
    // Adding half a step before clearing the low four bits rounds to the nearest multiple of 16,
    // ties going up: 24 + 8 = 32.
    v = (v + 8) & ~15;
    return v > 127 ? 127 : v;
}

// Gives the byte itself, without the special cases of Param_Get, such as NumPrograms reading as
// its maximum.
const int8_t* Param_StoredByte(const ArpEngine* engine, int32_t index, int32_t program)
{
    return storage_of(engine, index, program);
}

bool Param_IsPolyphonicStep(const ArpEngine* engine, int32_t index, int32_t program)
{
    if (!Param_IsLaneIndex(index) || Param_GetDef(index).kind != ParamKind_BitMask) return false;
    int32_t sw = Param_LaneOf(index) == Lane_Octave ? Par::PolyOctave : Par::PolyKeySelect;
    return Param_Get(engine, sw, program, 0) != 0;
}

void Param_GetRange(const ArpEngine* engine, int32_t index, ParamRange* out)
{
    const ParamDef d = Param_GetDefEx(engine, index);
    int16_t count = int16_t(d.max - d.min + 1);
    *out = {d.min, d.max, 0, count, count, d.step};
    int32_t lane = Param_IsLaneIndex(index) ? Param_LaneOf(index) : -1;
    if (lane == Lane_Velocity)
    {
        // The coarse grid has nine values: 0, 16 and so on up to 112, then 127. The values count
        // still covers the whole definition.
        out->rows = 9;
        out->step = 16;
    }
    else if (lane == Lane_ScaleStep)
    {
        // Narrows only the range reported here; Param_Set still clamps to the definition. Since
        // first counts from the definition's min, a min of -12 puts row 5 at -7, as in case 2.
        switch (engine->BankParams[Par::SemitoneRange])
        {
        case 1:
            *out = {0, 12, 12, 13, 13, d.step};
            break;
        case 2:
            *out = {-7, 7, 5, 15, 15, d.step};
            break;
        case 3:
            *out = {0, 7, 12, 8, 8, d.step};
            break;
        default:
            break;
        }
    }
}
