// Converters of older program records, versions 8 to 16, into the version-17 record.
#include "core/params/param_def.h"
#include "core/persist/convert.h"
#include "core/persist/convert_io.h"
#include "core/persist/convert_steps.h"

#include <cstring>
#include <initializer_list>

namespace
{
// Untagged record, versions 10 to 15 (version 9 keeps its lanes at 25).
constexpr int32_t kLanesAt = 89;
constexpr int32_t kLanesAtV9 = 25;
constexpr int32_t kNameAt = 537;
constexpr int32_t kNameBytes = 48;
constexpr int32_t kLaneBytes = 64;
constexpr int32_t kLaneAt(int32_t lane)
{
    return kLanesAt + kLaneBytes * lane;
}

// Version-8 record.
constexpr int32_t kV8NameLength = 150;
constexpr int32_t kV8Name = 151;
constexpr int32_t kV8Params = 210; // what becomes parameters 40..62
constexpr int32_t kV8Lanes = 256;  // five lanes

struct OldRecord
{
    int8_t b[kOldProgramRecord];
};

// The 48 name bytes at offset, all zero when they do not lie wholly inside the source.
void Name_Read(const BankChunk* source, int64_t offset, int8_t* out)
{
    if (!OldChunk_Has(source, offset, kNameBytes))
    {
        std::memset(out, 0, kNameBytes);
        return;
    }
    std::memcpy(out, source->data + offset, kNameBytes);
}

OldRecord Untagged_Read(const BankChunk* source, int32_t position)
{
    OldRecord r;
    OldChunk_Read(source, position, r.b, kOldProgramRecord);
    Name_Read(source, int64_t(position) + kNameAt, r.b + kNameAt);
    return r;
}

void Untagged_Append(BankChunk* destination, const OldRecord& r)
{
    NewChunk_PutBlock(destination, r.b, kOldProgramRecord);
}

// A tagged record at offset whose payload lies inside the source and fits behind the
// destination's length; its payload length goes to *length.
bool Tagged_Fits(const BankChunk* source, int64_t offset, const BankChunk* destination, int32_t* length)
{
    int32_t l = OldChunk_Int32(source, offset + 4);
    if (l < 0 || !OldChunk_Has(source, offset, int64_t(8) + l) || NewChunk_Room(destination) < int64_t(8) + l)
        return false;
    *length = l;
    return true;
}

// The single-choice value v of a lane whose lowest value is -lowest, as a one-bit mask.
// Values the mask cannot hold become 8, the mask older banks give a value too high.
int8_t Mask_FromValue(int8_t v, int32_t lowest)
{
    int32_t bit = int32_t(v) + lowest;
    if (bit < 0 || bit > 7) return 8;
    return int8_t(uint8_t(1u << bit));
}
} // namespace

void ConvertProgram_V8toV9(BankChunk* destination, const BankChunk* source, int32_t position)
{
    int64_t at = position;
    OldRecord r = {};
    r.b[0] = 9;
    OldChunk_Read(source, at + kV8Params, r.b + 1, 23);
    OldChunk_Read(source, at + kV8Lanes, r.b + kLanesAtV9, 5 * kLaneBytes);
    // A length byte of 128 or more (negative when signed) still keeps the name whole.
    int8_t* name = r.b + kNameAt;
    Name_Read(source, at + kV8Name, name);
    int32_t length = uint8_t(OldChunk_Byte(source, at + kV8NameLength));
    name[length < kNameBytes - 1 ? length : kNameBytes - 1] = 0;
    Untagged_Append(destination, r);
}

void ConvertProgram_V9toV10(BankChunk* destination, const BankChunk* source, int32_t position)
{
    OldRecord old = Untagged_Read(source, position);
    OldRecord r = {};
    r.b[0] = 10;
    std::memcpy(r.b + 1, old.b + 1, 23);
    r.b[24] = 0;   // Input range wrap (low)
    r.b[25] = 127; // Input range wrap (high)
    std::memcpy(r.b + kLanesAt, old.b + kLanesAtV9, Lane_Count * kLaneBytes);
    std::memcpy(r.b + kNameAt, old.b + kNameAt, kNameBytes);
    Untagged_Append(destination, r);
}

void ConvertProgram_V10toV11(BankChunk* destination, const BankChunk* source, int32_t position)
{
    OldRecord old = Untagged_Read(source, position);
    OldRecord r = {};
    r.b[0] = 11;
    std::memcpy(r.b + 1, old.b + 1, 25);
    static const int8_t order[4] = {2, 3, 0, 1};
    int8_t& algorithm = r.b[10];
    if (algorithm >= 0 && algorithm <= 3) algorithm = order[algorithm];
    for (int32_t i : {18, 19}) // Force scale: key and scale
        if (r.b[i] > 0) r.b[i] = int8_t(r.b[i] + 1);
    r.b[20] = 0; // Force scale: mode
    std::memcpy(r.b + kLanesAt, old.b + kLanesAt, Lane_Count * kLaneBytes);
    // The step types read the key selects as they were before those are renumbered.
    int8_t* stepType = r.b + kLaneAt(Lane_StepType);
    int8_t* keySelect = r.b + kLaneAt(Lane_KeySelect);
    for (int32_t s = 0; s < kLaneBytes; s++)
        if (stepType[s] == 1 && keySelect[s] == 6) stepType[s] = 4;
    for (int32_t s = 0; s < kLaneBytes; s++)
        if (keySelect[s] == 6) keySelect[s] = 1;
    std::memcpy(r.b + kNameAt, old.b + kNameAt, kNameBytes);
    Untagged_Append(destination, r);
}

void ConvertProgram_V11toV12(BankChunk* destination, const BankChunk* source, int32_t position)
{
    OldRecord r = Untagged_Read(source, position);
    r.b[0] = 12;
    Untagged_Append(destination, r);
}

void ConvertProgram_V12toV13(BankChunk* destination, const BankChunk* source, int32_t position)
{
    OldRecord r = Untagged_Read(source, position);
    r.b[0] = 13;
    r.b[26] = 0; // Polyphonic octave
    int8_t* octave = r.b + kLaneAt(Lane_Octave);
    for (int32_t s = 0; s < kLaneBytes; s++)
        octave[s] = Mask_FromValue(octave[s], 3);
    Untagged_Append(destination, r);
}

void ConvertProgram_V13toV14(BankChunk* destination, const BankChunk* source, int32_t position)
{
    OldRecord r = Untagged_Read(source, position);
    r.b[0] = 14;
    r.b[27] = 0; // Polyphonic key sel.
    int8_t* keySelect = r.b + kLaneAt(Lane_KeySelect);
    for (int32_t s = 0; s < kLaneBytes; s++)
        keySelect[s] = Mask_FromValue(keySelect[s], 1);
    Untagged_Append(destination, r);
}

void ConvertProgram_V14toV15(BankChunk* destination, const BankChunk* source, int32_t position)
{
    OldRecord r = Untagged_Read(source, position);
    r.b[0] = 15;
    r.b[3] = int8_t(r.b[3] + 1); // Sync
    int8_t& scale = r.b[19];     // Force scale: scale
    static const int8_t scales[4] = {6, 3, 4, 5};
    if (scale >= 3 && scale <= 6) scale = scales[scale - 3];
    Untagged_Append(destination, r);
}

void ConvertProgram_V15toV16(BankChunk* destination, const BankChunk* source, int32_t position)
{
    OldRecord old = Untagged_Read(source, position);
    int32_t start = destination->length;
    int32_t lengthAt = NewChunk_PutHeader(destination, "prog", 0);

    int8_t block[kProgParamCount];
    block[0] = 16;
    std::memcpy(block + 1, old.b + 1, kProgParamCount - 1);
    // One missing-key value of old held substitute and octave together, three octaves a key.
    int32_t v = block[5] - 1;
    int32_t q = v / 3;
    int32_t rest = v - 3 * q;
    block[5] = int8_t(q + 1);
    block[28] = int8_t(rest == 2 ? 1 : rest == 1 ? 2 : 0);
    block[31] = 0; // Randomize velocity
    block[32] = 0; // Randomize gate per step
    NewChunk_PutHeader(destination, "prgp", kProgParamCount);
    NewChunk_PutBlock(destination, block, kProgParamCount);

    NewChunk_PutHeader(destination, "pgnm", kNameBytes);
    NewChunk_PutBlock(destination, old.b + kNameAt, kNameBytes);

    char tag[5] = "stp0";
    for (int32_t k = 0; k < Lane_Count; k++)
    {
        tag[3] = char('0' + k);
        NewChunk_PutHeader(destination, tag, kLaneBytes);
        NewChunk_PutBlock(destination, old.b + kLaneAt(k), kLaneBytes);
    }
    NewChunk_SetInt32(destination, lengthAt, destination->length - start - 8);
}

void ConvertProgram_V16toV17(BankChunk* destination, const BankChunk* source, int32_t position)
{
    int64_t at = position;
    if (!OldChunk_TagIs(source, at, "prog")) return;
    int32_t start = destination->length;
    int32_t lengthAt = NewChunk_PutHeader(destination, "prog", 0);
    at += 8;

    // A required record that is missing, or states a length passing the bytes there are,
    // ends the record unfinished; the reader then names the missing tag.
    int32_t length = 0;
    if (OldChunk_TagIs(source, at, "prgp") && Tagged_Fits(source, at, destination, &length))
    {
        NewChunk_PutHeader(destination, "prgp", length);
        if (length > 0)
        {
            NewChunk_PutByte(destination, 17);
            NewChunk_PutBytes(destination, source, at + 9, length - 1);
        }
        at += 8 + int64_t(length);

        if (OldChunk_TagIs(source, at, "pgnm") && Tagged_Fits(source, at, destination, &length))
        {
            NewChunk_PutBytes(destination, source, at, 8 + length);
            at += 8 + int64_t(length);
            while (OldChunk_Has(source, at, 4) && std::memcmp(source->data + at, "stp", 3) == 0 &&
                   Tagged_Fits(source, at, destination, &length))
            {
                NewChunk_PutBytes(destination, source, at, 8 + length);
                at += 8 + int64_t(length);
            }
        }
    }
    NewChunk_SetInt32(destination, lengthAt, destination->length - start - 8);
}

void Convert_Program(BankChunk* chunk, int32_t* position)
{
    using Step = void (*)(BankChunk*, const BankChunk*, int32_t);
    static const Step steps[] = {ConvertProgram_V8toV9,   ConvertProgram_V9toV10,  ConvertProgram_V10toV11,
                                 ConvertProgram_V11toV12, ConvertProgram_V12toV13, ConvertProgram_V13toV14,
                                 ConvertProgram_V14toV15, ConvertProgram_V15toV16, ConvertProgram_V16toV17};
    int32_t at = *position;
    int8_t version =
        OldChunk_TagIs(chunk, at, "prog") ? OldChunk_Byte(chunk, int64_t(at) + 16) : OldChunk_Byte(chunk, at);
    if (version < 8 || version > 16) return;

    // On the caller's stack: chunks of two plug-in objects may be read at the same time.
    BankChunk converted;
    for (int32_t v = version; v <= 16; v++)
    {
        NewChunk_Clear(&converted);
        steps[v - 8](&converted, chunk, at);
        NewChunk_Clear(chunk);
        std::memcpy(chunk->data, converted.data, size_t(converted.length));
        chunk->length = converted.length;
        at = 0;
    }
    *position = 0;
}
