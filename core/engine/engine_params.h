// How the engine reads the parameter values it plays by, and the values of the
// enumerated ones it tests. Every read of a stored byte that indexes a table or
// divides goes through a bounded accessor: a bad byte from an old bank must never
// read outside a table. Any thread (reads only).
#pragma once

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"

#include <cstdint>

enum ArpModeValue : int32_t
{
    ArpMode_Off = 0,
    ArpMode_On = 1,
    ArpMode_Thru = 2,
};

enum RestartOnValue : int32_t
{
    RestartOn_Beat0 = 0,
    RestartOn_Key = 1,
    RestartOn_FirstKey = 2,
    RestartOn_Play = 3,
};

enum SustainFilterValue : int32_t
{
    SustainFilter_Ignore = 0,
    SustainFilter_PassThru = 1,
    SustainFilter_Sustain = 2,
    SustainFilter_ArpLatch = 3,
};

enum ProgChangeValue : int32_t
{
    ProgChange_Ignore = 0,
    ProgChange_SetOwn = 1,
    ProgChange_PassThru = 2,
};

constexpr int32_t kFilterPassThru = 1;     // Flt: ... msg
constexpr int32_t kInputRangePassThru = 1; // Input range mode "pass thru / no arping"
constexpr int32_t kPolarityHigh = 1;       // Sustain polarity "normally high (+)"

// Which of the indices 39..80 are stored per program (definition group 1); a test holds
// it against the definitions. A constant, so the audio path needs no lookup or guard.
constexpr uint64_t kPerProgramMask =
    (1ull << (Par::Steps - Par::PatchVerProg)) | (1ull << (Par::Gate - Par::PatchVerProg)) |
    (1ull << (Par::Sync - Par::PatchVerProg)) | (1ull << (Par::MissingKeySubst - Par::PatchVerProg)) |
    (1ull << (Par::OrderAlgorithm - Par::PatchVerProg)) | (1ull << (Par::FixedKey - Par::PatchVerProg)) |
    (1ull << (Par::TransposeOct - Par::PatchVerProg)) | (1ull << (Par::Swing - Par::PatchVerProg)) |
    (1ull << (Par::ForceScaleKey - Par::PatchVerProg)) |
    (1ull << (Par::ForceScaleScale - Par::PatchVerProg)) |
    (1ull << (Par::ForceScaleMode - Par::PatchVerProg)) | (1ull << (Par::PolyOctave - Par::PatchVerProg)) |
    (1ull << (Par::PolyKeySelect - Par::PatchVerProg)) |
    (1ull << (Par::MissingKeyOctave - Par::PatchVerProg)) |
    (1ull << (Par::GateLaneMode - Par::PatchVerProg)) | (1ull << (Par::RandomVelocity - Par::PatchVerProg)) |
    (1ull << (Par::RandomGate - Par::PatchVerProg)) | (1ull << (Par::RandomStart - Par::PatchVerProg)) |
    (1ull << (Par::RotateInputKeys - Par::PatchVerProg));

// A value of the current program (per-program indices) or of the bank, as Param_Get reads
// it. The bank and program values the audio path reads in every block are taken straight
// from their storage.
inline int32_t Engine_Param(const ArpEngine* engine, int32_t index)
{
    if (index > Par::PatchVer && index < 20 && index != Par::NumPrograms) return engine->BankParams[index];
    if (index > Par::PatchVerProg && index <= Par::RotateInputKeys)
    {
        const int32_t k = index - Par::PatchVerProg;
        return (kPerProgramMask >> k) & 1 ? engine->CurProgParams[k] : engine->BankProgParams[k];
    }
    return Param_Get(engine, index, engine->ActiveProgram, 0);
}

inline int32_t Engine_Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline int32_t Engine_ArpMode(const ArpEngine* engine)
{
    return Engine_Param(engine, Par::ArpMode);
}
inline int32_t Engine_RestartOn(const ArpEngine* engine)
{
    return Engine_Param(engine, Par::RestartOn);
}

// The current program's step count, 0..64.
inline int32_t Engine_Steps(const ArpEngine* engine)
{
    return Engine_Clamp(ArpEngine_ProgParam(engine, Par::Steps), 0, kLaneSteps);
}

// The output channel, 0..15.
inline int32_t Engine_OutChannel(const ArpEngine* engine)
{
    return Engine_Clamp(Engine_Param(engine, Par::MidiOutChannel), 0, 15);
}

// A lane value of the current program at a step 0..63 (raw mask for the bit-mask lanes).
inline int32_t Engine_Lane(const ArpEngine* engine, int32_t lane, int32_t step)
{
    return Param_Get(engine, Lane_StepIndex(lane, step), engine->ActiveProgram, 0);
}
