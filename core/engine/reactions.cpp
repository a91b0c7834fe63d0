#include "core/engine/reactions.h"

#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/chain.h"
#include "core/engine/clock.h"
#include "core/engine/engine_params.h"
#include "core/engine/keys.h"
#include "core/engine/lane.h"
#include "core/engine/plug_interface.h"
#include "core/engine/program.h"
#include "core/params/param_store.h"

#include <cstring>

namespace
{

int32_t value_of(const ArpEngine* engine, int32_t index)
{
    return Param_Get(engine, index, engine->ActiveProgram, 0);
}

void empty_list(KeyList* list)
{
    for (int32_t k = 0; k < list->count && k < kMaxKeys; ++k)
        std::memset(&list->keys[k], 0, sizeof list->keys[k]);
    list->count = 0;
}

// The chain's messages may be queued from the editor's thread; the plug-in's queue
// makes that safe and sends them with the next processing call.
void queue(ArpEngine* engine, uint8_t type, int32_t data1, int32_t data2)
{
    uint8_t channel = uint8_t(value_of(engine, Par::MidiOutChannel) & 0x0F);
    engine->Plug->QueueMidiOut(
        MidiMsg{0, uint8_t(type | channel), uint8_t(data1 & 0x7F), uint8_t(data2 & 0x7F)});
}

// Notes held until their key's release (thru, or fewer than 2 steps) would hang once a
// pattern or nothing at all plays: end them, and let the next step start afresh.
void end_held_notes(ArpEngine* engine)
{
    engine->AllNotesOff = 1;
    engine->NewStepDue = 1;
}

void on_arp_mode(ArpEngine* engine, int32_t v)
{
    if (v == engine->ArpModeSeen) return;
    int32_t before = engine->ArpModeSeen;
    if (v == ArpMode_Thru) engine->KeysChanged = 1;
    engine->ArpModeSeen = v;

    if (v == ArpMode_On)
    {
        int32_t restart = value_of(engine, Par::RestartOn);
        if (restart == RestartOn_Beat0 || restart == RestartOn_Play)
            engine->Running = engine->HostPlaying;
        else
            engine->Running = Keys_CountHeld(engine) > 0 ? 1 : 0;
        if (before == ArpMode_Thru) end_held_notes(engine);
    }
    else if (v == ArpMode_Off)
    {
        empty_list(&engine->MemoryCopy);
        empty_list(&engine->SortedKeys);
        empty_list(&engine->PlayList);
        engine->AllNotesOff = 1;
    }
}

void on_num_chains(ArpEngine* engine, int32_t v)
{
    if (value_of(engine, Par::CurChain) <= v - 1) return;
    // The last chain that still exists.
    Param_Set(engine, Par::CurChain, engine->ActiveProgram, v - 1, 0);
    Chain_OnSelect(engine);
    engine->Plug->GUI_UpdateParam(Par::CurChain);
    engine->Plug->NotifyHostParam(Par::CurChain);
}

void on_latch_off(ArpEngine* engine)
{
    Keys_ReleaseLatched(engine);
    // The play list must drop the released keys even while others are held; only the
    // clock's stop waits for the last key.
    engine->KeysChanged = 1;
    if (engine->HeldKeys.count != 0) return;
    if (engine->RunState == 1)
    {
        if (value_of(engine, Par::RestartOn) == RestartOn_Key)
            engine->RunState = 0;
        else
            Clock_SetRunState(engine, RunState_Stopping); // the internal clock stops one second later
    }
}

// Whatever path changed Steps (an edit, the host, a paste into the current program), a
// note held until its key's release still sounds with most of its held length: hours of
// samples, where the longest gate of a pattern stays below a tenth of it.
bool held_notes_sounding(const ArpEngine* engine)
{
    const KeyList& notes = engine->SoundingNotes;
    for (int32_t k = 0; k < notes.count && k < kMaxKeys; ++k)
        if (notes.keys[k].active && notes.keys[k].length >= kHeldLength / 10) return true;
    return false;
}

void on_steps(ArpEngine* engine, int32_t v)
{
    // Thru keeps holding its notes by its own rule; a pattern would never end them.
    if (v >= 2 && value_of(engine, Par::ArpMode) == ArpMode_On && held_notes_sounding(engine))
        end_held_notes(engine);
    Page_OnStepsChanged(engine);
    engine->Plug->GUI_RedrawMatrix();
}

// Storing each step again applies the velocity grid now in force.
void restore_velocity_lane(ArpEngine* engine)
{
    int32_t program = engine->ActiveProgram;
    for (int32_t s = 0; s < kLaneSteps; ++s)
    {
        int32_t index = Lane_StepIndex(Lane_Velocity, s);
        Param_Set(engine, index, program, Param_Get(engine, index, program, 0), 0);
    }
    engine->Plug->GUI_RedrawMatrix();
}

// Back to single choice: each octave step keeps its highest octave.
void collapse_octave_lane(ArpEngine* engine)
{
    int32_t program = engine->ActiveProgram;
    for (int32_t s = 0; s < kLaneSteps; ++s)
    {
        int32_t index = Lane_StepIndex(Lane_Octave, s);
        Param_Set(engine, index, program, Param_Get(engine, index, program, 1), 1);
    }
    engine->Plug->GUI_RedrawMatrix();
    engine->Plug->GUI_RedrawLane(Lane_Octave);
}

void on_editor_setting(ArpEngine* engine, int32_t index, int32_t v)
{
    PlugInterface* plug = engine->Plug;
    if (index == Par::GuiSkin)
    {
        plug->GUI_SetSkin(v);
        plug->GUI_RedrawAll();
    }
    else if (index == Par::GuiScale)
    {
        plug->GUI_SetSize(v);
        plug->GUI_Layout();
        plug->GUI_RedrawAll();
    }
    plug->GUI_UpdateParam(index);
}

} // namespace

void ArpEngine_OnParamChange(ArpEngine* engine, int32_t index, uint8_t showInfo)
{
    PlugInterface* plug = engine->Plug;
    int32_t v = value_of(engine, index);

    if (index >= 700)
    {
        if (index > Par::SettingReserved) on_editor_setting(engine, index, v);
        return;
    }

    plug->GUI_UpdateParam(index);
    if (showInfo) plug->GUI_ShowParamInfo(index);

    switch (index)
    {
    case Par::ArpMode:
        on_arp_mode(engine, v);
        break;
    case Par::CurProgram:
        Program_Select(engine, int16_t(v), ProgramSelect_Refresh);
        break;
    case Par::SelectedBar:
        plug->GUI_SelectLane(v);
        break;
    case Par::NumChains:
        on_num_chains(engine, v);
        break;
    case Par::CurChain:
        Chain_OnSelect(engine);
        break;
    case Par::FineVelocity:
        restore_velocity_lane(engine);
        break;
    case Par::SemitoneRange:
        if (plug->GUI_MatrixLaneParam() == Lane_StepIndex(Lane_ScaleStep, 0)) plug->GUI_RedrawMatrix();
        break;
    case Par::SendPatchNum:
        if (v >= 0)
        {
            int32_t bank = value_of(engine, Par::SendBankNum);
            if (bank >= 0) Chain_SendBankSelect(engine, int8_t(bank));
            queue(engine, Midi_ProgramChange, v, 0);
        }
        break;
    case Par::SendBankNum:
        if (v >= 0)
        {
            Chain_SendBankSelect(engine, int8_t(v));
            int32_t patch = value_of(engine, Par::SendPatchNum);
            if (patch >= 0) queue(engine, Midi_ProgramChange, patch, 0);
        }
        break;
    case Par::SendVolume:
        if (v >= 0) queue(engine, Midi_Controller, 7, v);
        break;
    case Par::ChainProg1:
        engine->ChainProgEdited = 1;
        break;
    case Par::Steps:
        on_steps(engine, v);
        break;
    case Par::Latch:
        if (v == 0) on_latch_off(engine);
        break;
    case Par::OrderAlgorithm:
        if (plug->GUI_MatrixLaneParam() == Lane_StepIndex(Lane_KeySelect, 0)) plug->GUI_RedrawMatrix();
        break;
    case Par::PageSelected:
        Page_Select(engine, int8_t(v));
        break;
    case Par::PatternShift:
        Program_PatternShift(engine, int8_t(v - engine->PatternShiftAcc));
        break;
    case Par::PolyOctave:
        if (v == 0) collapse_octave_lane(engine);
        break;
    case Par::PolyKeySelect:
        Lane_CollapsePolyMask(engine, Par::PolyKeySelect);
        break;
    case Par::GateLaneMode:
        Lane_ClearGateLane(engine, uint32_t(v));
        break;
    case Par::RotateInputKeys:
    {
        // A running pattern takes the rotation at its next play-list rebuild.
        int32_t mode = value_of(engine, Par::ArpMode);
        if ((mode == ArpMode_On && ArpEngine_ProgParam(engine, Par::Steps) == 0) || mode == ArpMode_Thru)
            engine->KeysChanged = 1;
        break;
    }
    default:
        break;
    }
}
