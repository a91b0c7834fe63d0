// A plug that allocates nothing and records little: a settable transport and the last
// messages of a block in a fixed array. For the allocation test and the benchmarks, where
// the recording fake's strings and vectors would be measured too.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"

#include <cstdint>

class QuietPlug : public PlugInterface
{
  public:
    float sampleRate = 48000.0f;
    float position = 0.0f;
    bool playing = false;
    float tempo = 120.0f;

    static constexpr int32_t kCapacity = 256;
    MidiMsg out[kCapacity] = {};
    int32_t outCount = 0;
    int64_t total = 0;

    float HostSampleRate() override { return sampleRate; }
    float HostPosition() override { return position; }
    bool IsTransportPlaying() override { return playing; }
    float HostTempo() override { return tempo; }
    bool QueueMidiOut(const MidiMsg& msg) override
    {
        if (outCount < kCapacity) out[outCount++] = msg;
        ++total;
        return true;
    }
    void NotifyHostParam(int32_t) override {}

    // One block as the host's process call runs it; the transport moves on while playing.
    void process(ArpEngine* engine, int32_t samples);
};
