// Operations whose bodies are still being built. Weak, so the real definition in its own
// file replaces each one; this file goes away once every operation exists.
#include "core/bank/chain_edit.h"
#include "core/bank/page_edit.h"
#include "core/bank/program_edit.h"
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

PENDING void Keys_Reset(ArpEngine* e)
{
    std::memset(&e->HeldKeys, 0, sizeof e->HeldKeys);
    std::memset(&e->MemoryKeys, 0, sizeof e->MemoryKeys);
    std::memset(&e->MemoryCopy, 0, sizeof e->MemoryCopy);
    std::memset(&e->SortedKeys, 0, sizeof e->SortedKeys);
    std::memset(&e->PlayList, 0, sizeof e->PlayList);
    e->Chord = ChordInfo{};
    std::snprintf(e->Chord.name, sizeof e->Chord.name, "none");
}
PENDING void Keys_Clear(ArpEngine* e) { Keys_Reset(e); }
PENDING void Keys_NoteOn(ArpEngine*, uint8_t, uint8_t, uint32_t) {}
PENDING void Keys_Remove(KeyList*, uint8_t) {}
PENDING void Keys_ReleaseLatched(ArpEngine*) {}
PENDING int8_t Keys_CountHeld(const ArpEngine*) { return 0; }
PENDING void Keys_CompactReleased(KeyList*) {}
PENDING void Keys_Sort(KeyList*, int32_t) {}
PENDING void Keys_PreparePlayList(ArpEngine*) {}
PENDING void Keys_WrapInputRange(ArpEngine*, KeyList*) {}
PENDING void Keys_FillMissing(ArpEngine*, KeyList*) {}
PENDING void Keys_SelectForStep(ArpEngine*, const StepSettings*, KeyRecord*) {}
PENDING void Chord_Detect(ChordInfo*, const KeyList*, int8_t) {}
PENDING void Chord_BuildKeys(const ChordInfo*, const KeyList*, uint8_t, KeyList*) {}
PENDING void Chord_GetDisplayName(const ArpEngine* e, char* out) { std::snprintf(out, 32, "%s", e->Chord.name); }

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

PENDING void Lane_SetDefault(ArpEngine*, int8_t, int8_t) {}
PENDING void Lane_SetAll(ArpEngine*, int8_t, int8_t, int8_t) {}
PENDING void Lane_Transpose(ArpEngine*, int8_t, int8_t, int8_t) {}
PENDING void Lane_Flip(ArpEngine*, int8_t) {}
PENDING void Lane_CollapsePolyMask(ArpEngine*, uint32_t) {}
PENDING void Lane_ClearGateLane(ArpEngine*, uint32_t) {}

PENDING void Chain_Copy(ArpEngine*, int8_t) {}
PENDING void Chain_Cut(ArpEngine*, int8_t) {}
PENDING void Chain_Paste(ArpEngine*, int8_t) {}
PENDING void Chain_Insert(ArpEngine*, int8_t, uint8_t) {}
PENDING void Chain_Delete(ArpEngine*, int8_t, uint8_t) {}
PENDING void Chain_Init(ArpEngine*, int8_t, uint8_t) {}
PENDING void Chain_CopyFrom(ArpEngine*, int8_t, int8_t) {}
PENDING void Chain_Swap(ArpEngine*, int8_t, int8_t) {}

PENDING void Bank_Init(ArpEngine*, uint8_t) {}
PENDING void Program_Copy(ArpEngine*, int8_t) {}
PENDING void Program_Cut(ArpEngine*, int8_t) {}
PENDING void Program_Paste(ArpEngine*, int8_t) {}
PENDING void Program_Insert(ArpEngine*, int8_t, uint8_t) {}
PENDING void Program_Delete(ArpEngine*, int8_t, uint8_t) {}
PENDING void Program_Init(ArpEngine*, int8_t, uint8_t, uint8_t) {}
PENDING void Program_CopyFrom(ArpEngine*, int8_t, int8_t, const ArpEngine*) {}
PENDING void Program_Swap(ArpEngine*, int16_t, int16_t) {}
PENDING void Page_Copy(ArpEngine*, int8_t, int8_t) {}
PENDING void Page_Paste(ArpEngine*, int8_t, int8_t) {}
PENDING void Page_Init(ArpEngine*, int8_t, int8_t) {}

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
