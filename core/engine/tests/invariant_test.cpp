// Seeded random input: notes, controllers, transport moves and parameter changes, over
// many thousands of blocks. Every byte that leaves is valid MIDI, and once every key is
// released and the transport stands, no note stays on.
#include "core/bank/program_edit.h"
#include "core/engine/block.h"
#include "core/engine/clock.h"
#include "core/engine/engine_params.h"
#include "core/engine/midi_in.h"
#include "core/engine/plug_interface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace
{

// Checks every message as it leaves and keeps which notes sound on which channel.
class CheckingPlug : public PlugInterface
{
  public:
    float sampleRate = 48000.0f, position = 0.0f, tempo = 120.0f;
    bool playing = false;
    bool sounding[16][128] = {};
    int invalid = 0;
    long messages = 0;

    float HostSampleRate() override { return sampleRate; }
    float HostPosition() override { return position; }
    bool IsTransportPlaying() override { return playing; }
    float HostTempo() override { return tempo; }
    void NotifyHostParam(int32_t) override {}
    bool QueueMidiOut(const MidiMsg& m) override
    {
        ++messages;
        const int type = m.status & 0xF0;
        if (m.offset != 0 || type < 0x80 || type == 0xF0 || m.data1 > 127 || m.data2 > 127) ++invalid;
        if (type == 0x90 && m.data2 > 0)
            sounding[m.status & 15][m.data1 & 127] = true;
        else if (type == 0x80 || type == 0x90)
            sounding[m.status & 15][m.data1 & 127] = false;
        return true;
    }
    int soundingCount() const
    {
        int n = 0;
        for (const auto& ch : sounding)
            for (bool on : ch)
                n += on;
        return n;
    }
};

struct Held
{
    int channel, note;
    bool operator<(const Held& o) const { return channel != o.channel ? channel < o.channel : note < o.note; }
};

class RandomRun
{
  public:
    explicit RandomRun(uint32_t seed) : rng(seed), engine(std::make_unique<ArpEngine>())
    {
        engine->Plug = &plug;
        plug.Engine = engine.get();
        ArpEngine_Init(engine.get());
        Bank_Init(engine.get(), 1);
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    void set(int index, int value) { Param_Set(engine.get(), index, engine->ActiveProgram, value, 1); }

    void randomProgram()
    {
        set(Par::Steps, std::vector<int>{0, 1, 1, 2, 3, 8, 16, 20, 64}[pick(0, 8)]);
        // Half the rounds play on the internal clock alone: only the keys end the notes.
        transportMoves = chance(0.5);
        if (!transportMoves) plug.playing = false;
        set(Par::ArpMode, chance(0.7) ? ArpMode_On : pick(0, 2));
        set(Par::Sync, pick(0, 12));
        set(Par::Gate, pick(1, 125));
        set(Par::Swing, pick(-50, 50));
        set(Par::RestartOn, pick(0, 3));
        set(Par::InputQuantize, pick(0, 8));
        set(Par::InputRangeLow, pick(0, 60));
        set(Par::InputRangeHigh, pick(60, 127));
        set(Par::InputRangeMode, pick(0, 1));
        set(Par::OrderAlgorithm, pick(0, 7));
        set(Par::MissingKeySubst, pick(0, 4));
        set(Par::RotateInputKeys, pick(-9, 9));
        set(Par::GateLaneMode, pick(0, 1));
        set(Par::RandomVelocity, pick(0, 100));
        set(Par::RandomGate, pick(0, 100));
        set(Par::RandomStart, pick(0, 100));
        set(Par::PolyOctave, pick(0, 1));
        set(Par::OutputVeloMode, pick(0, 2));
        set(Par::ForceScaleScale, pick(0, 14));
        set(Par::ForceScaleKey, pick(0, 13));
        set(Par::FltSustain, pick(0, 3));
        set(Par::SustainPolarity, pick(0, 1));
        set(Par::FltOtherCC, pick(0, 1));
        set(Par::PageLock, chance(0.2));
        for (int s = 0; s < kLaneSteps; ++s)
        {
            set(Lane_StepIndex(Lane_StepType, s), pick(0, 5));
            set(Lane_StepIndex(Lane_KeySelect, s), pick(-1, 5));
            set(Lane_StepIndex(Lane_Octave, s), pick(-3, 3));
            set(Lane_StepIndex(Lane_ScaleStep, s), pick(-12, 12));
            set(Lane_StepIndex(Lane_Velocity, s), pick(0, 127));
            set(Lane_StepIndex(Lane_Gate, s),
                engine->CurProgParams[Par::GateLaneMode - Par::PatchVerProg] ? pick(0, 16) : pick(-3, 5));
        }
    }

    void midi(int type, int channel, int d1, int d2)
    {
        ArpEngine_ProcessMidiIn(engine.get(), uint8_t(type), uint8_t(channel), uint8_t(d1), uint8_t(d2));
    }

    void randomInput()
    {
        if (chance(0.08) && held.size() < 24)
        {
            Held h{pick(0, 1), pick(0, 127)};
            midi(0x90, h.channel, h.note, pick(1, 127));
            held.insert(h);
        }
        if (chance(0.06) && !held.empty())
        {
            auto it = held.begin();
            std::advance(it, pick(0, int(held.size()) - 1));
            midi(chance(0.5) ? 0x80 : 0x90, it->channel, it->note, 0);
            held.erase(it);
        }
        if (chance(0.01)) midi(0xB0, 0, std::vector<int>{1, 7, 64, 123}[pick(0, 3)], pick(0, 127));
        if (chance(0.005))
            midi(std::vector<int>{0xE0, 0xA0, 0xD0, 0xC0}[pick(0, 3)], 0, pick(0, 127), pick(0, 127));
        if (transportMoves && chance(0.004)) plug.playing = !plug.playing;
        if (transportMoves && chance(0.002)) plug.position = float(pick(0, 64)) / 4.0f;
        if (chance(0.002)) plug.tempo = chance(0.2) ? 0.0f : float(pick(40, 240));
        if (chance(0.003))
        {
            // Settings that change while notes sound.
            const int which = pick(0, 5);
            if (which == 0)
                set(Par::TransposeSemi, pick(-12, 12));
            else if (which == 1)
                set(Par::MidiOutChannel, pick(0, 15));
            else if (which == 2)
                set(Par::InputRangeLow, pick(0, 70));
            else if (which == 3)
                set(Par::Steps, pick(0, 17));
            else if (which == 4)
                set(Par::ArpMode, pick(0, 2));
            else
                set(Par::OutputWrapLow, pick(0, 60));
        }
    }

    void block()
    {
        const int n = chance(0.1) ? pick(1, 4096) : std::vector<int>{32, 64, 128, 256, 512, 1024}[pick(0, 5)];
        ArpEngine_ProcessBlock(engine.get(), n);
        if (plug.playing) plug.position += float(n) / 48000.0f * Clock_SaneTempo(plug.tempo) / 60.0f;
    }

    // Every key up (and the latch pedal), the transport stopped, three seconds of blocks.
    void releaseEverything()
    {
        for (const Held& h : held)
            midi(0x80, h.channel, h.note, 0);
        held.clear();
        // A latch the pedal set while it could not be released (arpeggiator off, filter
        // changed) is released through the pedal as the player would.
        if (Engine_Param(engine.get(), Par::Latch) != 0)
        {
            if (Engine_ArpMode(engine.get()) == ArpMode_Off) set(Par::ArpMode, ArpMode_On);
            set(Par::FltSustain, SustainFilter_ArpLatch);
        }
        midi(0xB0, 0, 64, Engine_Param(engine.get(), Par::SustainPolarity) == kPolarityHigh ? 127 : 0);
        if (chance(0.5)) plug.playing = false;
        for (int i = 0; i < 150; ++i)
            ArpEngine_ProcessBlock(engine.get(), 512);
        plug.playing = false;
        // Timed notes run out their length: at 40 BPM a "3/8" step is 108000 samples, and a
        // gate with its look-ahead can reach 191 steps.
        for (int i = 0; i < 6000 && (engine->SoundingNotes.count > 0 || i < 200); ++i)
            ArpEngine_ProcessBlock(engine.get(), 4096);
    }

    std::mt19937 rng;
    CheckingPlug plug;
    std::unique_ptr<ArpEngine> engine;
    std::set<Held> held;
    bool transportMoves = true;
};

TEST(EngineInvariant, RandomInputGivesValidMidiAndNoNoteStaysOnOnceEverythingIsReleased)
{
    const auto started = std::chrono::steady_clock::now();
    long blocks = 0;
    for (uint32_t seed = 1; seed <= 24; ++seed)
    {
        RandomRun run(seed);
        for (int round = 0; round < 4; ++round)
        {
            run.randomProgram();
            for (int b = 0; b < 600; ++b, ++blocks)
            {
                run.randomInput();
                run.block();
            }
            run.releaseEverything();
            ASSERT_EQ(run.plug.soundingCount(), 0) << "seed " << seed << " round " << round;
            ASSERT_EQ(run.engine->SoundingNotes.count, 0) << "seed " << seed << " round " << round;
            ASSERT_EQ(run.engine->ThruNoteCount, 0) << "seed " << seed << " round " << round;
        }
        ASSERT_EQ(run.plug.invalid, 0) << "seed " << seed;
        ASSERT_GT(run.plug.messages, 0) << "seed " << seed;
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20))
            break; // bounded in time on a slow (sanitizer) build
    }
    EXPECT_GE(blocks, 10000);
}

} // namespace
