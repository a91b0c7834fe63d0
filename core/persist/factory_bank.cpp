#include "core/engine/arp_engine.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/factory_bank_data.h"
#include "core/persist/rle.h"

#include <cstring>

void FactoryBank_Load(ArpEngine* engine)
{
    if (engine->BankLoaded) return;
    char errorText[kErrorTextLength] = {};
    std::lock_guard<std::mutex> hold(FileChunkLock);
    std::memset(FileChunk.data, 0, sizeof FileChunk.data);
    // A refused expansion keeps the defaults the engine holds.
    if (!RLE_Expand(&FileChunk, FactoryBankData, FactoryBankDataSize)) return;
    Bank_SetChunk(engine, &FileChunk, kFxbHeaderSize, errorText);
}
