// The host state: the whole bank as one bank chunk, both ways under the plug-in's lock.
#include "shell/plugin_shell.h"

#include <cstring>
#include <memory>

using namespace Steinberg;

tresult PluginShell_SetState(IPlugVST3* plug, BankChunk* chunk, IBStream* stream)
{
    if (!stream) return kInvalidArgument;
    std::lock_guard<std::mutex> hold(plug->mMutex);
    LockedCallScope scope(plug);

    chunk->length = 0;
    std::memset(chunk->data, 0, sizeof chunk->data);
    // Some hosts' streams hand over a state in pieces; only the first 80,000 bytes count.
    while (chunk->length < kBankChunkCapacity)
    {
        int32 got = 0;
        tresult r = stream->read(chunk->data + chunk->length, kBankChunkCapacity - chunk->length, &got);
        if (r != kResultOk || got <= 0) break;
        chunk->length += std::min(got, kBankChunkCapacity - chunk->length);
    }

    // The reader stops where a chunk goes bad and keeps what it had replaced; the host's
    // bad state must not cost the user the bank that is loaded, so it is put back whole.
    auto before = std::make_unique<::ArpEngine>();
    std::memcpy(before.get(), plug->ArpEngine, sizeof(::ArpEngine));
    char error[kErrorTextLength] = "";
    Bank_SetChunk(plug->ArpEngine, chunk, 0, error);
    if (error[0] == 0) return kResultOk;
    std::memcpy(plug->ArpEngine, before.get(), sizeof(::ArpEngine));
    plug->GUI_UpdateGlobals();
    plug->GUI_UpdateProgram();
    plug->GUI_UpdateChains();
    return kResultFalse;
}

tresult PluginShell_GetState(IPlugVST3* plug, BankChunk* chunk, IBStream* stream)
{
    if (!stream) return kInvalidArgument;
    std::lock_guard<std::mutex> hold(plug->mMutex);
    LockedCallScope scope(plug);

    chunk->length = 0;
    std::memset(chunk->data, 0, sizeof chunk->data);
    Bank_GetChunk(plug->ArpEngine, chunk);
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
