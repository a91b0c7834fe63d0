// Writing what a plug-in played as a Standard MIDI File: format 0, one track, 480 ticks per
// quarter note, one tempo event. A message's time is its sample in seconds ((block x block
// size + offset) / sample rate), so the file plays back in the time the run took, also when
// the run changed its tempo. Host tool code: any thread.
#pragma once

#include "tools/vst3-check/midi_events.h"

#include <cstdint>
#include <string>
#include <vector>

struct SmfTiming
{
    double sampleRate;
    int32_t blockSize; // of the timeline the messages' blocks count in
    double tempo;      // BPM for the tempo event and the ticks; 0 or less: 120
    int32_t endBlock;  // the end of the track: the block after the last one played
};

constexpr int32_t kSmfTicksPerQuarter = 480;

// The file's bytes.
std::vector<uint8_t> Smf_Encode(const std::vector<OutMessage>& messages, const SmfTiming& timing);

// Encodes and writes the file; false with a reason in error when it cannot be written whole.
bool Smf_Write(const std::string& path, const std::vector<OutMessage>& messages, const SmfTiming& timing,
               std::string* error);
