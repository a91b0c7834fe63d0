/*
 * Checks the run-length code both ways: against a table, in a round trip, and where the buffer or
 * the input ends too soon. In the code F0 opens a group of F0, value and count, and other bytes
 * stand for themselves. The compress helper fills the global RleScratch, from which RLE_Compress
 * takes its input, while expand passes a pointer and a length. Both copy the result from a static
 * chunk that outlives the call, so a refusal must set its length to 0 or the former result would
 * show.
 */
#include "core/persist/rle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes repeat(uint8_t b, size_t n)
{
    return Bytes(n, b);
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool compress(const Bytes& in, Bytes* out)
{
    // Drops what an earlier test left. The input has to fit RleScratch.data, as the copy does not
    // check it.
    RleScratch = {};
    std::copy(in.begin(), in.end(), RleScratch.data);
    RleScratch.length = int32_t(in.size());
    static BankChunk coded;
    bool ok = RLE_Compress(&coded);
    out->assign(coded.data, coded.data + coded.length);
    return ok;
}

// The input lives in a heap block of exactly its size, so a read past it is caught.
bool expand(const Bytes& in, Bytes* out)
{
    // An empty input gets a block of one byte, but the length passed on is still 0.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[in.size() + (in.empty() ? 1 : 0)]);
    std::copy(in.begin(), in.end(), exact.get());
    static BankChunk plain;
    bool ok = RLE_Expand(&plain, exact.get(), int32_t(in.size()));
    out->assign(plain.data, plain.data + plain.length);
    return ok;
}

} // namespace

TEST(RunLengthCode, CodesRunsEscapesAndLiteralsAsTheTableGives)
{
    // The count is one byte, so runs are cut at 255: 300 is 255 + 45 (0x2D), and 256 leaves one
    // byte that is written plain. A pair is coded as a run although that takes three bytes, and a
    // lone F0 needs a group because a bare one would open it.
    struct Row
    {
        const char* what;
        Bytes plain, coded;
    } rows[] = {
        {"a run of three", {5, 5, 5}, {0xF0, 5, 3}},
        {"a single byte", {7}, {7}},
        {"a single escape byte", {0xF0}, {0xF0, 0xF0, 1}},
        {"two escape bytes", {0xF0, 0xF0}, {0xF0, 0xF0, 2}},
        {"a run of 256", repeat(0x41, 256), {0xF0, 0x41, 0xFF, 0x41}},
        {"a run of 300", repeat(0x41, 300), {0xF0, 0x41, 0xFF, 0xF0, 0x41, 0x2D}},
        {"literals between runs", {1, 2, 2, 3}, {1, 0xF0, 2, 2, 3}},
        {"nothing", {}, {}},
    };
    for (const Row& r : rows)
    {
        Bytes coded, plain;
        EXPECT_TRUE(compress(r.plain, &coded)) << r.what;
        EXPECT_EQ(coded, r.coded) << r.what;
        EXPECT_TRUE(expand(r.coded, &plain)) << r.what;
        EXPECT_EQ(plain, r.plain) << r.what;
    }
}

TEST(RunLengthCode, ARunOfCountZeroExpandsToNothing)
{
    Bytes plain;
    EXPECT_TRUE(expand({0xF0, 0x41, 0x00}, &plain));
    EXPECT_TRUE(plain.empty());
    // The group's three bytes are consumed without output, so the 8 behind it is read as a
    // literal.
    EXPECT_TRUE(expand({9, 0xF0, 0x41, 0x00, 8}, &plain));
    EXPECT_EQ(plain, (Bytes{9, 8}));
}

TEST(RunLengthCode, RecodingAnExpandedImageGivesTheSameCode)
{
    Bytes image;
    for (int i = 0; i < 5000; ++i)
        image.push_back(uint8_t((i / 7) % 3 == 0 ? 0xF0 : (i * 37 / 11) & 0xFF));
    // Both tails need several groups: 3000 = 11 x 255 + 195 and 600 = 2 x 255 + 90.
    image = image + repeat(0, 3000) + repeat(0xF0, 600);
    Bytes coded, plain, again;
    ASSERT_TRUE(compress(image, &coded));
    ASSERT_TRUE(expand(coded, &plain));
    EXPECT_EQ(plain, image);
    ASSERT_TRUE(compress(plain, &again));
    EXPECT_EQ(again, coded);
}

// Regression: an expansion that passes the 80,000-byte buffer, or a code cut off inside
// a run, was written past the buffer or read past the input.
TEST(RunLengthCode, RefusesAnExpansionThatWouldPassTheBuffer)
{
    Bytes code;
    for (int i = 0; i < 313; ++i) // 313 x 255 = 79,815 bytes fit
        code = code + Bytes{0xF0, 0x11, 0xFF};
    Bytes plain;
    EXPECT_TRUE(expand(code, &plain));
    EXPECT_EQ(plain.size(), 79815u);
    // 79,815 + 185 fills the buffer to the last byte, which is still allowed.
    EXPECT_TRUE(expand(code + repeat(0x22, 185), &plain));
    EXPECT_EQ(plain.size(), 80000u);

    EXPECT_FALSE(expand(code + repeat(0x22, 186), &plain));
    EXPECT_TRUE(plain.empty());
    // A run that would end at 80,070 is refused whole, not cut to the room left.
    EXPECT_FALSE(expand(code + Bytes{0xF0, 0x11, 0xFF}, &plain));
    EXPECT_TRUE(plain.empty());
}

TEST(RunLengthCode, RefusesACodeThatEndsInsideARun)
{
    Bytes plain;
    // The count is missing here, and below the value too. The literals 1 and 2, already read, are
    // not handed out.
    EXPECT_FALSE(expand({1, 2, 0xF0, 0x41}, &plain));
    EXPECT_TRUE(plain.empty());
    EXPECT_FALSE(expand({0xF0}, &plain));
    EXPECT_TRUE(plain.empty());
}

TEST(RunLengthCode, RefusesACompressionThatWouldPassTheBuffer)
{
    // F0, 01, F0, 01, ...: each escape byte takes three bytes, each 01 one.
    auto alternating = [](size_t n)
    {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i)
            b[i] = i % 2 ? 0x01 : 0xF0;
        return b;
    };
    Bytes coded;
    // 20,000 x 3 + 20,000 x 1 = 80,000. The next byte is an F0 and would make it 80,003.
    EXPECT_TRUE(compress(alternating(40000), &coded));
    EXPECT_EQ(coded.size(), 80000u);
    EXPECT_FALSE(compress(alternating(40001), &coded));
    EXPECT_TRUE(coded.empty());

    RleScratch.length = kBankChunkCapacity + 1;
    static BankChunk out;
    // A leftover length shows that the refusal resets it.
    out.length = 5;
    EXPECT_FALSE(RLE_Compress(&out));
    EXPECT_EQ(out.length, 0);
    // RleScratch is global, so the impossible length must not stay behind.
    RleScratch.length = 0;
}
