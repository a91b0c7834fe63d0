/*
 * Passes MIDI from other threads to the processing call through a ring, each side publishing its
 * own counter last.
 */
#include "shell/midi_out_inbox.h"

bool MidiOutInbox_Push(MidiOutInbox* inbox, const MidiMsg& msg)
{
    std::lock_guard<std::mutex> hold(inbox->writers);
    uint32_t head = inbox->head.load(std::memory_order_relaxed);
    uint32_t tail = inbox->tail.load(std::memory_order_acquire);
    // The unsigned difference is the fill count even after head wraps: 5 - 4294967295 gives 6.
    if (head - tail >= kMidiOutInboxSize) return false;
    inbox->slots[head % kMidiOutInboxSize] = msg;
    inbox->head.store(head + 1, std::memory_order_release);
    return true;
}

int32_t MidiOutInbox_Drain(MidiOutInbox* inbox, MidiOutQueue* queue)
{
    uint32_t tail = inbox->tail.load(std::memory_order_relaxed);
    uint32_t head = inbox->head.load(std::memory_order_acquire);
    if (head == tail) return 0;
    int32_t moved = 0;
    // With capacity 1024 and 100 queued, 412 may move; zero or negative room moves none.
    int32_t room = queue->capacity - kMidiOutBlockReserve - MidiOutQueue_Count(queue);
    for (; tail != head && moved < room; ++tail, ++moved)
        MidiOutQueue_Add(queue, inbox->slots[tail % kMidiOutInboxSize]);
    inbox->tail.store(tail, std::memory_order_release);
    return moved;
}
