// Operations whose bodies are still being built. Weak, so the real definition in its own
// file replaces each one; this file goes away once every operation exists.
#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/chain.h"
#include "core/engine/chord.h"
#include "core/engine/clock.h"
#include "core/engine/keys.h"
#include "core/engine/lane.h"
#include "core/engine/midi_in.h"
#include "core/engine/program.h"
#include "core/engine/reactions.h"
#include "core/engine/step_gen.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/rle.h"

#include <cstdio>
#include <cstring>

#define PENDING __attribute__((weak))

PENDING void ArpEngine_UpdateTiming(ArpEngine*) {}
PENDING void ArpEngine_UpdatePosition(ArpEngine*, int32_t) {}
PENDING void ArpEngine_ComputeStep(ArpEngine*) {}
PENDING void ArpEngine_ResetPosition(ArpEngine*) {}
PENDING void ArpEngine_ProcessBlock(ArpEngine*, int32_t) {}
PENDING void ArpEngine_UpdateStepDisplay(ArpEngine*, int8_t) {}
PENDING void Page_Update(ArpEngine*) {}
PENDING void Page_OnStepsChanged(ArpEngine*) {}
PENDING void ArpEngine_GenerateStep(ArpEngine*, KeyRecord*) {}
PENDING int32_t ArpEngine_MapNote(ArpEngine*, int32_t note, int16_t, int32_t) { return note; }
PENDING void ArpEngine_ProcessMidiIn(ArpEngine*, uint8_t, uint8_t, uint8_t, uint8_t) {}
PENDING void ArpEngine_OnParamChange(ArpEngine*, int32_t, uint8_t) {}

PENDING void Chain_FindSlot(ArpEngine*) {}
PENDING void Chain_Switch(ArpEngine*, int8_t) {}
PENDING bool Chain_AdvanceProgram(ArpEngine*) { return false; }
PENDING bool Chain_ApplyNextChain(ArpEngine*) { return false; }
PENDING void Chain_OnSelect(ArpEngine*) {}
PENDING void Chain_SendBankSelect(ArpEngine*, int8_t) {}

PENDING void Program_Select(ArpEngine* e, int16_t program, uint8_t)
{
    if (program >= 0 && program < kProgramCount)
    {
        e->ActiveProgram = program;
        e->CurProgParams = e->ProgParams[program];
    }
}
PENDING void Page_Select(ArpEngine*, int8_t) {}
PENDING void Page_Step(ArpEngine*, int8_t) {}
PENDING void Program_SwapSteps(ArpEngine*, int8_t, int8_t) {}
PENDING void Program_ShuffleSteps(ArpEngine*) {}
PENDING void Program_PatternShift(ArpEngine*, int8_t) {}

PENDING void Bank_GetChunk(ArpEngine*, BankChunk*) {}
PENDING void Program_GetChunk(ArpEngine*, BankChunk*, int16_t) {}
PENDING void Bank_SetChunk(ArpEngine*, BankChunk*, int32_t, char* errorText) { errorText[0] = 0; }
PENDING int32_t Program_SetChunk(ArpEngine*, BankChunk*, int16_t, int32_t position, uint8_t, char* errorText)
{
    errorText[0] = 0;
    return position;
}
PENDING int32_t Chunk_GetBytes(const BankChunk*, void*, int32_t, int32_t position) { return position; }
PENDING void FactoryBank_Load(ArpEngine*) {}
PENDING bool RLE_Compress(BankChunk* out)
{
    out->length = 0;
    return false;
}
PENDING bool RLE_Expand(BankChunk* out, const uint8_t*, int32_t)
{
    out->length = 0;
    return false;
}
