// The process-wide edit clipboard shared by every plug-in object. It records where the
// copied data lies, not a copy of it: a paste reads the source engine as it is then.
//
// Editors of several plug-in objects may run on different threads, and objects may be
// created or destroyed while another object's editor pastes. Every read or change of the
// record therefore runs under EditClipboardLock, and a paste holds it for as long as it
// reads the source engine, so a destroyed engine's EditClipboard_ForgetEngine waits until
// that paste is done. The audio thread never touches the clipboard.
#pragma once

#include <cstdint>

struct ArpEngine;
class PlugInterface;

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
    int8_t sourceChain;        // chain records; -1 none
    int8_t sourceProgram;      // program records, and the program of a page record
    int8_t sourcePage;         // page records
    ArpEngine* sourceEngine;   // engines are told apart by this reference
};

// Read or written only under EditClipboardLock (single-threaded tests may touch it).
extern EditClipboard g_EditClipboard;

// Scoped hold of the clipboard's mutex. Not recursive: the editing operations take it once,
// at their entry, and call only unlocked helpers inside.
class EditClipboardLock
{
  public:
    EditClipboardLock();
    ~EditClipboardLock();
    EditClipboardLock(const EditClipboardLock&) = delete;
    EditClipboardLock& operator=(const EditClipboardLock&) = delete;
};

// A paste from another engine than the one pasted into holds that engine's plug-in lock
// while it reads the source (and, for a cut, deletes from it): the source's own processing
// may be changing it. Within one engine it takes nothing: the caller holds that lock.
// Taken under EditClipboardLock, after the target's lock: every editor runs on the host's
// UI thread, and no other holder of a plug-in lock waits for the clipboard.
class EditSourceLock
{
  public:
    EditSourceLock(const ArpEngine* source, const ArpEngine* target);
    ~EditSourceLock();
    EditSourceLock(const EditSourceLock&) = delete;
    EditSourceLock& operator=(const EditSourceLock&) = delete;

  private:
    PlugInterface* mPlug = nullptr;
};

// Empties the record (all fields 0, no source engine). Any thread but the audio thread;
// not while holding EditClipboardLock.
void EditClipboard_Clear();

// Empties the record when it names this engine as its source, so no later paste reaches
// freed memory. The plug-in's destructor calls it before the engine goes away; waits for
// a paste that is reading the engine. Any thread but the audio thread.
void EditClipboard_ForgetEngine(const ArpEngine* engine);

// A consistent copy of the record. Any thread but the audio thread.
EditClipboard EditClipboard_Get();
