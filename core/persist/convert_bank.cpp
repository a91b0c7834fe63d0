// Converters of older bank chunks, versions 8 to 16, into the version-17 bank.
#include "core/params/param_def.h"
#include "core/persist/convert.h"
#include "core/persist/convert_io.h"
#include "core/persist/convert_steps.h"

#include <cstring>

namespace
{
constexpr int32_t kOldBankPrograms = 64; // versions 8 to 14
constexpr int32_t kChainParamsV16 = 4;   // "chnp" before Next_Chain

using ProgramStep = void (*)(BankChunk*, const BankChunk*, int32_t);

// Moves the chunk's valid bytes into old and starts the new chunk with the prefix.
void Step_Begin(BankChunk* chunk, BankChunk* old)
{
    NewChunk_Clear(old);
    int32_t size = OldChunk_Size(chunk);
    std::memcpy(old->data, chunk->data, size_t(size));
    old->length = size;
    NewChunk_Clear(chunk);
    NewChunk_PutTag(chunk, "tffp");
    NewChunk_PutInt32(chunk, 65536);
}

// The version byte, bank values and chains of an untagged body, versions 9 to 15.
struct UntaggedHead
{
    int8_t b[kOldBankProgramsAt];
};

UntaggedHead UntaggedHead_Read(const BankChunk* old, int32_t position)
{
    UntaggedHead h;
    OldChunk_Read(old, position, h.b, kOldBankProgramsAt);
    return h;
}

int8_t* UntaggedHead_Chain(UntaggedHead* h, int32_t chain)
{
    return h->b + kOldChainsAt + kOldChainRecord * chain;
}

// One untagged step: the head as adjust leaves it, then programs converted by step, program
// p from old program min(p, 63).
void Untagged_Rewrite(BankChunk* chunk, int32_t position, int8_t version, void (*adjust)(UntaggedHead*),
                      ProgramStep step, int32_t programs)
{
    BankChunk old;
    Step_Begin(chunk, &old);
    UntaggedHead h = UntaggedHead_Read(&old, position);
    h.b[0] = version;
    if (adjust) adjust(&h);
    NewChunk_PutBlock(chunk, h.b, kOldBankProgramsAt);
    for (int32_t p = 0; p < programs; p++)
    {
        int32_t from = p < kOldBankPrograms ? p : kOldBankPrograms - 1;
        step(chunk, &old, position + kOldBankProgramsAt + kOldProgramRecord * from);
    }
}

// A record at offset that lies inside old and has room behind the chunk's length (plus
// extra bytes the step adds); its payload length goes to *length.
bool Record_Fits(const BankChunk* old, int64_t offset, const BankChunk* chunk, int32_t extra, int32_t* length)
{
    int32_t l = OldChunk_Int32(old, offset + 4);
    if (l < 0 || !OldChunk_Has(old, offset, int64_t(8) + l) || NewChunk_Room(chunk) < int64_t(8) + l + extra)
        return false;
    *length = l;
    return true;
}

int8_t Lowered(int8_t v)
{
    return int8_t(v - 1);
}
} // namespace

void ConvertBank_V8toV9(BankChunk* chunk, int32_t position)
{
    BankChunk old;
    Step_Begin(chunk, &old);
    int64_t at = position;
    UntaggedHead h = {};
    h.b[0] = 9;
    for (int32_t i = 1; i <= 9; i++)
        h.b[i] = OldChunk_Byte(&old, at + i);
    h.b[Par::NumChains] = OldChunk_Byte(&old, at + 17);
    h.b[Par::CurChain] = OldChunk_Byte(&old, at + 18);
    h.b[Par::ChainQuantize] = OldChunk_Byte(&old, at + 20);
    // Chain c lives in record c + 1; its four switches counted from 1 there.
    for (int32_t c = 0; c < kChainCount; c++)
    {
        int64_t record = at + int64_t(kOldBankRecordV8) * (c + 1);
        int8_t* chain = UntaggedHead_Chain(&h, c);
        for (int32_t i = 0; i < 4; i++)
        {
            int8_t v = OldChunk_Byte(&old, record + 80 + i);
            chain[i] = v < 0 ? v : Lowered(v);
        }
        for (int32_t i = 0; i < kChainSlots; i++)
            chain[4 + i] = OldChunk_Byte(&old, record + 85 + i);
    }
    NewChunk_PutBlock(chunk, h.b, kOldBankProgramsAt);
    for (int32_t p = 0; p < kOldBankPrograms; p++)
        ConvertProgram_V8toV9(chunk, &old, position + kOldBankRecordV8 * p);
}

void ConvertBank_V9toV10(BankChunk* chunk, int32_t position)
{
    Untagged_Rewrite(chunk, position, 10, nullptr, ConvertProgram_V9toV10, kOldBankPrograms);
}

void ConvertBank_V10toV11(BankChunk* chunk, int32_t position)
{
    Untagged_Rewrite(chunk, position, 11, nullptr, ConvertProgram_V10toV11, kOldBankPrograms);
}

void ConvertBank_V11toV12(BankChunk* chunk, int32_t position)
{
    Untagged_Rewrite(
        chunk, position, 12, [](UntaggedHead* h) { h->b[Par::CurChain] = Lowered(h->b[Par::CurChain]); },
        ConvertProgram_V11toV12, kOldBankPrograms);
}

void ConvertBank_V12toV13(BankChunk* chunk, int32_t position)
{
    Untagged_Rewrite(chunk, position, 13, nullptr, ConvertProgram_V12toV13, kOldBankPrograms);
}

void ConvertBank_V13toV14(BankChunk* chunk, int32_t position)
{
    Untagged_Rewrite(chunk, position, 14, nullptr, ConvertProgram_V13toV14, kOldBankPrograms);
}

void ConvertBank_V14toV15(BankChunk* chunk, int32_t position)
{
    // Program slots counted from 1 up to here; the 64 programs grow to 128.
    auto adjust = [](UntaggedHead* h)
    {
        for (int32_t c = 0; c < kChainCount; c++)
            for (int32_t i = 0; i < kChainSlots; i++)
            {
                int8_t& slot = UntaggedHead_Chain(h, c)[4 + i];
                slot = Lowered(slot);
            }
    };
    Untagged_Rewrite(chunk, position, 15, adjust, ConvertProgram_V14toV15, kProgramCount);
}

void ConvertBank_V15toV16(BankChunk* chunk, int32_t position)
{
    BankChunk old;
    Step_Begin(chunk, &old);
    UntaggedHead h = UntaggedHead_Read(&old, position);
    int32_t bankAt = NewChunk_PutHeader(chunk, "bbnk", 0);
    int32_t bodyStart = chunk->length;

    NewChunk_PutHeader(chunk, "fixp", 20);
    NewChunk_PutByte(chunk, 16);
    for (int32_t i = 1; i < 20; i++)
        NewChunk_PutByte(chunk, h.b[i]);

    // The bank-wide program values start as program 0's first 28 bytes, its version included.
    NewChunk_PutHeader(chunk, "fpgp", 28);
    NewChunk_PutBytes(chunk, &old, int64_t(position) + kOldBankProgramsAt, 28);

    for (int32_t c = 0; c < kChainCount; c++)
    {
        const int8_t* chain = UntaggedHead_Chain(&h, c);
        NewChunk_PutHeader(chunk, "chnp", kChainParamsV16);
        for (int32_t i = 0; i < kChainParamsV16; i++)
            NewChunk_PutByte(chunk, chain[i]);
        NewChunk_PutHeader(chunk, "chns", kChainSlots);
        for (int32_t i = 0; i < kChainSlots; i++)
            NewChunk_PutByte(chunk, chain[4 + i]);
    }
    for (int32_t p = 0; p < kProgramCount; p++)
        ConvertProgram_V15toV16(chunk, &old, position + kOldBankProgramsAt + kOldProgramRecord * p);
    NewChunk_SetInt32(chunk, bankAt, chunk->length - bodyStart);
}

void ConvertBank_V16toV17(BankChunk* chunk, int32_t position)
{
    BankChunk old;
    Step_Begin(chunk, &old);
    int64_t at = position;
    // A missing (or overlong) "bbnk", "fixp" or "fpgp" ends the step with what is written;
    // the reader then reports the record it misses.
    if (!OldChunk_TagIs(&old, at, "bbnk")) return;
    int32_t bankAt = NewChunk_PutHeader(chunk, "bbnk", 0);
    int32_t bodyStart = chunk->length;
    at += 8;

    int32_t length = 0;
    if (!OldChunk_TagIs(&old, at, "fixp") || !Record_Fits(&old, at, chunk, 0, &length)) return;
    NewChunk_PutHeader(chunk, "fixp", length);
    const int64_t fixp = at + 8;
    for (int32_t i = 0; i < length; i++)
    {
        int8_t b = OldChunk_Byte(&old, fixp + i);
        if (i == Par::PatchVer)
            b = 17;
        else if (i == Par::MidiInChannel || i == Par::MidiOutChannel)
            b = Lowered(b);
        else if (i == Par::ArpMode) // joined from two switches, which stay
            b = OldChunk_Byte(&old, fixp + 3) == 1 ? 1 : OldChunk_Byte(&old, fixp + 4) == 1 ? 2 : 0;
        else if (i == Par::CurChain && b < -1)
            b = -1;
        NewChunk_PutByte(chunk, b);
    }
    at += 8 + int64_t(length);

    if (!OldChunk_TagIs(&old, at, "fpgp") || !Record_Fits(&old, at, chunk, 0, &length)) return;
    NewChunk_PutBytes(chunk, &old, at, 8 + length);
    at += 8 + int64_t(length);

    for (;;)
    {
        bool chnp = OldChunk_TagIs(&old, at, "chnp");
        if (!chnp && !OldChunk_TagIs(&old, at, "chns")) break;
        bool widen = chnp && OldChunk_Int32(&old, at + 4) == kChainParamsV16;
        if (!Record_Fits(&old, at, chunk, widen ? 1 : 0, &length)) break;
        if (widen)
        {
            NewChunk_PutHeader(chunk, "chnp", kChainParamsV16 + 1);
            NewChunk_PutBytes(chunk, &old, at + 8, kChainParamsV16);
            NewChunk_PutByte(chunk, -1); // Next_Chain: none
        }
        else
            NewChunk_PutBytes(chunk, &old, at, 8 + length);
        at += 8 + int64_t(length);
    }

    // The first record that is no program ends the body; what follows is dropped.
    while (OldChunk_TagIs(&old, at, "prog"))
    {
        int32_t l = OldChunk_Int32(&old, at + 4);
        if (l < 0) break;
        ConvertProgram_V16toV17(chunk, &old, int32_t(at));
        at += 8 + int64_t(l);
    }
    NewChunk_SetInt32(chunk, bankAt, chunk->length - bodyStart);
}

int32_t Convert_Bank(BankChunk* chunk, int32_t* position)
{
    using Step = void (*)(BankChunk*, int32_t);
    static const Step steps[] = {ConvertBank_V8toV9,   ConvertBank_V9toV10,  ConvertBank_V10toV11,
                                 ConvertBank_V11toV12, ConvertBank_V12toV13, ConvertBank_V13toV14,
                                 ConvertBank_V14toV15, ConvertBank_V15toV16, ConvertBank_V16toV17};
    const int64_t p = *position;
    int64_t at = p;
    int8_t version = 0;
    if (OldChunk_TagIs(chunk, p, "tffp"))
    {
        at = p + kConvertPrefixLength;
        // Behind the prefix a tagged body has its version in the first "fixp" byte.
        version =
            OldChunk_TagIs(chunk, at, "bbnk") ? OldChunk_Byte(chunk, at + 16) : OldChunk_Byte(chunk, at);
    }
    else if (OldChunk_Byte(chunk, p) == 8)
        version = 8;
    else if (OldChunk_TagIs(chunk, p, "bbnk"))
        version = OldChunk_Byte(chunk, p + 16);
    else
        return 0;

    // A bank version byte of 0 stands for the version of its first program record.
    if (version == 0)
    {
        version = OldChunk_Byte(chunk, at + kOldBankProgramsAt);
        if (version < 9) return 0;
    }
    *position = int32_t(at);
    if (version < 8 || version > 16) return version;
    for (int32_t v = version; v <= 16; v++)
    {
        steps[v - 8](chunk, *position);
        *position = kConvertPrefixLength;
    }
    return version;
}
