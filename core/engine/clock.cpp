#include "core/engine/clock.h"

#include "core/engine/arp_engine.h"
#include "core/engine/engine_params.h"
#include "core/engine/keys.h"
#include "core/engine/midi_in.h"
#include "core/engine/plug_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const float kSyncBeats[kSyncCount] = {
    0.0625f,     1.0f / 12.0f, 0.125f,  1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.5f,
    2.0f / 3.0f, 1.0f,         0.1875f, 0.375f,      0.75f, 1.5f,
};

// "1/12" is a grid of three eighth-note triplets (0.75 beats), not a third of a beat.
const float kQuantizeBeats[kQuantizeCount] = {0.0f, 0.25f, 0.75f, 0.5f, 2.0f / 3.0f, 1.0f, 2.0f, 4.0f, 8.0f};

namespace
{

constexpr int32_t kFirstLongSync = 8; // "1/4" and the dotted values

// ceil(pos / grid) * grid: the next grid point at or after pos.
float raise_to_grid(float pos, float grid)
{
    if (!(grid > 0.0f)) return pos;
    return Clock_Ceil(pos / grid) * grid;
}

// Brings a wrapped position that float rounding left just outside [lo, lo + len) back in.
float settle_into(float pos, float lo, float len)
{
    if (pos < lo)
        pos += len;
    else if (pos >= lo + len)
        pos -= len;
    return pos;
}

float apply_swing(float stepPos, int32_t swing)
{
    float w = float(Engine_Clamp(swing, -50, 50));
    if (w == 0.0f) return stepPos;
    float k2 = 2.0f * Clock_Floor(stepPos / 2.0f);
    float x = stepPos - k2;
    if (x < 1.0f + w / 100.0f) return k2 + x * 100.0f / (100.0f + w);
    return k2 + 2.0f - (2.0f - x) * 100.0f / (100.0f - w);
}

// The swung step a step position lies in, swing w (-50..50, not 0): a pair's first step
// lasts (100 + w) % of a step, the second the rest. Its start and the next step's, in steps.
void swung_step(float stepPos, float w, float* start, float* next)
{
    const float k2 = 2.0f * Clock_Floor(stepPos / 2.0f);
    const float mid = k2 + 1.0f + w / 100.0f;
    *start = stepPos < mid ? k2 : mid;
    *next = stepPos < mid ? mid : k2 + 2.0f;
}

// The step position before swing and wrapping: steps since the restart, less whole patterns
// for long steps and the chain slot's start. False where no step of the pattern plays.
bool pattern_step_pos(const ArpEngine* engine, int32_t steps, float pos, float* out)
{
    const float s = float(steps);
    float stepPos = engine->StepsPerBeat * pos;
    // Long steps: reduce by whole patterns first, which keeps float precision on long songs.
    if (ArpEngine_ProgParam(engine, Par::Sync) >= kFirstLongSync && stepPos >= s)
        stepPos -= Clock_Floor(stepPos / s) * s;
    *out = stepPos;
    if (!std::isfinite(stepPos) || stepPos < 0.0f || !engine->Running) return false;

    // Each program of a chain starts at its own step 0.
    if (engine->SlotStartPos > 0.0f)
    {
        stepPos -= engine->SlotStartPos / engine->BeatsPerStep;
        if (stepPos < 0.0f) stepPos += Clock_Ceil(-stepPos / s) * s;
    }
    *out = stepPos;
    return true;
}

double beats_per_sample(const ArpEngine* engine)
{
    return double(engine->Tempo) / (double(engine->SampleRate) * 60.0);
}

// The transport's position at the sample the driver stands at, from its anchor: rounded once,
// so it does not depend on how the host cut the time into blocks.
float anchored_position(const ArpEngine* engine)
{
    const double samples = double(engine->AnchorSamples + engine->BlockOffset);
    return float(engine->AnchorPos + samples * engine->AnchorBeatsPerSample);
}

// The anchor at the sample the driver stands at, samples after the position pos was reached.
void anchor_at(ArpEngine* engine, double pos, int64_t samples)
{
    engine->AnchorPos = pos;
    engine->AnchorSamples = samples - engine->BlockOffset;
    engine->AnchorTempo = engine->Tempo;
    engine->AnchorRate = engine->SampleRate;
    engine->AnchorBeatsPerSample = beats_per_sample(engine);
    engine->Anchored = 1;
}

// A host rounds its musical position to its own tick, 960 or 1920 a quarter note: within a
// tick (and the single precision of a float far into a song) of the position its sample
// count gives, it tells of the same place.
constexpr double kTickBeats = 1.0 / 960.0;
// A real jump moves further than any rounding; less is no relocation to play from.
constexpr double kJumpBeats = 1.0 / 64.0;

// A position's own rounding: a single-precision value holds about seven digits.
double float_rounding(float pos)
{
    return std::fabs(double(pos)) * 2.4e-7;
}

// How far the host's position for this block lies from the anchor carried forward.
double host_off(const ArpEngine* engine, float host)
{
    const double carried = engine->AnchorPos + double(engine->AnchorSamples) * engine->AnchorBeatsPerSample;
    return std::fabs(double(host) - carried);
}

// The host plays on at the anchor's tempo and rate. Its sample count advanced by exactly the
// last block: what its musical position says within its rounding moves nothing. Without it,
// a sample or two apart (a host's own sums) is still the same place.
bool host_follows(const ArpEngine* engine, float host)
{
    if (!engine->Anchored || !engine->PrevHostPlaying || engine->Tempo != engine->AnchorTempo ||
        engine->SampleRate != engine->AnchorRate)
        return false;
    const double perSample = engine->AnchorBeatsPerSample;
    const double off = host_off(engine, host), rounding = float_rounding(host);
    return engine->HostSamplesFollow ? off <= kTickBeats + rounding + 2.0 * perSample
                                     : off <= std::max(2.0 * perSample, rounding);
}

// A start, a loop or a relocation, not a tempo change or a host's rounding.
bool host_jumps(const ArpEngine* engine, float host)
{
    if (!engine->Anchored || !engine->PrevHostPlaying) return true;
    return host_off(engine, host) >
           std::max(kJumpBeats, float_rounding(host) + 2.0 * engine->AnchorBeatsPerSample);
}

// Where a new anchor lies. A host counts its song in whole samples from 0: at one tempo since
// the song's start its sample count gives the place to the sample, where its musical position
// is rounded to its tick. Otherwise (a tempo change earlier in the song, a song that does not
// start at sample 0) the musical position, on the song's sample grid: whole steps there land
// on whole samples here.
bool counted_position(float host, int64_t samples, double perSample, double* out)
{
    if (samples == kNoSamplePosition) return false;
    *out = double(samples) * perSample;
    return std::fabs(*out - double(host)) <= kTickBeats + float_rounding(host) + perSample;
}

double host_anchor(const ArpEngine* engine, float host, int64_t samples)
{
    const double perSample = beats_per_sample(engine);
    double counted;
    if (counted_position(host, samples, perSample, &counted)) return counted;
    return std::round(double(host) / perSample) * perSample;
}

float host_position(const ArpEngine* engine)
{
    return engine->Plug ? engine->Plug->HostPosition() : engine->AbsPos;
}

// At a block's start: the anchor carries the host while it plays on; anything else (a start,
// a loop, a relocation, a tempo change) is a new anchor.
void follow_host(ArpEngine* engine)
{
    const float host = host_position(engine);
    if (!std::isfinite(host))
    {
        engine->Anchored = 0;
        return;
    }
    if (host_follows(engine, host)) return;
    if (host_jumps(engine, host)) engine->Relocated = 1;
    anchor_at(engine, host_anchor(engine, host, engine->BlockHostSamples), 0);
}

// The pattern's position at a song position.
float pattern_pos(const ArpEngine* engine, float absPos)
{
    if (Engine_RestartOn(engine) == RestartOn_Beat0) return absPos - engine->RestartPos;
    if (engine->Running) return absPos - engine->RestartPos + engine->LoopJumpComp;
    return 0.0f;
}

// Beats from the position to the next line where the step, the input or chain grid or the
// chain slot can change, the pattern's start from a position before it among them; kNoLine
// when none comes. Single-precision positions may cross it a few rounding steps off.
constexpr float kNoLine = 1e30f;

float beats_to_next_line(const ArpEngine* engine)
{
    const float pos = engine->Pos;
    float beats = kNoLine;
    const auto line = [&](float grid)
    {
        if (!(grid > 0.0f)) return;
        const float next = (Clock_Floor(pos / grid) + 1.0f) * grid - pos;
        if (next < beats) beats = next;
    };
    if (Engine_Param(engine, Par::InputQuantize) != 0) line(engine->InputGrid);
    if (Engine_Param(engine, Par::ChainQuantize) != 0) line(engine->ChainGrid);

    if (pos < 0.0f)
    {
        // Before the pattern's start no step plays: the next line that counts is the start.
        if (-pos < beats) beats = -pos;
        return beats;
    }
    // Whole steps from the chain slot's start, as the slot search counts them.
    const float fromSlot = engine->StepsPerBeat * (pos - engine->SlotStartPos);
    if (std::isfinite(fromSlot))
    {
        const float next = (Clock_Floor(fromSlot) + 1.0f - fromSlot) * engine->BeatsPerStep;
        if (next < beats) beats = next;
    }

    // A swung step starts between the whole steps.
    const int32_t steps = Engine_Steps(engine);
    const float w = float(Engine_Clamp(ArpEngine_ProgParam(engine, Par::Swing), -50, 50));
    float stepPos;
    if (w != 0.0f && steps > 1 && Engine_ArpMode(engine) == ArpMode_On &&
        pattern_step_pos(engine, steps, pos, &stepPos))
    {
        float start, nextStep;
        swung_step(stepPos, w, &start, &nextStep);
        const float next = (nextStep - stepPos) * engine->BeatsPerStep;
        if (next < beats) beats = next;
    }
    return beats;
}

// Which side of every line a pattern position lies on, as the block driver reads them: the
// grids' and the chain slot's cells, the swung step, before or after the start. The settings
// are read once for the many positions a search looks at.
struct LineSettings
{
    float inputGrid, chainGrid; // 0: no such grid
    int32_t steps;              // 0: no step of a pattern
    int32_t swing;
};

LineSettings line_settings(const ArpEngine* engine)
{
    LineSettings l;
    l.inputGrid = Engine_Param(engine, Par::InputQuantize) != 0 ? engine->InputGrid : 0.0f;
    l.chainGrid = Engine_Param(engine, Par::ChainQuantize) != 0 ? engine->ChainGrid : 0.0f;
    const int32_t steps = Engine_Steps(engine);
    l.steps = steps > 1 && Engine_ArpMode(engine) == ArpMode_On ? steps : 0;
    l.swing = ArpEngine_ProgParam(engine, Par::Swing);
    return l;
}

uint64_t line_cells(const ArpEngine* engine, const LineSettings& l, float pos)
{
    uint64_t cells = pos < 0.0f ? 1 : 0;
    const auto mix = [&](float cell)
    {
        uint32_t bits;
        std::memcpy(&bits, &cell, sizeof bits);
        cells = cells * 0x9E3779B97F4A7C15ull + bits;
    };
    if (l.inputGrid > 0.0f) mix(Clock_Floor(pos / l.inputGrid));
    if (l.chainGrid > 0.0f) mix(Clock_Floor(pos / l.chainGrid));
    if (pos < 0.0f) return cells;
    mix(Clock_Floor(engine->StepsPerBeat * (pos - engine->SlotStartPos)));
    float stepPos;
    if (l.steps > 0 && pattern_step_pos(engine, l.steps, pos, &stepPos))
        mix(Clock_Floor(apply_swing(stepPos, l.swing)));
    return cells;
}

} // namespace

float Clock_SyncBeats(int32_t sync)
{
    return kSyncBeats[Engine_Clamp(sync, 0, kSyncCount - 1)];
}

float Clock_QuantizeBeats(int32_t quantize)
{
    if (quantize < 1) return 0.0f;
    return kQuantizeBeats[Engine_Clamp(quantize, 1, kQuantizeCount - 1)];
}

void Clock_SetRunState(ArpEngine* engine, int32_t state)
{
    engine->RunState = state;
    // The driver's next call counts every sample since its last one; those before the
    // sample it stands at passed before the stop was asked for.
    if (state == RunState_Stopping) engine->StopTimer = -float(engine->SamplesSincePoint);
}

float Clock_HostPositionNow(ArpEngine* engine)
{
    // Inside a block the transport is read at its start; at its start too while the host
    // plays on, to the sample rather than its rounded position.
    if (engine->Anchored && (engine->BlockOffset > 0 || Clock_HostFollows(engine, host_position(engine))))
        return anchored_position(engine);
    const float host = host_position(engine);
    if (!std::isfinite(host) || !engine->Plug) return std::isfinite(host) ? host : engine->AbsPos;
    // The block's transport is not read yet: the host's own tempo and rate.
    const double perSample = double(Clock_SaneTempo(engine->Plug->HostTempo())) /
                             (double(Clock_SaneSampleRate(engine->Plug->HostSampleRate())) * 60.0);
    double counted;
    return counted_position(host, engine->BlockHostSamples, perSample, &counted) ? float(counted) : host;
}

bool Clock_HostFollows(const ArpEngine* engine, float host)
{
    return std::isfinite(host) && host_follows(engine, host);
}

float Clock_RestartAt(const ArpEngine* engine, float pos)
{
    return raise_to_grid(pos > 0.0f ? pos : 0.0f, engine->InputGrid);
}

bool Clock_StepStart(const ArpEngine* engine, float* sinceStart, float* length)
{
    const int32_t steps = Engine_Steps(engine);
    float stepPos;
    if (steps <= 1 || Engine_ArpMode(engine) == ArpMode_Thru ||
        !pattern_step_pos(engine, steps, engine->Pos, &stepPos) || !std::isfinite(stepPos))
        return false;
    const float w = float(Engine_Clamp(ArpEngine_ProgParam(engine, Par::Swing), -50, 50));
    float start = Clock_Floor(stepPos), stepLength = 1.0f;
    if (w != 0.0f)
    {
        float next;
        swung_step(stepPos, w, &start, &next);
        stepLength = next - start;
    }
    *sinceStart = (stepPos - start) * engine->BeatsPerStep;
    *length = stepLength * engine->BeatsPerStep;
    return true;
}

void ArpEngine_UpdateTiming(ArpEngine* engine)
{
    engine->SampleRate = Clock_SaneSampleRate(engine->SampleRate);
    engine->Tempo = Clock_SaneTempo(engine->Tempo);

    engine->BeatsPerStep = Clock_SyncBeats(ArpEngine_ProgParam(engine, Par::Sync));
    engine->StepsPerBeat = 1.0f / engine->BeatsPerStep;
    engine->SamplesPerBeat = engine->SampleRate / engine->Tempo * 60.0f;
    engine->SamplesPerStep = engine->SamplesPerBeat * engine->BeatsPerStep;
    engine->InputGrid = Clock_QuantizeBeats(Engine_Param(engine, Par::InputQuantize));
    engine->ChainGrid = Clock_QuantizeBeats(Engine_Param(engine, Par::ChainQuantize));
}

void ArpEngine_UpdatePosition(ArpEngine* engine, int32_t samples)
{
    const float n = samples > 0 ? float(samples) : 0.0f;
    const int32_t restartOn = Engine_RestartOn(engine);

    engine->PrevAbsPos = engine->AbsPos;
    if (engine->HostPlaying)
    {
        if (engine->BlockOffset == 0) follow_host(engine);
        // A host that reports no usable position leaves the position where it stood.
        if (engine->Anchored) engine->AbsPos = anchored_position(engine);
    }
    else if (engine->RunState != RunState_Stopped)
    {
        // The internal clock counts the samples from its start; a new tempo counts on from
        // the last point.
        if (engine->Started)
        {
            engine->AbsPos = engine->PrevAbsPos = 0.0f;
            anchor_at(engine, 0.0, 0);
        }
        else
        {
            if (!engine->Anchored || engine->Tempo != engine->AnchorTempo ||
                engine->SampleRate != engine->AnchorRate)
                anchor_at(engine, engine->AbsPos, samples > 0 ? samples : 0);
            engine->AbsPos = anchored_position(engine);
        }
    }
    if (!engine->HostPlaying && engine->RunState == RunState_Stopping)
    {
        engine->StopTimer += n;
        if (engine->StopTimer / engine->SampleRate > 1.0f)
        {
            engine->RunState = RunState_Stopped;
            engine->StepDisplayDue = 1;
            engine->AbsPos = engine->PrevAbsPos = 0.0f;
            engine->Anchored = 0;
        }
    }

    if (engine->HostPlaying != engine->PrevHostPlaying)
    {
        if (engine->HostPlaying)
        {
            // A restart point the internal clock made (a chain switch while keys were held)
            // lies on its own time line, not the song's.
            if (engine->RunState != RunState_Stopped)
            {
                engine->RestartPos = 0.0f;
                engine->LoopJumpComp = 0.0f;
            }
            if (restartOn == RestartOn_Play) engine->RestartPos = Clock_RestartAt(engine, engine->AbsPos);
            engine->Started = 1;
            if (Engine_ArpMode(engine) == ArpMode_On &&
                (restartOn == RestartOn_Beat0 || restartOn == RestartOn_Play))
                engine->Running = 1;
        }
        else
        {
            engine->AllNotesOff = 1;
            MidiIn_ReleaseThruNotes(engine);
            Keys_Clear(engine);
            engine->StepDisplayDue = 1;
        }
        engine->PrevAbsPos = engine->AbsPos;
        engine->PrevHostPlaying = engine->HostPlaying;
        if (!engine->HostPlaying) engine->Anchored = 0;
        Clock_SetRunState(engine, RunState_Stopped);
        engine->SlotStartPos = 0.0f;
    }

    // A loop or relocation back by a beat or more.
    if (engine->AbsPos - engine->PrevAbsPos <= -1.0f)
    {
        if (restartOn == RestartOn_Beat0)
        {
            engine->RestartPos = 0.0f;
            engine->LoopJumpComp = 0.0f;
        }
        else
            engine->LoopJumpComp += Clock_Ceil(engine->PrevAbsPos - engine->AbsPos);
    }

    engine->PrevPos = engine->Pos;
    engine->Pos = pattern_pos(engine, engine->AbsPos);
}

void ArpEngine_ComputeStep(ArpEngine* engine)
{
    const int32_t steps = Engine_Steps(engine);
    if (steps <= 1 || Engine_ArpMode(engine) == ArpMode_Thru)
    {
        engine->StepPos = 0.0f;
        engine->Step = 0;
        return;
    }
    const float s = float(steps);

    float stepPos;
    const bool playing = pattern_step_pos(engine, steps, engine->Pos, &stepPos);
    if (!playing)
    {
        engine->StepPos = stepPos;
        engine->Step = -1;
        return;
    }
    stepPos = apply_swing(stepPos, ArpEngine_ProgParam(engine, Par::Swing));

    float lo = 0.0f, len = s;
    if (Engine_Param(engine, Par::PageLock) != 0)
    {
        const int32_t first = 16 * engine->SelectedPage;
        const int32_t count = (first + 16 < steps ? first + 16 : steps) - first;
        if (count <= 0)
        {
            // The selected page lies beyond the pattern: nothing to repeat.
            engine->StepPos = stepPos;
            engine->Step = -1;
            return;
        }
        lo = float(first);
        len = float(count);
        stepPos -= Clock_Floor((stepPos - lo) / len) * len;
        stepPos = settle_into(stepPos, lo, len);
    }
    else if (stepPos >= s)
    {
        stepPos -= Clock_Floor(stepPos / s) * s;
        stepPos = settle_into(stepPos, 0.0f, s);
    }
    engine->StepPos = stepPos;

    if (!std::isfinite(stepPos) || stepPos < lo || stepPos >= lo + len || lo < 0.0f)
    {
        engine->Step = -1;
        return;
    }
    engine->Step = int32_t(Clock_Floor(stepPos));
}

int32_t Clock_SamplesToNextLine(const ArpEngine* engine)
{
    // Only a clock carried from an anchor moves; outside "beat 0" the pattern stands at its
    // start until it runs.
    const float pos = engine->Pos;
    if (!engine->Anchored || !std::isfinite(pos) ||
        (!engine->Running && Engine_RestartOn(engine) != RestartOn_Beat0))
        return kNoLineSamples;
    const float beats = beats_to_next_line(engine);
    if (!(beats < kNoLine)) return kNoLineSamples;
    const float estimate = Clock_Ceil(beats * engine->SamplesPerBeat);
    if (!(estimate < float(kNoLineSamples))) return kNoLineSamples;

    // The first sample whose position, as the driver will work it out there, lies past the
    // line, so the point meets the line at the same sample however the host cut the blocks.
    // Single-precision positions may cross it a few rounding steps either side of the
    // estimate: the search spans that, and halves it. Far into a song the positions move
    // only every few samples; there it stays short and a point before the line looks again.
    const LineSettings settings = line_settings(engine);
    const uint64_t here = line_cells(engine, settings, pos);
    const double perSample = engine->AnchorBeatsPerSample;
    const int64_t from = engine->AnchorSamples + engine->BlockOffset;
    const auto crossed = [&](int32_t samples)
    {
        const float abs = float(engine->AnchorPos + double(from + samples) * perSample);
        return line_cells(engine, settings, pattern_pos(engine, abs)) != here;
    };
    const float rounding = (std::fabs(engine->AbsPos) + std::fabs(pos)) * 2.4e-7f * engine->SamplesPerBeat;
    constexpr int32_t kMostSpan = 8;
    const int32_t span = rounding < float(kMostSpan - 2) ? 2 + int32_t(rounding) : kMostSpan;
    const int32_t guess = estimate > 1.0f ? int32_t(estimate) : 1;
    // Mostly the estimate or the sample before it.
    if (guess == 1 || !crossed(guess - 1))
    {
        if (crossed(guess)) return guess;
    }
    else if (guess == 2 || !crossed(guess - 2))
        return guess - 1;
    int32_t lo = guess - span > 1 ? guess - span : 1, hi = guess + span;
    if (crossed(lo)) return lo;
    if (!crossed(hi)) return hi; // not there yet: the driver looks again from there
    while (hi - lo > 1)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        (crossed(mid) ? hi : lo) = mid;
    }
    return hi;
}

void ArpEngine_ResetPosition(ArpEngine* engine)
{
    engine->Step = -1;
    engine->Pos = 0.0f;
    engine->RestartPos = 0.0f;
    engine->Running = 0;
    engine->SlotStartPos = 0.0f;
    engine->LoopJumpComp = 0.0f;
    engine->ChainSlot = -1;
    const int32_t stored = Engine_Param(engine, Par::CurChain);
    // A chain chosen since the last block waits for this block's switch: the playing one
    // written back would undo the choice, and bring back a chain the chain count moved from.
    const bool chosen = engine->ChainSwitchRequest || engine->ChainEvaluateNow;
    if (stored != engine->ActiveChain && !chosen)
    {
        // An ActiveChain below -1 (a program from a loaded bank) is stored as -1: tell the
        // editor only about a real change, not in every block.
        Param_Set(engine, Par::CurChain, engine->ActiveProgram, engine->ActiveChain, 0);
        if (Engine_Param(engine, Par::CurChain) != stored && engine->Plug)
            engine->Plug->GUI_UpdateParam(Par::CurChain);
    }
}
