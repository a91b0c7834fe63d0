/*
 * Turns the current step and the keys in memory into note records. ArpEngine_GenerateStep collects
 * the step's settings, lets Keys_SelectForStep fill the list, then gives each active record its
 * pitch through ArpEngine_MapNote, its velocity, start delay, gate and length. Lengths look past
 * the step into the following ones, even into the next program of a playing chain. The random
 * amounts draw from one shared Crt_Random sequence, so the order and number of draws decide what a
 * given seed produces.
 */
#include "core/engine/step_gen.h"

#include "core/engine/arp_engine.h"
#include "core/engine/chord.h"
#include "core/engine/crt_random.h"
#include "core/engine/engine_params.h"
#include "core/engine/keys.h"

#include <cmath>

namespace
{

constexpr float kTieGate = 1.25f;         // steps
constexpr float kLeastRandomGate = 0.01f; // steps
// The lane value that leaves a key's velocity as it is in mode 2: key 100 with lane 96 gives 100,
// with lane 48 gives 50.
constexpr int32_t kVelocityReference = 96;

enum ForceKeyValue : int32_t
{
    ForceKey_FromFirstKey = 0,
    ForceKey_FromChord = 1,
    ForceKey_FixedC = 2, // .. 13 "fixed, B"
};

enum ForceScaleValue : int32_t
{
    ForceScale_Off = 0,
    ForceScale_FromChord = 1,
    ForceScale_FirstRow = 2, // .. 14, rows of the scale table
};

constexpr int32_t kSemiTransposed = 1; // Force scale: mode

// A borrowed view of a table row. The offsets are semitones above the key and must ascend, because
// the degree search in ArpEngine_MapNote takes the first one from the top that fits.
struct Scale
{
    const uint8_t* offsets;
    int32_t count;
};

// Rounds down where C++ division rounds toward zero: -1 / 12 is 0, but a note one semitone below
// the key belongs to octave -1. b must not be 0.
int32_t floor_div(int32_t a, int32_t b)
{
    int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The key of force-to-scale, -1 none.
int32_t force_key(const ArpEngine* engine, int32_t scaleValue)
{
    const int32_t k = Engine_Clamp(Engine_Param(engine, Par::ForceScaleKey), 0, ForceKey_FixedC + 11);
    if (k == ForceKey_FromFirstKey)
        return scaleValue != ForceScale_Off ? engine->PlayList.keys[0].note % 12 : -1;
    if (k == ForceKey_FromChord) return engine->Chord.root % 12;
    return k - ForceKey_FixedC;
}

// Returns false when there is no usable scale, and the caller then leaves the note unforced. A
// true result guarantees a count of 1..7, which ArpEngine_MapNote needs because it divides by it.
bool force_scale(const ArpEngine* engine, int32_t scaleValue, Scale* out)
{
    if (scaleValue == ForceScale_FromChord)
    {
        const int32_t row = engine->Chord.index;
        if (row < 0 || row >= kChordCount) return false;
        out->offsets = kChordTable[row].scale;
        out->count = kChordTable[row].degreeCount;
    }
    else if (scaleValue >= ForceScale_FirstRow)
    {
        const ScaleDef& def = kScaleTable[Engine_Clamp(scaleValue - ForceScale_FirstRow, 0, kScaleCount - 1)];
        out->offsets = def.offsets;
        out->count = def.count;
    }
    else
        return false;
    out->count = Engine_Clamp(out->count, 0, 7);
    return out->count > 0;
}

// Moves a note by whole octaves into the range: 40 with low 48 becomes 52. If the range is too
// narrow to hold that pitch, the limit on the side it came from is used: 59 in 60..64 would become
// 71, so it gives 60. With low above high the result is high.
int32_t wrap_output_range(const ArpEngine* engine, int32_t note)
{
    const int32_t lo = Engine_Clamp(Engine_Param(engine, Par::OutputWrapLow), 0, 127);
    const int32_t hi = Engine_Clamp(Engine_Param(engine, Par::OutputWrapHigh), 0, 127);
    if (note < lo)
    {
        note += 12 * ((lo - note + 11) / 12);
        if (note > hi) note = lo;
    }
    if (note > hi)
    {
        note -= 12 * ((note - hi + 11) / 12);
        if (note < lo) note = hi;
    }
    return Engine_Clamp(note, 0, 127);
}

// The program whose steps follow the current program's last one: the next filled slot of
// the playing chain, else the current program.
int32_t next_program(const ArpEngine* engine)
{
    const int32_t chain = engine->ActiveChain, slot = engine->ChainSlot;
    if (chain < 0 || chain >= kChainCount || slot < 0 || slot >= kChainSlots) return engine->ActiveProgram;
    // k runs up to kChainSlots, so the current slot itself is tried last and a chain with one
    // filled slot repeats it.
    for (int32_t k = 1; k <= kChainSlots; ++k)
    {
        const int32_t p = engine->ChainProgs[chain][(slot + k) % kChainSlots];
        if (p >= 0 && p < kProgramCount) return p;
    }
    return engine->ActiveProgram;
}

// How much longer than its own gate a note holds: through following Rst steps, and
// overlapping into a Tie step.
float look_ahead(const ArpEngine* engine, int32_t step, int32_t steps, float gate)
{
    int32_t nextProg = -1;
    // Steps past the pattern's end are read from the next program, looked up once when first
    // needed. The upper bound ends the search when only Rst steps follow.
    for (int32_t q = step + 1; q < steps + kLaneSteps; ++q)
    {
        int32_t type;
        if (q < steps)
            type = Engine_Lane(engine, Lane_StepType, q);
        else
        {
            if (nextProg < 0) nextProg = next_program(engine);
            type = Param_Get(engine, Lane_StepIndex(Lane_StepType, q - steps), nextProg, 0);
        }
        if (type == StepType_Rest)
        {
            // Each Rst step adds a whole step: gate 0.8 before two of them holds for 2.8 steps.
            gate += 1.0f;
            continue;
        }
        if (type == StepType_Tie && gate < kTieGate) gate = kTieGate;
        break;
    }
    return gate;
}

// Reads the lanes only when a pattern plays. Otherwise it leaves neutral values; the velocity of 0
// has no effect, since ArpEngine_GenerateStep then takes the key's own velocity.
void fill_step_settings(const ArpEngine* engine, bool arp, int32_t s, int32_t steps, StepSettings* st)
{
    st->fixedKey = uint8_t(Engine_Clamp(Engine_Param(engine, Par::FixedKey), 0, 127));
    st->polyOctave = Engine_Param(engine, Par::PolyOctave) != 0;
    st->channel = uint8_t(Engine_OutChannel(engine));
    if (!arp)
    {
        st->stepType = StepType_Normal;
        st->keySelectMask = 0;
        st->octaveMask = 0;
        st->scaleStep = 0;
        st->velocity = 0;
        st->gate = 0;
        return;
    }
    st->stepType = uint32_t(Engine_Clamp(Engine_Lane(engine, Lane_StepType, s), 0, StepType_Random));
    st->keySelectMask = int16_t(Engine_Lane(engine, Lane_KeySelect, s));
    st->octaveMask = int16_t(Engine_Lane(engine, Lane_Octave, s));
    st->scaleStep = int16_t(Engine_Lane(engine, Lane_ScaleStep, s));
    st->velocity = uint8_t(Engine_Clamp(Engine_Lane(engine, Lane_Velocity, s), 0, 127));
    const int32_t gate = Engine_Clamp(ArpEngine_ProgParam(engine, Par::Gate), 1, 125);
    st->gate = int16_t(gate);
    const int32_t g = Engine_Lane(engine, Lane_Gate, s);
    // The gate lane has two meanings: in mode 0 it scales the gate, otherwise values 1..16 choose
    // channel 0..15 and others keep the output channel.
    if (Engine_Param(engine, Par::GateLaneMode) == 0)
    {
        if (g != 0)
        {
            // Each lane unit doubles or halves the gate, rounded to whole percent: 80 with 1 gives
            // 160, 75 with -1 gives 38. The next line keeps it shorter than the pattern, so 80
            // with 5 in 16 steps gives 1599 instead of 2560.
            int32_t scaled = int32_t(std::floor(std::ldexp(float(gate), Engine_Clamp(g, -3, 5)) + 0.5f));
            if (scaled >= steps * 100) scaled = steps * 100 - 1;
            st->gate = int16_t(scaled);
        }
    }
    else if (g > 0 && g <= 16)
        st->channel = uint8_t(g - 1);
}

int32_t step_velocity(const ArpEngine* engine, int32_t mode, int32_t key, int32_t lane)
{
    int32_t v = key;
    if (mode == 0)
        v = lane;
    else if (mode == 2)
        v = Engine_Clamp(key * lane / kVelocityReference, 0, 127); // the random change starts from here
    const int32_t random = Engine_Clamp(Engine_Param(engine, Par::RandomVelocity), 0, 100);
    if (random != 0)
    {
        const float r = float(Crt_Random());
        // For r from 0 to 32767 the change is centred on zero: an amount of 100 moves the velocity
        // by up to 63 either way.
        v += int32_t(float(random) * (r - 16383.5f) / 32767.0f * 1.27f);
    }
    return Engine_Clamp(v, 0, 127);
}

} // namespace

// The early returns leave the states in MemoryKeys untouched, while both key counts are already
// updated by then.
void ArpEngine_GenerateStep(ArpEngine* engine, KeyRecord* out)
{
    const int32_t steps = Engine_Steps(engine);
    const int32_t arpMode = Engine_ArpMode(engine);
    // A single step in arpeggio mode is both arp and held: its lanes are read, but its notes get
    // the held length. Without steps the keys are held and no lane is read.
    const bool arp = steps >= 1 && arpMode == ArpMode_On;
    const bool held = steps < 2 || arpMode == ArpMode_Thru;
    const int32_t s = engine->Step;

    const int32_t n = engine->MemoryCopy.count;
    engine->PlayKeyCount = n;
    int32_t active = 0;
    for (int32_t i = 0; i < engine->MemoryKeys.count && i < kMaxKeys; ++i)
        active += engine->MemoryKeys.keys[i].state != KeyState_Released;
    engine->ActiveKeyCount = active;

    // Without a step of the pattern there are no lanes to read.
    if (arp && (s < 0 || s >= steps)) return;

    StepSettings st;
    fill_step_settings(engine, arp, s, steps, &st);
    // A Normal step whose key select mask is exactly 1 goes on even with no keys in memory.
    if (n > 0 || (st.stepType == StepType_Normal && st.keySelectMask == 1))
    {
        Keys_SelectForStep(engine, &st, out);
        // Tested after the selection because st is passed by pointer, so a step type changed there
        // counts here.
        if (st.stepType == StepType_Off || st.stepType == StepType_Rest)
        {
            out[0].active = 0;
            return;
        }
        const int32_t veloMode = arp ? Engine_Clamp(Engine_Param(engine, Par::OutputVeloMode), 0, 2) : 1;
        const int32_t randomGate = Engine_Clamp(ArpEngine_ProgParam(engine, Par::RandomGate), 0, 100);
        const int32_t randomStart = Engine_Clamp(ArpEngine_ProgParam(engine, Par::RandomStart), 0, 100);
        for (int32_t i = 0; i < kMaxKeys && out[i].active; ++i)
        {
            KeyRecord& k = out[i];
            k.note = uint8_t(ArpEngine_MapNote(engine, k.note, st.scaleStep, 1));
            k.delay = 0.0f;
            float gate = float(st.gate) / 100.0f;
            k.velocity = uint8_t(step_velocity(engine, veloMode, k.velocity, st.velocity));
            if (randomGate != 0)
            {
                const float r = float(Crt_Random() - 16383);
                // An amount of 100 shifts the gate by about half a step either way: 0.8 becomes
                // 0.3 to 1.3. The lower limit keeps the length above zero.
                gate += float(randomGate) * r / 100.0f / 32767.0f;
                if (gate < kLeastRandomGate) gate = kLeastRandomGate;
            }
            if (randomStart > 0)
            {
                const float r = float(Crt_Random());
                // An amount of 100 delays the start by up to half a step, 3000 samples at 6000 per
                // step.
                k.delay += r * engine->SamplesPerStep / 32767.0f * float(randomStart) / 200.0f;
            }
            if (held)
                k.length = kHeldLength;
            else
            {
                // Must follow the random change, so that whole Rst steps and the Tie overlap are
                // added to the gate actually used.
                gate = look_ahead(engine, s, steps, gate);
                k.length = engine->SamplesPerStep * gate;
            }
            k.gate = gate;
        }
    }

    // Held notes start once and then last, so their keys become Sounding; a pattern starts notes
    // at every step, so its keys go back to New.
    const uint32_t state = held ? KeyState_Sounding : KeyState_New;
    for (int32_t i = 0; i < engine->MemoryKeys.count && i < kMaxKeys; ++i)
        engine->MemoryKeys.keys[i].state = state;
}

int32_t ArpEngine_MapNote(ArpEngine* engine, int32_t note, int16_t scaleStep, int32_t force)
{
    const int32_t scaleValue =
        Engine_Clamp(Engine_Param(engine, Par::ForceScaleScale), 0, ForceScale_FirstRow + 12);
    const int32_t key = force_key(engine, scaleValue);
    if (Engine_Param(engine, Par::ForceScaleMode) == kSemiTransposed && scaleStep == 0) force = 0;

    Scale scale;
    int32_t result;
    // Unforced, scaleStep counts semitones; forced, it counts scale degrees.
    if (!force || key < 0 || !force_scale(engine, scaleValue, &scale))
        result = note + scaleStep;
    else
    {
        // Splits the distance from the key into octave and semitone: note 1 with key 2 is -1,
        // giving octave -1 and semitone 11.
        const int32_t fromKey = note - key;
        const int32_t pc = fromKey - 12 * floor_div(fromKey, 12);
        int32_t octave = floor_div(fromKey, 12);
        // Notes between degrees go to the lower one.
        int32_t d = 0;
        for (int32_t i = scale.count - 1; i > 0; --i)
            if (scale.offsets[i] <= pc)
            {
                d = i;
                break;
            }
        d += scaleStep;
        // Degrees past either end carry into the octave: with 7 degrees, 6 + 2 becomes degree 1 an
        // octave up, and 0 - 1 becomes degree 6 an octave down.
        octave += floor_div(d, scale.count);
        d -= scale.count * floor_div(d, scale.count);
        result = Engine_Clamp(key + 12 * octave + scale.offsets[d], 0, 127);
    }
    // Added after the scale, so a transposed note is not forced again. The range wrap comes last
    // and brings any result back to 0..127.
    result += Engine_Clamp(Engine_Param(engine, Par::TransposeSemi), -12, 12) +
              12 * Engine_Clamp(Engine_Param(engine, Par::TransposeOct), -3, 3);
    return wrap_output_range(engine, result);
}
