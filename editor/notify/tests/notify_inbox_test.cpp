/*
 * Checks the inbox by itself, with no editor or engine: the tests post through its writers, empty
 * it with NotifyInbox_Take and look at the batch. The first ones cover the order of replay, the
 * range of the marks and the messages on one thread. The next runs each writer straight after an
 * empty take, because a missed posted flag would hide its record. The last lets two writers and
 * the reader run at the same time.
 */
#include "editor/notify/notify_inbox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// Flattens the items into pairs, so that one comparison covers their kinds, arguments, count and
// order.
std::vector<std::pair<NotifyKind, int32_t>> items(const NotifyBatch& b)
{
    std::vector<std::pair<NotifyKind, int32_t>> v;
    for (int32_t i = 0; i < b.count; ++i)
        v.emplace_back(b.items[i].kind, b.items[i].arg);
    return v;
}

TEST(NotifyInbox, EachNotificationKeepsItsLatestArgumentAndReplaysInTheOrderOfItsLatestCall)
{
    NotifyInbox inbox;
    NotifyInbox_Post(&inbox, kNotifySetStepLed, 3);
    NotifyInbox_Post(&inbox, kNotifyShowPage, 1);
    // The second post replaces argument 3 with 4 and takes a newer stamp, which moves the step LED
    // behind the page shown after its first post.
    NotifyInbox_Post(&inbox, kNotifySetStepLed, 4);
    NotifyInbox_Post(&inbox, kNotifyUpdateProgram);

    NotifyBatch batch;
    NotifyInbox_Take(&inbox, &batch);
    using P = std::pair<NotifyKind, int32_t>;
    EXPECT_EQ(items(batch),
              (std::vector<P>{{kNotifyShowPage, 1}, {kNotifySetStepLed, 4}, {kNotifyUpdateProgram, 0}}));

    // The same batch is passed again, so the take also has to reset what the earlier one left in
    // it.
    NotifyInbox_Take(&inbox, &batch);
    EXPECT_EQ(batch.count, 0) << "taken once";
}

TEST(NotifyInbox, ParameterAndLaneMarksAreBitsAndOutOfRangeIndicesAreIgnored)
{
    NotifyInbox inbox;
    // 1023 is the last valid index, while 1024 and -1 lie just outside. 511 is bit 63 of word 7,
    // the top bit of its word, and 955 is bit 59 of word 14.
    for (int32_t i : {0, 11, 511, 955, 1023, 1024, -1})
        NotifyInbox_PostParam(&inbox, i);
    NotifyInbox_PostRedrawLane(&inbox, 1);
    NotifyInbox_PostRedrawLane(&inbox, 6);
    NotifyInbox_PostLaneTitle(&inbox, 5);

    NotifyBatch batch;
    NotifyInbox_Take(&inbox, &batch);
    std::vector<int32_t> marked;
    for (int32_t i = 0; i < kNotifyParamBits; ++i)
        if (batch.params[i / 64] >> (i % 64) & 1) marked.push_back(i);
    EXPECT_EQ(marked, (std::vector<int32_t>{0, 11, 511, 955, 1023}));
    EXPECT_EQ(batch.redrawLanes, 1u << 1);
    EXPECT_EQ(batch.laneTitles, 1u << 5);
}

TEST(NotifyInbox, TheNewestMessageWinsAndLongTextsAreCut)
{
    NotifyInbox inbox;
    // Five messages go through three slots with no take in between, so a writer must be able to
    // reuse a slot whose text was never read. Only the even ones are timed, so the flag shows that
    // it came from message 4 as well.
    for (int32_t i = 0; i < 5; ++i)
        NotifyInbox_PostMessage(&inbox, ("message " + std::to_string(i)).c_str(), i % 2 == 0);
    NotifyBatch batch;
    NotifyInbox_Take(&inbox, &batch);
    ASSERT_TRUE(batch.hasMessage);
    EXPECT_STREQ(batch.message, "message 4");
    EXPECT_TRUE(batch.messageTimed);

    const std::string longText(300, 'x');
    NotifyInbox_PostMessage(&inbox, longText.c_str(), false);
    NotifyInbox_Take(&inbox, &batch);
    // The slot holds 128 characters, the last of them the terminator.
    EXPECT_EQ(std::string(batch.message), std::string(127, 'x'));
    EXPECT_FALSE(batch.messageTimed);

    NotifyInbox_Take(&inbox, &batch);
    EXPECT_FALSE(batch.hasMessage);
}

bool empty(const NotifyBatch& b)
{
    for (uint64_t w : b.params)
        if (w) return false;
    return b.count == 0 && !b.redrawLanes && !b.laneTitles && !b.hasMessage;
}

// A tick with nothing posted looks at one flag only; each writer must raise it, also right
// after a tick that found nothing and one that took something.
TEST(NotifyInbox, EveryWriterIsSeenByTheNextTakeAfterAnEmptyOne)
{
    struct Case
    {
        const char* name;
        // Plain function pointers are enough, as none of the lambdas in the table captures
        // anything.
        void (*post)(NotifyInbox*);
        bool (*seen)(const NotifyBatch&);
    };
    const Case cases[] = {
        {"notification", [](NotifyInbox* i) { NotifyInbox_Post(i, kNotifySetSize, 2); },
         [](const NotifyBatch& b)
         { return b.count == 1 && b.items[0].kind == kNotifySetSize && b.items[0].arg == 2; }},
        {"parameter", [](NotifyInbox* i) { NotifyInbox_PostParam(i, 700); },
         [](const NotifyBatch& b) { return (b.params[700 / 64] >> (700 % 64) & 1) != 0; }},
        {"lane redraw", [](NotifyInbox* i) { NotifyInbox_PostRedrawLane(i, 0); },
         [](const NotifyBatch& b) { return b.redrawLanes == 1u; }},
        {"lane title", [](NotifyInbox* i) { NotifyInbox_PostLaneTitle(i, 5); },
         [](const NotifyBatch& b) { return b.laneTitles == 1u << 5; }},
        {"message", [](NotifyInbox* i) { NotifyInbox_PostMessage(i, "hello", false); },
         [](const NotifyBatch& b) { return b.hasMessage && std::string(b.message) == "hello"; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NotifyInbox inbox;
        NotifyBatch batch;
        // This take finds nothing and leaves the flag clear, so the first post has to raise it.
        NotifyInbox_Take(&inbox, &batch);
        EXPECT_TRUE(empty(batch));
        // The second round posts after a take that found something and one that found nothing, so
        // a writer that raised the flag only once would fail here.
        for (int32_t round = 0; round < 2; ++round)
        {
            c.post(&inbox);
            NotifyInbox_Take(&inbox, &batch);
            EXPECT_TRUE(c.seen(batch)) << "round " << round;
            NotifyInbox_Take(&inbox, &batch);
            EXPECT_TRUE(empty(batch)) << "round " << round;
        }
    }
    // Ignored indices post nothing.
    NotifyInbox inbox;
    NotifyInbox_PostParam(&inbox, kNotifyParamBits);
    NotifyInbox_PostRedrawLane(&inbox, 6);
    NotifyInbox_Post(&inbox, kNotifyKindCount);
    // The flag is read directly, because a take would look empty even if an ignored index had
    // raised it.
    EXPECT_EQ(inbox.posted.load(), 0u);
}

// Run under ThreadSanitizer in CI: two writers and the reader at once.
TEST(NotifyInbox, WritersOnTwoThreadsAndTheReaderNeverSeeHalfAnUpdate)
{
    NotifyInbox inbox;
    std::atomic<int32_t> finished{0};
    auto writer = [&](int32_t base)
    {
        for (int32_t n = 0; n < 20000; ++n)
        {
            // The argument tells the writer: 0 to 15 from the first thread, 100 to 115 from the
            // second. Any other value would be a torn or mixed record.
            NotifyInbox_Post(&inbox, kNotifySetStepLed, base + n % 16);
            // Both threads mark the same parameters, 128 to 511, and so contend for the same words
            // of bits.
            NotifyInbox_PostParam(&inbox, 128 + n % 384);
            if (n % 64 == 0)
                NotifyInbox_PostMessage(&inbox, base ? "from the controller" : "from the audio", true);
        }
        ++finished;
    };
    std::thread audio(writer, 0), controller(writer, 100);
    int32_t messages = 0;
    NotifyBatch batch;
    for (bool last = false; !last;)
    {
        // The count has to be read before the take. Once it is 2, all posts are done and this last
        // take collects whatever remains; read afterwards, it could end the loop with a post still
        // in the inbox.
        last = finished.load() == 2;
        NotifyInbox_Take(&inbox, &batch);
        for (int32_t i = 0; i < batch.count; ++i)
        {
            const int32_t led = batch.items[i].arg;
            EXPECT_TRUE((led >= 0 && led < 16) || (led >= 100 && led < 116)) << led;
        }
        if (batch.hasMessage)
        {
            ++messages;
            const std::string m = batch.message;
            EXPECT_TRUE(m == "from the controller" || m == "from the audio") << m;
        }
    }
    audio.join();
    controller.join();
    // Each writer posts 313 messages, but a take returns only the newest, so just the lower bound
    // is certain.
    EXPECT_GT(messages, 0);
}

} // namespace
