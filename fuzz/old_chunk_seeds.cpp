// Seeds of the converter and preset-file targets: banks and program records of every format
// version, made from their layouts, bare and inside preset-file headers.
#include "fuzz/old_chunk_seeds.h"

#include "core/persist/bank_chunk.h"
#include "core/persist/convert.h"
#include "core/persist/tests/old_chunks.h"
#include "fuzz/fuzz_support.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Shifts run 24, 16, 8, 0, so the most significant byte goes first: 20306 is 0x4F52 and gives 00
// 00 4F 52.
void PutBE(Bytes& b, int32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(uint32_t(v) >> shift));
}

// Builds a header of exactly length bytes, to which the caller appends the chunk. A length below
// 32 would make the resize cut into fields already written.
Bytes PresetHeader(const char* fxMagic, int32_t version, int32_t length)
{
    Bytes b;
    PutTag(b, "CcnK");
    PutBE(b, 0);
    PutTag(b, fxMagic);
    PutBE(b, version);
    PutTag(b, "Nmbl");
    PutBE(b, 20306);
    PutBE(b, version == 2 ? 128 : 576);
    // Seven fields of four bytes make 28, zeros fill up to the last four, and the final PutBE
    // completes the length: for 160, zeros at 28 to 155 and the last field at 156.
    b.resize(size_t(length - 4), 0);
    PutBE(b, 0);
    return b;
}

void Save(const std::filesystem::path& dir, const std::string& name, const Bytes& bytes)
{
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

// Collects all banks and programs first, then writes each one twice: bare for the convert target,
// and behind a preset header for the file reader.
void Seeds_WriteOldChunks(const std::filesystem::path& top)
{
    std::vector<std::pair<std::string, Bytes>> banks, programs;

    std::vector<V8Record> v8(64);
    for (int i = 0; i < 64; i++)
        v8[size_t(i)].name("Old program", 11);
    // A version 8 bank is its 64 records end to end, so one record alone serves as the program
    // seed.
    Bytes v8Bank;
    for (const V8Record& r : v8)
        Append(v8Bank, r.b);
    banks.push_back({"v08", v8Bank});
    programs.push_back({"v08", v8[0].b});
    for (int8_t version = 9; version <= 15; version++)
    {
        // Version 15 alone in this loop gets 128 programs; 9 to 14 get 64.
        UntaggedBank bank(version, version == 15 ? 128 : 64);
        bank.bank(Par::NumChains) = 4;
        banks.push_back({"v" + std::to_string(version), bank.bytes()});
        programs.push_back({"v" + std::to_string(version), bank.programs[0].b});
    }
    V16Bank v16;
    banks.push_back({"v16", v16.bytes(false)});
    banks.push_back({"v16-prefixed", v16.bytes(true)});
    programs.push_back({"v16", v16.programs[0].bytes()});

    // Version 17 as the converters write it, and as the bank writer does.
    auto chunk = std::make_unique<BankChunk>();
    Bytes v16Bytes = v16.bytes(false);
    // The conversion works in place: the chunk takes the version 16 bytes and their length, and
    // the result is read back from it.
    std::memset(chunk.get(), 0, sizeof(BankChunk));
    std::memcpy(chunk->data, v16Bytes.data(), v16Bytes.size());
    chunk->length = int32_t(v16Bytes.size());
    int32_t position = 0;
    Convert_Bank(chunk.get(), &position);
    banks.push_back({"v17-converted", Bytes(chunk->data, chunk->data + chunk->length)});
    ArpEngine* engine = Fuzz_FreshEngine();
    // Cleared so that no length or bytes of the converted bank carry over.
    std::memset(chunk.get(), 0, sizeof(BankChunk));
    Bank_GetChunk(engine, chunk.get());
    if (chunk->length > 0) banks.push_back({"v17", Bytes(chunk->data, chunk->data + chunk->length)});
    std::memset(chunk.get(), 0, sizeof(BankChunk));
    Program_GetChunk(engine, chunk.get(), 0);
    if (chunk->length > 0) programs.push_back({"v17", Bytes(chunk->data, chunk->data + chunk->length)});

    // The convert targets read from 0, or from behind a header when the first byte is odd.
    for (const auto& [name, bytes] : banks)
    {
        Save(top / "convert_bank", name, bytes);
        Bytes file = PresetHeader("FBCh", 2, 160);
        Append(file, bytes);
        Save(top / "fxb_read", name, file);
    }
    for (const auto& [name, bytes] : programs)
    {
        Save(top / "convert_program", name, bytes);
        Bytes file = PresetHeader("FPCh", 1, 60);
        Append(file, bytes);
        Save(top / "fxp_read", name, file);
    }
}
