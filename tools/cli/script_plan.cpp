// The process calls a host makes of a driver script's run: sizes, splits, the transport and
// the pre-roll. Shared by the core driver and the VST3 host.
#include "tools/cli/script.h"

#include "core/engine/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Beats the running transport moves in one sample, with the fallbacks of a plug-in given no
// tempo or sample rate.
double beats_per_sample(const ScriptPlan& plan, float tempo)
{
    return double(Clock_SaneTempo(tempo)) / 60.0 /
           double(Clock_SaneSampleRate(ScriptPlan_SampleRate(*plan.script, plan.blocks)));
}

bool is_midi(const ScriptEvent& ev)
{
    return ev.command == ScriptCommand::Midi;
}

int32_t call_size(ScriptPlan* plan)
{
    if (plan->blocks.varySeed == 0) return plan->blocks.size;
    uint32_t x = plan->random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    plan->random = x;
    return 1 + int32_t(x % uint32_t(plan->blocks.size));
}

// The host's song position in samples for a position in beats, at one tempo from the song's
// start.
int64_t song_samples(const ScriptPlan& plan, double beats, float tempo)
{
    return std::llround(beats / beats_per_sample(plan, tempo));
}

void apply_transport(ScriptPlan* plan, const ScriptEvent& ev)
{
    if (ev.command == ScriptCommand::Play)
        plan->playing = true;
    else if (ev.command == ScriptCommand::Stop)
        plan->playing = false;
    else if (ev.command == ScriptCommand::Locate)
    {
        plan->beats = ev.value;
        plan->songSamples = song_samples(*plan, plan->beats, plan->tempo);
    }
    else if (ev.command == ScriptCommand::Tempo)
        plan->tempo = ev.value;
}

// The first play, and the blocks the host's options put before it: a pre-roll starts size x
// preroll samples before it, at the position the play would start from, carried back at the
// tempo then; stopped blocks come before it in the same way.
void plan_first_play(ScriptPlan* plan)
{
    const Script& script = *plan->script;
    plan->firstPlay = kNone;
    size_t play = kNone;
    double beats = 0.0;
    float tempo = script.tempo;
    for (size_t i = 0; i < script.events.size() && play == kNone; ++i)
    {
        const ScriptEvent& ev = script.events[i];
        if (ev.command == ScriptCommand::Locate) beats = ev.value;
        if (ev.command == ScriptCommand::Tempo) tempo = ev.value;
        if (ev.command == ScriptCommand::Play) play = i;
    }
    if (play == kNone) return;
    plan->playSample = Script_EventSample(script, script.events[play]);
    const int64_t size = plan->blocks.size;
    if (plan->blocks.preroll > 0 || plan->blocks.stoppedBlocks > 0 || plan->blocks.startOffset > 0)
        plan->firstPlay = play;
    if (plan->blocks.preroll > 0)
    {
        const int64_t length = plan->blocks.preroll * size;
        plan->prerollPending = true;
        plan->prerollStart = plan->playSample - length;
        plan->prerollBeats = beats - double(length) * beats_per_sample(*plan, tempo);
        plan->now = std::min(plan->now, plan->prerollStart);
    }
    else if (plan->blocks.stoppedBlocks > 0 || plan->blocks.startOffset > 0)
    {
        plan->leadPending = true;
        plan->leadFrom = plan->playSample - plan->blocks.stoppedBlocks * size;
        plan->now = std::min(plan->now, plan->leadFrom);
    }
}

double host_beats(const ScriptPlan& plan)
{
    const int32_t ticks = plan.blocks.ticks;
    return ticks > 0 ? std::floor(plan.beats * ticks) / ticks : plan.beats;
}

} // namespace

float ScriptPlan_SampleRate(const Script& script, const ScriptBlocks& blocks)
{
    return blocks.sampleRate > 0.0f ? blocks.sampleRate : script.sampleRate;
}

int64_t Script_EventSample(const Script& script, const ScriptEvent& ev)
{
    return ev.block < 0 ? std::numeric_limits<int64_t>::min() : int64_t(ev.block) * script.blockSize;
}

ScriptTime Script_TimeAt(const Script& script, int64_t sample)
{
    const int64_t size = script.blockSize;
    int64_t block = sample / size;
    if (block * size > sample) --block;
    return {int32_t(block), int32_t(sample - block * size)};
}

int32_t Script_CallOffset(const Script& script, const ScriptCall& call, const ScriptEvent& ev)
{
    const int64_t at = Script_EventSample(script, ev) - call.start;
    return at > 0 && at < call.samples ? int32_t(at) : 0;
}

void ScriptPlan_Start(ScriptPlan* plan, const Script& script, const ScriptBlocks& blocks)
{
    *plan = ScriptPlan{};
    plan->script = &script;
    plan->blocks = blocks;
    if (plan->blocks.size <= 0) plan->blocks.size = script.blockSize;
    plan->end = int64_t(Script_BlockCount(script)) * script.blockSize;
    plan->tempo = script.tempo;
    plan->random = blocks.varySeed;
    plan_first_play(plan);
}

bool ScriptPlan_Next(ScriptPlan* plan, ScriptCall* call)
{
    const Script& script = *plan->script;
    if (plan->now >= plan->end) return false;
    if (plan->prerollPending && plan->now >= plan->prerollStart)
    {
        plan->prerollPending = false;
        plan->playing = true;
        plan->beats = plan->prerollBeats;
        plan->songSamples = song_samples(*plan, plan->beats, plan->tempo);
    }
    // The stopped blocks end at the play; the transport starts past it.
    const bool stopped = plan->leadPending && plan->now >= plan->leadFrom && plan->now < plan->playSample;
    if (plan->leadPending && plan->now >= plan->playSample)
    {
        plan->leadPending = false;
        plan->playing = true;
        plan->now = plan->playSample + plan->blocks.startOffset;
        plan->beats += double(plan->blocks.startOffset) * beats_per_sample(*plan, plan->tempo);
        plan->songSamples += plan->blocks.startOffset;
    }

    // What changes at or before the call's start (the first stopped block: up to the play);
    // the first play changes nothing where the host's options start it.
    const int64_t taken = stopped && plan->now == plan->leadFrom ? plan->playSample : plan->now;
    call->first = plan->next;
    while (plan->next < script.events.size() &&
           Script_EventSample(script, script.events[plan->next]) <= taken)
    {
        if (plan->next != plan->firstPlay) apply_transport(plan, script.events[plan->next]);
        ++plan->next;
    }

    // The call ends where the next change comes; notes and controllers fall inside it.
    int64_t end = std::min(plan->end, plan->now + (stopped ? plan->blocks.size : call_size(plan)));
    if (plan->prerollPending) end = std::min(end, plan->prerollStart);
    if (plan->leadPending)
        end = std::min(end, plan->now < plan->leadFrom ? plan->leadFrom : plan->playSample);
    for (size_t i = plan->next; i < script.events.size(); ++i)
    {
        const int64_t at = Script_EventSample(script, script.events[i]);
        if (at >= end) break;
        if (!is_midi(script.events[i]) && i != plan->firstPlay)
        {
            end = at;
            break;
        }
    }
    while (plan->next < script.events.size() && Script_EventSample(script, script.events[plan->next]) < end)
        ++plan->next;
    call->end = plan->next;

    call->start = plan->now;
    call->samples = int32_t(end - plan->now);
    call->playing = plan->playing;
    call->tempo = plan->tempo;
    call->beats = host_beats(*plan);
    call->songSamples = plan->songSamples;
    if (plan->playing)
    {
        plan->beats += double(call->samples) * beats_per_sample(*plan, plan->tempo);
        plan->songSamples += call->samples;
    }
    plan->now = end;
    return true;
}
