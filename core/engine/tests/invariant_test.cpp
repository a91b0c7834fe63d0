// Seeded random input: notes, controllers, transport moves and parameter changes, over
// many thousands of blocks. Every byte that leaves is valid MIDI, and once every key is
// released and the transport stands, no note stays on. The second run sends every change
// the host's way (every index 0..127 and the lane steps, then the engine's reaction) and
// selects programs and chains while they play; there every note-on has its note-off.
#include "core/bank/program_edit.h"
#include "core/engine/block.h"
#include "core/engine/clock.h"
#include "core/engine/engine_params.h"
#include "core/engine/midi_in.h"
#include "core/engine/plug_interface.h"
#include "core/engine/reactions.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"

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
    // Note-ons not yet matched by a note-off: a second note-on of a note that sounds
    // needs a second note-off (or an instrument may keep a voice).
    int ons[16][128] = {};
    int invalid = 0;
    long messages = 0;
    int32_t blockSamples = 0; // of the block being processed: every message lies inside it
    int32_t lastOffset = 0;   // and none goes before one already sent

    float HostSampleRate() override { return sampleRate; }
    float HostPosition() override { return position; }
    bool IsTransportPlaying() override { return playing; }
    float HostTempo() override { return tempo; }
    void NotifyHostParam(int32_t) override {}
    bool QueueMidiOut(const MidiMsg& m) override
    {
        ++messages;
        const int type = m.status & 0xF0;
        if (m.offset < lastOffset || m.offset >= (blockSamples > 0 ? blockSamples : 1) || type < 0x80 ||
            type == 0xF0 || m.data1 > 127 || m.data2 > 127)
            ++invalid;
        lastOffset = m.offset;
        int& count = ons[m.status & 15][m.data1 & 127];
        if (type == 0x90 && m.data2 > 0)
        {
            sounding[m.status & 15][m.data1 & 127] = true;
            ++count;
        }
        else if (type == 0x80 || type == 0x90)
        {
            sounding[m.status & 15][m.data1 & 127] = false;
            if (count > 0) --count;
        }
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
    int unmatchedCount() const
    {
        int n = 0;
        for (const auto& ch : ons)
            for (int count : ch)
                n += count;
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
    // A value stored as the bank holds it, or (hostPath) sent as a host change with its reaction.
    void set(int index, int value)
    {
        if (!hostPath)
        {
            Param_Set(engine.get(), index, engine->ActiveProgram, value, 1);
            return;
        }
        const ParamDef d = Param_GetDefEx(engine.get(), index);
        hostChange(index, normalised(value < d.min ? d.min : (value > d.max ? d.max : value), d.min, d.max));
    }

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

    // Input waits for the next block, where it comes at samples of its own; while everything
    // is released it goes to the engine at once (acting at the next block's start).
    void midi(int type, int channel, int d1, int d2)
    {
        if (releasing)
            ArpEngine_ProcessMidiIn(engine.get(), uint8_t(type), uint8_t(channel), uint8_t(d1), uint8_t(d2));
        else
            input.push_back({type, channel, d1, d2});
    }

    void randomInput()
    {
        if (chance(0.08) && held.size() < 24)
        {
            Held h{pick(0, 1), pick(0, 127)};
            if (repeatedNoteOns || !held.count(h)) midi(0x90, h.channel, h.note, pick(1, 127));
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
        process(n);
        if (plug.playing) plug.position += float(n) / 48000.0f * Clock_SaneTempo(plug.tempo) / 60.0f;
    }

    // One host block; the waiting input at its start, or spread over it in time order.
    void process(int n, bool spread = false)
    {
        plug.blockSamples = n;
        plug.lastOffset = 0;
        ArpEngine_StartBlock(engine.get(), n);
        int at = 0;
        for (const Input& m : input)
        {
            if (spread && chance(0.7)) at = pick(at, n - 1);
            ArpEngine_AdvanceTo(engine.get(), at);
            ArpEngine_ProcessMidiIn(engine.get(), uint8_t(m.type), uint8_t(m.channel), uint8_t(m.d1),
                                    uint8_t(m.d2));
        }
        input.clear();
        ArpEngine_FinishBlock(engine.get());
        plug.lastOffset = 0; // what a parameter change queues before the next block goes at its start
    }

    // A host parameter change as the processing call applies it: the normalised value
    // stored, then the engine's reaction.
    void hostChange(int index, float x)
    {
        Param_SetFromHost(engine.get(), index, x);
        ArpEngine_OnParamChange(engine.get(), index, 1);
    }
    float anyNormalised()
    {
        // The ends of the range come often; a host may also send a little past them.
        const int kind = pick(0, 9);
        if (kind == 0) return 0.0f;
        if (kind == 1) return 1.0f;
        if (kind == 2) return chance(0.5) ? -0.5f : 1.5f;
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
    }
    // Host value x that stores v for a parameter of range lo..hi.
    static float normalised(int v, int lo, int hi) { return (float(v - lo) + 0.5f) / float(hi - lo + 1); }

    // Chains of the first programs, each with random sends and hand-overs, and those
    // programs with random lengths; written where a loaded bank puts them.
    void randomChains()
    {
        for (int p = 0; p < 8; ++p)
        {
            int8_t* params = engine->ProgParams[p];
            params[Par::Steps - Par::PatchVerProg] =
                int8_t(std::vector<int>{0, 1, 2, 3, 4, 8, 16}[pick(0, 6)]);
            params[Par::Sync - Par::PatchVerProg] = int8_t(pick(0, 12));
            params[Par::Gate - Par::PatchVerProg] = int8_t(pick(1, 125));
        }
        for (int c = 0; c < kChainCount; ++c)
        {
            for (int s = 0; s < kChainSlots; ++s)
                engine->ChainProgs[c][s] = int8_t(chance(0.5) ? -1 : pick(0, 7));
            engine->ChainParams[c][Par::SendPatchNum - Par::ChainInitFlag] = int8_t(pick(-1, 127));
            engine->ChainParams[c][Par::SendBankNum - Par::ChainInitFlag] = int8_t(pick(-1, 127));
            engine->ChainParams[c][Par::SendVolume - Par::ChainInitFlag] = int8_t(pick(-1, 127));
            engine->ChainParams[c][Par::NextChain - Par::ChainInitFlag] = int8_t(pick(-1, 18));
        }
        hostChange(Par::NumChains, anyNormalised());
        hostChange(Par::ChainQuantize, anyNormalised());
        hostChange(Par::ChainRestartOnSwitch, anyNormalised());
    }

    // While playing: any host parameter (every index 0..127 and the lane steps), program
    // and chain selections, and chain slots edited as the editor edits them.
    void randomHostChanges()
    {
        if (chance(0.02)) hostChange(chance(0.5) ? pick(0, 127) : pick(128, 575), anyNormalised());
        if (chance(0.004)) hostChange(Par::CurProgram, normalised(pick(0, 9), 0, 127));
        if (chance(0.004)) hostChange(Par::CurChain, normalised(pick(-1, 15), -1, 15));
        if (chance(0.002))
        {
            engine->ChainProgs[pick(0, kChainCount - 1)][pick(0, kChainSlots - 1)] = int8_t(pick(-1, 9));
            if (chance(0.5)) ArpEngine_OnParamChange(engine.get(), Par::ChainProg1, 1);
        }
    }

    // Every key up (and the latch pedal), the transport stopped, three seconds of blocks.
    void releaseEverything()
    {
        releasing = true;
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
        // A pedal on a channel the input no longer takes cannot release the latch: the
        // player turns it off by hand.
        if (latchOffByHand && Engine_Param(engine.get(), Par::Latch) != 0) hostChange(Par::Latch, 0.0f);
        if (chance(0.5)) plug.playing = false;
        for (int i = 0; i < 150; ++i)
            process(512);
        plug.playing = false;
        releasing = false;
        // Timed notes run out their length: at 40 BPM a "3/8" step is 108000 samples, and a
        // gate with its look-ahead can reach 191 steps.
        for (int i = 0; i < 6000 && (engine->SoundingNotes.count > 0 || i < 200); ++i)
            process(4096);
    }

    std::mt19937 rng;
    CheckingPlug plug;
    std::unique_ptr<ArpEngine> engine;
    std::set<Held> held;
    struct Input
    {
        int type, channel, d1, d2;
    };
    std::vector<Input> input;
    bool releasing = false;
    bool transportMoves = true;
    bool repeatedNoteOns = true; // a held key may send its note-on again
    bool latchOffByHand = false;
    bool hostPath = false; // every parameter change goes the host's way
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

TEST(EngineInvariant, HostParameterChangesAndProgramAndChainSelectionsWhilePlayingLeaveNoNoteOn)
{
    const auto started = std::chrono::steady_clock::now();
    long blocks = 0;
    for (uint32_t seed = 101; seed <= 124; ++seed)
    {
        RandomRun run(seed);
        run.repeatedNoteOns = false; // a keyboard's keys: every note-on has its note-off
        run.latchOffByHand = true;
        run.hostPath = true;
        for (int round = 0; round < 4; ++round)
        {
            run.randomProgram();
            run.randomChains();
            for (int b = 0; b < 800; ++b, ++blocks)
            {
                run.randomInput();
                run.randomHostChanges();
                run.block();
            }
            run.releaseEverything();
            {
                ArpEngine* e = run.engine.get();
                if (run.plug.soundingCount())
                {
                    fprintf(stderr,
                            "held %d mem %d memcopy %d play %d inch %d arp %d latch %d steps %d run %d "
                            "runstate %d playing %d sounding %d thru %d chain %d prog %d flt %d rmode %d\n",
                            e->HeldKeys.count, e->MemoryKeys.count, e->MemoryCopy.count, e->PlayList.count,
                            Engine_Param(e, 1), Engine_ArpMode(e), Engine_Param(e, Par::Latch),
                            Engine_Steps(e), e->Running, e->RunState, run.plug.playing,
                            e->SoundingNotes.count, e->ThruNoteCount, e->ActiveChain, e->ActiveProgram,
                            Engine_Param(e, Par::FltSustain), Engine_Param(e, Par::InputRangeMode));
                    for (int c = 0; c < 16; ++c)
                        for (int n = 0; n < 128; ++n)
                            if (run.plug.sounding[c][n]) fprintf(stderr, "  on ch %d note %d\n", c, n);
                    for (int i = 0; i < e->SoundingNotes.count; ++i)
                        fprintf(stderr, "  rec note %d ch %d state %d len %f delay %f orig %d\n",
                                e->SoundingNotes.keys[i].note, e->SoundingNotes.keys[i].channel,
                                e->SoundingNotes.keys[i].state, e->SoundingNotes.keys[i].length,
                                e->SoundingNotes.keys[i].delay, e->SoundingNotes.keys[i].origNote);
                }
            }
            ASSERT_EQ(run.plug.soundingCount(), 0) << "seed " << seed << " round " << round;
            ASSERT_EQ(run.engine->SoundingNotes.count, 0) << "seed " << seed << " round " << round;
            ASSERT_EQ(run.engine->ThruNoteCount, 0) << "seed " << seed << " round " << round;
            ASSERT_EQ(run.plug.unmatchedCount(), 0) << "seed " << seed << " round " << round;
        }
        ASSERT_EQ(run.plug.invalid, 0) << "seed " << seed;
        ASSERT_GT(run.plug.messages, 0) << "seed " << seed;
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20))
            break; // bounded in time on a slow (sanitizer) build
    }
    EXPECT_GE(blocks, 10000);
}

} // namespace
