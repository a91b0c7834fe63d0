// FXB and FXP preset files, read and written through FileChunk.
#include "core/persist/preset_file.h"

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"
#include "core/persist/bank_chunk.h"
#include "core/persist/convert_io.h"
#include "core/persist/error_text.h"
#include "core/persist/rle.h"

#include <cstring>

// An exact match with this path makes FxbFile_WriteFileChunk and FxbFile_ReadFileChunk use
// run-length coded data; under another path the bank is stored plain.
const char kFactoryBankBuildPath[] = "/tmp/nimbrel-build/factory_bank.rle.fxb";

namespace
{
// Appends the highest byte first, whatever the byte order of the machine: 576 becomes 0, 0, 2, 64.
void PutBigEndian(BankChunk* chunk, int32_t value)
{
    for (int32_t shift = 24; shift >= 0; shift -= 8)
        NewChunk_PutByte(chunk, int8_t(uint32_t(value) >> shift));
}

// Overwrites four bytes already in the chunk and leaves its length alone; for size fields that are
// known once the data stands behind the header.
void SetBigEndian(BankChunk* chunk, int32_t offset, int32_t value)
{
    for (int32_t i = 0; i < 4; i++)
        chunk->data[offset + i] = uint8_t(uint32_t(value) >> (24 - 8 * i));
}

int32_t GetBigEndian(const BankChunk* chunk, int32_t offset)
{
    const uint8_t* p = chunk->data + offset;
    // The bytes are widened to uint32_t before the shift, so a first byte of 128 or more does not
    // shift into a sign bit.
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

// Compares raw bytes without looking at the chunk's length, so a short file must have zeros behind
// its end.
bool TagIs(const BankChunk* chunk, int32_t offset, const char* tag)
{
    return std::memcmp(chunk->data + offset, tag, 4) == 0;
}

// Both header layouts keep the plug-in id at offset 16, behind magic, size, kind and version. The
// old id is accepted for reading, while the header writers put kPlugUniqueId.
bool PluginIdIsOurs(const BankChunk* chunk)
{
    return TagIs(chunk, 16, kPlugUniqueId) || TagIs(chunk, 16, kPlugUniqueIdOld);
}

constexpr char kBankTooShort[] = "The file is too short to be a bank.";
constexpr char kProgramTooShort[] = "The file is too short to be a preset.";

// A program file's header in front of the kind of data it holds: parameters ("FxCk") or a
// chunk ("FPCh").
bool HoldsAProgram(const BankChunk* chunk)
{
    return TagIs(chunk, 8, "FPCh") || TagIs(chunk, 8, "FxCk");
}

// Writes FileChunk whole to path; the old file there stays until the new one is complete.
void File_WriteChunk(PresetFile* file, const char* path, char* errorText)
{
    if (!File_OpenForWrite(file, path, errorText)) return;
    if (File_WriteBytes(file, FileChunk.data, FileChunk.length, errorText) != FileChunk.length) return;
    File_Commit(file, errorText);
}

// Reads the whole file at path into an emptied FileChunk; false (file closed) on failure.
bool File_ReadIntoFileChunk(PresetFile* file, const char* path, char* errorText)
{
    int32_t size = File_OpenForRead(file, path, errorText);
    // Size 0 counts as failure. This test comes before the clearing, so FileChunk then still holds
    // its earlier contents.
    if (size == 0) return false;
    NewChunk_Clear(&FileChunk);
    int32_t read = File_ReadBytes(file, size, FileChunk.data, errorText);
    File_Close(file);
    if (read != size) return false;
    // Set after a complete read, so a partial read is never taken for a file of the full size.
    FileChunk.length = size;
    return true;
}

// What a failed bank import puts back: every stored value of the bank before it.
struct BankSnapshot
{
    int8_t BankParams[20];
    int8_t ChainParams[kChainCount][5];
    int8_t ChainProgs[kChainCount][kChainSlots];
    int8_t BankProgParams[kProgParamCount];
    int8_t ProgParams[kProgramCount][kProgParamCount];
    int8_t LaneSteps[kProgramCount][Lane_Count * kLaneSteps];
    char ProgNames[kProgramCount][kNameLength];
    char ChainNames[kChainCount][kNameLength];
    int32_t PatchVer_loaded;
};

// Process-wide like FileChunk, and guarded by the same lock.
BankSnapshot ImportUndo;

// The size is that of the destination field: the snapshot's in Take, the engine's in Restore. Both
// declarations must therefore agree in size, and a new stored field needs a place in the struct
// and in both functions.
#define SNAPSHOT_COPY(to, from, field) std::memcpy((to)->field, (from)->field, sizeof((to)->field))

// Runs under the PlugLock of FxbFile_LoadFileChunk, before the reader changes the engine.
void BankSnapshot_Take(BankSnapshot* s, const ArpEngine* e)
{
    SNAPSHOT_COPY(s, e, BankParams);
    SNAPSHOT_COPY(s, e, ChainParams);
    SNAPSHOT_COPY(s, e, ChainProgs);
    SNAPSHOT_COPY(s, e, BankProgParams);
    SNAPSHOT_COPY(s, e, ProgParams);
    SNAPSHOT_COPY(s, e, LaneSteps);
    SNAPSHOT_COPY(s, e, ProgNames);
    SNAPSHOT_COPY(s, e, ChainNames);
    s->PatchVer_loaded = e->PatchVer_loaded;
}

void BankSnapshot_Restore(const BankSnapshot* s, ArpEngine* e)
{
    SNAPSHOT_COPY(e, s, BankParams);
    SNAPSHOT_COPY(e, s, ChainParams);
    SNAPSHOT_COPY(e, s, ChainProgs);
    SNAPSHOT_COPY(e, s, BankProgParams);
    SNAPSHOT_COPY(e, s, ProgParams);
    SNAPSHOT_COPY(e, s, LaneSteps);
    SNAPSHOT_COPY(e, s, ProgNames);
    SNAPSHOT_COPY(e, s, ChainNames);
    // Puts back the version too, so a failed import does not leave its own number behind. The
    // caller must have read it for the error words by then.
    e->PatchVer_loaded = s->PatchVer_loaded;
}

#undef SNAPSHOT_COPY

// One program's stored values, for a failed program import.
struct ProgramSnapshot
{
    int8_t params[kProgParamCount];
    int8_t lanes[Lane_Count * kLaneSteps];
    char name[kNameLength];
};

// p indexes the engine's arrays unchecked; the caller passes it through ProgramOrFirst first.
void ProgramSnapshot_Take(ProgramSnapshot* s, const ArpEngine* e, int32_t p)
{
    std::memcpy(s->params, e->ProgParams[p], sizeof s->params);
    std::memcpy(s->lanes, e->LaneSteps[p], sizeof s->lanes);
    std::memcpy(s->name, e->ProgNames[p], sizeof s->name);
}

void ProgramSnapshot_Restore(const ProgramSnapshot* s, ArpEngine* e, int32_t p)
{
    std::memcpy(e->ProgParams[p], s->params, sizeof s->params);
    std::memcpy(e->LaneSteps[p], s->lanes, sizeof s->lanes);
    std::memcpy(e->ProgNames[p], s->name, sizeof s->name);
}

// A program the bank holds: one outside it is the first.
int32_t ProgramOrFirst(int32_t p)
{
    // Both -1 and kProgramCount give 0, so the result can index the program arrays.
    return p >= 0 && p < kProgramCount ? p : 0;
}

int32_t CurrentProgram(const ArpEngine* engine)
{
    return ProgramOrFirst(engine->ActiveProgram);
}
} // namespace

// Appends the header at the chunk's length, so the chunk must be empty for the fixed offsets to
// hold. Both size fields are provisional; FxbFile_BuildFileChunk fills them in at offsets 4 and
// 156.
void FxbHeader_Write(const ArpEngine* engine, BankChunk* chunk)
{
    NewChunk_PutTag(chunk, "CcnK");
    PutBigEndian(chunk, kFxbHeaderLength); // byteSize, filled in when the bank is behind it
    NewChunk_PutTag(chunk, "FBCh");
    PutBigEndian(chunk, 2);
    NewChunk_PutTag(chunk, kPlugUniqueId);
    PutBigEndian(chunk, kFxVersion);
    PutBigEndian(chunk, kProgramCount);
    PutBigEndian(chunk, engine->ActiveProgram);
    // Eight fields of four bytes come before this, 32 in all; 124 zeros bring the chunk size field
    // to offset 156 and the header to 160 bytes.
    NewChunk_PutZeros(chunk, 124);
    PutBigEndian(chunk, 0); // chunk size
}

void FxpHeader_Write(const ArpEngine* engine, BankChunk* chunk)
{
    FxpHeader_WriteFor(engine, chunk, CurrentProgram(engine));
}

// Seven fields of four bytes put the name at offset 28, and the padded name puts the chunk size at
// 56, where FxpFile_BuildFileChunk fills it in.
void FxpHeader_WriteFor(const ArpEngine* engine, BankChunk* chunk, int32_t program)
{
    NewChunk_PutTag(chunk, "CcnK");
    PutBigEndian(chunk, kFxpHeaderLength);
    NewChunk_PutTag(chunk, "FPCh");
    PutBigEndian(chunk, 1);
    NewChunk_PutTag(chunk, kPlugUniqueId);
    PutBigEndian(chunk, kFxVersion);
    PutBigEndian(chunk, kFxpNumParams);
    const char* name = engine->ProgNames[ProgramOrFirst(program)];
    int32_t i = 0;
    // Stops one short of the field, so at least one zero follows the name. A longer name is cut;
    // the padding below keeps the field's width the same for any name.
    for (; i < kFxpNameLength - 1 && i < kNameLength && name[i]; i++)
        NewChunk_PutByte(chunk, int8_t(name[i]));
    NewChunk_PutZeros(chunk, kFxpNameLength - i);
    PutBigEndian(chunk, 0); // chunk size
}

void FxbFile_Write(ArpEngine* engine, PresetFile* file, const char* path, char* errorText)
{
    errorText[0] = 0;
    // Held over building and writing, since FileChunk is shared by the whole process and another
    // engine could otherwise replace the bank between the two.
    std::lock_guard<std::mutex> hold(FileChunkLock);
    FxbFile_BuildFileChunk(engine);
    FxbFile_WriteFileChunk(file, path, errorText);
}

// Expects the caller to hold FileChunkLock, as FxbFile_Write does.
void FxbFile_BuildFileChunk(ArpEngine* engine)
{
    NewChunk_Clear(&FileChunk);
    {
        // The inner scope lets go of the plug-in before the sizes are set; from there on the work
        // needs FileChunk alone.
        PlugLock change(engine->Plug);
        FxbHeader_Write(engine, &FileChunk);
        Bank_GetChunk(engine, &FileChunk);
    }
    // This size leaves out the magic and itself, 8 bytes; the one at 156 leaves out the whole
    // header. A chunk of 1000 bytes gets 992 and 840.
    SetBigEndian(&FileChunk, 4, FileChunk.length - 8);
    SetBigEndian(&FileChunk, 156, FileChunk.length - kFxbHeaderLength);
}

void FxbFile_WriteFileChunk(PresetFile* file, const char* path, char* errorText)
{
    errorText[0] = 0;
    if (std::strcmp(path, kFactoryBankBuildPath) == 0)
    {
        NewChunk_Clear(&RleScratch);
        std::memcpy(RleScratch.data, FileChunk.data, size_t(FileChunk.length));
        RleScratch.length = FileChunk.length;
        // On failure the function returns before File_WriteChunk, so the file at path is not
        // touched.
        if (!RLE_Compress(&FileChunk))
        {
            Error_SetExplained(errorText, "The bank is too large to be coded.",
                               "error: RLE_Compress(), the coded bank does not fit");
            return;
        }
    }
    File_WriteChunk(file, path, errorText);
}

void FxbFile_Read(ArpEngine* engine, PresetFile* file, const char* path, int32_t* position, char* errorText)
{
    errorText[0] = 0;
    std::lock_guard<std::mutex> hold(FileChunkLock);
    // The engine is touched only after the header checks pass; a refused file leaves it and
    // *position unchanged.
    if (FxbFile_ReadFileChunk(file, path, errorText)) FxbFile_LoadFileChunk(engine, position, errorText);
}

bool FxbFile_ReadFileChunk(PresetFile* file, const char* path, char* errorText)
{
    errorText[0] = 0;
    if (!File_ReadIntoFileChunk(file, path, errorText)) return false;

    if (std::strcmp(path, kFactoryBankBuildPath) == 0)
    {
        // The coded bytes move to RleScratch because the expansion needs a source apart from its
        // destination. FileChunk is emptied again so that the coded bytes do not show behind a
        // short result.
        NewChunk_Clear(&RleScratch);
        std::memcpy(RleScratch.data, FileChunk.data, size_t(FileChunk.length));
        RleScratch.length = FileChunk.length;
        NewChunk_Clear(&FileChunk);
        if (!RLE_Expand(&FileChunk, RleScratch.data, RleScratch.length))
        {
            Error_SetExplained(errorText, "The coded bank is too large to be read.",
                               "error: RLE_Expand(), the bank does not fit");
            return false;
        }
    }

    // The header lies inside the buffer whatever the file's size; missing bytes read as zero.
    // A file that begins as a preset file but ends inside its header was cut short.
    const bool tooShort = FileChunk.length < kFxbHeaderLength;
    // The checks go from general to particular: magic, plug-in id, kind. tooShort refuses nothing
    // by itself but chooses the words: a 10-byte file starting with "CcnK" reads a zero id and is
    // called too short, not another plug-in's.
    if (!TagIs(&FileChunk, 0, "CcnK"))
    {
        Error_SetExplained(errorText, "This file is not an FXB bank file.", "error: invalid FXB header");
        return false;
    }
    if (!PluginIdIsOurs(&FileChunk))
    {
        Error_SetExplained(errorText, tooShort ? kBankTooShort : "This bank file is for another plug-in.",
                           "error: invalid FXB header");
        return false;
    }
    // The id has matched by now, so a program header here is one of our own files picked in the
    // wrong place, and the message can say so.
    if (!TagIs(&FileChunk, 8, "FBCh"))
    {
        const char* words = tooShort                    ? kBankTooShort
                            : HoldsAProgram(&FileChunk) ? "This file holds a program, not a bank."
                                                        : "This kind of bank file cannot be read.";
        Error_SetExplained(errorText, words, "error: invalid FXB header (FBCh)");
        return false;
    }
    return true;
}

// Needs FileChunkLock held, for both FileChunk and ImportUndo. The PlugLock spans snapshot, import
// and restore, so a half-imported bank is not left visible between them.
void FxbFile_LoadFileChunk(ArpEngine* engine, int32_t* position, char* errorText)
{
    errorText[0] = 0;
    PlugLock change(engine->Plug);
    BankSnapshot_Take(&ImportUndo, engine);
    *position = kFxbHeaderLength;
    Bank_SetChunk(engine, &FileChunk, kFxbHeaderLength, errorText);
    // An empty text is the sign of success, which is why it is cleared on entry: an older message
    // would undo a good import.
    if (!errorText[0]) return;
    // The reader records the version it found; 0: none it knows or can convert.
    Error_Explain(errorText, engine->PatchVer_loaded == 0
                                 ? "The bank in this file is damaged or of an unknown version."
                                 : "The bank in this file is damaged or incomplete.");
    // Comes after the message is chosen, since it overwrites the PatchVer_loaded that the choice
    // reads.
    BankSnapshot_Restore(&ImportUndo, engine);
}

void FxpFile_Write(ArpEngine* engine, PresetFile* file, const char* path, char* errorText)
{
    errorText[0] = 0;
    std::lock_guard<std::mutex> hold(FileChunkLock);
    FxpFile_BuildFileChunk(engine, CurrentProgram(engine));
    FxpFile_WriteFileChunk(file, path, errorText);
}

void FxpFile_BuildFileChunk(ArpEngine* engine, int32_t program)
{
    // Brought into range before use, which also makes the narrowing to int16_t below depend on a
    // valid program number.
    program = ProgramOrFirst(program);
    NewChunk_Clear(&FileChunk);
    {
        PlugLock change(engine->Plug);
        FxpHeader_WriteFor(engine, &FileChunk, program);
        Program_GetChunk(engine, &FileChunk, int16_t(program));
    }
    // As in the bank file, the first size leaves out 8 bytes and the second the header: with a
    // 60-byte header, 700 bytes in all give 692 and 640.
    SetBigEndian(&FileChunk, 4, FileChunk.length - 8);
    SetBigEndian(&FileChunk, 56, FileChunk.length - kFxpHeaderLength);
}

void FxpFile_WriteFileChunk(PresetFile* file, const char* path, char* errorText)
{
    errorText[0] = 0;
    File_WriteChunk(file, path, errorText);
}

void FxpFile_Read(ArpEngine* engine, PresetFile* file, const char* path, char* errorText)
{
    errorText[0] = 0;
    std::lock_guard<std::mutex> hold(FileChunkLock);
    // The target program is looked up after the file has passed its checks, so it is the one
    // active at loading time, not at the start of the read.
    if (FxpFile_ReadFileChunk(file, path, errorText))
        FxpFile_LoadFileChunk(engine, CurrentProgram(engine), errorText);
}

bool FxpFile_ReadFileChunk(PresetFile* file, const char* path, char* errorText)
{
    errorText[0] = 0;
    // The buffer is emptied first: a short file reads zeros behind its end, never the
    // bytes of an earlier file.
    if (!File_ReadIntoFileChunk(file, path, errorText)) return false;

    // A file that begins as a preset file but ends inside its header was cut short.
    const bool tooShort = FileChunk.length < kFxpHeaderLength;
    if (!TagIs(&FileChunk, 0, "CcnK"))
    {
        Error_SetExplained(errorText, "This file is not an FXP program file.", "error: chunkMagic != CcnK");
        return false;
    }
    // This version test comes before the id test, and FxbHeader_Write stores 2 in the same place.
    // A bank file of ours therefore ends here, where the kind tag tells it from an unknown program
    // version.
    if (GetBigEndian(&FileChunk, 12) != 1)
    {
        const char* words = tooShort                       ? kProgramTooShort
                            : TagIs(&FileChunk, 8, "FBCh") ? "This file holds a bank, not a program."
                                                           : "This program file is of an unknown version.";
        Error_SetExplained(errorText, words, "error: fxpVersion != kFXPVersionNum");
        return false;
    }
    // A file cut after 16 bytes passes magic and version but reads a zero id; tooShort then keeps
    // it from being blamed on another plug-in.
    if (!PluginIdIsOurs(&FileChunk))
    {
        Error_SetExplained(errorText,
                           tooShort ? kProgramTooShort : "This program file is for another plug-in.",
                           "error: pluginID != PLUG_UNIQUE_ID");
        return false;
    }
    // A program file of parameters ("FxCk") holds nothing we can load: say so.
    if (!TagIs(&FileChunk, 8, "FPCh"))
    {
        Error_SetExplained(errorText,
                           tooShort ? kProgramTooShort : "This kind of program file cannot be read.",
                           "error: invalid FXP header (FPCh)");
        return false;
    }
    return true;
}

void FxpFile_LoadFileChunk(ArpEngine* engine, int32_t program, char* errorText)
{
    errorText[0] = 0;
    PlugLock change(engine->Plug);
    program = ProgramOrFirst(program);
    // One program is small enough for the stack, so unlike the bank import this needs no shared
    // undo buffer.
    ProgramSnapshot before;
    ProgramSnapshot_Take(&before, engine, program);
    Program_SetChunk(engine, &FileChunk, int16_t(program), kFxpHeaderLength, 1, errorText);
    // Success is again an empty text; otherwise the reader's message becomes the bracketed detail,
    // and parameters, lanes and name go back as they were.
    if (!errorText[0]) return;
    Error_Explain(errorText, "The program in this file is damaged or incomplete.");
    ProgramSnapshot_Restore(&before, engine, program);
}
