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

void Bank_GetChunk(ArpEngine* engine, BankChunk* chunk);
void Program_GetChunk(ArpEngine* engine, BankChunk* chunk, int16_t program);
// errorText: a caller's buffer of kErrorTextLength; empty on success.
void Bank_SetChunk(ArpEngine* engine, BankChunk* chunk, int32_t position, char* errorText);
int32_t Program_SetChunk(ArpEngine* engine, BankChunk* chunk, int16_t program, int32_t position, uint8_t flags,
                         char* errorText);
int32_t Chunk_GetBytes(const BankChunk* chunk, void* destination, int32_t count, int32_t position);

// Loads the module's factory bank into the engine; load errors are ignored.
void FactoryBank_Load(ArpEngine* engine);
