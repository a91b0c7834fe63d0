/*
 * Builds the whole file in memory, then writes it in one go. Smf_Encode lays down the track first,
 * because the track's byte length stands in front of it and is known only once the end mark is in.
 * The tempo passes through SaneTempo both for the tempo event and for the ticks, so that the two
 * agree.
 */
#include "tools/vst3-check/smf_write.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// Most significant byte first, as MIDI files store their numbers.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

void PutTag(std::vector<uint8_t>& b, const char* tag)
{
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(tag[i]));
}

// Seven bits to a byte, highest group first, the top bit set on all but the last: 480 splits into
// 0x60 and 0x03 and goes out as 0x83 0x60. Zero still gives one byte, because the loop tests at
// its end.
void PutVarLen(std::vector<uint8_t>& b, uint32_t v)
{
    uint8_t groups[5];
    int n = 0;
    do
    {
        groups[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v && n < 5);
    while (n-- > 0)
        b.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
}

// Zero, negative, NaN and infinite tempos give 120, so Smf_Encode never divides by zero.
double SaneTempo(double tempo)
{
    return tempo > 0.0 && std::isfinite(tempo) ? std::clamp(tempo, 1.0, 1000.0) : 120.0;
}

// Ticks from the start to a block; a variable-length quantity holds 28 bits.
uint32_t TicksAt(int32_t block, const SmfTiming& t)
{
    // Block 60 of 512 samples at 48000 Hz is 0.64 s; at 120 BPM that makes 614.4 ticks, rounded to
    // 614. Negative blocks count as 0.
    const double seconds = double(std::max(block, 0)) * double(t.blockSize) / t.sampleRate;
    const double ticks = seconds * SaneTempo(t.tempo) / 60.0 * kSmfTicksPerQuarter;
    return uint32_t(std::clamp(std::llround(ticks), 0LL, 0x0FFFFFFFLL));
}

int DataBytes(uint8_t status)
{
    // Program change and channel pressure carry a single data byte; a second one would be read as
    // the next delta time.
    const uint8_t type = status & 0xF0;
    return (type == 0xC0 || type == 0xD0) ? 1 : 2;
}

} // namespace

std::vector<uint8_t> Smf_Encode(const std::vector<OutMessage>& messages, const SmfTiming& timing)
{
    std::vector<uint8_t> track;
    // 120 BPM gives 500000, stored as the bytes 07 A1 20.
    const uint32_t microsPerQuarter = uint32_t(std::llround(60000000.0 / SaneTempo(timing.tempo)));
    const uint8_t tempoEvent[] = {0x00,
                                  0xFF,
                                  0x51,
                                  0x03,
                                  uint8_t(microsPerQuarter >> 16),
                                  uint8_t(microsPerQuarter >> 8),
                                  uint8_t(microsPerQuarter)};
    for (uint8_t b : tempoEvent)
        track.push_back(b);

    uint32_t now = 0;
    for (const OutMessage& m : messages)
    {
        // A message timed before its predecessor is moved up to it, since the unsigned difference
        // would otherwise wrap to a huge delta.
        const uint32_t at = std::max(TicksAt(m.block, timing), now);
        PutVarLen(track, at - now);
        now = at;
        // Every message with its status byte: no running status, any reader takes it.
        track.push_back(m.status);
        track.push_back(uint8_t(m.data1 & 0x7F));
        if (DataBytes(m.status) == 2) track.push_back(uint8_t(m.data2 & 0x7F));
    }
    PutVarLen(track, std::max(TicksAt(timing.endBlock, timing), now) - now);
    track.push_back(0xFF);
    track.push_back(0x2F);
    track.push_back(0x00);

    std::vector<uint8_t> file = {'M',
                                 'T',
                                 'h',
                                 'd',
                                 0,
                                 0,
                                 0,
                                 6,
                                 0,
                                 0,
                                 0,
                                 1,
                                 uint8_t(kSmfTicksPerQuarter >> 8),
                                 uint8_t(kSmfTicksPerQuarter & 0xFF)};
    PutTag(file, "MTrk");
    Put32(file, uint32_t(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

bool Smf_Write(const std::string& path, const std::vector<OutMessage>& messages, const SmfTiming& timing,
               std::string* error)
{
    const std::vector<uint8_t> bytes = Smf_Encode(messages, timing);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
    {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Saved before fclose, which may overwrite errno.
    const int writeErrno = errno;
    // A full disk often shows only when the buffer is flushed at close.
    const bool closed = std::fclose(f) == 0;
    if (!wrote || !closed)
    {
        *error = "cannot write " + path + ": " + std::strerror(wrote ? errno : writeErrno);
        return false;
    }
    return true;
}
