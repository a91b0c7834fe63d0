// The keys a step plays: picked from the play list by the step type and the key-select
// lane, then moved by the octave lane.
#include "core/engine/arp_engine.h"
#include "core/engine/crt_random.h"
#include "core/engine/key_util.h"
#include "core/engine/keys.h"
#include "core/params/param_store.h"

#include <cstring>

namespace
{

constexpr int32_t kArpModeThru = 2;
constexpr int32_t kKeySelectFix = 0; // bit 0 of the key-select mask
constexpr int32_t kKeySelectRoot = 1;
constexpr int32_t kKeySelectFirstKey = 2; // bits 2..6: k1..k5
constexpr int32_t kKeySelectLastKey = 6;
constexpr int32_t kOctaveBits = 7; // bits 0..6: octaves -3..+3
constexpr int32_t kOctaveBitOfZero = 3;

// The number of records in use: the output ends at the first inactive record.
int32_t used_count(const KeyRecord* out)
{
    int32_t n = 0;
    while (n < kMaxKeys && out[n].active)
        ++n;
    return n;
}

int32_t copy_records(const KeyList& from, int32_t n, uint8_t channel, KeyRecord* out)
{
    n = Key_Clamp(n, 0, kMaxKeys);
    for (int32_t i = 0; i < n; ++i)
    {
        out[i] = from.keys[i];
        out[i].channel = channel;
    }
    return n;
}

// Two keys: never the same key three times in a row. Three or more: never the same key
// twice in a row (the pick skips the last one).
int32_t random_pick(ArpEngine* engine, int32_t n)
{
    if (n == 1)
    {
        engine->RandomRepeat = 1;
        return 0;
    }
    const int32_t r = Crt_Random();
    int32_t pick;
    if (n == 2)
    {
        pick = r * 2 / 32768;
        if (pick == engine->LastRandomKey)
            ++engine->RandomRepeat;
        else
            engine->RandomRepeat = 1;
        if (engine->RandomRepeat >= 3)
        {
            engine->RandomRepeat = 1;
            pick = 1 - pick;
        }
    }
    else
    {
        pick = r * (n - 1) / 32768;
        if (pick >= engine->LastRandomKey) ++pick;
        engine->RandomRepeat = 1;
    }
    engine->LastRandomKey = int8_t(pick);
    return pick;
}

KeyRecord single_note(uint8_t note)
{
    KeyRecord key{};
    key.active = 1;
    key.note = note;
    return key;
}

int32_t select_by_mask(const ArpEngine* engine, const StepSettings* step, uint8_t fixedKey, KeyRecord* out)
{
    int32_t used = 0;
    for (int32_t b = 0; b < 8 && used < kMaxKeys; ++b)
    {
        if (!(step->keySelectMask & (1 << b))) continue;
        KeyRecord key{};
        if (b == kKeySelectFix)
            key = single_note(fixedKey);
        else if (b == kKeySelectRoot)
            key = single_note(engine->Chord.root);
        else if (b >= kKeySelectFirstKey && b <= kKeySelectLastKey)
            key = engine->PlayList.keys[b - kKeySelectFirstKey];
        if (!key.active) continue; // bit 7, or a key that is not there
        key.channel = step->channel;
        out[used++] = key;
    }
    return used;
}

void apply_octaves(const StepSettings* step, KeyRecord* out, int32_t used)
{
    if (used == 0) return;
    const int32_t mask = step->octaveMask & ((1 << kOctaveBits) - 1);
    if (!step->polyOctave)
    {
        for (int32_t b = 0; b < kOctaveBits; ++b)
            if (mask & (1 << b))
                for (int32_t i = 0; i < used; ++i)
                    out[i].note = Key_StoreNote(out[i].note + 12 * (b - kOctaveBitOfZero));
        return;
    }
    // Polyphonic: the first key sounds in every octave of the mask.
    const KeyRecord first = out[0];
    bool moved = false;
    for (int32_t b = 0; b < kOctaveBits; ++b)
    {
        if (!(mask & (1 << b))) continue;
        const uint8_t note = Key_StoreNote(first.note + 12 * (b - kOctaveBitOfZero));
        if (!moved)
        {
            out[0].note = note;
            moved = true;
        }
        else if (used < kMaxKeys)
        {
            out[used] = first;
            out[used].channel = step->channel;
            out[used].note = note;
            ++used;
        }
    }
}

} // namespace

void Keys_SelectForStep(ArpEngine* engine, const StepSettings* step, KeyRecord* out)
{
    std::memset(static_cast<void*>(out), 0, sizeof(KeyRecord) * kMaxKeys);
    const KeyList& play = engine->PlayList;
    const int32_t n = KeyList_Count(&engine->MemoryCopy);
    const bool fixAlone = step->stepType == StepType_Normal && step->keySelectMask == 1;
    if (!play.keys[0].active && !fixAlone) return;

    const int32_t program = engine->ActiveProgram;
    if (Param_Get(engine, Par::Steps, program, 0) == 0 ||
        Param_Get(engine, Par::ArpMode, program, 0) == kArpModeThru)
    {
        copy_records(play, n, step->channel, out);
        return;
    }

    switch (step->stepType)
    {
    case StepType_Chord:
        copy_records(play, n, step->channel, out);
        break;
    case StepType_Random:
        if (n >= 1)
        {
            out[0] = play.keys[random_pick(engine, n)];
            out[0].channel = step->channel;
        }
        break;
    default:
    {
        const uint8_t fixedKey = step->fixedKey > 127 ? uint8_t(127) : step->fixedKey;
        select_by_mask(engine, step, fixedKey, out);
        break;
    }
    }
    apply_octaves(step, out, used_count(out));
}
