// Messages queued off the audio thread (the editor's or the host controller's parameter
// reactions) wait here until the next processing call drains them into the MidiOutQueue.
// One ring, one reader (the processing call, lock-free); writers on other threads take a
// writers' mutex among themselves, which the audio thread never touches. The reader sees
// an entry only after it is completely written.
#pragma once

#include "core/engine/midi_msg.h"
#include "shell/midi_out_queue.h"

#include <atomic>
#include <cstdint>
#include <mutex>

constexpr uint32_t kMidiOutInboxSize = 1024; // a power of two
// Room a drain leaves in the queue for what the block itself then queues, so that a full
// inbox never fills it before the block starts; the rest waits for the next call.
constexpr int32_t kMidiOutBlockReserve = 512;

struct MidiOutInbox
{
    MidiMsg slots[kMidiOutInboxSize];
    std::atomic<uint32_t> head{0}; // next slot to write; advanced by the writer
    std::atomic<uint32_t> tail{0}; // next slot to read; advanced by the reader
    std::mutex writers;
};

// False when the ring is full: the message is dropped. Any thread but the audio thread.
bool MidiOutInbox_Push(MidiOutInbox* inbox, const MidiMsg& msg);
// Moves waiting messages into the queue, in the order written, while the queue keeps
// kMidiOutBlockReserve free places. Audio thread.
int32_t MidiOutInbox_Drain(MidiOutInbox* inbox, MidiOutQueue* queue);
// Whether nothing waits, as the reader sees it. Audio thread.
inline bool MidiOutInbox_Empty(const MidiOutInbox* inbox)
{
    return inbox->head.load(std::memory_order_acquire) == inbox->tail.load(std::memory_order_relaxed);
}
