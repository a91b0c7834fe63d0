// The processing call: host input to the engine, the queue, host output, threads.
#include "shell_fixture.h"
#include "shell/testing/run_loop_host.h"

#include "core/params/param_def.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"
#include "core/params/settings.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <atomic>
#include <thread>

using namespace shelltest;
using host::RunLoopHost;

namespace
{

// The data bytes default to 0, for messages that carry one data byte or none.
MidiMsg Msg(int32_t offset, uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0)
{
    return MidiMsg{offset, status, d1, d2};
}

// What the engine receives, and a way to act as the engine inside processing.
struct MidiInLog
{
    std::vector<MidiMsg> seen;
    // Called once for each message that reaches MidiIn, on the thread that runs the block. A test
    // uses it to queue output or notify the host from inside processing.
    std::function<void(Nimbrel*)> onMidiIn;
};

class RecordingNimbrel : public Nimbrel
{
  public:
    MidiInLog log;
    // Records the message and runs the hook before the real engine sees it, so what the hook
    // queues comes ahead of the engine's own reaction. The base call stays, so the engine still
    // plays and may add notes to the output.
    void MidiIn(const MidiMsg& m) override
    {
        log.seen.push_back(m);
        if (log.onMidiIn) log.onMidiIn(this);
        Nimbrel::MidiIn(m);
    }
};

// A recording object behind the same interfaces as the factory's.
struct Recorded
{
    // The object starts with one reference, which belongs to this struct. The destructor gives it
    // back with release after terminate, and nothing may use the pointer after that.
    RecordingNimbrel* plug = new RecordingNimbrel();
    IAudioProcessor* processor = plug;
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    explicit Recorded(FUnknown* context = nullptr) { EXPECT_EQ(plug->initialize(context), kResultOk); }
    ~Recorded()
    {
        plug->terminate();
        plug->release();
    }
    // Passes no transport context, so tests that need a tempo or a song position use Plugin
    // instead.
    std::vector<Event> Process(int32 samples, host::EventList* in = nullptr,
                               host::ParamChanges* params = nullptr, host::ParamChanges* outParams = nullptr)
    {
        return ProcessBlock(processor, samples, in, nullptr, params, outParams);
    }
};

// Gives one line of text per event, so whole outputs can be compared and a mismatch is readable.
// The second value is printed for controller events alone, where pitch bend needs it.
std::string Describe(const Event& e)
{
    char t[96];
    switch (e.type)
    {
    case Event::kNoteOnEvent:
        std::snprintf(t, sizeof t, "on ch%d p%d v%.4f id%d @%d", e.noteOn.channel, e.noteOn.pitch,
                      e.noteOn.velocity, e.noteOn.noteId, e.sampleOffset);
        break;
    case Event::kNoteOffEvent:
        std::snprintf(t, sizeof t, "off ch%d p%d v%.4f id%d @%d", e.noteOff.channel, e.noteOff.pitch,
                      e.noteOff.velocity, e.noteOff.noteId, e.sampleOffset);
        break;
    case Event::kLegacyMIDICCOutEvent:
        std::snprintf(t, sizeof t, "cc%d ch%d v%d v2=%d @%d", e.midiCCOut.controlNumber, e.midiCCOut.channel,
                      e.midiCCOut.value, e.midiCCOut.value2, e.sampleOffset);
        break;
    // Other types still leave a line with their number, so an unexpected event breaks the
    // comparison instead of vanishing.
    default:
        std::snprintf(t, sizeof t, "type %d", e.type);
    }
    return t;
}

std::vector<std::string> Describe(const std::vector<Event>& events)
{
    std::vector<std::string> out;
    for (const Event& e : events)
        out.push_back(Describe(e));
    return out;
}


} // namespace

// --- The queue.

TEST(MidiOutQueue, MessagesStaySortedByOffsetWithTiesInTheOrderAdded)
{
    MidiOutQueue q;
    MidiOutQueue_Init(&q);
    // Added at offsets 5, 0, 5, 3, the messages must lie as 0, 3, 5, 5. Their data bytes tell the
    // two at offset 5 apart: 1 was added before 3 and has to stay before it.
    MidiOutQueue_Add(&q, Msg(5, 0x90, 1));
    MidiOutQueue_Add(&q, Msg(0, 0x90, 2));
    MidiOutQueue_Add(&q, Msg(5, 0x90, 3));
    MidiOutQueue_Add(&q, Msg(3, 0x90, 4));
    ASSERT_EQ(MidiOutQueue_Count(&q), 4);
    const int32_t offsets[] = {0, 3, 5, 5};
    const uint8_t order[] = {2, 4, 1, 3};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(q.buffer[i].offset, offsets[i]);
        EXPECT_EQ(q.buffer[i].data1, order[i]);
    }
    MidiOutQueue_Free(&q);
}

TEST(MidiOutQueue, AFullQueueRefusesTheNextMessageAndNeverGrows)
{
    MidiOutQueue q;
    MidiOutQueue_Init(&q);
    EXPECT_EQ(q.capacity, 1024);
    // Fills the queue to its last place; the mask keeps the data byte within seven bits. The next
    // message must be refused with capacity and count unchanged, since growing would mean
    // allocating while audio runs.
    for (int i = 0; i < 1024; ++i)
        EXPECT_TRUE(MidiOutQueue_Add(&q, Msg(0, 0x90, uint8_t(i & 0x7F))));
    EXPECT_FALSE(MidiOutQueue_Add(&q, Msg(0, 0x90, 1)));
    EXPECT_EQ(q.capacity, 1024);
    EXPECT_EQ(MidiOutQueue_Count(&q), 1024);
    MidiOutQueue_Free(&q);
}

TEST(MidiOutQueue, GrowingAtSetUpAddsTheGrowthStepAndKeepsWhatItHolds)
{
    MidiOutQueue q;
    MidiOutQueue_Init(&q);
    for (int i = 0; i < 1024; ++i)
        MidiOutQueue_Add(&q, Msg(0, 0x90, uint8_t(i & 0x7F)));
    // Growing is a separate call, made outside processing: 1024 places plus a step of 1024 give
    // 2048.
    ASSERT_TRUE(MidiOutQueue_Grow(&q));
    EXPECT_EQ(q.capacity, 2048);
    EXPECT_TRUE(MidiOutQueue_Add(&q, Msg(0, 0x90, 1)));
    // The last message from before the growth, 1023 & 0x7F = 127, must still be in its place in
    // the larger buffer.
    EXPECT_EQ(q.buffer[1023].data1, 1023 & 0x7F);
    // With a step of 0 there is nothing to grow by, and the call has to report failure.
    q.growth = 0;
    EXPECT_FALSE(MidiOutQueue_Grow(&q));
    MidiOutQueue_Free(&q);
}

TEST(MidiOutQueue, AQueueWithoutABufferRefusesMessagesInsteadOfAllocating)
{
    // The growth step is set although there is no buffer, so the refusal shows that adding does
    // not allocate by itself. Nothing was allocated, so nothing is freed.
    MidiOutQueue q{nullptr, 0, kMidiOutGrowth, 0, 0};
    EXPECT_FALSE(MidiOutQueue_Add(&q, Msg(0, 0x80, 60)));
    EXPECT_EQ(q.capacity, 0);
    EXPECT_EQ(q.buffer, nullptr);
}

// --- Input.

TEST(ProcessInput, NoteEventsReachTheEngineAsMidiWithTheHostsValuesChecked)
{
    Recorded r;
    host::EventList in;
    in.NoteOn(7, 0, 60, 0.5f);
    in.NoteOff(9, 0, 60, 0.9f);
    in.NoteOn(0, 15, 127, 1.0f);
    in.NoteOn(0, 0, 0, 0.0f);
    in.NoteOn(0, 17, 64, 1.7f);  // channel masked, velocity clamped
    in.NoteOn(0, 0, 128, 0.5f);  // no such pitch
    in.NoteOn(0, 0, -1, 0.5f);   // no such pitch
    in.NoteOff(0, 3, 200, 0.5f); // no such pitch
    // Poly pressure and note expression have no counterpart in what the engine receives, so these
    // two must leave no message.
    Event poly{};
    poly.type = Event::kPolyPressureEvent;
    in.events.push_back(poly);
    Event expr{};
    expr.type = Event::kNoteExpressionValueEvent;
    in.events.push_back(expr);
    r.Process(64, &in);

    struct Want
    {
        int32_t offset;
        uint8_t status, d1, d2;
    };
    // Messages arrive in the order of the list, not sorted by offset: 7 and 9 come before the
    // zeros. Velocity is cut, not rounded (0.5 * 127 = 63.5 gives 63), a note-off's velocity
    // becomes 0, channel 17 is masked to 1, and 1.7 is clamped to 127.
    const Want want[] = {
        {7, 0x90, 60, 63}, {9, 0x80, 60, 0}, {0, 0x9F, 127, 127}, {0, 0x90, 0, 0}, {0, 0x91, 64, 127}};
    // Ten events went in and five may come out. The size is asserted first, because the loop
    // indexes both lists.
    ASSERT_EQ(r.plug->log.seen.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.plug->log.seen[i].offset, want[i].offset);
        EXPECT_EQ(r.plug->log.seen[i].status, want[i].status);
        EXPECT_EQ(r.plug->log.seen[i].data1, want[i].d1);
        EXPECT_EQ(r.plug->log.seen[i].data2, want[i].d2);
    }
}

TEST(ProcessInput, OnlyTheLastPointOfAParameterQueueIsApplied)
{
    Plugin p;
    p.Start();
    host::ParamChanges changes;
    // If this earlier point were used, the result would be floor(101 * 0.2) - 50 = -30 and not 30.
    changes.Add(Par::Swing, 10, 0.2);
    changes.Add(Par::Swing, 100, 0.8);
    p.Process(128, nullptr, nullptr, &changes);
    // Swing is -50..50: floor(101 * 0.8) - 50.
    EXPECT_EQ(Param_Get(p.plug->ArpEngine, Par::Swing, p.plug->ArpEngine->ActiveProgram, 1), 30);
}

TEST(ProcessInput, IdsOutsideTheParametersAreIgnoredAndBypassIsHonoured)
{
    Recorded r;
    host::ParamChanges changes;
    // These two ids name no parameter of the host's; the bypass change that follows them in the
    // same list must still be applied.
    changes.Add(576, 0, 1.0);
    changes.Add(951, 0, 1.0);
    changes.Add(kBypassParamId, 0, 1.0);
    r.Process(64, nullptr, &changes);
    EXPECT_EQ(r.plug->mBypassed, 1);
    // Bypassed, what was queued still goes out.
    r.plug->QueueMidiOut(Msg(0, 0xB0, 7, 100));
    auto out = r.Process(64);
    EXPECT_EQ(Describe(out), std::vector<std::string>{"cc7 ch0 v100 v2=0 @0"});
    // The list keeps its entries after a block, so without this the old bypass value would be sent
    // along with the new one.
    changes.queues.clear();
    changes.Add(kBypassParamId, 0, 0.0);
    r.Process(64, nullptr, &changes);
    EXPECT_EQ(r.plug->mBypassed, 0);
}

TEST(ProcessInput, APresetChangeFromTheHostSelectsThatProgram)
{
    Plugin p;
    p.Start();
    host::ParamChanges changes;
    // 5/128 is exact in a double, so no rounding error can turn it into program 4.
    changes.Add(kPresetParamId, 0, 5.0 / 128.0);
    p.Process(64, nullptr, nullptr, &changes);
    EXPECT_EQ(Param_Get(p.plug->ArpEngine, Par::CurProgram, 0, 1), 5);
}

// --- Output.

TEST(ProcessOutput, MessagesQueuedOutsideProcessingLeaveAsHostEventsAtOffsetZero)
{
    Recorded r;
    // Ten messages go in and eight come out: poly pressure (0xA0) and the clock byte (0xF8) have
    // no output event here. Program change, pitch bend and channel aftertouch leave as controller
    // events with numbers above 127.
    for (MidiMsg m : {Msg(0, 0x93, 60, 127), Msg(0, 0x83, 60, 0), Msg(0, 0xB2, 0, 5), Msg(0, 0xB2, 32, 1),
                      Msg(0, 0xB0, 7, 90), Msg(0, 0xC4, 17), Msg(0, 0xE1, 0x11, 0x40), Msg(0, 0xD5, 99),
                      Msg(0, 0xA0, 60, 10), Msg(0, 0xF8)})
        r.plug->QueueMidiOut(m);
    auto out = r.Process(64);
    std::vector<std::string> want = {
        "on ch3 p60 v1.0000 id-1 @0", "off ch3 p60 v0.0000 id-1 @0", "cc0 ch2 v5 v2=0 @0",
        "cc32 ch2 v1 v2=0 @0",        "cc7 ch0 v90 v2=0 @0",
        "cc130 ch4 v17 v2=0 @0",  // program change
        "cc129 ch1 v17 v2=64 @0", // pitch bend: LSB, MSB
        "cc128 ch5 v99 v2=0 @0",  // channel aftertouch
    };
    EXPECT_EQ(Describe(out), want);
    // Sent messages are taken out of the queue, so the next block must not repeat them.
    EXPECT_EQ(MidiOutQueue_Count(&r.plug->mMidiOut), 0);
    EXPECT_TRUE(r.Process(64).empty());
}

TEST(ProcessOutput, MoreMessagesInOneBlockThanTheQueueHoldsAllReachTheHostInOrder)
{
    // The queue hands what it holds to the host when full: nothing grows on the audio thread
    // and nothing is lost.
    Recorded r;
    // Nearly three times the queue's 1024 places, so it fills up more than once within the block.
    constexpr int kCount = 3000;
    r.plug->log.onMidiIn = [](Nimbrel* n)
    {
        // The message's number is split over two seven-bit fields: 300 becomes controller 2 with
        // value 44, and 2 << 7 | 44 is 300 again. Offsets rise by one every eight messages up to
        // 374, inside the block of 512.
        for (int i = 0; i < kCount; ++i)
            n->QueueMidiOut(Msg(i / 8, 0xB0, uint8_t(i >> 7 & 0x7F), uint8_t(i & 0x7F)));
    };
    host::EventList in;
    in.NoteOn(0, 0, 60, 1.0f);
    const std::vector<Event> out = r.Process(512, &in);
    std::vector<int> got;
    int32 last = 0;
    for (const Event& e : out)
    {
        // The engine also reacts to the note that started the hook, and its notes are not part of
        // the count.
        if (e.type != Event::kLegacyMIDICCOutEvent) continue;
        got.push_back(e.midiCCOut.controlNumber << 7 | e.midiCCOut.value);
        // Checked over the whole block, because messages handed over early must not be followed by
        // ones with a smaller offset.
        EXPECT_GE(e.sampleOffset, last);
        last = e.sampleOffset;
    }
    ASSERT_EQ(got.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(got[size_t(i)], i);
    EXPECT_EQ(r.plug->mMidiOut.capacity, kMidiOutGrowth);
    EXPECT_EQ(MidiOutQueue_Count(&r.plug->mMidiOut), 0);
}

TEST(ProcessOutput, WithoutAnOutputListThePendingMessagesAreDiscarded)
{
    Recorded r;
    r.plug->QueueMidiOut(Msg(0, 0x90, 60, 100));
    // No event list is attached here. The pending note must be dropped, not kept for the next
    // block, which has a list and must stay empty.
    ProcessData data;
    data.numSamples = 32;
    EXPECT_EQ(r.processor->process(data), kResultOk);
    EXPECT_TRUE(r.Process(32).empty());
}

TEST(ProcessOutput, TheSilentOutputIsClearedForBothSampleSizes)
{
    for (int32 size : {kSample32, kSample64})
    {
        // A new object for each size, because the sample size is part of the setup.
        Plugin p;
        p.Start(48000.0, 64, size);
        float f[2][64];
        double d[2][64];
        // Both buffers start with a non-zero value, so a zero found afterwards was written by the
        // call.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                f[c][i] = d[c][i] = 0.7f;
        float* fp[2] = {f[0], f[1]};
        double* dp[2] = {d[0], d[1]};
        AudioBusBuffers bus{};
        bus.numChannels = 2;
        // The two pointers share storage in a union, so just the one for the chosen size may be
        // set.
        if (size == kSample32)
            bus.channelBuffers32 = fp;
        else
            bus.channelBuffers64 = dp;
        ProcessData data;
        data.symbolicSampleSize = size;
        data.numSamples = 64;
        data.numOutputs = 1;
        data.outputs = &bus;
        EXPECT_EQ(p.processor->process(data), kResultOk);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(size == kSample32 ? double(f[c][i]) : d[c][i], 0.0) << size << " " << c << " " << i;
        // One bit per channel: bits 0 and 1 give 3 for a silent stereo bus.
        EXPECT_EQ(bus.silenceFlags, 3u);
    }
}

TEST(ProcessOutput, AFlushCallWithNoSamplesNoBuffersAndNoListsIsAnsweredOk)
{
    Plugin p;
    p.Start();
    ProcessData data; // numSamples 0, no buffers, no events, no context, no parameters
    EXPECT_EQ(p.processor->process(data), kResultOk);
    // The reverse case: there are samples to process but the bus has no channels, so its null
    // buffer pointer must not be followed.
    AudioBusBuffers empty{};
    data.numOutputs = 1;
    data.outputs = &empty; // a bus with no channel buffers
    data.numSamples = 64;
    EXPECT_EQ(p.processor->process(data), kResultOk);
}

// --- Transport.

TEST(Transport, TheGettersReadTheLastContextAndFallBackTo120Bpm)
{
    Plugin p;
    p.Start(48000.0);
    EXPECT_EQ(p.plug->HostTempo(), 120.0f); // no context yet
    EXPECT_FALSE(p.plug->IsTransportPlaying());

    ProcessContext c = host::Transport(48000.0, 96.0, 8.5, true);
    c.barPositionMusic = 8.0;
    c.cycleStartMusic = 4.0;
    c.cycleEndMusic = 12.0;
    // Added to the flags Transport has already set; assigning them would lose the ones for playing
    // and tempo.
    c.state |= ProcessContext::kCycleActive | ProcessContext::kCycleValid;
    c.timeSigNumerator = 3;
    p.Process(64, nullptr, &c);
    EXPECT_EQ(p.plug->HostTempo(), 96.0f);
    EXPECT_EQ(p.plug->HostPosition(), 8.5f);
    EXPECT_TRUE(p.plug->IsTransportPlaying());
    EXPECT_EQ(p.plug->HostSamplePosition(), c.projectTimeSamples);
    TimeInfo t{};
    p.plug->HostTimeInfo(&t);
    EXPECT_EQ(t.tempo, 96.0);
    EXPECT_EQ(t.lastBar, 8.0);
    EXPECT_EQ(t.cycleStart, 4.0);
    EXPECT_EQ(t.cycleEnd, 12.0);
    EXPECT_EQ(t.numerator, 3);
    EXPECT_EQ(t.denominator, 4);
    EXPECT_EQ(t.playing, 1);
    EXPECT_EQ(t.cycleActive, 1);

    // A call without context keeps the previous copy.
    p.Process(64);
    EXPECT_EQ(p.plug->HostTempo(), 96.0f);

    // A tempo of 0 gives no usable beat length, so it counts as no tempo, even though the last
    // good value was 96.
    ProcessContext zero = host::Transport(48000.0, 0.0, 0.0, true);
    p.Process(64, nullptr, &zero);
    EXPECT_EQ(p.plug->HostTempo(), 120.0f);
}

// --- Threads.

TEST(Threads, MessagesQueuedOnAnotherThreadWhileProcessingRunsArriveOnceAndInOrder)
{
    Recorded r;
    // Two seven-bit fields can number 2^14 = 16384 messages, so 16000 stay distinct.
    constexpr int kCount = 16000; // two 7-bit fields number them
    std::atomic<bool> done{false};
    std::thread ui(
        [&]
        {
            for (int i = 0; i < kCount; ++i)
            {
                // A full ring drops; the editor's thread waits for room here only in this test.
                while (r.plug->mInbox.head.load() - r.plug->mInbox.tail.load() >= kMidiOutInboxSize)
                    std::this_thread::yield();
                r.plug->QueueMidiOut(Msg(0, 0xB0, uint8_t(i >> 7 & 0x7F), uint8_t(i & 0x7F)));
            }
            // Set after the last push, so a reader that sees it true also sees every message in
            // the inbox.
            done = true;
        });
    std::vector<int> got;
    // The flag is read before the inbox is compared. The other way round, a message pushed between
    // the two reads could be missed. The events are read as controllers without a check of type,
    // since the engine is given no notes here.
    while (!done || r.plug->mInbox.head.load() != r.plug->mInbox.tail.load())
        for (const Event& e : r.Process(64))
            got.push_back(e.midiCCOut.controlNumber << 7 | e.midiCCOut.value);
    ui.join();
    // One more block after the join collects anything still waiting, and a message sent twice
    // would show up in the count.
    for (const Event& e : r.Process(64))
        got.push_back(e.midiCCOut.controlNumber << 7 | e.midiCCOut.value);
    ASSERT_EQ(got.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(got[size_t(i)], i);
}

TEST(Threads, AFullInboxLeavesTheQueueRoomForTheBlocksOwnMessagesSoNothingGrowsOnTheAudioThread)
{
    // While the host keeps the object inactive the editor's reactions fill the inbox; the
    // first block after it must not reallocate the queue to take them and its own output.
    Recorded r;
    for (uint32_t i = 0; i < kMidiOutInboxSize; ++i)
        ASSERT_TRUE(
            MidiOutInbox_Push(&r.plug->mInbox, Msg(0, 0xB0, uint8_t(i >> 7 & 0x7F), uint8_t(i & 0x7F))));
    // With the inbox full the push reports failure and the message is dropped; the final count
    // shows that it took no other message's place.
    EXPECT_FALSE(MidiOutInbox_Push(&r.plug->mInbox, Msg(0, 0xB0, 0x7F, 0x7F))); // full: dropped
    // These are note-ons on channel 1 while the inbox holds controllers on channel 0, which lets
    // the loop below tell the two sources apart.
    r.plug->log.onMidiIn = [](Nimbrel* n)
    {
        for (int i = 0; i < 16; ++i)
            n->QueueMidiOut(Msg(0, 0x91, uint8_t(i), 100)); // what the block itself queues
    };
    std::vector<int> fromInbox;
    int own = 0;
    // The inbox may need several blocks to empty, as each block has to leave room for its own
    // messages. The single note per block runs the hook once each time.
    for (int block = 0; block < 4; ++block)
    {
        host::EventList in;
        in.NoteOn(0, 0, 60, 1.0f);
        for (const Event& e : r.Process(64, &in))
        {
            if (e.type == Event::kLegacyMIDICCOutEvent)
                fromInbox.push_back(e.midiCCOut.controlNumber << 7 | e.midiCCOut.value);
            else if (e.type == Event::kNoteOnEvent && e.noteOn.channel == 1)
                ++own;
        }
        // Checked after each block, because a queue that grew at the first one would hide the
        // cause by the last.
        EXPECT_EQ(r.plug->mMidiOut.capacity, kMidiOutGrowth) << "block " << block;
    }
    // Sixteen messages in each of four blocks: the waiting inbox must not push out what the block
    // itself queued.
    EXPECT_EQ(own, 4 * 16);
    ASSERT_EQ(fromInbox.size(), size_t(kMidiOutInboxSize)); // none lost, none twice
    for (int i = 0; i < int(kMidiOutInboxSize); ++i)
        ASSERT_EQ(fromInbox[size_t(i)], i);
}

TEST(Threads, ProcessingRunsFromAnotherThreadWithVariableBlockSizes)
{
    Plugin p;
    p.Start(44100.0, 4096);
    std::thread audio(
        [&]
        {
            double ppq = 0.0;
            // Covers a single sample, the maximum of 4096 given to Start, an empty block and odd
            // sizes in between.
            for (int32 n : {1, 64, 4096, 0, 333, 2048, 7, 512})
            {
                ProcessContext c = host::Transport(44100.0, 120.0, ppq, true);
                host::EventList in;
                in.NoteOn(0, 0, 60, 0.8f);
                p.Process(n, &in, &c);
                // At 120 BPM two quarter notes pass per second, so 4096 samples move the position
                // by about 0.186. The empty block leaves it where it is.
                ppq += n / 44100.0 * 2.0;
            }
        });
    audio.join();
    EXPECT_EQ(MidiOutQueue_Count(&p.plug->mMidiOut), 0);
}

TEST(HostNotify, AChangeInsideProcessingBecomesAnOutputParameterChangeOfThatCall)
{
    Recorded r;
    host::ComponentHandler handler;
    r.plug->setComponentHandler(&handler);
    Param_Set(r.plug->ArpEngine, Par::CurChain, 0, 3, 0);
    // The value was set before the block; the hook just reports it, which puts the notification
    // inside the processing call.
    r.plug->log.onMidiIn = [](Nimbrel* n) { n->NotifyHostParam(Par::CurChain); };
    host::EventList in;
    in.NoteOn(0, 0, 60, 1.0f);
    host::ParamChanges out;
    r.Process(64, &in, nullptr, &out);
    ASSERT_EQ(out.queues.size(), 1u);
    EXPECT_EQ(out.queues[0].id, ParamID(Par::CurChain));
    ASSERT_EQ(out.queues[0].points.size(), 1u);
    // A point is a pair of offset and value; the value must be the normalized one that the host
    // would read.
    EXPECT_DOUBLE_EQ(out.queues[0].points[0].second,
                     Param_GetNormalizedForHost(r.plug->ArpEngine, Par::CurChain));
    EXPECT_TRUE(handler.calls.empty()); // never from the audio thread
    // The handler is declared after the object and so destroyed before it; the pointer has to be
    // cleared while both exist.
    r.plug->setComponentHandler(nullptr);
}

TEST(HostNotify, WithoutAnOutputListTheChangeReachesTheHandlerAtTheNextTickNotInsideAHostCall)
{
    Recorded r;
    host::ComponentHandler handler;
    r.plug->setComponentHandler(&handler);
    r.plug->log.onMidiIn = [](Nimbrel* n)
    {
        Param_Set(n->ArpEngine, Par::CurChain, 0, 3, 0);
        n->NotifyHostParam(Par::CurChain);
    };
    std::thread audio(
        [&]
        {
            host::EventList in;
            in.NoteOn(0, 0, 60, 1.0f);
            in.NoteOn(0, 0, 62, 1.0f); // twice in one block: one notification
            // Without an output parameter list the change cannot leave with the block, and the
            // handler must not be called from this thread, so it is kept for the tick.
            r.Process(64, &in);
        });
    audio.join();
    EXPECT_TRUE(handler.calls.empty());
    String128 text{};
    r.plug->getParamStringByValue(Par::CurChain, 0.5, text); // the host's next call, on its UI thread
    EXPECT_TRUE(handler.calls.empty()) << "nothing inside the host's own call";
    PluginShell_DeliverHostNotifications(r.plug); // the plug-in's tick
    // Two notifications of the same parameter are merged into one edit: begin, perform, end.
    ASSERT_EQ(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls[0].what, "begin");
    EXPECT_EQ(handler.calls[1].what, "perform");
    EXPECT_EQ(handler.calls[1].id, ParamID(Par::CurChain));
    EXPECT_EQ(handler.calls[2].what, "end");
    // The handler is called on the thread that runs the tick, here the test's own, and not on the
    // one that processed the block.
    for (const auto& c : handler.calls)
        EXPECT_EQ(c.thread, std::this_thread::get_id());
    // Delivery uses up what was recorded, so a second tick has nothing to send.
    PluginShell_DeliverHostNotifications(r.plug);
    EXPECT_EQ(handler.calls.size(), 3u);
    r.plug->setComponentHandler(nullptr);
}

TEST(HostNotify, OnTheUiThreadItIsTheHandlersEditAndInsideAGestureOnlyThePerform)
{
    Plugin p;
    ArpEngine* e = p.plug->ArpEngine;
    host::ComponentHandler handler;
    // Stores the value first and then notifies, since the notification carries an id and no value.
    const auto change = [&](int32_t index, int32_t v)
    {
        Param_Set(e, index, e->ActiveProgram, v, 0);
        p.plug->NotifyHostParam(index);
    };
    change(Par::Swing, 20); // no handler yet: it waits
    p.controller->setComponentHandler(&handler);
    EXPECT_TRUE(handler.calls.empty());
    change(Par::Swing, 21);
    // The begin is held back until a value really changes. That is why the gesture on Steps leaves
    // no trace, while this one gives a begin, two performs for 50 and 51, and one end.
    p.plug->BeginHostParamEdit(Par::Gate);
    change(Par::Gate, 50);
    change(Par::Gate, 50); // the host holds it: nothing
    change(Par::Gate, 51);
    p.plug->EndHostParamEdit(Par::Gate);
    p.plug->BeginHostParamEdit(Par::Steps); // a gesture that changes nothing sends nothing
    change(Par::Steps, Param_Get(e, Par::Steps, e->ActiveProgram, 1));
    p.plug->EndHostParamEdit(Par::Steps);
    p.plug->BeginHostParamEdit(951); // a setting is no host parameter
    p.plug->NotifyHostParam(951);
    p.plug->EndHostParamEdit(951);
    std::vector<std::string> seq;
    for (const auto& c : handler.calls)
        seq.push_back(c.what + " " + std::to_string(c.id));
    std::vector<std::string> want = {"begin 55",   "perform 55", "end 55", "begin 41",
                                     "perform 41", "perform 41", "end 41"};
    EXPECT_EQ(seq, want);
    ASSERT_GE(handler.calls.size(), 2u);
    // The value sent is the current one, 21, and not the 20 set while there was no handler.
    EXPECT_DOUBLE_EQ(handler.calls[1].value, Param_GetNormalizedForHost(e, Par::Swing));
    p.controller->setComponentHandler(nullptr);
}

TEST(HostNotify, AHostRunLoopDeliversRecordedChangesOnItsTimer)
{
    RunLoopHost loop;
    host::ComponentHandler handler;
    {
        // The inner scope ends the object's life while the run loop still exists, so the check
        // after it can see the timer gone.
        Recorded r(&loop);
        ASSERT_NE(loop.timer, nullptr);
        EXPECT_EQ(loop.interval, 33u);
        r.plug->setComponentHandler(&handler);
        r.plug->log.onMidiIn = [](Nimbrel* n)
        {
            Param_Set(n->ArpEngine, Par::Gate, n->ArpEngine->ActiveProgram, 30, 0);
            n->NotifyHostParam(Par::Gate);
        };
        host::EventList in;
        in.NoteOn(0, 0, 60, 1.0f);
        r.Process(64, &in);
        EXPECT_TRUE(handler.calls.empty());
        // Fires the timer by hand, as the host's loop would after its interval; until then the
        // handler has seen nothing.
        loop.timer->onTimer();
        ASSERT_EQ(handler.calls.size(), 3u);
        EXPECT_EQ(handler.calls[1].id, ParamID(Par::Gate));
        r.plug->setComponentHandler(nullptr);
    }
    EXPECT_EQ(loop.timer, nullptr); // unregistered at terminate
}

TEST(HostNotify, AnObjectReleasedWithoutTerminateLeavesNoTimerInTheHostsRunLoop)
{
    // The run loop would otherwise fire into freed memory.
    RunLoopHost loop;
    // Created directly, because the destructor of Recorded would call terminate. This release
    // drops the last reference, so the destructor has to unregister the timer.
    auto* plug = new RecordingNimbrel();
    ASSERT_EQ(plug->initialize(&loop), kResultOk);
    ASSERT_NE(loop.timer, nullptr);
    plug->release();
    EXPECT_EQ(loop.timer, nullptr);
}
