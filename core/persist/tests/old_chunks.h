// Builders of chunks in the older formats, made byte by byte from their layouts. The tests
// and the fuzz seeds use them.
#pragma once

#include "core/params/param_def.h"
#include "core/persist/bank_chunk.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

inline void PutTag(Bytes& b, const char* tag)
{
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(tag[i]));
}

inline void Append(Bytes& to, const Bytes& from)
{
    to.reserve(to.size() + from.size());
    for (uint8_t v : from)
        to.push_back(v);
}

inline Bytes Prefix()
{
    Bytes b;
    PutTag(b, "tffp");
    Put32(b, 65536);
    return b;
}

// A tagged record: tag, little-endian length, payload.
inline Bytes Record(const char* tag, const Bytes& payload)
{
    Bytes b;
    PutTag(b, tag);
    Put32(b, int32_t(payload.size()));
    Append(b, payload);
    return b;
}

// A zeroed chunk holding bytes at offset, its length their end.
inline std::unique_ptr<BankChunk> ChunkOf(const Bytes& bytes, int32_t at = 0)
{
    auto chunk = std::make_unique<BankChunk>();
    std::memset(chunk.get(), 0, sizeof(BankChunk));
    if (!bytes.empty()) std::memcpy(chunk->data + at, bytes.data(), bytes.size());
    chunk->length = at + int32_t(bytes.size());
    return chunk;
}

inline std::unique_ptr<BankChunk> EmptyChunk()
{
    return ChunkOf({});
}

inline Bytes BytesOf(const BankChunk& chunk, int32_t at, int32_t count)
{
    return Bytes(chunk.data + at, chunk.data + at + count);
}

// Untagged program record of versions 9 to 15 (585 bytes): byte k = parameter 39 + k,
// lanes at 89 (version 9: at 25), name at 537.
struct UntaggedProgram
{
    Bytes b = Bytes(585, 0);
    explicit UntaggedProgram(int8_t version) { b[0] = uint8_t(version); }
    uint8_t& param(int32_t index) { return b[index - Par::PatchVerProg]; }
    uint8_t& lane(int32_t lane, int32_t step) { return b[(b[0] == 9 ? 25 : 89) + 64 * lane + step]; }
    void name(const char* text) { std::memcpy(b.data() + 537, text, std::strlen(text) + 1); }
};

// Version-8 record (576 bytes): name length at 150, name at 151, parameters 40..62 at 210,
// five lanes at 256; record 0 also holds the bank values, records 1..16 the chains.
struct V8Record
{
    Bytes b = Bytes(576, 0);
    V8Record() { b[0] = 8; }
    uint8_t& param(int32_t index) { return b[210 + index - Par::Steps]; }
    uint8_t& lane(int32_t lane, int32_t step) { return b[256 + 64 * lane + step]; }
    void name(const char* text, uint8_t length)
    {
        b[150] = length;
        std::memcpy(b.data() + 151, text, std::strlen(text));
    }
};

// Untagged bank of versions 9 to 15 behind the prefix: version, bank values 1..19, 16
// chains of 19 bytes at 20, the program records at 324.
struct UntaggedBank
{
    Bytes head = Bytes(324, 0);
    std::vector<UntaggedProgram> programs;

    UntaggedBank(int8_t version, int32_t count)
    {
        head[0] = uint8_t(version);
        for (int32_t p = 0; p < count; p++)
            programs.emplace_back(version);
    }
    uint8_t& bank(int32_t index) { return head[index]; }
    uint8_t& chain(int32_t c, int32_t i) { return head[20 + 19 * c + i]; }
    Bytes bytes() const
    {
        Bytes b = Prefix();
        Append(b, head);
        for (const UntaggedProgram& p : programs)
            Append(b, p.b);
        return b;
    }
};

// Version-16 program record: the tagged record with block byte 0 16.
struct V16Program
{
    Bytes block = Bytes(42, 0);
    Bytes name = Bytes(48, 0);
    Bytes lanes[6];
    V16Program()
    {
        block[0] = 16;
        for (Bytes& l : lanes)
            l.assign(64, 0);
    }
    uint8_t& param(int32_t index) { return block[index - Par::PatchVerProg]; }
    Bytes bytes() const
    {
        Bytes inner = Record("prgp", block);
        Append(inner, Record("pgnm", name));
        for (int k = 0; k < 6; k++)
        {
            char tag[5] = {'s', 't', 'p', char('0' + k), 0};
            Append(inner, Record(tag, lanes[k]));
        }
        return Record("prog", inner);
    }
};

// Version-16 bank: "fixp" of 20, "fpgp" of 28, chains with a 4-byte "chnp" and no name.
struct V16Bank
{
    Bytes fixp = Bytes(20, 0);
    Bytes fpgp = Bytes(28, 0);
    Bytes chnp[16];
    Bytes chns[16];
    std::vector<V16Program> programs = std::vector<V16Program>(128);
    Bytes between; // records between the chains and the programs

    V16Bank()
    {
        fixp[0] = 16;
        for (int c = 0; c < 16; c++)
        {
            chnp[c].assign(4, 0);
            chns[c].assign(8, 0);
        }
    }
    Bytes bytes(bool prefix) const
    {
        Bytes body = Record("fixp", fixp);
        Append(body, Record("fpgp", fpgp));
        for (int c = 0; c < 16; c++)
        {
            Append(body, Record("chnp", chnp[c]));
            Append(body, Record("chns", chns[c]));
        }
        Append(body, between);
        for (const V16Program& p : programs)
            Append(body, p.bytes());
        Bytes b = prefix ? Prefix() : Bytes();
        Append(b, Record("bbnk", body));
        return b;
    }
};
