// A walker of the version-17 records the converters write: it checks their order and tags
// and gives the offsets of their payloads.
#pragma once

#include "core/persist/tests/old_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Offsets of the records of a version-17 program or bank as the converters write them;
// walking them checks the order and the tags.
struct V17Program
{
    int32_t at = -1, block = -1, name = -1, lanes[6] = {-1, -1, -1, -1, -1, -1};
    int32_t end = -1;
};

inline std::string TagAt(const BankChunk& c, int32_t at)
{
    if (at < 0 || at + 4 > kBankChunkCapacity) return "";
    return std::string(reinterpret_cast<const char*>(c.data + at), 4);
}

inline int32_t LengthAt(const BankChunk& c, int32_t at)
{
    int32_t v;
    std::memcpy(&v, c.data + at + 4, 4);
    return v;
}

inline V17Program WalkProgram(const BankChunk& c, int32_t at)
{
    V17Program p;
    p.at = at;
    EXPECT_EQ(TagAt(c, at), "prog");
    EXPECT_EQ(LengthAt(c, at), 538);
    at += 8;
    EXPECT_EQ(TagAt(c, at), "prgp");
    EXPECT_EQ(LengthAt(c, at), 42);
    p.block = at + 8;
    at += 8 + 42;
    EXPECT_EQ(TagAt(c, at), "pgnm");
    p.name = at + 8;
    at += 8 + 48;
    for (int k = 0; k < 6; k++)
    {
        EXPECT_EQ(TagAt(c, at), std::string("stp") + char('0' + k));
        p.lanes[k] = at + 8;
        at += 8 + 64;
    }
    p.end = at;
    return p;
}

struct V17Bank
{
    int32_t fixp = -1, fpgp = -1, fpgpLength = -1;
    int32_t chnp[16] = {}, chnpLength[16] = {}, chns[16] = {};
    std::vector<V17Program> programs;
    int32_t end = -1;
};

// Walks a converted bank from its "bbnk" tag: "fixp", "fpgp", 16 chains, then programs.
inline V17Bank WalkBank(const BankChunk& c, int32_t at)
{
    V17Bank b;
    EXPECT_EQ(TagAt(c, at), "bbnk");
    int32_t bodyEnd = at + 8 + LengthAt(c, at);
    at += 8;
    EXPECT_EQ(TagAt(c, at), "fixp");
    b.fixp = at + 8;
    at += 8 + LengthAt(c, at);
    EXPECT_EQ(TagAt(c, at), "fpgp");
    b.fpgp = at + 8;
    b.fpgpLength = LengthAt(c, at);
    at += 8 + b.fpgpLength;
    for (int ch = 0; ch < 16; ch++)
    {
        EXPECT_EQ(TagAt(c, at), "chnp");
        b.chnp[ch] = at + 8;
        b.chnpLength[ch] = LengthAt(c, at);
        at += 8 + b.chnpLength[ch];
        EXPECT_EQ(TagAt(c, at), "chns");
        b.chns[ch] = at + 8;
        at += 8 + LengthAt(c, at);
    }
    while (at < bodyEnd && TagAt(c, at) == "prog")
    {
        b.programs.push_back(WalkProgram(c, at));
        at = b.programs.back().end;
    }
    EXPECT_EQ(at, bodyEnd);
    b.end = at;
    return b;
}
