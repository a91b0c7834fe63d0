// The version-17 bank chunk: tagged records (4 ASCII characters, a little-endian 32-bit
// length, the payload), each payload a whole storage array of the engine.
//
// Format versions: 8..15 untagged (converted on reading), 16 the first tagged layout,
// 17 adds "chnn" chain names, a fifth chain value (Next_Chain) and 42-byte "fpgp".
#include "core/persist/bank_chunk.h"

#include "core/bank/program_edit.h"
#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/chain.h"
#include "core/engine/plug_interface.h"
#include "core/engine/program.h"
#include "core/params/param_store.h"
#include "core/persist/bank_limits.h"
#include "core/persist/convert.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{

constexpr int8_t kFormatVersion = 17;
constexpr int32_t kBankParamCount = 20;
constexpr int32_t kChainParamCount = 5;

// --- writing: appends at length; bytes that would pass the buffer are dropped.

void put_bytes(BankChunk* chunk, const void* source, int32_t count)
{
    if (chunk->length < 0) chunk->length = 0;
    int32_t room = kBankChunkCapacity - chunk->length;
    if (count > room) count = room;
    if (count <= 0) return;
    std::memcpy(chunk->data + chunk->length, source, size_t(count));
    chunk->length += count;
}

void put_u32(BankChunk* chunk, uint32_t v)
{
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    put_bytes(chunk, bytes, 4);
}

void put_record(BankChunk* chunk, const char* tag, const void* payload, int32_t count)
{
    put_bytes(chunk, tag, 4);
    put_u32(chunk, uint32_t(count));
    put_bytes(chunk, payload, count);
}

// A container's length counts the bytes behind its own header.
int32_t open_container(BankChunk* chunk, const char* tag)
{
    int32_t start = chunk->length < 0 ? 0 : chunk->length;
    put_bytes(chunk, tag, 4);
    put_u32(chunk, 0);
    return start;
}

void close_container(BankChunk* chunk, int32_t start)
{
    if (start + 8 > chunk->length) return;
    const uint32_t v = uint32_t(chunk->length - start - 8);
    for (int32_t i = 0; i < 4; ++i)
        chunk->data[start + 4 + i] = uint8_t(v >> (8 * i));
}

// --- reading: bounded by the capacity; reads past it give zeros.

struct Header
{
    char tag[4];
    int32_t length;
};

int32_t read_header(const BankChunk* chunk, int32_t position, Header* h)
{
    uint8_t len[4];
    position = Chunk_GetBytes(chunk, h->tag, 4, position);
    position = Chunk_GetBytes(chunk, len, 4, position);
    h->length =
        int32_t(uint32_t(len[0]) | uint32_t(len[1]) << 8 | uint32_t(len[2]) << 16 | uint32_t(len[3]) << 24);
    return position;
}

bool is_tag(const Header& h, const char* tag)
{
    return std::memcmp(h.tag, tag, 4) == 0;
}

bool tag_at(const BankChunk* chunk, int32_t position, const char* tag)
{
    char found[4];
    Chunk_GetBytes(chunk, found, 4, position);
    return std::memcmp(found, tag, 4) == 0;
}

// A skip that leaves the buffer (or goes back) ends at the buffer's end, so the records
// behind read as missing.
int32_t skip(int32_t position, int32_t count)
{
    if (count < 0 || int64_t(position) + count > kBankChunkCapacity) return kBankChunkCapacity;
    return position + count;
}

// Copies min(length, size) payload bytes into destination and skips the rest.
int32_t read_payload(const BankChunk* chunk, int32_t position, const Header& h, void* destination,
                     int32_t size)
{
    int32_t n = h.length < size ? h.length : size;
    if (n < 0) n = 0;
    position = Chunk_GetBytes(chunk, destination, n, position);
    return skip(position, h.length - n);
}

void set_error(char* errorText, const char* text)
{
    std::snprintf(errorText, kErrorTextLength, "%s", text);
}

bool missing_record(char* errorText, const char* tag)
{
    std::snprintf(errorText, kErrorTextLength, "error loading bank:\nBank_SetChunk: %s chunk not found", tag);
    return false;
}

PlugInterface* notified_plug(const ArpEngine* engine)
{
    return engine->EngineIndex == 0 ? engine->Plug : nullptr;
}

// The version-17 form needs no converter: "bbnk" (possibly behind the "tffp" prefix)
// with version 17 as the first "fixp" byte. Position moves to the "bbnk" tag.
bool is_current_bank(const BankChunk* chunk, int32_t* position)
{
    int32_t p = *position;
    if (tag_at(chunk, p, "tffp")) p += 8;
    int8_t version = 0;
    if (!tag_at(chunk, p, "bbnk") || Chunk_GetBytes(chunk, &version, 1, p + 16) == p + 16 ||
        version != kFormatVersion)
        return false;
    *position = p;
    return true;
}

// Programs behind the last one read become copies of one initial program.
void init_missing_programs(ArpEngine* engine)
{
    const int32_t first = engine->BankParams[Par::NumPrograms] + 8;
    if (first >= kProgramCount) return;
    Program_Init(engine, int8_t(first), 0, 0);
    for (int32_t q = first + 1; q < kProgramCount; ++q)
    {
        Program_CopyFrom(engine, int8_t(q), int8_t(first), engine);
        std::snprintf(engine->ProgNames[q], kNameLength, "Program %02d", q + 1);
    }
}

// Selection, chain and page state follow the new bank.
void apply_loaded_bank(ArpEngine* engine)
{
    PlugInterface* plug = notified_plug(engine);
    Program_Select(engine, engine->BankParams[Par::CurProgram], 0);

    engine->ActiveChain = engine->BankParams[Par::CurChain];
    if (engine->ActiveChain >= 0) engine->ChainSwitchRequest = 1;
    engine->ArpModeSeen = engine->BankParams[Par::ArpMode];

    const int32_t chains = Param_Get(engine, Par::NumChains, engine->ActiveProgram, 0);
    if (plug) plug->GUI_UpdateParam(Par::NumChains);
    if (engine->BankParams[Par::CurChain] > chains - 1)
    {
        engine->BankParams[Par::CurChain] = int8_t(chains - 1);
        Chain_OnSelect(engine);
        if (plug) plug->GUI_UpdateParam(Par::CurChain);
    }

    Page_Reset(engine);

    engine->BankParams[Par::NumPrograms] = 120;
    if (plug)
    {
        plug->GUI_UpdateGlobals();
        plug->GUI_UpdateProgram();
        plug->GUI_UpdateChains();
    }
}

// Reads every record of the bank behind the "bbnk" tag at position; false on an error.
bool read_bank_records(ArpEngine* engine, BankChunk* chunk, int32_t position, char* errorText)
{
    Header h;
    position = read_header(chunk, position, &h);
    if (!is_tag(h, "bbnk")) return missing_record(errorText, "bbnk");

    position = read_header(chunk, position, &h);
    if (!is_tag(h, "fixp")) return missing_record(errorText, "fixp");
    position = read_payload(chunk, position, h, engine->BankParams, kBankParamCount);

    position = read_header(chunk, position, &h);
    if (!is_tag(h, "fpgp")) return missing_record(errorText, "fpgp");
    position = read_payload(chunk, position, h, engine->BankProgParams, kProgParamCount);

    for (int32_t c = 0; c < kChainCount; ++c)
    {
        position = read_header(chunk, position, &h);
        if (!is_tag(h, "chnp")) return missing_record(errorText, "chnp");
        position = read_payload(chunk, position, h, engine->ChainParams[c], kChainParamCount);

        position = read_header(chunk, position, &h);
        if (!is_tag(h, "chns")) return missing_record(errorText, "chns");
        position = read_payload(chunk, position, h, engine->ChainProgs[c], kChainSlots);

        // Converted chunks carry no names; the engine's stay.
        const int32_t record = position;
        position = read_header(chunk, position, &h);
        if (is_tag(h, "chnn"))
            position = read_payload(chunk, position, h, engine->ChainNames[c], kNameLength);
        else
            position = record;
    }

    engine->BankParams[Par::NumPrograms] = 120;
    for (int32_t p = 0; p < kProgramCount; ++p)
    {
        const bool program = tag_at(chunk, position, "prog");
        if (p > 0 && !program)
        {
            engine->BankParams[Par::NumPrograms] = int8_t(p - 8 > 8 ? p - 8 : 8);
            break;
        }
        if (program)
        {
            position = Program_SetChunk(engine, chunk, int16_t(p), position, 0, errorText);
            if (errorText[0]) return false;
        }
    }
    init_missing_programs(engine);
    return true;
}

// Conversion, records and clamping: all of a bank read that touches only the bank. False
// with errorText set when the chunk is refused.
bool read_bank(ArpEngine* engine, BankChunk* chunk, int32_t position, char* errorText)
{
    engine->BankLoaded = 1;
    errorText[0] = 0;

    int32_t version = kFormatVersion;
    if (!is_current_bank(chunk, &position)) version = Convert_Bank(chunk, &position);
    engine->PatchVer_loaded = version;
    if (version == 0)
    {
        set_error(errorText, "error loading bank:\nBank_SetChunk: Convert_Bank returned 0");
        return false;
    }

    const bool complete = read_bank_records(engine, chunk, position, errorText);
    Bank_ClampLoaded(engine);
    return complete;
}

} // namespace

int32_t Chunk_GetBytes(const BankChunk* chunk, void* destination, int32_t count, int32_t position)
{
    if (count < 0) return position;
    if (position >= 0 && int64_t(position) + count <= kBankChunkCapacity)
    {
        std::memcpy(destination, chunk->data + position, size_t(count));
        return position + count;
    }
    std::memset(destination, 0, size_t(count < 4 ? count : 4));
    return position;
}

void Program_GetChunk(const ArpEngine* engine, BankChunk* chunk, int16_t program)
{
    static const int8_t kEmpty[Lane_Count * kLaneSteps] = {};
    const bool exists = program >= 0 && program < kProgramCount;
    int8_t block[kProgParamCount] = {};
    char name[kNameLength] = {};
    if (exists)
    {
        std::memcpy(block, engine->ProgParams[program], sizeof block);
        std::memcpy(name, engine->ProgNames[program], sizeof name);
    }
    // The version goes into the chunk only: saving never changes the bank, so two saves
    // from two threads give the same bytes.
    block[0] = kFormatVersion;
    const int8_t* lanes = exists ? engine->LaneSteps[program] : kEmpty;

    const int32_t start = open_container(chunk, "prog");
    put_record(chunk, "prgp", block, kProgParamCount);
    put_record(chunk, "pgnm", name, kNameLength);
    for (int32_t k = 0; k < Lane_Count; ++k)
    {
        const char tag[5] = {'s', 't', 'p', char('0' + k), 0};
        put_record(chunk, tag, lanes + kLaneSteps * k, kLaneSteps);
    }
    close_container(chunk, start);
}

void Bank_GetChunk(const ArpEngine* engine, BankChunk* chunk)
{
    int8_t fixp[kBankParamCount];
    std::memcpy(fixp, engine->BankParams, sizeof fixp);
    fixp[Par::PatchVer] = kFormatVersion;
    const int32_t start = open_container(chunk, "bbnk");
    put_record(chunk, "fixp", fixp, kBankParamCount);
    put_record(chunk, "fpgp", engine->BankProgParams, kProgParamCount);
    for (int32_t c = 0; c < kChainCount; ++c)
    {
        put_record(chunk, "chnp", engine->ChainParams[c], kChainParamCount);
        put_record(chunk, "chns", engine->ChainProgs[c], kChainSlots);
        put_record(chunk, "chnn", engine->ChainNames[c], kNameLength);
    }
    // A foreign count left by a failed read must not reach past the 128 programs.
    int32_t count = engine->BankParams[Par::NumPrograms] + 8;
    if (count > kProgramCount) count = kProgramCount;
    for (int32_t p = 0; p < count; ++p)
        Program_GetChunk(engine, chunk, int16_t(p));
    close_container(chunk, start);
}

void Bank_SetChunk(ArpEngine* engine, BankChunk* chunk, int32_t position, char* errorText)
{
    char scratch[kErrorTextLength];
    if (!errorText) errorText = scratch;
    if (read_bank(engine, chunk, position, errorText)) apply_loaded_bank(engine);
}

bool Bank_CheckChunk(const BankChunk* chunk, int32_t position, char* errorText)
{
    // What the reader refuses depends on the bytes alone, so reading them into an engine
    // that nothing plays and nobody shows answers for the real one.
    static BankChunk bytes;
    static ArpEngine engine;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    bytes.length = chunk->length;
    std::memcpy(bytes.data, chunk->data, sizeof bytes.data);
    errorText[0] = 0;
    read_bank(&engine, &bytes, position, errorText);
    return errorText[0] == 0;
}

int32_t Program_SetChunk(ArpEngine* engine, BankChunk* chunk, int16_t program, int32_t position,
                         uint8_t flags, char* errorText)
{
    char scratch[kErrorTextLength];
    if (!errorText) errorText = scratch;
    errorText[0] = 0;
    if (program < 0 || program >= kProgramCount)
    {
        std::snprintf(errorText, kErrorTextLength, "error:\nProgram_SetChunk: no program %d", program);
        return position;
    }

    Convert_Program(chunk, &position);

    Header h;
    const char* missing = nullptr;
    position = read_header(chunk, position, &h);
    if (!is_tag(h, "prog")) missing = "prog";
    if (!missing)
    {
        position = read_header(chunk, position, &h);
        if (is_tag(h, "prgp"))
            position = read_payload(chunk, position, h, engine->ProgParams[program], kProgParamCount);
        else
            missing = "prgp";
    }
    if (!missing)
    {
        position = read_header(chunk, position, &h);
        if (is_tag(h, "pgnm"))
            position = read_payload(chunk, position, h, engine->ProgNames[program], kNameLength);
        else
            missing = "pgnm";
    }
    if (missing)
    {
        std::snprintf(errorText, kErrorTextLength, "error:\nProgram_SetChunk: %s, aProgram = %d", missing,
                      program);
        Program_ClampLoaded(engine, program);
        return position;
    }

    for (int32_t k = 0; k < Lane_Count; ++k)
    {
        const char tag[5] = {'s', 't', 'p', char('0' + k), 0};
        position = read_header(chunk, position, &h);
        if (!is_tag(h, tag))
        {
            std::snprintf(errorText, kErrorTextLength, "error:\nProgram_SetChunk: %s, aProgram =%d", tag,
                          program);
            Program_ClampLoaded(engine, program);
            return position;
        }
        // A lane record always carries 64 bytes, whatever its length says.
        position = Chunk_GetBytes(chunk, &engine->LaneSteps[program][kLaneSteps * k], kLaneSteps, position);
    }
    Program_ClampLoaded(engine, program);

    PlugInterface* plug = notified_plug(engine);
    if ((flags & 1) && plug) plug->GUI_UpdateProgram();
    return position;
}
