// A small reader of format-0 Standard MIDI Files for the tests: checks the header and the
// track's length, reads every event with its absolute tick, and says what it found wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SmfEvent
{
    uint32_t tick;
    uint8_t status; // 0xFF for a meta event
    uint8_t data1;  // the meta type for a meta event
    uint8_t data2;
    std::vector<uint8_t> meta;
};

struct SmfFile
{
    int format = -1;
    int tracks = 0;
    int division = 0;
    std::vector<SmfEvent> events;
    std::string error; // empty when the file read whole
};

inline SmfFile Smf_Read(const std::vector<uint8_t>& b)
{
    SmfFile f;
    auto u16 = [&](size_t at) { return int(b[at] << 8 | b[at + 1]); };
    auto u32 = [&](size_t at)
    { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3]; };
    if (b.size() < 22 || std::string(b.begin(), b.begin() + 4) != "MThd" || u32(4) != 6)
        return f.error = "no header", f;
    f.format = u16(8);
    f.tracks = u16(10);
    f.division = u16(12);
    if (std::string(b.begin() + 14, b.begin() + 18) != "MTrk") return f.error = "no track", f;
    const size_t end = 22 + size_t(u32(18));
    if (end != b.size())
        return f.error = "track length " + std::to_string(end) + " of " + std::to_string(b.size()), f;
    size_t i = 22;
    uint32_t tick = 0;
    auto byte = [&](uint8_t* out) { return i < end ? (*out = b[i++], true) : false; };
    while (i < end)
    {
        uint32_t delta = 0;
        uint8_t c = 0;
        int n = 0;
        do
        {
            if (!byte(&c) || ++n > 4) return f.error = "bad delta time", f;
            delta = delta << 7 | (c & 0x7F);
        } while (c & 0x80);
        tick += delta;
        SmfEvent e{tick, 0, 0, 0, {}};
        if (!byte(&e.status) || !(e.status & 0x80)) return f.error = "no status byte", f;
        if (e.status == 0xFF)
        {
            uint8_t length = 0;
            if (!byte(&e.data1) || !byte(&length) || i + length > end) return f.error = "bad meta event", f;
            e.meta.assign(b.begin() + long(i), b.begin() + long(i + length));
            i += length;
        }
        else
        {
            const uint8_t type = e.status & 0xF0;
            if (!byte(&e.data1) || ((type != 0xC0 && type != 0xD0) && !byte(&e.data2)))
                return f.error = "message cut short", f;
        }
        f.events.push_back(e);
    }
    return f;
}
