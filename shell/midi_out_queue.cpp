/*
 * Keeps outgoing MIDI in one array sorted by offset: adding shifts later messages up by one, and
 * reclaims the space before front when the end is reached.
 */
#include "shell/midi_out_queue.h"

#include <cstdlib>
#include <cstring>

void MidiOutQueue_Init(MidiOutQueue* queue)
{
    *queue = MidiOutQueue{nullptr, 0, kMidiOutGrowth, 0, 0};
    MidiOutQueue_Grow(queue);
}

void MidiOutQueue_Free(MidiOutQueue* queue)
{
    std::free(queue->buffer);
    *queue = MidiOutQueue{nullptr, 0, queue->growth, 0, 0};
}

bool MidiOutQueue_Grow(MidiOutQueue* queue)
{
    if (queue->growth <= 0) return false;
    // The next multiple of growth above the present capacity: 0 gives 1024, 1024 gives 2048.
    int32_t capacity = (queue->capacity / queue->growth + 1) * queue->growth;
    void* grown = std::realloc(queue->buffer, size_t(capacity) * sizeof(MidiMsg));
    // A failed realloc leaves the old block valid, so buffer and capacity still match.
    if (!grown) return false;
    queue->buffer = static_cast<MidiMsg*>(grown);
    queue->capacity = capacity;
    return true;
}

bool MidiOutQueue_Add(MidiOutQueue* queue, const MidiMsg& msg)
{
    if (queue->back >= queue->capacity)
    {
        // With front at 0 every slot is taken; otherwise the pending messages slide down to free
        // the end.
        if (queue->front == 0) return false;
        int32_t count = queue->back - queue->front;
        std::memmove(queue->buffer, queue->buffer + queue->front, size_t(count) * sizeof(MidiMsg));
        queue->back = count;
        queue->front = 0;
    }
    // Walk back from the end past every message with a later offset; equal offsets stay
    // ahead of the new one.
    int32_t at = queue->back;
    while (at > queue->front && msg.offset < queue->buffer[at - 1].offset)
    {
        queue->buffer[at] = queue->buffer[at - 1];
        --at;
    }
    queue->buffer[at] = msg;
    queue->back += 1;
    return true;
}
