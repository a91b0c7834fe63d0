// The plug-in's lock as the host calls and the editor take it: short, never across the
// host's stream, and what the engine sends under it waits until it is released.
#include "shell_fixture.h"

#include "core/params/param_def.h"
#include "core/params/param_store.h"

#include "shell/plug_mutex.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>

using namespace shelltest;

namespace
{

// A stream whose first read or write waits until the test lets it go, as a stream on a
// slow disk or a network share holds its caller.
class HeldStream final : public IBStream
{
  public:
    host::MemoryStream inner;

    explicit HeldStream(std::vector<uint8_t> bytes) : inner(std::move(bytes)) {}
    tresult PLUGIN_API read(void* buffer, int32 n, int32* got) override
    {
        Hold();
        return inner.read(buffer, n, got);
    }
    tresult PLUGIN_API write(void* buffer, int32 n, int32* wrote) override
    {
        Hold();
        return inner.write(buffer, n, wrote);
    }
    tresult PLUGIN_API seek(int64 p, int32 mode, int64* result) override
    {
        return inner.seek(p, mode, result);
    }
    tresult PLUGIN_API tell(int64* p) override { return inner.tell(p); }
    HOST_OBJECT_REFS(IBStream)

    void WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;

    void Hold()
    {
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
};

// One block on another thread while the stream is held; true when it returned before the
// stream was let go.
bool ProcessReturnsWhileHeld(Plugin& p, HeldStream& stream)
{
    stream.WaitUntilHeld();
    auto block = std::async(std::launch::async, [&p] { p.Process(64); });
    const bool returned = block.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    stream.Release();
    block.wait();
    return returned;
}

} // namespace

TEST(PlugLock, ARegressionAProcessCallNeverWaitsForTheHostsStream)
{
    // Before, both state calls held the lock while the host's stream read or wrote, so a slow
    // stream stalled the audio thread for as long.
    Plugin p;
    p.Start(48000.0, 64);
    const std::vector<uint8_t> saved = p.SaveState();

    HeldStream in(saved);
    auto restore = std::async(std::launch::async, [&] { return p.component->setState(&in); });
    EXPECT_TRUE(ProcessReturnsWhileHeld(p, in)) << "processing waited for setState's stream";
    EXPECT_EQ(restore.get(), kResultOk);

    HeldStream out({});
    auto save = std::async(std::launch::async, [&] { return p.component->getState(&out); });
    EXPECT_TRUE(ProcessReturnsWhileHeld(p, out)) << "processing waited for getState's stream";
    EXPECT_EQ(save.get(), kResultOk);
    EXPECT_EQ(out.inner.bytes, saved);
}

TEST(PlugLock, SavesFromTwoThreadsAtOnceGiveTheSameBytesAndLeaveTheBankAsItWas)
{
    Plugin p;
    ArpEngine* e = p.plug->ArpEngine;
    // Version bytes other than the writer's 17, as an older bank leaves them.
    e->BankParams[Par::PatchVer] = 12;
    e->ProgParams[40][0] = 14;
    const std::vector<uint8_t> first = p.SaveState();
    std::vector<std::vector<uint8_t>> saves(2);
    std::thread other(
        [&]
        {
            for (int i = 0; i < 20; ++i)
                saves[0] = p.SaveState();
        });
    for (int i = 0; i < 20; ++i)
        saves[1] = p.SaveState();
    other.join();
    EXPECT_EQ(saves[0], first);
    EXPECT_EQ(saves[1], first);
    EXPECT_EQ(first[16], 17) << "the chunk holds the writer's version";
    EXPECT_EQ(e->BankParams[Par::PatchVer], 12);
    EXPECT_EQ(e->ProgParams[40][0], 14);
}

TEST(PlugLock, TwoObjectsSavedAndRestoredFromTwoThreadsAtOnceEachKeepTheirOwnBank)
{
    // The state calls of every object share one chunk: each must still see only its own.
    Plugin a, b;
    a.plug->ArpEngine->ProgParams[3][Par::Swing - Par::PatchVerProg] = 11;
    b.plug->ArpEngine->ProgParams[3][Par::Swing - Par::PatchVerProg] = 22;
    const std::vector<uint8_t> firstA = a.SaveState(), firstB = b.SaveState();
    ASSERT_NE(firstA, firstB);
    auto saveAndRestore = [](Plugin& p, const std::vector<uint8_t>& bytes, std::vector<uint8_t>& last)
    {
        for (int i = 0; i < 20; ++i)
        {
            host::MemoryStream in(bytes);
            EXPECT_EQ(p.component->setState(&in), kResultOk);
            last = p.SaveState();
        }
    };
    std::vector<uint8_t> lastA, lastB;
    std::thread other([&] { saveAndRestore(a, firstA, lastA); });
    saveAndRestore(b, firstB, lastB);
    other.join();
    EXPECT_EQ(lastA, firstA);
    EXPECT_EQ(lastB, firstB);
}

TEST(PlugLock, TakersThatSpinAndTakersThatSleepEachHoldItAlone)
{
    // One holder keeps it past the spin, so the others go to sleep on it and must be woken.
    PlugMutex m;
    int inside = 0, most = 0, total = 0;
    auto take = [&](int32_t holdMicros)
    {
        for (int i = 0; i < 100; ++i)
        {
            m.lock();
            most = std::max(most, ++inside);
            ++total;
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(holdMicros);
            while (std::chrono::steady_clock::now() < until)
            {
            }
            --inside;
            m.unlock();
        }
    };
    std::vector<std::thread> takers;
    for (int32_t holdMicros : {0, 0, 5, 300})
        takers.emplace_back(take, holdMicros);
    for (std::thread& t : takers)
        t.join();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(total, 400);
    EXPECT_TRUE(m.try_lock());
    EXPECT_FALSE(m.try_lock());
    m.unlock();
}

TEST(PlugLock, UnderTheLockTheEnginesMessagesAndNotificationsWaitForItsRelease)
{
    Plugin p;
    p.Start(48000.0, 64);
    host::ComponentHandler handler;
    p.controller->setComponentHandler(&handler);
    {
        PlugLock hold(p.plug);
        PlugLock again(p.plug); // taken again by its holder: no deadlock
        Param_Set(p.plug->ArpEngine, Par::Swing, p.plug->ArpEngine->ActiveProgram, 12, 0);
        p.plug->NotifyHostParam(Par::Swing);
        p.plug->QueueMidiOut(MidiMsg{0, 0xB0, 7, 99});
        EXPECT_TRUE(handler.calls.empty()) << "the component handler was called under the lock";
    }
    p.Tick();
    ASSERT_EQ(handler.calls.size(), 3u);
    EXPECT_EQ(handler.calls[1].what, "perform");
    EXPECT_EQ(handler.calls[1].id, ParamID(Par::Swing));

    std::vector<Event> out = p.Process(64);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(out[0].midiCCOut.controlNumber, 7);
    EXPECT_EQ(out[0].midiCCOut.value, 99);
    p.controller->setComponentHandler(nullptr);
}
