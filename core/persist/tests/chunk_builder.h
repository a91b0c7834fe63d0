// Builds chunks record by record for the tests, well-formed or not.
#pragma once

#include "core/persist/bank_chunk.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct ChunkBuilder
{
    std::unique_ptr<BankChunk> chunk = std::make_unique<BankChunk>();
    std::vector<int32_t> open;

    ChunkBuilder() { *chunk = {}; }

    ChunkBuilder& bytes(const void* data, int32_t n)
    {
        std::memcpy(chunk->data + chunk->length, data, size_t(n));
        chunk->length += n;
        return *this;
    }
    ChunkBuilder& u32(uint32_t v)
    {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return bytes(b, 4);
    }
    ChunkBuilder& tag(const char* t) { return bytes(t, 4); }
    // A record with a payload of n bytes, all of value fill, and the length field given.
    ChunkBuilder& record(const char* t, int32_t n, int8_t fill = 0, int64_t length = -1)
    {
        tag(t).u32(uint32_t(length < 0 ? n : length));
        std::vector<int8_t> payload(size_t(n), fill);
        return bytes(payload.data(), n);
    }
    ChunkBuilder& begin(const char* t)
    {
        open.push_back(chunk->length);
        return tag(t).u32(0);
    }
    ChunkBuilder& end()
    {
        int32_t start = open.back();
        open.pop_back();
        uint32_t v = uint32_t(chunk->length - start - 8);
        for (int i = 0; i < 4; ++i)
            chunk->data[start + 4 + i] = uint8_t(v >> (8 * i));
        return *this;
    }
    // A version-17 program record; block bytes and lanes filled with the values given.
    ChunkBuilder& program(const std::string& name, int8_t laneFill = 0, const char* laneTag3 = "stp3")
    {
        int8_t block[kProgParamCount] = {17};
        char field[kNameLength] = {};
        std::memcpy(field, name.data(), name.size());
        begin("prog").tag("prgp").u32(kProgParamCount).bytes(block, kProgParamCount);
        tag("pgnm").u32(kNameLength).bytes(field, kNameLength);
        for (int k = 0; k < 6; ++k)
        {
            const char lane[5] = {'s', 't', 'p', char('0' + k), 0};
            record(k == 3 ? laneTag3 : lane, 64, laneFill);
        }
        return end();
    }
    // The bank records in front of the programs: "bbnk" (left open), "fixp" with the given
    // bank bytes, "fpgp", 16 chains with or without names.
    ChunkBuilder& bankHead(const int8_t (&fixp)[20], bool names = true)
    {
        begin("bbnk").tag("fixp").u32(20).bytes(fixp, 20).record("fpgp", 42);
        for (int c = 0; c < kChainCount; ++c)
        {
            record("chnp", 5, -1).record("chns", 8, -1);
            if (names)
            {
                char field[kNameLength] = {};
                std::snprintf(field, sizeof field, "Loaded %d", c + 1);
                tag("chnn").u32(kNameLength).bytes(field, kNameLength);
            }
        }
        return *this;
    }
};

// Bank values of a plain loaded bank: version 17, Num. chains 8, Cur_Chain -1.
inline void DefaultFixp(int8_t (&fixp)[20])
{
    std::memset(fixp, 0, 20);
    fixp[0] = 17;
    fixp[1] = -1;
    fixp[5] = 1;
    fixp[7] = 120;
    fixp[10] = 8;
    fixp[11] = -1;
}
