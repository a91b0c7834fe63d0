#include "core/engine/arp_engine.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/factory_bank_data.h"
#include "core/persist/rle.h"

#include <cstring>

namespace
{

// The factory bank expanded once per process, under FileChunkLock. Each engine reads its
// own copy of it: the reader may convert an older bank where it stands.
BankChunk g_Expanded;
bool g_ExpandedDone = false;
bool g_ExpandedGood = false;

} // namespace

void FactoryBank_Load(ArpEngine* engine)
{
    if (engine->BankLoaded) return;
    char errorText[kErrorTextLength] = {};
    std::lock_guard<std::mutex> hold(FileChunkLock);
    if (!g_ExpandedDone)
    {
        std::memset(g_Expanded.data, 0, sizeof g_Expanded.data);
        g_ExpandedGood = RLE_Expand(&g_Expanded, FactoryBankData, FactoryBankDataSize);
        g_ExpandedDone = true;
    }
    // A refused expansion keeps the defaults the engine holds.
    if (!g_ExpandedGood) return;
    std::memcpy(&FileChunk, &g_Expanded, sizeof FileChunk);
    Bank_SetChunk(engine, &FileChunk, kFxbHeaderSize, errorText);
}
