// The process calls a host makes of a driver script's run: sizes, splits, the transport and
// the pre-roll. Shared by the core driver and the VST3 host.
#include "tools/cli/script.h"

#include "core/engine/clock.h"

#include <algorithm>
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

void apply_transport(ScriptPlan* plan, const ScriptEvent& ev)
{
    if (ev.command == ScriptCommand::Play)
        plan->playing = true;
    else if (ev.command == ScriptCommand::Stop)
        plan->playing = false;
    else if (ev.command == ScriptCommand::Locate)
        plan->beats = ev.value;
    else if (ev.command == ScriptCommand::Tempo)
        plan->tempo = ev.value;
}

// The pre-roll leads to the first play: it starts size x preroll samples before it, at the
// position the play would start from, carried back at the tempo then.
void plan_preroll(ScriptPlan* plan)
{
    const Script& script = *plan->script;
    plan->prerollPending = false;
    plan->prerollPlay = kNone;
    if (plan->blocks.preroll <= 0) return;
    double beats = 0.0;
    float tempo = script.tempo;
    for (size_t i = 0; i < script.events.size(); ++i)
    {
        const ScriptEvent& ev = script.events[i];
        if (ev.command == ScriptCommand::Locate) beats = ev.value;
        if (ev.command == ScriptCommand::Tempo) tempo = ev.value;
        if (ev.command != ScriptCommand::Play) continue;
        const int64_t length = int64_t(plan->blocks.preroll) * plan->blocks.size;
        plan->prerollPending = true;
        plan->prerollPlay = i;
        plan->prerollStart = Script_EventSample(script, ev) - length;
        plan->prerollBeats = beats - double(length) * beats_per_sample(*plan, tempo);
        plan->now = std::min(plan->now, plan->prerollStart);
        return;
    }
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

void ScriptPlan_Start(ScriptPlan* plan, const Script& script, const ScriptBlocks& blocks)
{
    *plan = ScriptPlan{};
    plan->script = &script;
    plan->blocks = blocks;
    if (plan->blocks.size <= 0) plan->blocks.size = script.blockSize;
    plan->end = int64_t(Script_BlockCount(script)) * script.blockSize;
    plan->tempo = script.tempo;
    plan->random = blocks.varySeed;
    plan_preroll(plan);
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
    }

    // What changes at or before the call's start; the pre-roll's play changes nothing.
    call->first = plan->next;
    while (plan->next < script.events.size() &&
           Script_EventSample(script, script.events[plan->next]) <= plan->now)
    {
        if (plan->next != plan->prerollPlay) apply_transport(plan, script.events[plan->next]);
        ++plan->next;
    }

    // The call ends where the next change comes; notes and controllers fall inside it.
    int64_t end = std::min(plan->end, plan->now + call_size(plan));
    if (plan->prerollPending) end = std::min(end, plan->prerollStart);
    for (size_t i = plan->next; i < script.events.size(); ++i)
    {
        const int64_t at = Script_EventSample(script, script.events[i]);
        if (at >= end) break;
        if (!is_midi(script.events[i]) && i != plan->prerollPlay)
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
    call->beats = plan->beats;
    if (plan->playing) plan->beats += double(call->samples) * beats_per_sample(*plan, plan->tempo);
    plan->now = end;
    return true;
}
