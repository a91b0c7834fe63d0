// The single steps of the converters: each reads the layout of format version n and writes
// that of version n + 1. Convert_Bank and Convert_Program chain them; they are declared
// apart so each step can be checked on its own. Never while processing runs.
//
// Format versions, as far as the steps read them:
//   8   64 untagged records of 576 bytes; record 0 holds the bank values, records 1..16
//       the chains, every record a program.
//   9   untagged bank behind the "tffp" prefix: 19 bank values, 16 chains of 19 bytes,
//       64 program records of 585 bytes.
//   10  programs gain the input wrap range.
//   11  order algorithms and force-to-scale keys renumbered, the key-select value 6 dropped.
//   12  Cur_Chain counts from 0.
//   13  octave steps become bit masks.
//   14  key-select steps become bit masks.
//   15  128 programs; chain program slots count from 0; syncs and scales renumbered.
//   16  tagged records ("bbnk", "fixp", ...); missing-key octave split off.
//   17  MIDI channels count from 0, Arp Mode joins two switches, chains gain Next_Chain
//       and names.
#pragma once

#include "core/persist/bank_chunk.h"

#include <cstdint>

// Every chunk a step writes begins with "tffp" and the little-endian number 65,536.
constexpr int32_t kConvertPrefixLength = 8;
constexpr int32_t kOldBankRecordV8 = 576;   // version-8 record, bank and program alike
constexpr int32_t kOldProgramRecord = 585;  // untagged program record, versions 9..15
constexpr int32_t kOldBankProgramsAt = 324; // first program record of an untagged bank body
constexpr int32_t kOldChainRecord = 19;     // untagged chain record
constexpr int32_t kOldChainsAt = 20;        // first chain record of an untagged bank body

// Bank steps: rewrite the chunk in place from the old body at position (the version byte;
// for the version-16 step the "bbnk" tag). The chunk then holds the prefix and the new
// body, its length the bytes written.
void ConvertBank_V8toV9(BankChunk* chunk, int32_t position);
void ConvertBank_V9toV10(BankChunk* chunk, int32_t position);
void ConvertBank_V10toV11(BankChunk* chunk, int32_t position);
void ConvertBank_V11toV12(BankChunk* chunk, int32_t position);
void ConvertBank_V12toV13(BankChunk* chunk, int32_t position);
void ConvertBank_V13toV14(BankChunk* chunk, int32_t position);
void ConvertBank_V14toV15(BankChunk* chunk, int32_t position);
void ConvertBank_V15toV16(BankChunk* chunk, int32_t position);
void ConvertBank_V16toV17(BankChunk* chunk, int32_t position);

// Program steps: read the old record at source position and append the new one at the
// destination's length. Reads stay inside the source's valid bytes, writes inside the
// destination's capacity.
void ConvertProgram_V8toV9(BankChunk* destination, const BankChunk* source, int32_t position);
void ConvertProgram_V9toV10(BankChunk* destination, const BankChunk* source, int32_t position);
void ConvertProgram_V10toV11(BankChunk* destination, const BankChunk* source, int32_t position);
void ConvertProgram_V11toV12(BankChunk* destination, const BankChunk* source, int32_t position);
void ConvertProgram_V12toV13(BankChunk* destination, const BankChunk* source, int32_t position);
void ConvertProgram_V13toV14(BankChunk* destination, const BankChunk* source, int32_t position);
void ConvertProgram_V14toV15(BankChunk* destination, const BankChunk* source, int32_t position);
void ConvertProgram_V15toV16(BankChunk* destination, const BankChunk* source, int32_t position);
void ConvertProgram_V16toV17(BankChunk* destination, const BankChunk* source, int32_t position);
