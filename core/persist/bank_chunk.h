// The buffer of host state, preset files and the factory bank.
#pragma once

#include <cstdint>

constexpr int32_t kBankChunkCapacity = 80000;

// Writers append at length; readers bound every read by the capacity.
struct BankChunk
{
    uint8_t data[kBankChunkCapacity];
    int32_t length;
};

constexpr int32_t kErrorTextLength = 256;

struct ArpEngine;

// Every operation here rewrites or reads the whole bank: never while processing runs (the
// host-state path holds the plug-in's lock; preset files and construction run on the UI
// thread before or outside processing).

// Append the version-17 bank (71,334 bytes for 128 programs) or one program record
// (546 bytes) at the chunk's length; bytes that would pass the buffer are dropped. They
// read the bank and change nothing in it: the version bytes are 17 in the chunk only.
void Bank_GetChunk(const ArpEngine* engine, BankChunk* chunk);
void Program_GetChunk(const ArpEngine* engine, BankChunk* chunk, int16_t program);
// errorText: a caller's buffer of kErrorTextLength; empty on success. A failed read keeps
// what it had loaded; every value read is brought into its parameter's range.
void Bank_SetChunk(ArpEngine* engine, BankChunk* chunk, int32_t position, char* errorText);
// Whether Bank_SetChunk would refuse chunk, and with which text, without touching any
// engine: the bytes are read into a process-wide scratch engine of their own (chunk itself
// is left as it is, also where an older bank would be converted). Any thread but the audio
// thread; it takes a process-wide lock of its own.
bool Bank_CheckChunk(const BankChunk* chunk, int32_t position, char* errorText);
// Returns the position behind the record read. flags bit 0: refresh the editor's program.
int32_t Program_SetChunk(ArpEngine* engine, BankChunk* chunk, int16_t program, int32_t position,
                         uint8_t flags, char* errorText);
// Copies count bytes at position and returns position + count; a read that would pass the
// capacity zeroes the first min(count, 4) bytes of destination and returns position. Any thread.
int32_t Chunk_GetBytes(const BankChunk* chunk, void* destination, int32_t count, int32_t position);

// Loads the module's factory bank into a new engine (not when a bank was read already);
// load errors are ignored. Plug-in construction only.
void FactoryBank_Load(ArpEngine* engine);
