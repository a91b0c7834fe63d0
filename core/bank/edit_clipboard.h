// The process-wide edit clipboard shared by every plug-in object. It records where the
// copied data lies, not a copy of it: a paste reads the source engine as it is then.
#pragma once

#include <cstdint>

struct ArpEngine;

enum ClipKind : uint8_t
{
    ClipKind_Empty = 0,
    ClipKind_Page = 1,
    ClipKind_Program = 2,
    ClipKind_Chain = 3,
};

enum ClipOp : uint8_t
{
    ClipOp_None = 0,
    ClipOp_Copy = 1,
    ClipOp_Cut = 2,
};

struct EditClipboard
{
    uint8_t kind;
    uint8_t operation;
    uint8_t sourceEngineIndex; // 0 for every engine
    int8_t sourceChain;
    int8_t sourceProgram;
    int8_t sourcePage;
    ArpEngine* sourceEngine; // engines are told apart by this reference
};

extern EditClipboard g_EditClipboard;

// UI thread (and plug-in construction).
void EditClipboard_Clear();
