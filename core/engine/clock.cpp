#include "core/engine/clock.h"

#include "core/engine/arp_engine.h"
#include "core/engine/engine_params.h"
#include "core/engine/keys.h"
#include "core/engine/midi_in.h"
#include "core/engine/plug_interface.h"

#include <cmath>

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
    if (state == RunState_Stopping) engine->StopTimer = 0.0f;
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
        // A host that reports no usable position leaves the position where it stood.
        float host = engine->Plug ? engine->Plug->HostPosition() : engine->AbsPos;
        if (std::isfinite(host)) engine->AbsPos = host;
    }
    else if (engine->RunState != RunState_Stopped)
    {
        if (engine->Started)
            engine->AbsPos = engine->PrevAbsPos = 0.0f;
        else
            engine->AbsPos += n / engine->SampleRate * engine->Tempo / 60.0f;
    }
    if (!engine->HostPlaying && engine->RunState == RunState_Stopping)
    {
        engine->StopTimer += n;
        if (engine->StopTimer / engine->SampleRate > 1.0f)
        {
            engine->RunState = RunState_Stopped;
            engine->StepDisplayDue = 1;
            engine->AbsPos = engine->PrevAbsPos = 0.0f;
        }
    }

    if (engine->HostPlaying != engine->PrevHostPlaying)
    {
        if (engine->HostPlaying)
        {
            if (restartOn == RestartOn_Play)
                engine->RestartPos = raise_to_grid(engine->AbsPos, engine->InputGrid);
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
    if (restartOn == RestartOn_Beat0)
        engine->Pos = engine->AbsPos - engine->RestartPos;
    else if (engine->Running)
        engine->Pos = engine->AbsPos - engine->RestartPos + engine->LoopJumpComp;
    else
        engine->Pos = 0.0f;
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

    float stepPos = engine->StepsPerBeat * engine->Pos;
    // Long steps: reduce by whole patterns first, which keeps float precision on long songs.
    if (ArpEngine_ProgParam(engine, Par::Sync) >= kFirstLongSync && stepPos >= s)
        stepPos -= Clock_Floor(stepPos / s) * s;
    engine->StepPos = stepPos;
    if (!std::isfinite(stepPos) || stepPos < 0.0f || !engine->Running)
    {
        engine->Step = -1;
        return;
    }

    // Each program of a chain starts at its own step 0.
    if (engine->SlotStartPos > 0.0f)
    {
        stepPos -= engine->SlotStartPos / engine->BeatsPerStep;
        if (stepPos < 0.0f) stepPos += Clock_Ceil(-stepPos / s) * s;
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
    if (stored != engine->ActiveChain)
    {
        // An ActiveChain below -1 (a program from a loaded bank) is stored as -1: tell the
        // editor only about a real change, not in every block.
        Param_Set(engine, Par::CurChain, engine->ActiveProgram, engine->ActiveChain, 0);
        if (Engine_Param(engine, Par::CurChain) != stored && engine->Plug)
            engine->Plug->GUI_UpdateParam(Par::CurChain);
    }
}
