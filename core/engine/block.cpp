#include "core/engine/block.h"

#include "core/engine/arp_engine.h"
#include "core/engine/chain.h"
#include "core/engine/clock.h"
#include "core/engine/engine_params.h"
#include "core/engine/keys.h"
#include "core/engine/midi_msg.h"
#include "core/engine/midi_out.h"
#include "core/engine/plug_interface.h"
#include "core/engine/program.h"
#include "core/engine/step_gen.h"

#include <cmath>

namespace
{

constexpr int32_t kStepsPerPage = 16;
// Held notes start at kHeldLength and are counted down like any other; anything this
// long is a note held until its key goes.
constexpr float kHeldThreshold = kHeldLength * 0.5f;
// A note whose remaining length falls below this is over.
constexpr float kEndLength = 0.01f;

// Did the position cross a line of the grid since the last point? The line at 0 counts
// when it is reached from a position before it.
bool grid_passed(float pos, float prev, float grid)
{
    if (!(grid > 0.0f)) return false;
    const float a = pos / grid, b = prev / grid;
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    return Clock_Floor(a) != Clock_Floor(b);
}

int32_t out_channel(const ArpEngine* engine, const KeyRecord& r)
{
    return r.channel <= 15 ? r.channel : Engine_OutChannel(engine);
}

// By the pitch sounding, not by the key: notes built from the chord, the chord root and the
// fixed key carry no key of their own, and a key whose mapping changed sounds elsewhere now.
bool step_has_note(const ArpEngine* engine, uint8_t note)
{
    for (int32_t i = 0; i < kMaxKeys && engine->StepNotes[i].active; ++i)
        if (engine->StepNotes[i].note == note && engine->StepNotes[i].state != KeyState_Released) return true;
    return false;
}

bool memory_has_key(const ArpEngine* engine, uint8_t origNote)
{
    const KeyList& keys = engine->MemoryKeys;
    for (int32_t i = 0; i < keys.count && i < kMaxKeys; ++i)
        if (keys.keys[i].active && keys.keys[i].origNote == origNote) return true;
    return false;
}

// Rebuild and new-step triggers of a running pattern.
void schedule_step(ArpEngine* engine, int32_t steps)
{
    const int32_t arpMode = Engine_ArpMode(engine);
    if (arpMode != ArpMode_On) return;
    if (steps == 0)
    {
        if (engine->KeysChanged) engine->NewStepDue = engine->RebuildPlayList = 1;
        return;
    }
    const float grid = engine->InputGrid;
    const bool hasGrid = Engine_Param(engine, Par::InputQuantize) != 0 && grid > 0.0f;
    const bool passed = hasGrid && grid_passed(engine->Pos, engine->PrevPos, grid);
    // Before the pattern's start (a host's pre-roll or count-in, a restart waiting for its
    // grid point) no step of it plays; reaching the start brings the first.
    const bool beforeStart = engine->Pos < 0.0f;
    const bool reachedStart = !beforeStart && engine->PrevPos < 0.0f;
    bool rebuiltHere = false;
    if (!hasGrid)
    {
        if (engine->KeysChanged) engine->RebuildPlayList = 1, rebuiltHere = true;
    }
    else if (passed || engine->Started ||
             (Engine_RestartOn(engine) == RestartOn_Key && engine->KeysChanged &&
              engine->MemoryCopy.count == 0))
        engine->RebuildPlayList = 1;

    if (steps > 1)
    {
        if (engine->Step != engine->PrevStep) engine->NewStepDue = 1;
    }
    else if (beforeStart)
        return;
    else if (hasGrid)
    {
        if (passed || engine->Started) engine->NewStepDue = 1;
    }
    else if (rebuiltHere || reachedStart)
        engine->NewStepDue = 1;
}

// Chain selection, the chain step and the sequence position (block steps 6 to 10).
void follow_chains(ArpEngine* engine, int32_t steps)
{
    PlugInterface* plug = engine->Plug;
    const bool playing = engine->HostPlaying != 0;
    if (Clock_Runs(engine) && engine->ActiveChain >= 0) Chain_ApplyNextChain(engine);

    const bool quantized = Engine_Param(engine, Par::ChainQuantize) != 0;
    bool switched = false;
    if ((quantized && grid_passed(engine->Pos, engine->PrevPos, engine->ChainGrid)) ||
        (engine->ChainSwitchRequest && (!quantized || engine->Step == -1)) || engine->ChainEvaluateNow)
    {
        const int32_t c = Engine_Param(engine, Par::CurChain);
        if (c != engine->ActiveChain)
        {
            Chain_Switch(engine, int8_t(c));
            Chain_FindSlot(engine);
            switched = true;
        }
        if (plug) plug->GUI_UpdateParam(Par::CurChain);
    }

    // A relocation may land in another slot on a step of the same number.
    if ((engine->ActiveChain != -1 && Engine_ArpMode(engine) == ArpMode_On &&
         (engine->Step != engine->PrevStep || engine->Relocated) &&
         Engine_Param(engine, Par::PageLock) == 0) ||
        engine->ChainSwitchRequest || (engine->ChainProgEdited && (steps <= 1 || !playing)) || switched)
    {
        if (engine->ActiveChain != -1 && Chain_AdvanceProgram(engine)) ArpEngine_ComputeStep(engine);
        if (switched && plug)
        {
            plug->GUI_UpdateParam(Par::CurChain);
            plug->GUI_UpdateChains();
            plug->ChainChangedHook();
            plug->GUI_SetSequencePos(engine->ChainSlot);
            plug->SequencePosHook();
            engine->PrevChainSlot = engine->ChainSlot;
        }
    }
    if (engine->ChainSlot != engine->PrevChainSlot)
    {
        if (plug)
        {
            plug->GUI_SetSequencePos(engine->ChainSlot);
            plug->SequencePosHook();
        }
        engine->PrevChainSlot = engine->ChainSlot;
    }
    engine->ChainEvaluateNow = engine->ChainProgEdited = engine->ChainSwitchRequest = 0;
}

// A transport start or a relocation inside a step of the pattern: less than half of the step
// gone, it sounds at once, with the length it has left; later it is skipped. The samples of
// it already gone; 0 when nothing is to be given up.
float catch_up_step(ArpEngine* engine, int32_t steps)
{
    if (!engine->Relocated || steps <= 1 || Engine_ArpMode(engine) != ArpMode_On || engine->Step < 0)
        return 0.0f;
    float since, length;
    if (!Clock_StepStart(engine, &since, &length)) return 0.0f;
    if (!(since < 0.5f * length))
    {
        engine->NewStepDue = 0;
        return 0.0f;
    }
    engine->NewStepDue = 1;
    return since > 0.0f ? since * engine->SamplesPerBeat : 0.0f;
}

// The step's notes as they stand the given samples after its start: a start delay still
// running waits what is left of it, the others sound for what is left of their length, and
// those already over are left out.
void step_notes_after(ArpEngine* engine, float gone)
{
    KeyRecord* notes = engine->StepNotes;
    int32_t kept = 0;
    for (int32_t i = 0; i < kMaxKeys && notes[i].active; ++i)
    {
        KeyRecord r = notes[i];
        if (r.delay >= gone)
            r.delay -= gone;
        else
        {
            if (r.length < kHeldThreshold) r.length -= gone - (r.delay > 0.0f ? r.delay : 0.0f);
            r.delay = 0.0f;
            if (r.length < kEndLength) continue;
        }
        notes[kept++] = r;
    }
    if (kept < kMaxKeys) notes[kept].active = 0;
}

// Counts the notes down by the n samples since the last point and releases those over.
void count_down(ArpEngine* engine, float n, int32_t steps)
{
    const int32_t arpMode = Engine_ArpMode(engine);
    const bool keyDriven = steps <= 1 || arpMode == ArpMode_Thru;
    // Held notes normally end with the next step after their key went; where no such step
    // can come (stopped clock, arpeggiator off, a pattern that no longer holds notes) they
    // end with the key itself.
    const bool stepEndsHeld =
        arpMode == ArpMode_Thru || (arpMode == ArpMode_On && steps <= 1 && Clock_Runs(engine));
    KeyList& list = engine->SoundingNotes;
    for (int32_t i = 0; i < list.count && i < kMaxKeys; ++i)
    {
        KeyRecord& r = list.keys[i];
        if (r.length > 0.0f && r.delay <= 0.0f) r.length = r.length > n ? r.length - n : 0.0f;
        if (r.delay > 0.0f) r.delay -= n;
        if (keyDriven && engine->NewStepDue && !step_has_note(engine, r.note)) r.length = 0.0f;
        if (!stepEndsHeld && r.length >= kHeldThreshold && !memory_has_key(engine, r.origNote))
            r.length = 0.0f;
        if (r.length < kEndLength || engine->AllNotesOff) r.state = KeyState_Released;
    }
}

void remove_at(KeyList* list, int32_t i)
{
    for (int32_t k = i; k + 1 < list->count; ++k)
        list->keys[k] = list->keys[k + 1];
    list->keys[list->count - 1] = KeyRecord{};
    --list->count;
}

void send_note_offs(ArpEngine* engine)
{
    KeyList& list = engine->SoundingNotes;
    for (int32_t i = 0; i < list.count && i < kMaxKeys;)
    {
        const KeyRecord r = list.keys[i];
        if (r.state != KeyState_Released)
        {
            ++i;
            continue;
        }
        remove_at(&list, i);
        Keys_Remove(&engine->SoundingByPitch, r.note);
        MidiOut_Send(engine, Midi_NoteOff, out_channel(engine, r), r.note, r.velocity);
    }
}

int32_t find_last(const KeyList& list, uint8_t note)
{
    for (int32_t i = (list.count < kMaxKeys ? list.count : kMaxKeys) - 1; i >= 0; --i)
        if (list.keys[i].note == note) return i;
    return -1;
}

void insert_by_pitch(KeyList* list, const KeyRecord& m)
{
    if (list->count >= kMaxKeys) return;
    int32_t at = 0;
    while (at < list->count && list->keys[at].note < m.note)
        ++at;
    if (at < list->count && list->keys[at].note == m.note) return;
    for (int32_t k = list->count; k > at; --k)
        list->keys[k] = list->keys[k - 1];
    list->keys[at] = m;
    ++list->count;
}

void merge_step_notes(ArpEngine* engine, int32_t steps)
{
    KeyList& list = engine->SoundingNotes;
    const bool ownState = (steps <= 1 || Engine_ArpMode(engine) == ArpMode_Thru) && engine->NewStepDue;
    for (int32_t i = 0; i < kMaxKeys && engine->StepNotes[i].active; ++i)
    {
        KeyRecord m = engine->StepNotes[i];
        if (list.count >= kMaxKeys) continue;
        const int32_t at = find_last(list, m.note);
        if (at < 0)
        {
            if (m.state == KeyState_Sounding) m.state = KeyState_Retrigger;
            list.keys[list.count++] = m;
        }
        else
        {
            KeyRecord& r = list.keys[at];
            // The same pitch on another channel: the old note must end where it sounds.
            if (r.state != KeyState_New && out_channel(engine, r) != out_channel(engine, m))
            {
                MidiOut_Send(engine, Midi_NoteOff, out_channel(engine, r), r.note, r.velocity);
                r.state = KeyState_New; // nothing of it sounds any more
            }
            if (!ownState)
                m.state = KeyState_Retrigger;
            else if (r.state == KeyState_New && m.state == KeyState_Sounding)
                m.state = KeyState_New; // r has not started (its start delay runs): it still must
            else if (r.state != KeyState_New && m.state == KeyState_New)
                m.state = KeyState_Retrigger; // the pitch sounds already: a second note-on would stack
            r = m;
        }
        insert_by_pitch(&engine->SoundingByPitch, m);
    }
    engine->TextsDirty = 1;
}

void send_note_ons(ArpEngine* engine)
{
    KeyList& list = engine->SoundingNotes;
    for (int32_t i = 0; i < list.count && i < kMaxKeys; ++i)
    {
        KeyRecord& r = list.keys[i];
        if (r.delay > 0.0f || r.state == KeyState_Sounding) continue;
        // The note-off later goes to the channel of this note-on.
        r.channel = uint8_t(out_channel(engine, r));
        if (r.state == KeyState_Retrigger) MidiOut_Send(engine, Midi_NoteOff, r.channel, r.note, r.velocity);
        MidiOut_Send(engine, Midi_NoteOn, r.channel, r.note, r.velocity);
        r.state = KeyState_Sounding;
    }
}

// Samples from the point just played to the next one where something may fall due: a note
// starts or ends, the step, a grid line or the chain slot changes, the internal clock stops.
int32_t samples_to_next_point(const ArpEngine* engine)
{
    constexpr float kFar = float(kNoLineSamples);
    float next = kFar;
    const KeyList& list = engine->SoundingNotes;
    for (int32_t i = 0; i < list.count && i < kMaxKeys; ++i)
    {
        const KeyRecord& r = list.keys[i];
        const float due = r.delay > 0.0f ? Clock_Ceil(r.delay) : Clock_Floor(r.length - kEndLength) + 1.0f;
        if (due < next) next = due;
    }
    if (Clock_Runs(engine))
    {
        if (!engine->HostPlaying && engine->RunState == RunState_Stopping)
        {
            const float due = Clock_Floor(engine->SampleRate - engine->StopTimer) + 1.0f;
            if (due < next) next = due;
        }
        const int32_t line = Clock_SamplesToNextLine(engine);
        if (float(line) < next) next = float(line);
    }
    if (next < 1.0f) return 1;
    return next < kFar ? int32_t(next) : int32_t(kFar);
}

// The settings a point works the schedule out from. While they, the transport and the event
// flags stay as the last point left them, a block's start brings nothing due.
constexpr bool per_program(int32_t index)
{
    return (kPerProgramMask >> (index - Par::PatchVerProg)) & 1;
}
static_assert(per_program(Par::Sync) && per_program(Par::Steps) && per_program(Par::Swing) &&
                  !per_program(Par::InputQuantize) && !per_program(Par::RestartOn) &&
                  !per_program(Par::PageLock),
              "point_settings reads these where the store keeps them");

void point_settings(const ArpEngine* engine, uint64_t out[2])
{
    const int8_t* program = engine->CurProgParams;
    const int8_t* bank = engine->BankProgParams;
    const auto at = [](const int8_t* row, int32_t index, int32_t shift)
    { return uint64_t(uint8_t(row[index - Par::PatchVerProg])) << shift; };
    out[0] = at(program, Par::Sync, 0) | at(program, Par::Steps, 8) | at(program, Par::Swing, 16) |
             at(bank, Par::InputQuantize, 24) | at(bank, Par::RestartOn, 32) | at(bank, Par::PageLock, 40) |
             uint64_t(uint8_t(engine->BankParams[Par::ArpMode])) << 48 |
             uint64_t(uint8_t(engine->BankParams[Par::ChainQuantize])) << 56;
    out[1] = uint64_t(uint8_t(engine->ActiveProgram)) | uint64_t(uint8_t(engine->SelectedPage)) << 8 |
             uint64_t(uint8_t(engine->SoundingNotes.count)) << 16 |
             uint64_t(uint32_t(engine->ActiveChain)) << 32;
}

bool block_start_is_quiet(const ArpEngine* engine, const HostTransport& host)
{
    if (engine->NextPoint <= 0) return false;
    if (engine->KeysChanged | engine->NewStepDue | engine->RebuildPlayList | engine->AllNotesOff |
        engine->Started | engine->StepDisplayDue | engine->ChainSwitchRequest | engine->ChainEvaluateNow |
        engine->ChainProgEdited | engine->ChainSlotSearch)
        return false;
    if (!engine->Plug || host.playing != (engine->HostPlaying != 0)) return false;
    if (Clock_SaneSampleRate(host.sampleRate) != engine->SampleRate ||
        Clock_SaneTempo(host.tempo) != engine->Tempo)
        return false;
    if (engine->HostPlaying && !Clock_HostFollows(engine, host.position)) return false;
    uint64_t now[2];
    point_settings(engine, now);
    return now[0] == engine->PointSettings[0] && now[1] == engine->PointSettings[1];
}

// The host's sample count at the block's start, and whether it ran on from the last block.
void read_host_samples(ArpEngine* engine, const HostTransport& host)
{
    const int64_t at = engine->Plug ? host.samples : kNoSamplePosition;
    const bool counted = at != kNoSamplePosition;
    engine->BlockHostSamples = at;
    engine->HostSamplesFollow = counted && at == engine->NextHostSamples;
    engine->NextHostSamples =
        counted && at < INT64_MAX - engine->BlockSamples ? at + engine->BlockSamples : kNoSamplePosition;
}

void move_to(ArpEngine* engine, int32_t offset)
{
    engine->SamplesSincePoint += offset - engine->BlockOffset;
    engine->BlockOffset = offset;
}

// Everything that falls due at the sample the driver stands at (a point): the transport and
// the clock, the step, chains, the play list and the notes, as the time since the last
// point brought them.
void play_point(ArpEngine* engine)
{
    PlugInterface* plug = engine->Plug;
    const int32_t elapsed = engine->SamplesSincePoint;
    engine->SamplesSincePoint = 0;

    // 1-2: transport and clock. The host gives no tempo before its first process context.
    if (engine->BlockOffset == 0)
    {
        engine->HostPlaying = plug && plug->IsTransportPlaying();
        engine->SampleRate = Clock_SaneSampleRate(plug ? plug->HostSampleRate() : 0.0f);
        engine->Tempo = Clock_SaneTempo(plug ? plug->HostTempo() : 0.0f);
    }
    ArpEngine_UpdateTiming(engine);
    ArpEngine_UpdatePosition(engine, elapsed);

    const int32_t arpMode = Engine_ArpMode(engine);
    int32_t steps = Engine_Steps(engine);

    // 3: under "key" the pattern waits at its start while nothing is held.
    if (Engine_RestartOn(engine) == RestartOn_Key && engine->MemoryCopy.count == 0 &&
        Keys_CountHeld(engine) == 0)
        ArpEngine_ResetPosition(engine);
    // 4: in thru mode every key change is a new step.
    if (arpMode == ArpMode_Thru && engine->KeysChanged) engine->NewStepDue = engine->RebuildPlayList = 1;

    // 5: the step. Every stop resets, also one where no step played (the position still
    // before a restart point): a restart point left behind would hold back the next start.
    const bool runs = Clock_Runs(engine);
    if (!runs)
    {
        if (engine->Step != -1 || engine->ClockRan) ArpEngine_ResetPosition(engine);
    }
    else
    {
        Chain_FindSlot(engine);
        ArpEngine_ComputeStep(engine);
        schedule_step(engine, steps);
    }
    engine->ClockRan = runs;

    // 6-10: chains, which may make another program current.
    follow_chains(engine, steps);
    steps = Engine_Steps(engine);
    const float gone = catch_up_step(engine, steps);

    // 11-12: the play list and the step's notes.
    if (engine->RebuildPlayList) Keys_PreparePlayList(engine);
    engine->StepNotes[0].active = 0;
    if (engine->NewStepDue)
    {
        ArpEngine_GenerateStep(engine, engine->StepNotes);
        if (gone > 0.0f) step_notes_after(engine, gone);
    }

    // 13-16: the sounding notes.
    count_down(engine, float(elapsed), steps);
    send_note_offs(engine);
    if (engine->StepNotes[0].active) merge_step_notes(engine, steps);
    send_note_ons(engine);

    // 17: end of the point.
    if (engine->RebuildPlayList || engine->NewStepDue || engine->Step != engine->PrevStep)
    {
        engine->StepDisplayDue = 1;
        engine->TextsDirty = 1;
        engine->ShownStepPos = engine->StepPos;
        engine->PrevStep = engine->Step;
    }
    engine->AllNotesOff = engine->KeysChanged = engine->NewStepDue = engine->RebuildPlayList = 0;
    engine->Started = engine->Relocated = 0;
    if (engine->StepDisplayDue)
    {
        engine->StepDisplayDue = 0;
        ArpEngine_UpdateStepDisplay(engine, int8_t(engine->Step));
        if (plug) plug->BlockDoneHook();
    }
    engine->NextPoint = engine->BlockOffset + samples_to_next_point(engine);
    point_settings(engine, engine->PointSettings);
}

// Plays every point before offset.
void play_until(ArpEngine* engine, int32_t offset)
{
    while (engine->NextPoint < offset)
    {
        move_to(engine, engine->NextPoint);
        play_point(engine);
    }
}

} // namespace

void ArpEngine_StartBlock(ArpEngine* engine, int32_t samples, const HostTransport* host)
{
    if (engine->InBlock) ArpEngine_FinishBlock(engine);
    engine->BlockSamples = samples > 0 ? samples : 0;
    engine->BlockOffset = 0;
    engine->InBlock = 1;
    HostTransport read;
    if (!host)
    {
        PlugInterface* plug = engine->Plug;
        read = plug ? HostTransport{plug->HostSamplePosition(), plug->HostSampleRate(), plug->HostTempo(),
                                    plug->HostPosition(), plug->IsTransportPlaying()}
                    : HostTransport{kNoSamplePosition, 0.0f, 0.0f, 0.0f, false};
        host = &read;
    }
    read_host_samples(engine, *host);
    // The host's transport is read at a block's start, unless nothing can have changed.
    if (!block_start_is_quiet(engine, *host)) engine->NextPoint = 0;
}

void ArpEngine_AdvanceTo(ArpEngine* engine, int32_t offset)
{
    if (!engine->InBlock) return;
    // Events out of order act where the driver stands, those past the block at its end.
    const int32_t last = engine->BlockSamples > 0 ? engine->BlockSamples - 1 : 0;
    offset = offset < engine->BlockOffset ? engine->BlockOffset : (offset > last ? last : offset);
    play_until(engine, offset);
    move_to(engine, offset);
    // What the input changes is played at its own sample.
    engine->NextPoint = offset;
}

void ArpEngine_FinishBlock(ArpEngine* engine)
{
    if (!engine->InBlock) return;
    // A block without samples still takes the host's transport once.
    play_until(engine, engine->BlockSamples > 0 ? engine->BlockSamples : 1);
    move_to(engine, engine->BlockSamples);
    if (engine->Anchored && Clock_Runs(engine)) engine->AnchorSamples += engine->BlockSamples;
    // What falls due later is counted from the next block's start.
    engine->NextPoint -= engine->BlockSamples;
    engine->BlockOffset = 0;
    engine->InBlock = 0;
}

void ArpEngine_ProcessBlock(ArpEngine* engine, int32_t samples)
{
    ArpEngine_StartBlock(engine, samples);
    ArpEngine_FinishBlock(engine);
}

void ArpEngine_UpdateStepDisplay(ArpEngine* engine, int8_t s)
{
    PlugInterface* plug = engine->Plug;
    const bool scroll = Engine_Param(engine, Par::PageScroll) != 0;
    int32_t shown;
    if (s >= 0)
    {
        engine->PlayingPage = int8_t(s / kStepsPerPage);
        shown = scroll ? engine->PlayingPage : Engine_Param(engine, Par::PageSelected);
    }
    else
    {
        engine->PlayingPage = -1;
        shown = Engine_Param(engine, Par::PageSelected);
    }
    if (plug) plug->GUI_SetStepLed(engine->PlayingPage == shown ? s % kStepsPerPage : -1);
    // Against the page selected before the last selection: a page chosen by hand stays in
    // view until the playing page moves on.
    if (scroll && engine->PrevSelectedPage != shown) Page_Select(engine, int8_t(shown));
    if (engine->PlayingPage != engine->PrevPlayingPage)
    {
        if (plug)
        {
            plug->GUI_SetPageLed(engine->PlayingPage);
            plug->GUI_UpdatePageButtons(shown);
        }
        engine->PrevPlayingPage = engine->PlayingPage;
    }
    Page_Update(engine);
    if (engine->ChainSlot != engine->PrevChainSlot)
    {
        if (plug)
        {
            plug->GUI_SetSequencePos(engine->ChainSlot);
            plug->SequencePosHook();
        }
        engine->PrevChainSlot = engine->ChainSlot;
    }
}

void Page_Reset(ArpEngine* engine)
{
    engine->PageCount = engine->SelectedPage = engine->PrevSelectedPage = 0;
    engine->PlayingPage = engine->StepsOnPage = engine->SelectedStep = 0;
    engine->PrevPlayingPage = -1;
    Page_Update(engine);
}

void Page_Update(ArpEngine* engine)
{
    const int32_t steps = Engine_Steps(engine);
    engine->PageCount = int8_t((steps - 1) / kStepsPerPage + 1);
    if (engine->SelectedPage >= engine->PageCount)
    {
        Page_Select(engine, int8_t(engine->PageCount - 1));
        return;
    }
    const int32_t inPage = engine->SelectedStep % kStepsPerPage;
    if (steps == 0)
    {
        engine->StepsOnPage = 0;
        if (engine->SelectedStep > 0) engine->SelectedStep = 0;
    }
    else if (engine->SelectedPage < engine->PageCount - 1)
    {
        engine->StepsOnPage = kStepsPerPage;
        engine->SelectedStep = int8_t(kStepsPerPage * engine->SelectedPage + inPage);
    }
    else
    {
        engine->StepsOnPage = int8_t(steps - kStepsPerPage * (engine->PageCount - 1));
        const int32_t step = kStepsPerPage * engine->SelectedPage + inPage;
        engine->SelectedStep = int8_t(step < steps - 1 ? step : steps - 1);
    }
}

void Page_OnStepsChanged(ArpEngine* engine)
{
    const int32_t steps = Engine_Steps(engine);
    engine->PageCount = int8_t((steps - 1) / kStepsPerPage + 1);
    engine->StepsOnPage =
        int8_t(engine->SelectedPage >= engine->PageCount - 1 ? steps - kStepsPerPage * (engine->PageCount - 1)
                                                             : kStepsPerPage);
    if (engine->SelectedPage >= engine->PageCount)
    {
        Page_Select(engine, int8_t(engine->PageCount - 1));
        engine->SelectedStep = int8_t(steps - 1);
        return;
    }
    if (steps == 0) engine->SelectedStep = 0;
    if (engine->SelectedPage == engine->PageCount - 1 && engine->SelectedStep > steps - 1)
        engine->SelectedStep = int8_t(steps - 1);
}
