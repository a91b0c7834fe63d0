// The run-length codec of the embedded factory bank and the process-wide chunk buffers.
// Never while processing runs: the buffers are shared by every plug-in object.
#pragma once

#include "core/persist/bank_chunk.h"

#include <cstdint>
#include <mutex>

// Preset-file import and export, and the factory bank's expansion.
extern BankChunk FileChunk;
// The second buffer of the run-length code.
extern BankChunk RleScratch;
// Held for every use of FileChunk and RleScratch: an editor imports on the UI thread while
// a host may build another plug-in object (and expand its factory bank) on another thread.
// Never taken on the audio thread.
extern std::mutex FileChunkLock;

// Codes the first length bytes of RleScratch into out from offset 0. False (out emptied)
// when the coded form would not fit.
bool RLE_Compress(BankChunk* out);

// Expands count coded bytes into out from offset 0. False when the expansion would pass
// the buffer or the input ends inside a code; never reads past count bytes.
bool RLE_Expand(BankChunk* out, const uint8_t* source, int32_t count);
