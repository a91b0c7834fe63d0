#include "core/engine/chain.h"

#include "core/engine/arp_engine.h"
#include "core/engine/clock.h"
#include "core/engine/plug_interface.h"
#include "core/engine/program.h"
#include "core/params/param_store.h"

#include <cmath>

namespace
{

// A loaded bank may hold any byte: only 0..15 names a chain.
bool valid_chain(int32_t chain)
{
    return chain >= 0 && chain < kChainCount;
}

bool valid_program(int32_t program)
{
    return program >= 0 && program < kProgramCount;
}

int32_t bank_value(const ArpEngine* engine, int32_t index)
{
    return Param_Get(engine, index, engine->ActiveProgram, 0);
}

// A slot's program plays for its Steps times its step length.
float program_beats(const ArpEngine* engine, int32_t program)
{
    const int8_t* params = engine->ProgParams[program];
    int32_t steps = params[Par::Steps - Par::PatchVerProg];
    if (steps < 0) steps = 0;
    if (steps > kLaneSteps) steps = kLaneSteps;
    // The clock's own reading of Sync, so slot lengths and step timing agree on any byte.
    return float(steps) * Clock_SyncBeats(params[Par::Sync - Par::PatchVerProg]);
}

void queue(ArpEngine* engine, uint8_t type, int32_t data1, int32_t data2)
{
    uint8_t channel = uint8_t(bank_value(engine, Par::MidiOutChannel) & 0x0F);
    engine->Plug->QueueMidiOut(
        MidiMsg{engine->BlockOffset, uint8_t(type | channel), uint8_t(data1 & 0x7F), uint8_t(data2 & 0x7F)});
}

} // namespace

void Chain_FindSlot(ArpEngine* engine)
{
    // Without a chain and with no slot shown every path below leaves all as it is: skip
    // the step comparison that would run in every block.
    if (!valid_chain(engine->ActiveChain) && engine->ChainSlot == -1 && !engine->ChainSlotSearch) return;
    if (!engine->Running || engine->Pos < 0.0f)
    {
        engine->ChainSlot = -1;
        return;
    }
    // Still the same step: counted from where the playing slot began, as the clock counts
    // the program's steps, so a slot that does not begin on the beat's step grid still ends
    // after its own last step.
    const float from = engine->SlotStartPos;
    if (!engine->Started && !engine->ChainSlotSearch &&
        std::floor(engine->StepsPerBeat * (engine->Pos - from)) ==
            std::floor(engine->StepsPerBeat * (engine->PrevPos - from)))
        return;

    engine->ChainSlotSearch = 0;
    if (!valid_chain(engine->ActiveChain))
    {
        engine->ChainSlot = -1;
        return;
    }
    // With the page locked the slot, and so the program, stays.
    if (bank_value(engine, Par::PageLock) != 0) return;

    const int8_t* slots = engine->ChainProgs[engine->ActiveChain];
    engine->ChainSlotCount = 0;
    engine->ChainLoopBeats = 0.0f;
    // Each slot byte is read once: the program it names is the program measured.
    for (int32_t k = 0; k < kChainSlots; ++k)
    {
        const int32_t program = slots[k];
        if (!valid_program(program)) continue;
        engine->ChainSlotCount = k + 1;
        engine->ChainLoopBeats += program_beats(engine, program);
    }

    float cycle = engine->ChainLoopBeats;
    float loops = cycle > 0.0f ? std::floor(engine->Pos / cycle) : 0.0f;
    float remainder = engine->Pos - loops * cycle;
    // Rounding can put the remainder a hair outside the cycle; keep it inside.
    if (cycle > 0.0f && remainder >= cycle)
    {
        loops += 1.0f;
        remainder -= cycle;
    }
    if (remainder < 0.0f)
    {
        loops -= 1.0f;
        remainder += cycle;
    }
    engine->PrevLoopRemainder = engine->LoopRemainder;
    engine->LoopRemainder = remainder;
    engine->PrevLoopCount = engine->LoopCount;
    engine->LoopCount = loops;
    engine->ChainSlot = -1;

    // Empty slots take no time.
    float start = 0.0f;
    for (int32_t s = 0; s < engine->ChainSlotCount; ++s)
    {
        const int32_t program = slots[s];
        if (!valid_program(program)) continue;
        float length = program_beats(engine, program);
        if (start <= remainder && remainder < start + length)
        {
            engine->ChainSlot = s;
            break;
        }
        start += length;
    }
    engine->SlotStartPos = loops * cycle + start;
}

void Chain_OnSelect(ArpEngine* engine)
{
    int32_t selected = bank_value(engine, Par::CurChain);
    if (selected == -1)
    {
        engine->ChainEvaluateNow = 1;
        return;
    }
    engine->ChainSwitchRequest = 1;

    // Choosing the playing chain again makes it repeat once instead of handing over.
    if (Clock_Runs(engine) && bank_value(engine, Par::NextChain) >= 0 && selected == engine->ActiveChain &&
        std::fabs(engine->AbsPos - engine->ChainSelectPos) >= 1.0f)
        engine->ChainReselected = 1;

    engine->ChainSelectPos = engine->AbsPos;
}

void Chain_Switch(ArpEngine* engine, int8_t chain)
{
    engine->CallerChain = engine->ActiveChain;
    engine->ActiveChain = chain;
    // The last slot search measured the old chain's cycle: no cycle of this one has ended.
    engine->LoopRemainder = -1.0f;
    // The old chain's slot number means nothing in this one: search, also mid-step.
    engine->ChainSlotSearch = 1;
    // A repeat asked of the chain left is not this chain's.
    engine->ChainReselected = 0;

    if (bank_value(engine, Par::ChainRestartOnSwitch) != 0)
    {
        // Stopped, the song position is where the transport last stood, not where it will
        // start: the new chain starts with the next clock, at the pattern's start.
        float restart = 0.0f;
        if (Clock_Runs(engine))
        {
            restart = engine->AbsPos;
            if (bank_value(engine, Par::ChainQuantize) != 0 && engine->ChainGrid > 0.0f)
                restart = std::round(restart / engine->ChainGrid) * engine->ChainGrid;
        }
        // Not before the song's start: a pre-roll plays no step of the new chain.
        if (restart < 0.0f) restart = 0.0f;
        engine->RestartPos = restart;
        engine->LoopJumpComp = 0.0f;
        engine->Pos = engine->AbsPos - restart;
        engine->PrevPos = engine->PrevAbsPos - restart;
    }

    if (!valid_chain(chain)) return;
    // The instrument behind the plug-in follows the chain: bank, program, volume.
    int32_t bank = bank_value(engine, Par::SendBankNum);
    int32_t patch = bank_value(engine, Par::SendPatchNum);
    int32_t volume = bank_value(engine, Par::SendVolume);
    if (bank >= 0) Chain_SendBankSelect(engine, int8_t(bank));
    if (patch >= 0) queue(engine, Midi_ProgramChange, patch, 0);
    if (volume >= 0) queue(engine, Midi_Controller, 7, volume);
}

void Chain_SendBankSelect(ArpEngine* engine, int8_t bank)
{
    if (bank < 0) return;
    switch (bank_value(engine, Par::SendBankMsg))
    {
    case 0:
        queue(engine, Midi_Controller, 0, bank);
        break;
    case 1:
        queue(engine, Midi_Controller, 32, bank);
        break;
    default:
        // "ctrl 0+32" always sends the bank MSB as 63.
        queue(engine, Midi_Controller, 0, 63);
        queue(engine, Midi_Controller, 32, bank);
        break;
    }
}

bool Chain_AdvanceProgram(ArpEngine* engine)
{
    int32_t program;
    if (engine->ActiveChain < -1)
    {
        // A loaded bank's Cur_Chain below -1 stands for a program: select it, once.
        program = -2 - engine->ActiveChain;
        engine->ActiveChain = -1;
        Param_Set(engine, Par::CurChain, engine->ActiveProgram, -1, 0);
    }
    else
    {
        if (!valid_chain(engine->ActiveChain)) return false;
        int32_t slot = engine->ChainSlot;
        program = engine->ChainProgs[engine->ActiveChain][(slot >= 0 && slot < kChainSlots) ? slot : 0];
    }

    if (program < 0 || program >= kProgramCount || program == engine->ActiveProgram) return false;
    Program_Select(engine, int16_t(program), ProgramSelect_Refresh | ProgramSelect_Hook);
    ArpEngine_UpdateTiming(engine);
    return true;
}

bool Chain_ApplyNextChain(ArpEngine* engine)
{
    int32_t next = bank_value(engine, Par::NextChain);
    if (next < 0 || bank_value(engine, Par::CurChain) != engine->ActiveChain) return false;

    // End of cycle: the last slot search fell into the cycle's last beat, this one into
    // its first. An empty chain has no cycle to end. The one beat of a one-beat cycle is
    // both its last and its first: there the search must also have reached another cycle.
    const float cycle = engine->ChainLoopBeats;
    if (cycle <= 0.0f || std::ceil(engine->PrevLoopRemainder) != cycle ||
        std::floor(engine->LoopRemainder) != 0.0f)
        return false;
    if (cycle <= 1.0f && engine->LoopCount == engine->PrevLoopCount) return false;
    // The remainders change only at the next slot search; take this cycle end once.
    engine->PrevLoopRemainder = -1.0f;

    if (engine->ChainReselected)
        engine->ChainSlotSearch = 1;
    else
    {
        int32_t caller = engine->CallerChain;
        int32_t chain;
        if (next == 0)
            chain = caller;
        else if (next == 1)
            chain = caller - 1 < 0 ? 0 : caller - 1;
        else if (next == 2)
            chain = caller + 1 > kChainCount - 1 ? kChainCount - 1 : caller + 1;
        else
            chain = next - 3;
        Param_Set(engine, Par::CurChain, engine->ActiveProgram, chain, 0);
    }

    engine->ChainReselected = 0;
    if (bank_value(engine, Par::ChainQuantize) == 0) engine->ChainEvaluateNow = 1;

    engine->Plug->GUI_UpdateParam(Par::CurChain);
    // The shell delivers this to the host on its UI thread.
    engine->Plug->NotifyHostParam(Par::CurChain);
    return true;
}

void Chain_Leave(ArpEngine* engine)
{
    if (engine->ActiveChain < 0) return;
    Param_Set(engine, Par::CurChain, engine->ActiveProgram, -1, 0);
    Chain_OnSelect(engine);
    engine->Plug->GUI_UpdateParam(Par::CurChain);
    engine->Plug->NotifyHostParam(Par::CurChain);
}
