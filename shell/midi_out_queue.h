// The plug-in object's queue of outgoing MIDI between the engine and the processing
// call's output step. Pending messages are buffer[front .. back - 1] in ascending sample
// offset; equal offsets keep the order they were added in.
//
// Example: adding offsets 5, 0, 5, 3 leaves 0, 3, 5 (the first), 5 (the second).
//
// The queue itself has no lock: only the audio thread (inside processing, or whoever holds
// the plug-in's lock) touches it. Other threads go through MidiOutInbox.
#pragma once

#include "core/engine/midi_msg.h"

#include <cstdint>

constexpr int32_t kMidiOutGrowth = 1024;

struct MidiOutQueue
{
    MidiMsg* buffer;
    int32_t capacity;
    int32_t growth;
    int32_t front;
    int32_t back;
};

// Room for kMidiOutGrowth messages; when that allocation fails the queue starts with
// none and grows on first use. Construction only.
void MidiOutQueue_Init(MidiOutQueue* queue);
// Destruction only.
void MidiOutQueue_Free(MidiOutQueue* queue);

// Sorted insert; a full queue that cannot grow drops the message. Audio thread (or under
// the plug-in's lock). Grows only when a block queues more than the capacity.
void MidiOutQueue_Add(MidiOutQueue* queue, const MidiMsg& msg);
// Enlarges the buffer by the growth step, keeping its contents; false when it cannot.
bool MidiOutQueue_Grow(MidiOutQueue* queue);
// Empties the queue (front = back = 0). Audio thread.
inline void MidiOutQueue_Clear(MidiOutQueue* queue)
{
    queue->front = queue->back = 0;
}
inline int32_t MidiOutQueue_Count(const MidiOutQueue* queue)
{
    return queue->back - queue->front;
}
