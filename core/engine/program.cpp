/*
 * Selects programs and pages, and moves steps within the active program. A program change sets
 * ActiveProgram, the CurProgram parameter and CurProgParams together before Page_Update runs. Step
 * edits move a position in every lane at once, so the lanes stay aligned; the shuffle and the
 * pattern shift then report through GUI_UpdateProgram, while Program_SwapSteps does not. Apart
 * from Program_SwapSteps and a Program_Select without flags, these functions need engine->Plug to
 * be set.
 */
#include "core/engine/program.h"

#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/engine/crt_random.h"
#include "core/engine/plug_interface.h"
#include "core/params/param_store.h"

namespace
{

// A loaded bank may hold any byte; the lanes have 64 steps.
int32_t current_steps(const ArpEngine* engine)
{
    int32_t steps = ArpEngine_ProgParam(engine, Par::Steps);
    return steps < 0 ? 0 : (steps > kLaneSteps ? kLaneSteps : steps);
}

// Lanes lie end to end, kLaneSteps values each: with 64, step 5 of lane 2 is at 133.
void swap_steps(ArpEngine* engine, int32_t a, int32_t b)
{
    int8_t* lanes = engine->LaneSteps[engine->ActiveProgram];
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
    {
        int8_t t = lanes[kLaneSteps * lane + a];
        lanes[kLaneSteps * lane + a] = lanes[kLaneSteps * lane + b];
        lanes[kLaneSteps * lane + b] = t;
    }
}

} // namespace

void Program_Select(ArpEngine* engine, int16_t program, uint8_t flags)
{
    // Programs 0 up to NumPrograms plus 7 can be chosen, so a stored 0 gives 0..7.
    int32_t highest = Param_Get(engine, Par::NumPrograms, engine->ActiveProgram, 0) + 7;
    if (highest > kProgramCount - 1) highest = kProgramCount - 1;
    int32_t p = program <= 0 ? 0 : (program > highest ? highest : program);

    // Notes of a program with fewer than 2 steps are held until their key's release,
    // which the next program's pattern would never bring.
    if (current_steps(engine) < 2)
    {
        engine->AllNotesOff = 1;
        engine->NewStepDue = 1;
    }

    // The step test above needs the old program and the one below the new, so the switch stays
    // between them.
    engine->ActiveProgram = p;
    Param_Set(engine, Par::CurProgram, p, p, 0);
    engine->CurProgParams = engine->ProgParams[p];
    engine->PatternShiftAcc = 0;

    if (current_steps(engine) == 0) engine->KeysChanged = 1;

    Page_Update(engine);

    if (flags & ProgramSelect_Refresh) engine->Plug->GUI_UpdateProgram();
    if (flags & ProgramSelect_Hook) engine->Plug->ProgramSelectedHook();
}

void Page_Select(ArpEngine* engine, int8_t page)
{
    int32_t g = page;
    // Upper limit first: a PageCount of 0 gives -1, which the next test lifts to 0.
    if (g >= engine->PageCount) g = engine->PageCount - 1;
    if (g < 0) g = 0;

    engine->PrevSelectedPage = engine->SelectedPage;
    engine->SelectedPage = int8_t(g);
    Param_Set(engine, Par::PageSelected, engine->ActiveProgram, g, 0);

    Page_Update(engine);
    engine->Plug->GUI_ShowPage(g);
}

void Page_Step(ArpEngine* engine, int8_t delta)
{
    Page_Select(engine, int8_t(engine->SelectedPage + delta));
    engine->Plug->NotifyHostParam(Par::PageSelected);

    // Turning pages by hand during playback means the user wants to see them play.
    if (engine->HostPlaying && Param_Get(engine, Par::PageLock, engine->ActiveProgram, 0) != 0)
    {
        Param_Set(engine, Par::PageLock, engine->ActiveProgram, 0, 0);
        engine->Plug->GUI_UpdateParam(Par::PageLock);
    }
}

void Program_SwapSteps(ArpEngine* engine, int8_t stepA, int8_t stepB)
{
    if (stepA < 0 || stepA >= kLaneSteps || stepB < 0 || stepB >= kLaneSteps) return;
    swap_steps(engine, stepA, stepB);
}

void Program_ShuffleSteps(ArpEngine* engine)
{
    int32_t steps = current_steps(engine);
    // 16 steps get 4 swaps. Fewer than 4 get none, which also keeps an empty program from a
    // remainder by zero.
    for (int32_t n = steps / 4; n > 0; --n)
    {
        int32_t a = Crt_Random() % steps;
        int32_t b = Crt_Random() % steps;
        swap_steps(engine, a, b);
    }
    engine->Plug->GUI_UpdateProgram();
}

void Program_PatternShift(ArpEngine* engine, int8_t delta)
{
    if (delta == 0) return;
    int32_t n = current_steps(engine);

    int32_t acc = engine->PatternShiftAcc + delta;
    engine->PatternShiftAcc = acc < -8 ? -8 : (acc > 8 ? 8 : acc);
    Param_Set(engine, Par::PatternShift, engine->ActiveProgram, engine->PatternShiftAcc, 0);
    engine->Plug->NotifyHostParam(Par::PatternShift);

    // The full delta rotates, also when the accumulator stands at its limit.
    if (n > 0)
    {
        // A C++ remainder keeps the sign of delta, so n is added: for delta -3 and 16 steps, -3
        // becomes 13 and step 0 moves to 13.
        int32_t shift = ((delta % n) + n) % n;
        int8_t* lanes = engine->LaneSteps[engine->ActiveProgram];
        for (int32_t lane = 0; lane < Lane_Count; ++lane)
        {
            int8_t copy[kLaneSteps];
            int8_t* steps = lanes + kLaneSteps * lane;
            // Copied first, as writing in place would overwrite values still to be moved; steps
            // from n on stay where they are.
            for (int32_t i = 0; i < n; ++i)
                copy[i] = steps[i];
            for (int32_t i = 0; i < n; ++i)
                steps[(i + shift) % n] = copy[i];
        }
    }
    engine->Plug->GUI_UpdateProgram();
}
