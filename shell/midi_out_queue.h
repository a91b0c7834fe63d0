// The plug-in object's queue of outgoing MIDI between the engine and the processing
// call's output step. Pending messages are buffer[front .. back - 1] in ascending sample
// offset; equal offsets keep the order they were added in.
//
// Example: adding offsets 5, 0, 5, 3 leaves 0, 3, 5 (the first), 5 (the second).
//
// The queue itself has no lock: only the audio thread (inside processing, or whoever holds
// the plug-in's lock) touches it. Other threads go through MidiOutInbox.
//
// Its room is made when the plug-in object is built and never changes. No fixed room holds
// every block: a point of the block driver makes up to 48 note messages and 4 of a chain
// switch, a transport stop or controller 123 ends up to 2048 passed-through notes, each
// input event makes up to 2 and each host parameter change up to 2; a block has a point for
// every step, note end and input event, up to one a sample, and a host may send any number
// of events. Everything is queued in time order, so a full queue inside processing hands
// what it holds to the host's output list at once (IPlugVST3::QueueMidiOut) and takes the
// new message after it.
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

// Room for kMidiOutGrowth messages; when that allocation fails the queue has none and
// refuses every message. Construction only.
void MidiOutQueue_Init(MidiOutQueue* queue);
// Destruction only.
void MidiOutQueue_Free(MidiOutQueue* queue);

// Sorted insert; false, and the message not taken, when the queue is full. Never allocates.
// Audio thread (or under the plug-in's lock).
bool MidiOutQueue_Add(MidiOutQueue* queue, const MidiMsg& msg);
// Enlarges the buffer by the growth step, keeping its contents; false when it cannot.
// Construction only: it allocates.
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
