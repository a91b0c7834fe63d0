// What a notification raised off the UI thread leaves for the editor's next tick.
//
// Controls are touched only on the UI thread. The audio thread (inside processing: step and
// page LEDs, the sequence position, page following, a chain's program change, host
// parameter changes shown in the monitor line) and any other thread of the host record
// here instead, without locks or allocation, and the tick replays what they left.
//
// Only the final state matters to the editor, so each notification keeps its latest
// argument and a stamp from one counter; the tick applies them in stamp order, which gives
// the state a replay of every call would have given (each one overwrites what it shows).
// Dirty marks (a parameter, a lane) are bits. Message texts go through a few slots that
// a writer claims with a compare-and-swap, so a reader never sees half a text.
#pragma once

#include <atomic>
#include <cstdint>

enum NotifyKind : int32_t
{
    kNotifySetStepLed,
    kNotifySetPageLed,
    kNotifyShowPage,
    kNotifySetSequencePos,
    kNotifySelectLane,
    kNotifyUpdateProgram,
    kNotifyUpdateGlobals,
    kNotifyUpdateChains,
    kNotifyUpdateProgramName,
    kNotifyUpdateChainName,
    kNotifyRedrawMatrix,
    kNotifyUpdatePageButtons,
    kNotifyShowParamInfo,
    kNotifyRedrawAll,
    kNotifyLayout,
    // Editor settings: applied at the tick outside the plug-in's lock (a skin is read from
    // its file, a new size asks the host to resize).
    kNotifySetSkin,
    kNotifySetSize,
    kNotifyKindCount,
};

constexpr int32_t kNotifyParamBits = 1024;
constexpr int32_t kNotifyMessageSlots = 3;
constexpr int32_t kNotifyMessageLength = 128;

struct NotifyInbox
{
    struct Pending
    {
        std::atomic<int32_t> arg{0};
        std::atomic<uint32_t> stamp{0}; // 0: nothing pending
    };
    struct Message
    {
        std::atomic<int32_t> state{0}; // free, writing, ready, reading
        uint32_t stamp = 0;
        uint8_t timed = 0;
        char text[kNotifyMessageLength] = {};
    };

    std::atomic<uint32_t> counter{0};
    // Set by every writer after its record, cleared by the reader before it looks: a tick
    // with no news reads this one flag.
    std::atomic<uint32_t> posted{0};
    Pending pending[kNotifyKindCount];
    std::atomic<uint64_t> params[kNotifyParamBits / 64] = {};
    std::atomic<uint32_t> redrawLanes{0};
    std::atomic<uint32_t> laneTitles{0};
    Message messages[kNotifyMessageSlots];
};

// --- Writers. Any thread; lock-free, no allocation.
void NotifyInbox_Post(NotifyInbox* inbox, NotifyKind kind, int32_t arg = 0);
// GUI_UpdateParam(index); indices outside 0 .. 1023 are ignored.
void NotifyInbox_PostParam(NotifyInbox* inbox, int32_t index);
// GUI_RedrawLane(l) and GUI_UpdateLaneTitle(l); lanes outside 0 .. 5 are ignored.
void NotifyInbox_PostRedrawLane(NotifyInbox* inbox, int32_t lane);
void NotifyInbox_PostLaneTitle(NotifyInbox* inbox, int32_t lane);
// A status message, cut to 127 characters; timed ones expire, the others stay.
void NotifyInbox_PostMessage(NotifyInbox* inbox, const char* text, bool timed);

// What one tick takes out of the inbox, in the order to apply it.
struct NotifyBatch
{
    struct Item
    {
        NotifyKind kind;
        int32_t arg;
    };
    Item items[kNotifyKindCount];
    int32_t count = 0;
    uint64_t params[kNotifyParamBits / 64] = {};
    uint32_t redrawLanes = 0;
    uint32_t laneTitles = 0;
    bool hasMessage = false;
    bool messageTimed = false;
    char message[kNotifyMessageLength] = {};
};

// --- The reader. UI thread (one reader): empties the inbox into the batch, the pending
// notifications sorted by their stamps, the newest message only.
void NotifyInbox_Take(NotifyInbox* inbox, NotifyBatch* out);
