/*
 * Gives the fuzz targets an engine in a known state, passes the input on as a chunk or a file, and
 * checks a loaded engine against the parameter definitions. A target takes the engine from
 * Fuzz_FreshEngine, loads its input and calls Fuzz_CheckRanges, which runs Fuzz_CheckProgram on
 * each program. The engine, the chunk and the file are single static objects, so a call overwrites
 * what the one before returned.
 */
#include "fuzz/fuzz_support.h"

#include "core/bank/program_edit.h"
#include "core/engine/plug_interface.h"
#include "core/params/param_def.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// A host that is stopped and has no editor.
class QuietPlug : public PlugInterface
{
  public:
    float HostSampleRate() override { return 44100.0f; }
    float HostPosition() override { return 0.0f; }
    bool IsTransportPlaying() override { return false; }
    float HostTempo() override { return 120.0f; }
    bool QueueMidiOut(const MidiMsg&) override { return true; }
    void NotifyHostParam(int32_t) override {}
};

bool InRange(int32_t v, const ParamDef& d)
{
    // For a bit mask, min to max gives the number of bits: 0 to 3 allows four, so 15 passes and 16
    // fails. The cast to a byte makes a negative value count by its bits.
    if (d.kind == ParamKind_BitMask) return (uint8_t(v) >> (d.max - d.min + 1)) == 0;
    return v >= d.min && v <= d.max;
}

bool Terminated(const char* name)
{
    return std::memchr(name, 0, kNameLength) != nullptr;
}

} // namespace

ArpEngine* Fuzz_FreshEngine()
{
    static QuietPlug plug;
    static std::unique_ptr<ArpEngine> engine = std::make_unique<ArpEngine>();
    // The factory bank is loaded once; later calls copy that state, which is much faster.
    static std::unique_ptr<ArpEngine> loaded;
    if (!loaded)
    {
        engine->Plug = &plug;
        plug.Engine = engine.get();
        ArpEngine_Init(engine.get());
        Bank_Init(engine.get(), 0);
        FactoryBank_Load(engine.get());
        // The snapshot must be taken before any input reaches the engine, as every later reset
        // copies it.
        loaded = std::make_unique<ArpEngine>(*engine);
    }
    *engine = *loaded;
    // After the assignment these must point into this engine's own arrays. CurProgParams also
    // depends on the ActiveProgram just restored.
    engine->ProgParamsPtr = engine->ProgParams;
    engine->LaneStepsPtr = engine->LaneSteps;
    engine->ProgNamesPtr = engine->ProgNames;
    engine->ChainNamesPtr = engine->ChainNames;
    engine->CurProgParams = engine->ProgParams[engine->ActiveProgram];
    return engine.get();
}

BankChunk* Fuzz_ChunkOf(const uint8_t* data, size_t size)
{
    static BankChunk chunk;
    if (size > size_t(kBankChunkCapacity)) size = kBankChunkCapacity;
    // Clears the whole buffer, so that bytes of a longer earlier input cannot affect this run.
    std::memset(chunk.data, 0, sizeof chunk.data);
    if (size) std::memcpy(chunk.data, data, size);
    chunk.length = int32_t(size);
    return &chunk;
}

void Fuzz_CheckProgram(const ArpEngine* e, int32_t p)
{
    const int8_t* block = e->ProgParams[p];
    for (int32_t k = 1; k < kProgParamCount; ++k)
    {
        const ParamDef& d = Param_GetDef(Par::PatchVerProg + k);
        // Definitions with a max below 1 are not checked. Those of other groups are checked by
        // Fuzz_CheckRanges, in BankProgParams.
        if (d.max >= 1 && d.group == ParamGroup_Program) Fuzz_Require(InRange(block[k], d));
    }
    const bool channels = block[Par::GateLaneMode - Par::PatchVerProg] == 1;
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
    {
        // A copy, because the gate lane's limits change to 0 and 16 when this program's
        // GateLaneMode is 1; the shared definition must stay as it is. Step 0's definition serves
        // the whole lane.
        ParamDef d = Param_GetDef(Lane_StepIndex(lane, 0));
        if (lane == Lane_Gate && channels) d.min = 0, d.max = 16;
        for (int32_t s = 0; s < kLaneSteps; ++s)
            Fuzz_Require(InRange(e->LaneSteps[p][kLaneSteps * lane + s], d));
    }
    Fuzz_Require(Terminated(e->ProgNames[p]));
}

void Fuzz_CheckRanges(const ArpEngine* e)
{
    for (int32_t i = 1; i < 20; ++i)
    {
        const ParamDef& d = Param_GetDef(i);
        // A CurChain below -1 is let through; from -1 up it must fit its definition.
        if (d.max >= 1 && !(i == Par::CurChain && e->BankParams[i] < -1))
            Fuzz_Require(InRange(e->BankParams[i], d));
    }
    // The counterpart of the loop in Fuzz_CheckProgram: the same indices, but the parameters
    // outside the program group, of which the bank holds one set.
    for (int32_t k = 1; k < kProgParamCount; ++k)
    {
        const ParamDef& d = Param_GetDef(Par::PatchVerProg + k);
        if (d.max >= 1 && d.group != ParamGroup_Program) Fuzz_Require(InRange(e->BankProgParams[k], d));
    }
    for (int32_t c = 0; c < kChainCount; ++c)
    {
        for (int32_t k = 0; k < 5; ++k)
            Fuzz_Require(InRange(e->ChainParams[c][k], Param_GetDef(Par::ChainInitFlag + k)));
        for (int32_t s = 0; s < kChainSlots; ++s)
            Fuzz_Require(InRange(e->ChainProgs[c][s], Param_GetDef(Par::ChainProg1 + s)));
        Fuzz_Require(Terminated(e->ChainNames[c]));
    }
    for (int32_t p = 0; p < kProgramCount; ++p)
        Fuzz_CheckProgram(e, p);
    Fuzz_Require(e->ActiveProgram >= 0 && e->ActiveProgram < kProgramCount);
}

const char* Fuzz_FileOf(const uint8_t* data, size_t size, const char* extension)
{
    // One file per process (each target reads one kind), removed at exit.
    static const struct TempFile
    {
        // Built on the first call, so a different extension later has no effect. The process id
        // keeps fuzzers running side by side apart.
        std::string path;
        ~TempFile() { std::remove(path.c_str()); }
    } temp{"/tmp/nimbrel-fuzz-" + std::to_string(getpid()) + extension};
    std::FILE* out = std::fopen(temp.path.c_str(), "wb");
    if (!out) return nullptr;
    std::fwrite(data, 1, size, out);
    // Closing writes out the buffered bytes, so it must come before a reader opens the path.
    std::fclose(out);
    return temp.path.c_str();
}
