// The host state: the whole bank as one bank chunk. The host's stream is read and written
// outside the plug-in's lock, so a slow stream never holds up processing: the lock is held
// only to load a chunk already checked, or to write the bank into the chunk.
#include "shell/plugin_shell.h"

#include <memory>
#include <new>

using namespace Steinberg;

namespace
{

// A chunk only while a state call runs: kept for the object's life it would be the largest
// part of an instance's memory, and shared by all it would need a lock across the host's stream.
std::unique_ptr<BankChunk> chunk_make()
{
    return std::unique_ptr<BankChunk>(new (std::nothrow) BankChunk());
}

} // namespace

tresult PluginShell_SetState(IPlugVST3* plug, IBStream* stream)
{
    if (!stream) return kInvalidArgument;
    std::unique_ptr<BankChunk> owned = chunk_make();
    if (!owned) return kOutOfMemory;
    BankChunk* chunk = owned.get();
    // Some hosts' streams hand over a state in pieces; only the first 80,000 bytes count.
    while (chunk->length < kBankChunkCapacity)
    {
        int32 got = 0;
        tresult r = stream->read(chunk->data + chunk->length, kBankChunkCapacity - chunk->length, &got);
        if (r != kResultOk || got <= 0) break;
        chunk->length += std::min(got, kBankChunkCapacity - chunk->length);
    }

    // The reader stops where a chunk goes bad and keeps what it had replaced; the host's
    // bad state must not cost the user the bank that is loaded, so it is refused before
    // anything is loaded.
    char error[kErrorTextLength] = "";
    if (!Bank_CheckChunk(chunk, 0, error)) return kResultFalse;
    {
        PlugLock hold(plug);
        Bank_SetChunk(plug->ArpEngine, chunk, 0, error);
        // The host loaded it: its bank and program, whose values it reads again when told.
        HostView_Loaded(&plug->mHostView, plug->ArpEngine);
    }
    plug->mHostNews.fetch_or(kHostNewsCheck, std::memory_order_relaxed);
    return error[0] == 0 ? kResultOk : kResultFalse;
}

tresult PluginShell_GetState(IPlugVST3* plug, IBStream* stream)
{
    if (!stream) return kInvalidArgument;
    std::unique_ptr<BankChunk> owned = chunk_make();
    if (!owned) return kOutOfMemory;
    BankChunk* chunk = owned.get();
    {
        PlugLock hold(plug);
        Bank_GetChunk(plug->ArpEngine, chunk);
    }
    int32_t length = std::min(std::max(chunk->length, 0), kBankChunkCapacity);
    int32_t done = 0;
    while (done < length)
    {
        int32 wrote = 0;
        if (stream->write(chunk->data + done, length - done, &wrote) != kResultOk || wrote <= 0)
            return kResultFalse; // a project saved without its bank must not look saved
        done += wrote;
    }
    return kResultOk;
}
