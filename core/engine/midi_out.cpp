/*
 * Builds one valid MIDI message and queues it at the block offset; with no plug-in it is dropped.
 */
#include "core/engine/midi_out.h"

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"

namespace
{
uint8_t data_byte(int32_t v)
{
    return uint8_t(v < 0 ? 0 : (v > 127 ? 127 : v));
}
} // namespace

void MidiOut_Send(ArpEngine* engine, uint8_t type, int32_t channel, int32_t data1, int32_t data2)
{
    if (!engine->Plug) return;
    MidiMsg msg;
    msg.offset = engine->BlockOffset;
    // Channels wrap where data bytes clamp: 16 becomes 0, but a data value of 130 becomes 127.
    msg.status = uint8_t((type & 0xF0) | (channel & 0x0F));
    msg.data1 = data_byte(data1);
    msg.data2 = data_byte(data2);
    engine->Plug->QueueMidiOut(msg);
}
