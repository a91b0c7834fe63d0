// The host's conversions without a plug-in: output events to MIDI messages, the velocity it
// sends, and the Standard MIDI File it writes.
#include "tools/vst3-check/midi_events.h"
#include "tools/vst3-check/smf_write.h"
#include "tools/vst3-check/tests/smf_reader.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace Steinberg::Vst;

namespace
{

// The initialisers follow the SDK's field order, which differs between the two note events: here
// tuning comes before velocity, and length and note id come last. The id -1 means the note has
// none.
Event NoteOn(int16_t channel, int16_t pitch, float velocity)
{
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.noteOn = {channel, pitch, 0.0f, velocity, 0, -1};
    return e;
}

// Velocity comes directly after pitch here, then the note id and the tuning, so the list of NoteOn
// cannot be copied over.
Event NoteOff(int16_t channel, int16_t pitch, float velocity)
{
    Event e{};
    e.type = Event::kNoteOffEvent;
    e.noteOff = {channel, pitch, velocity, -1, 0.0f};
    return e;
}

// The second value is used only by messages with two data bytes of their own, such as pitch bend;
// for a plain controller it stays 0.
Event Controller(uint8_t number, int8_t channel, int8_t value, int8_t value2 = 0)
{
    Event e{};
    e.type = Event::kLegacyMIDICCOutEvent;
    e.midiCCOut = {number, channel, value, value2};
    return e;
}

// A tuple lets one assertion compare the block and all three bytes. The sample offset is not among
// them.
std::tuple<int32_t, int, int, int> Fields(const OutMessage& m)
{
    return {m.block, m.status, m.data1, m.data2};
}

TEST(HostEvents, OutputEventsBecomeTheMidiMessagesTheyCarry)
{
    struct Case
    {
        Event event;
        std::tuple<int32_t, int, int, int> expected;
    };
    // The 7 that leads each expected tuple is the block number passed to the conversion below. The
    // channel goes into the low four bits of the status, so channel 15 turns 0x90 into 0x9F, and a
    // velocity of 96/127 comes back as 96.
    const Case cases[] = {
        {NoteOn(0, 60, 96 / 127.0f), {7, 0x90, 60, 96}},
        {NoteOn(15, 127, 1.0f), {7, 0x9F, 127, 127}},
        {NoteOff(15, 0, 64 / 127.0f), {7, 0x8F, 0, 64}},
        {Controller(7, 2, 100), {7, 0xB2, 7, 100}},
        // The SDK's numbers for the messages that are no controllers.
        {Controller(kAfterTouch, 1, 90), {7, 0xD1, 90, 0}},
        {Controller(kPitchBend, 3, 0x10, 0x40), {7, 0xE3, 0x10, 0x40}},
        {Controller(kCtrlProgramChange, 9, 5), {7, 0xC9, 5, 0}},
    };
    for (const Case& c : cases)
    {
        OutMessage m;
        ASSERT_TRUE(MidiEvents_FromHost(c.event, 7, &m));
        EXPECT_EQ(Fields(m), c.expected);
    }
}

// Polyphonic pressure is refused in both forms, as an event type of its own and as a legacy
// controller number.
TEST(HostEvents, EventsThatAreNoMidiMessageAreRefused)
{
    Event other{};
    other.type = Event::kPolyPressureEvent;
    OutMessage m;
    EXPECT_FALSE(MidiEvents_FromHost(other, 0, &m));
    EXPECT_FALSE(MidiEvents_FromHost(Controller(kCtrlPolyPressure, 0, 60, 10), 0, &m));
}

TEST(HostEvents, EveryVelocityReachesAPlugInThatTruncatesAsItself)
{
    for (int32_t v = 0; v <= 127; ++v)
    {
        const float x = MidiEvents_Velocity(v);
        EXPECT_LE(x, 1.0f);
        // The cast drops the fraction, so a float just below v / 127 would arrive as v - 1. The
        // bound above keeps a correction for this from pushing 127 past full scale.
        EXPECT_EQ(int32_t(x * 127.0f), v) << "velocity " << v;
    }
}

// 120 BPM at 48 kHz in 512-sample blocks: block b starts at b x 10.24 ticks.
const SmfTiming kTiming{48000.0, 512, 120.0, 60};

TEST(MidiFile, HoldsTheHeaderTheTempoTheMessagesAtTheirSamplesAndTheEndOfTrack)
{
    // Each entry is block, sample offset within the block, status and two data bytes, in time
    // order. Two pairs share a block and offset, so messages with a delta of zero are covered too.
    const std::vector<OutMessage> played = {
        {0, 0, 0x90, 60, 112}, {10, 256, 0x80, 60, 0}, {12, 0, 0xC0, 5, 0},   {12, 0, 0xD3, 90, 0},
        {24, 0, 0xE0, 0, 64},  {36, 0, 0xB0, 7, 99},   {36, 0, 0x9F, 127, 1}, {40, 0, 0x8F, 127, 0},
    };
    const SmfFile f = Smf_Read(Smf_Encode(played, kTiming));
    // The checks below index into the events, so a file that did not read whole has to stop the
    // test here.
    ASSERT_EQ(f.error, "");
    EXPECT_EQ(f.format, 0);
    EXPECT_EQ(f.tracks, 1);
    EXPECT_EQ(f.division, 480);
    // The two extra events are the tempo in front and the end of track behind, which is why
    // message i is event i + 1 below.
    ASSERT_EQ(f.events.size(), played.size() + 2);
    EXPECT_EQ(f.events.front().tick, 0u);
    EXPECT_EQ(f.events.front().status, 0xFF);
    EXPECT_EQ(f.events.front().data1, 0x51);
    EXPECT_EQ(f.events.front().meta, (std::vector<uint8_t>{0x07, 0xA1, 0x20})); // 500000 us a quarter

    // A message within a block is at its own sample: 5376 samples are 107.52 ticks.
    const uint32_t ticks[] = {0, 108, 123, 123, 246, 369, 369, 410};
    // Ticks are rounded to the nearest: block 12 starts at 122.88 and gives 123, block 40 at 409.6
    // gives 410.
    for (size_t i = 0; i < played.size(); ++i)
    {
        const SmfEvent& e = f.events[i + 1];
        EXPECT_EQ(e.tick, ticks[i]) << i;
        EXPECT_EQ(e.status, played[i].status) << i;
        EXPECT_EQ(e.data1, played[i].data1) << i;
        // Program change and channel pressure carry one data byte.
        const bool twoBytes = (played[i].status & 0xE0) != 0xC0;
        // The mask keeps the top three bits, which 0xC0 and 0xD0 share: 0xC5 and 0xD3 both give
        // 0xC0, while 0xE0 stays 0xE0. The reader leaves the second byte 0 for these two kinds.
        EXPECT_EQ(e.data2, twoBytes ? played[i].data2 : 0) << i;
    }
    EXPECT_EQ(f.events.back().tick, 614u); // the run's end, block 60
    EXPECT_EQ(f.events.back().status, 0xFF);
    EXPECT_EQ(f.events.back().data1, 0x2F);
}

TEST(MidiFile, TheTempoEventAndTheTicksFollowTheRunsTempo)
{
    struct Case
    {
        double tempo;
        std::vector<uint8_t> microsPerQuarter;
        uint32_t tickOfBlock100;
    };
    // Block 100 starts after 51200 samples, 1.0667 s. At 240 BPM that is 4.2667 beats of 480
    // ticks, hence 2048, and a quarter lasts 250000 us, bytes 03 D0 90.
    const Case cases[] = {
        {90.0, {0x0A, 0x2C, 0x2B}, 768}, // 666667 us; 1.0667 s is 1.6 beats
        {0.0, {0x07, 0xA1, 0x20}, 1024}, // no tempo: 120 BPM
        {240.0, {0x03, 0xD0, 0x90}, 2048},
    };
    for (const Case& c : cases)
    {
        // The run is 100 blocks long, so the message sits exactly at its end and must still be
        // written, between the tempo and the end of track.
        const SmfFile f = Smf_Read(Smf_Encode({{100, 0, 0x90, 60, 1}}, {48000.0, 512, c.tempo, 100}));
        ASSERT_EQ(f.error, "");
        ASSERT_EQ(f.events.size(), 3u);
        EXPECT_EQ(f.events[0].meta, c.microsPerQuarter) << c.tempo;
        EXPECT_EQ(f.events[1].tick, c.tickOfBlock100) << c.tempo;
    }
}

TEST(MidiFile, AMessageOfAPreRollBeforeTheRunsStartIsPutAtTheStart)
{
    // Block -2 with offset 100 is sample -924, which has no tick of its own. The message is kept,
    // not dropped, and stays ahead of the one in block 0.
    const SmfFile f = Smf_Read(Smf_Encode({{-2, 100, 0x90, 61, 1}, {0, 64, 0x80, 61, 0}}, kTiming));
    ASSERT_EQ(f.error, "");
    ASSERT_EQ(f.events.size(), 4u);
    EXPECT_EQ(f.events[1].tick, 0u);
    EXPECT_EQ(f.events[2].tick, 1u); // 64 samples are 1.28 ticks
}

TEST(MidiFile, AFileThatCannotBeWrittenIsAnErrorWithTheReason)
{
    std::string error;
    // The folder does not exist, so creating the file already fails and the empty message list
    // plays no part.
    EXPECT_FALSE(Smf_Write("/nonexistent-folder/out.mid", {}, kTiming, &error));
    EXPECT_NE(error.find("cannot create /nonexistent-folder/out.mid"), std::string::npos) << error;
    // A full device takes the open and refuses the bytes, often only when they are flushed.
    error.clear();
    EXPECT_FALSE(Smf_Write("/dev/full", {{0, 0, 0x90, 60, 100}}, kTiming, &error));
    EXPECT_NE(error.find("cannot write /dev/full"), std::string::npos) << error;
}

} // namespace
