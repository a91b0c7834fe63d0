/*
 * Checks how held keys, program parameters and lane steps become the notes of one arpeggio step.
 * The note mapping tests call ArpEngine_MapNote directly on a bare engine. Most of the others go
 * through StepFixture, which presses keys, builds the play list and sets the timing before
 * generate() asks for a single step. The expected values are worked out by hand from parameter
 * defaults, such as a gate of 90 %, and from a step of 6000 samples. Tests that press a key again
 * must rebuild the play list before generating.
 */
#include "core/engine/clock.h"
#include "core/engine/crt_random.h"
#include "core/engine/engine_params.h"
#include "core/engine/keys.h"
#include "core/engine/step_gen.h"
#include "core/engine/tests/engine_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// One row of the force-to-scale table. The first three values are raw parameter values, note and
// expected are MIDI notes, and step counts scale degrees or, with no scale in force, semitones.
struct MapCase
{
    int scale, key, mode, note, step, expected;
};

TEST(StepGenMapNote, ForceToScaleMovesByScaleDegrees)
{
    const MapCase cases[] = {
        {2, 2, 0, 61, 0, 60},  // "Major", "fixed, C", "all keys": C# down to C
        {2, 2, 0, 61, 1, 62},  // +1 degree from C
        {2, 2, 0, 60, 7, 72},  // +7 degrees: an octave
        {2, 2, 0, 60, -1, 59}, // -1 degree: B below
        {2, 2, 0, 59, -8, 45}, // -8 degrees from B: the A below the B an octave lower
        {6, 2, 0, 64, 1, 67},  // "pentatonic Major": E + 1 = G
        {6, 2, 0, 64, 3, 72},  // E + 3 = C above
        {3, 11, 0, 62, 2, 65}, // "minor", "fixed, A": D + 2 degrees = F
        {0, 2, 0, 60, 3, 63},  // force off: the step counts semitones
        {2, 2, 1, 61, 0, 61},  // "semi-transposed": the played key keeps its pitch
        {2, 2, 1, 61, 1, 62},  // ...a moved one is forced
        {2, 0, 0, 61, 0, 61},  // "off / key1" with no play list: key C... from record 0
    };
    for (const MapCase& c : cases)
    {
        // Each row gets its own engine, so the play list filled in for the key 0 row cannot affect
        // another row.
        Engine48k f;
        f.set(Par::ForceScaleScale, c.scale);
        f.set(Par::ForceScaleKey, c.key);
        f.set(Par::ForceScaleMode, c.mode);
        // Key 0 takes the scale's root from the play list, so a first key is planted by hand. With
        // 61 as the root, note 61 is in the major scale and stays, while the first row, rooted on
        // C, pulls the same note down to 60.
        if (c.key == 0)
        {
            f->PlayList.keys[0].active = 1;
            f->PlayList.keys[0].note = 61; // C#: the scale starts on the first key
            f->PlayList.count = 1;
        }
        EXPECT_EQ(ArpEngine_MapNote(f.get(), c.note, int16_t(c.step), 1), c.expected)
            << "scale " << c.scale << " key " << c.key << " note " << c.note << " step " << c.step;
    }
}

// With scale and key both at 1 the mapping follows the Chord fields. Root 57 with the minor
// intervals gives A B C D E F G, so C (60) plus one degree is D (62), and C# (61), which is not in
// the scale, drops to C (60).
TEST(StepGenMapNote, ScaleAndKeyCanComeFromTheRecognisedChord)
{
    Engine48k f;
    f.set(Par::ForceScaleScale, 1); // "detect from chord"
    f.set(Par::ForceScaleKey, 1);
    f->Chord.index = 3; // "m": 0 2 3 5 7 8 10
    f->Chord.root = 57; // A
    EXPECT_EQ(ArpEngine_MapNote(f.get(), 60, 1, 1), 62);
    EXPECT_EQ(ArpEngine_MapNote(f.get(), 61, 0, 1), 60);
    f->Chord.index = -1; // no chord: no scale
    EXPECT_EQ(ArpEngine_MapNote(f.get(), 61, 0, 1), 61);
}

// Folding moves by whole octaves: 72 falls two octaves to 48 and 40 rises one to 52. A window
// narrower than an octave may hold no octave of the note: 67 - 12 = 55 lies below 60, so the
// result is the upper limit, 64.
TEST(StepGenMapNote, TransposeThenOutputRangeWrap)
{
    const int cases[][5] = {
        // low, high, transpose semi, note, expected
        {48, 59, 0, 72, 48}, {48, 59, 0, 40, 52},    {60, 64, 0, 67, 64},
        {0, 127, 5, 60, 65}, {0, 127, 12, 125, 125}, // 137 folds back by an octave
        {0, 127, -12, 3, 3},                         // -9 folds up by an octave
    };
    for (const auto& c : cases)
    {
        Engine48k f;
        f.set(Par::OutputWrapLow, c[0]);
        f.set(Par::OutputWrapHigh, c[1]);
        f.set(Par::TransposeSemi, c[2]);
        EXPECT_EQ(ArpEngine_MapNote(f.get(), c[3], 0, 0), c[4]) << c[0] << ".." << c[1] << " " << c[3];
    }
}

// The bytes are written straight into the parameter arrays, so values far outside the defined
// ranges reach the mapping. Whatever is stored, the result has to be a MIDI note from 0 to 127.
TEST(StepGenMapNote, BadStoredBytesStayInsideTheTablesAndTheMidiRange)
{
    Engine48k f;
    int8_t* p = f->CurProgParams;
    // The program arrays start at PatchVerProg (39), so an index is turned into an offset by
    // subtracting it: ForceScaleScale is 58 - 39 = 19.
    p[Par::ForceScaleScale - Par::PatchVerProg] = 100;
    p[Par::ForceScaleKey - Par::PatchVerProg] = -50;
    p[Par::TransposeOct - Par::PatchVerProg] = 120;
    p[Par::TransposeSemi - Par::PatchVerProg] = -128;
    // The wrap limits go into the bank's array, unlike the scale and transpose values above. The
    // low limit is negative here, where its definition allows 0..127.
    f->BankProgParams[Par::OutputWrapLow - Par::PatchVerProg] = -100;
    f->BankProgParams[Par::OutputWrapHigh - Par::PatchVerProg] = 127;
    f->Chord.index = 900;
    // Notes up to 255 go beyond the MIDI range on purpose, so the input note is tested out of
    // range as well as the parameters.
    for (int note = 0; note < 256; ++note)
        for (int step = -12; step <= 12; ++step)
        {
            int m = ArpEngine_MapNote(f.get(), note, int16_t(step), 1);
            ASSERT_GE(m, 0);
            ASSERT_LE(m, 127);
        }
}

// Keys held through the key lists, the play list built as the block driver does it.
struct StepFixture : Engine48k
{
    // Every key is pressed with velocity 100. A test that needs another velocity presses the key
    // again and rebuilds the play list.
    StepFixture(std::initializer_list<int> keys, int steps = 16)
    {
        set(Par::Steps, steps);
        for (int k : keys)
            Keys_NoteOn(get(), uint8_t(k), 100, 0);
        // Has to follow the key presses, because the steps are generated from the play list built
        // here.
        Keys_PreparePlayList(get());
        get()->SampleRate = 48000.0f;
        get()->Tempo = 120.0f;
        // Runs once sample rate and tempo are set, as the step length depends on both. At 120 BPM
        // a quarter note is 24000 samples at 48 kHz, and a step is a quarter of that, 6000
        // samples.
        ArpEngine_UpdateTiming(get());
    }
    // Sets the step directly instead of running the clock, so steps can be asked for in any order.
    // Returns copies of the notes produced, and an empty vector when the step plays nothing.
    std::vector<KeyRecord> generate(int step)
    {
        get()->Step = step;
        // Zeroed first, so that unused records read as inactive and end the loop below.
        KeyRecord out[kMaxKeys] = {};
        ArpEngine_GenerateStep(get(), out);
        std::vector<KeyRecord> notes;
        // Notes are expected packed from the front: the first inactive record ends the list, and
        // anything after a gap would not be seen.
        for (int i = 0; i < kMaxKeys && out[i].active; ++i)
            notes.push_back(out[i]);
        return notes;
    }
};

// Each lane unit doubles or halves the gate: 0.9 steps becomes 1.8 at +1 and 0.45 at -1. At +5 it
// would be 0.9 * 32 = 28.8 steps, which a 16-step program limits to just under its own length,
// while 1.0 * 32 = 32 fits into 64 steps.
TEST(StepGenGate, GateLaneScalesTheGate)
{
    struct
    {
        int steps, gate, lane;
        float expected; // steps
    } cases[] = {
        {16, 90, 0, 0.9f}, {16, 90, 1, 1.8f}, {16, 90, -1, 0.45f}, {16, 90, 5, 15.99f}, {64, 100, 5, 32.0f},
    };
    for (const auto& c : cases)
    {
        StepFixture f({60}, c.steps);
        f.set(Par::Gate, c.gate);
        f.lane(Lane_Gate, 0, c.lane);
        auto notes = f.generate(0);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NEAR(notes[0].gate, c.expected, 0.006f) << c.lane;
        // The gate counts steps and the length counts samples, so they differ by the 6000 samples
        // of a step.
        EXPECT_FLOAT_EQ(notes[0].length, notes[0].gate * 6000.0f);
    }
}

// In this mode a lane value of 1 or more is a channel counted from 1, so 3 becomes channel 2
// counted from 0. A value of 0 falls back to the MIDI out channel, here 5.
TEST(StepGenGate, ChannelGateLaneSendsEachStepToItsChannel)
{
    StepFixture f({60});
    f.set(Par::GateLaneMode, 1);
    f.set(Par::MidiOutChannel, 5);
    f.lane(Lane_Gate, 0, 3);
    f.lane(Lane_Gate, 1, 0);
    EXPECT_EQ(f.generate(0)[0].channel, 2);
    EXPECT_EQ(f.generate(1)[0].channel, 5);
}

TEST(StepGenGate, RestStepsLengthenAndATieOverlapsTheNextNote)
{
    StepFixture f({60});
    f.lane(Lane_StepType, 1, StepType_Rest);
    f.lane(Lane_StepType, 2, StepType_Rest);
    // The two rests add a whole step each to the normal gate: 0.9 + 2 = 2.9.
    EXPECT_NEAR(f.generate(0)[0].gate, 2.9f, 1e-5f);
    // A following tie raises a shorter gate to 1.25 steps, enough to overlap the next note. It is
    // a minimum and not an addition, so the 1.25 * 2 = 2.5 steps set up below remain as they are.
    f.lane(Lane_StepType, 5, StepType_Tie);
    EXPECT_NEAR(f.generate(4)[0].gate, 1.25f, 1e-5f);
    f.set(Par::Gate, 125);
    f.lane(Lane_Gate, 4, 1); // 2.5 steps stay
    EXPECT_NEAR(f.generate(4)[0].gate, 2.5f, 1e-5f);
}

TEST(StepGenGate, TheLastStepLooksAheadIntoTheNextProgramOfTheChain)
{
    StepFixture f({60}, 4);
    // The tie goes into program 7, not the current one, so it can only be found by following the
    // chain.
    Param_Set(f.get(), Lane_StepIndex(Lane_StepType, 0), 7, StepType_Tie, 1);
    f->ActiveChain = 0;
    f->ChainSlot = 0;
    f->ChainProgs[0][0] = 0;
    // An empty slot between the two programs: the look-ahead has to pass over it to reach program
    // 7.
    f->ChainProgs[0][1] = -1;
    f->ChainProgs[0][2] = 7;
    EXPECT_NEAR(f.generate(3)[0].gate, 1.25f, 1e-5f);
    f->ActiveChain = -1; // without a chain its own step 0 follows
    EXPECT_NEAR(f.generate(3)[0].gate, 0.9f, 1e-5f);
}

// Everything after the first note is a rest in both programs of the chain, so the look-ahead meets
// no step that would stop it. It has to end by itself after the next program: 0.9 + 63 own rests +
// 64 from program 7 = 127.9 steps.
TEST(StepGenGate, ALongRunOfRestStepsStaysWithinTheLanes)
{
    StepFixture f({60}, 64);
    for (int s = 0; s < 64; ++s)
    {
        f.lane(Lane_StepType, s, StepType_Rest);
        Param_Set(f.get(), Lane_StepIndex(Lane_StepType, s), 7, StepType_Rest, 1);
    }
    f.lane(Lane_StepType, 0, StepType_Normal);
    f->ActiveChain = 0;
    f->ChainSlot = 0;
    f->ChainProgs[0][0] = 0;
    f->ChainProgs[0][1] = 7;
    EXPECT_NEAR(f.generate(0)[0].gate, 0.9f + 63.0f + 64.0f, 1e-3f);
}

// Mode 0 takes the lane value, mode 1 the key velocity, and mode 2 scales the key by lane / 96. In
// mode 2, 48 * 48 / 96 = 24, and 120 * 127 / 96 = 158 is limited to 127.
TEST(StepGenVelocity, VelocityModes)
{
    struct
    {
        int mode, key, lane, expected;
    } cases[] = {{0, 120, 50, 50}, {1, 120, 50, 120}, {2, 120, 96, 120}, {2, 120, 127, 127}, {2, 48, 48, 24}};
    for (const auto& c : cases)
    {
        Engine48k f;
        f.set(Par::OutputVeloMode, c.mode);
        f.lane(Lane_Velocity, 0, c.lane);
        f.set(Par::FineVelocity, 1);
        // Velocity steps by 16 until FineVelocity is 1, so the lane value is written again with
        // single steps in force.
        f.lane(Lane_Velocity, 0, c.lane);
        Keys_NoteOn(f.get(), 60, uint8_t(c.key), 0);
        Keys_PreparePlayList(f.get());
        f->Step = 0;
        KeyRecord out[kMaxKeys] = {};
        ArpEngine_GenerateStep(f.get(), out);
        EXPECT_EQ(out[0].velocity, c.expected) << c.mode << " " << c.key << " " << c.lane;
    }
}

TEST(StepGenVelocity, RandomVelocityStartsFromTheLimitedLanePlusKeyVelocity)
{
    // Regression: "lane + input key" above 127 was limited only after the random change,
    // so a loud key with a loud lane stayed at 127 for most random draws.
    struct
    {
        int key, lane;
    } cases[] = {{120, 127}, {127, 127}, {100, 96}};
    for (const auto& c : cases)
    {
        for (uint32_t seed : {2u, 37u, 1u}) // low, low and high draws
        {
            StepFixture f({60});
            f.set(Par::FineVelocity, 1);
            f.set(Par::OutputVeloMode, 2);
            f.set(Par::RandomVelocity, 100);
            f.lane(Lane_Velocity, 0, c.lane);
            Keys_NoteOn(f.get(), 60, uint8_t(c.key), 0);
            Keys_PreparePlayList(f.get());
            // The draw is read ahead to work out the expected velocity, then the same seed is set
            // again so that the generator meets the same number.
            Crt_SeedRandom(seed);
            const float r = float(Crt_Random());
            // The limit comes before the random change. For key 120 and lane 127 the base is 127,
            // not 158, so a draw of 0, which changes it by -63, gives 64 and not 95.
            const int base = std::min(c.key * c.lane / 96, 127);
            const int expected = std::clamp(base + int(100.0f * (r - 16383.5f) / 32767.0f * 1.27f), 0, 127);
            Crt_SeedRandom(seed);
            EXPECT_EQ(int(f.generate(0)[0].velocity), expected) << c.key << " " << c.lane << " r " << r;
        }
    }
}

// In mode 1 the base is the key's velocity, 10. At 100 % the random change stays below 64 either
// way, so no draw can lift the note above 74.
TEST(StepGenVelocity, RandomVelocityOfAQuietKeyStaysQuiet)
{
    StepFixture f({60});
    f.set(Par::OutputVeloMode, 1);
    f.set(Par::RandomVelocity, 100);
    Keys_NoteOn(f.get(), 60, 10, 0);
    Keys_PreparePlayList(f.get());
    for (int i = 0; i < 200; ++i)
    {
        auto notes = f.generate(0);
        ASSERT_LE(notes[0].velocity, 10 + 64);
    }
}

// Full random gate moves the 0.9 gate by up to half a step either way, giving 0.4 to 1.4. Random
// start only delays, by at most half a step of 3000 samples. The fixed seed makes every run use
// the same draws.
TEST(StepGenRandom, RandomGateAndStartStayInTheirBounds)
{
    StepFixture f({60});
    f.set(Par::RandomGate, 100);
    f.set(Par::RandomStart, 100);
    Crt_SeedRandom(7);
    for (int i = 0; i < 500; ++i)
    {
        auto n = f.generate(0)[0];
        ASSERT_GE(n.gate, 0.4f - 1e-4f);
        ASSERT_LE(n.gate, 1.4f + 1e-4f);
        ASSERT_GE(n.delay, 0.0f);
        ASSERT_LE(n.delay, 3000.0f);
    }
}

TEST(StepGenSteps, OffAndRestStepsPlayNothingAndLeaveTheKeyStates)
{
    for (uint32_t type : {StepType_Off, StepType_Rest})
    {
        StepFixture f({60, 64});
        f.lane(Lane_StepType, 2, int(type));
        // A state set by hand, so that any change made by a silent step would show.
        f->MemoryKeys.keys[0].state = KeyState_Retrigger;
        EXPECT_TRUE(f.generate(2).empty());
        EXPECT_EQ(f->MemoryKeys.keys[0].state, KeyState_Retrigger);
        EXPECT_EQ(f->PlayKeyCount, 2);
    }
}

// Steps outside 0..15 are silent in a 16-step program even with keys held. Step 0 then plays one
// note and not two, because the default key selection picks a single key.
TEST(StepGenSteps, StepMinusOneInArpeggioModePlaysNothing)
{
    StepFixture f({60, 64});
    EXPECT_TRUE(f.generate(-1).empty());
    EXPECT_TRUE(f.generate(16).empty());
    EXPECT_EQ(f.generate(0).size(), 1u);
}

// Thru mode ignores the step, so even -1 gives one note per held key. The notes get kHeldLength
// instead of a length from the gate, and the key is marked as sounding.
TEST(StepGenSteps, ThruModePlaysEveryKeyHeldWhateverTheStep)
{
    StepFixture f({60, 64, 67});
    f.set(Par::ArpMode, ArpMode_Thru);
    auto notes = f.generate(-1);
    ASSERT_EQ(notes.size(), 3u);
    for (const KeyRecord& n : notes)
        EXPECT_FLOAT_EQ(n.length, kHeldLength);
    EXPECT_EQ(f->MemoryKeys.keys[0].state, KeyState_Sounding);
}

TEST(StepGenSteps, AOneStepProgramHoldsItsNotes)
{
    StepFixture f({60}, 1);
    auto notes = f.generate(0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_FLOAT_EQ(notes[0].length, kHeldLength);
}

TEST(StepGenSteps, ANormalStepPlaysTheSelectedKeyMappedWithItsOctave)
{
    StepFixture f({60, 64, 67});
    f.lane(Lane_KeySelect, 3, 2); // k2
    f.lane(Lane_Octave, 3, 1);
    f.lane(Lane_ScaleStep, 3, 2);
    auto notes = f.generate(3);
    ASSERT_EQ(notes.size(), 1u);
    // The second key, 64, goes up an octave and then two semitones, as no scale is forced: 78.
    EXPECT_EQ(notes[0].note, 64 + 12 + 2);
    // This is the lane's default of 96. The key was pressed with 100, but output velocity mode 0
    // uses only the lane.
    EXPECT_EQ(notes[0].velocity, 96);
    EXPECT_EQ(f->MemoryKeys.keys[0].state, KeyState_New);
}

// Note 64 is the default of the FixedKey parameter, not a key pressed here. Step 1 keeps the
// default selection of a held key, so it has nothing to play.
TEST(StepGenSteps, FixedKeyAlonePlaysWithNoKeyHeld)
{
    StepFixture f({});
    f.lane(Lane_KeySelect, 0, -1); // "Fix"
    auto notes = f.generate(0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].note, 64);
    EXPECT_TRUE(f.generate(1).empty());
}

} // namespace
