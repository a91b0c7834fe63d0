// Clock and step timing: the position in beats (host song position, or the internal
// clock that runs while the transport is stopped and keys are held) and the current
// step derived from it. Audio thread, called by the block driver.
#pragma once

#include "core/engine/arp_engine.h"

#include <cstdint>

constexpr int32_t kSyncCount = 13;
constexpr int32_t kQuantizeCount = 9;

enum RunStateValue : int32_t
{
    RunState_Stopped = 0,
    RunState_Running = 1,
    RunState_Stopping = 2, // runs on for one second after the last key
};

// Beats per step for each Sync value ("1/64" .. "3/8").
extern const float kSyncBeats[kSyncCount];
// Grid in beats for each Input/Chain quantize value; 0 for "none".
extern const float kQuantizeBeats[kQuantizeCount];

// Until the host gives real values (and whenever it gives nonsense) the engine runs at these.
constexpr float kFallbackTempo = 120.0f;
constexpr float kFallbackSampleRate = 44100.0f;

// Table reads bounded for any stored byte. Any thread.
float Clock_SyncBeats(int32_t sync);
float Clock_QuantizeBeats(int32_t quantize);
// A usable tempo (BPM) and sample rate (Hz): non-finite or non-positive values give the
// fallbacks, the rest is limited to a range that keeps every derived length finite.
inline float Clock_SaneTempo(float tempo)
{
    // Written so that NaN fails every test; a usable value passes the first.
    if (tempo >= 1.0f && tempo <= 1000.0f) return tempo;
    if (!(tempo > 0.0f) || !(tempo < 1e30f)) return kFallbackTempo;
    return tempo < 1.0f ? 1.0f : 1000.0f;
}
inline float Clock_SaneSampleRate(float sampleRate)
{
    if (sampleRate >= 1000.0f && sampleRate <= 1000000.0f) return sampleRate;
    if (!(sampleRate > 0.0f) || !(sampleRate < 1e30f)) return kFallbackSampleRate;
    return sampleRate < 1000.0f ? 1000.0f : 1000000.0f;
}

// floor, ceil and trunc for the positions, without a library call on the audio path;
// NaN and infinities come back unchanged.
inline float Clock_Trunc(float x)
{
    return (x < 8388608.0f && x > -8388608.0f) ? float(int32_t(x)) : x;
}
inline float Clock_Floor(float x)
{
    const float t = Clock_Trunc(x);
    return t > x ? t - 1.0f : t;
}
inline float Clock_Ceil(float x)
{
    const float t = Clock_Trunc(x);
    return t < x ? t + 1.0f : t;
}
// Whether a clock moves the position: the host's transport plays or the internal clock runs.
// Any thread that may read the engine's clock fields.
inline bool Clock_Runs(const ArpEngine* engine)
{
    return engine->HostPlaying || engine->RunState != RunState_Stopped;
}
// The internal clock's state; setting "stopping" starts its one-second timer at the sample
// the block driver stands at.
void Clock_SetRunState(ArpEngine* engine, int32_t state);
// The host's song position at the sample the block driver stands at: the position the host
// gave for the block's start, carried forward. Audio thread.
float Clock_HostPositionNow(ArpEngine* engine);
// True while the host plays on into the block about to be played (its sample count advanced
// by the last block, or its position agrees with the running transport carried forward) at
// the tempo and rate of the anchor: the block brings no jump. host: the position the host
// gives for the block's start. Audio thread, at a block's start.
bool Clock_HostFollows(const ArpEngine* engine, float host);
// A restart of the pattern at a song position: raised to the next point of the input grid
// when there is one. A position before the song's start (a pre-roll or count-in) restarts
// at 0: no step of the pattern is played before the song begins.
float Clock_RestartAt(const ArpEngine* engine, float pos);
// Where the playing step began: the beats since its start and its own length in beats (a
// swung step is longer or shorter than a step). False where no step of a pattern plays.
bool Clock_StepStart(const ArpEngine* engine, float* sinceStart, float* length);

// Beats/samples per step and beat, and the input and chain grids, from Sync, tempo and
// sample rate. Also called after a chain changes the program, and before the MIDI input
// reads the input grid.
void ArpEngine_UpdateTiming(ArpEngine* engine);
// Advances the position to the sample the block driver stands at, samples after the last
// time it was called, and handles transport starts, stops and jumps. While the transport
// plays, the block's first call reads the host's position and later calls carry it forward;
// while the host plays on (its sample count advancing by the last block) the anchor carries
// it across blocks too, and a start or a jump marks the point Relocated.
void ArpEngine_UpdatePosition(ArpEngine* engine, int32_t samples);
// StepPos and Step from the position: swing, chain slot start, page lock, wrapping.
void ArpEngine_ComputeStep(ArpEngine* engine);
// Samples from the sample the block driver stands at to the first where the position lies
// past a line on which the step, the input or chain grid or the chain slot changes (the
// pattern's start from a position before it among them): where the driver must play its
// next point. kNoLineSamples when none comes while the position stands. Audio thread.
constexpr int32_t kNoLineSamples = 1 << 30;
int32_t Clock_SamplesToNextLine(const ArpEngine* engine);
// Back to the pattern start; resynchronises the stored Cur_Chain with ActiveChain unless a
// chain chosen since the last block waits for its switch.
void ArpEngine_ResetPosition(ArpEngine* engine);
