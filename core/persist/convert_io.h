// Bounded byte access for the converters of older chunks. An old chunk is outside data:
// every read is bounded by the bytes the chunk holds (its length, at most the capacity) and
// reads zero beyond them; every write stops at the capacity instead of passing it.
#pragma once

#include "core/persist/bank_chunk.h"

#include <cstdint>
#include <cstring>

// The number of valid bytes of a chunk, whatever its length field says.
inline int32_t OldChunk_Size(const BankChunk* chunk)
{
    if (chunk->length < 0) return 0;
    return chunk->length < kBankChunkCapacity ? chunk->length : kBankChunkCapacity;
}

// True when count bytes from offset lie inside the chunk's valid bytes.
inline bool OldChunk_Has(const BankChunk* chunk, int64_t offset, int64_t count)
{
    return offset >= 0 && count >= 0 && offset + count <= OldChunk_Size(chunk);
}

inline int8_t OldChunk_Byte(const BankChunk* chunk, int64_t offset)
{
    return OldChunk_Has(chunk, offset, 1) ? int8_t(chunk->data[offset]) : int8_t(0);
}

inline bool OldChunk_TagIs(const BankChunk* chunk, int64_t offset, const char* tag)
{
    return OldChunk_Has(chunk, offset, 4) && std::memcmp(chunk->data + offset, tag, 4) == 0;
}

// A little-endian 32-bit number; 0 when it does not lie inside the chunk.
inline int32_t OldChunk_Int32(const BankChunk* chunk, int64_t offset)
{
    if (!OldChunk_Has(chunk, offset, 4)) return 0;
    const uint8_t* p = chunk->data + offset;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Empties a chunk: length 0 and every data byte 0.
inline void NewChunk_Clear(BankChunk* chunk)
{
    std::memset(chunk->data, 0, sizeof chunk->data);
    chunk->length = 0;
}

// Room left behind the chunk's length.
inline int32_t NewChunk_Room(const BankChunk* chunk)
{
    if (chunk->length < 0 || chunk->length > kBankChunkCapacity) return 0;
    return kBankChunkCapacity - chunk->length;
}

inline void NewChunk_PutByte(BankChunk* chunk, int8_t value)
{
    if (NewChunk_Room(chunk) < 1) return;
    chunk->data[chunk->length] = uint8_t(value);
    chunk->length++;
}

inline void NewChunk_SetInt32(BankChunk* chunk, int32_t offset, int32_t value)
{
    if (offset < 0 || offset > kBankChunkCapacity - 4) return;
    for (int32_t i = 0; i < 4; i++)
        chunk->data[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
}

inline void NewChunk_PutInt32(BankChunk* chunk, int32_t value)
{
    if (NewChunk_Room(chunk) < 4) return;
    NewChunk_SetInt32(chunk, chunk->length, value);
    chunk->length += 4;
}

inline void NewChunk_PutTag(BankChunk* chunk, const char* tag)
{
    for (int32_t i = 0; i < 4; i++)
        NewChunk_PutByte(chunk, int8_t(tag[i]));
}

// A record header; returns the offset of its length field for a later fill.
inline int32_t NewChunk_PutHeader(BankChunk* chunk, const char* tag, int32_t length)
{
    NewChunk_PutTag(chunk, tag);
    int32_t at = chunk->length;
    NewChunk_PutInt32(chunk, length);
    return at;
}

// Appends count bytes of block, as far as the capacity allows.
inline void NewChunk_PutBlock(BankChunk* chunk, const void* block, int32_t count)
{
    int32_t n = count < NewChunk_Room(chunk) ? count : NewChunk_Room(chunk);
    if (n <= 0) return;
    std::memcpy(chunk->data + chunk->length, block, size_t(n));
    chunk->length += n;
}

// Copies count bytes of chunk from offset to out: those inside its valid bytes, zeros for
// the rest.
inline void OldChunk_Read(const BankChunk* chunk, int64_t offset, int8_t* out, int32_t count)
{
    std::memset(out, 0, size_t(count > 0 ? count : 0));
    int64_t from = offset > 0 ? offset : 0;
    int64_t to = offset + count < OldChunk_Size(chunk) ? offset + count : OldChunk_Size(chunk);
    if (from < to) std::memcpy(out + (from - offset), chunk->data + from, size_t(to - from));
}

// Copies count bytes of source from offset (zeros beyond its valid bytes) to the end of chunk.
inline void NewChunk_PutBytes(BankChunk* chunk, const BankChunk* source, int64_t offset, int32_t count)
{
    int8_t block[1024];
    while (count > 0)
    {
        int32_t n = count < int32_t(sizeof block) ? count : int32_t(sizeof block);
        OldChunk_Read(source, offset, block, n);
        NewChunk_PutBlock(chunk, block, n);
        offset += n;
        count -= n;
    }
}

inline void NewChunk_PutZeros(BankChunk* chunk, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        NewChunk_PutByte(chunk, 0);
}
