/*
 * Carries notifications from posting threads to the editor's tick through atomics, without a lock.
 * Repeated news is merged: each kind keeps its latest argument, and parameters and lanes are
 * single bits. Messages go through a few slots, each with its own state. Posters store their
 * content first and raise the posted flag last; NotifyInbox_Take lowers the flag first, then
 * empties everything into a batch, with the kinds in stamp order and only the newest message.
 */
#include "editor/notify/notify_inbox.h"

#include <cstring>

namespace
{

// A slot goes from free to writing, ready, reading and back to free; a writer may also take a
// ready slot over. Whoever moved it to kWriting or kReading alone may touch its text.
enum MessageState : int32_t
{
    kFree,
    kWriting,
    kReady,
    kReading,
};

// Stamp 0 means "nothing pending", so the counter skips it when it wraps.
uint32_t nextStamp(NotifyInbox* inbox)
{
    uint32_t s = inbox->counter.fetch_add(1, std::memory_order_relaxed) + 1;
    if (s == 0) s = inbox->counter.fetch_add(1, std::memory_order_relaxed) + 1;
    return s;
}

// Stamps wrap after four billion notifications; any two pending ones are far closer.
bool earlier(uint32_t a, uint32_t b)
{
    // Holds across the wrap: 0xFFFFFFFE against 3 gives -5, so it counts as earlier.
    return int32_t(a - b) < 0;
}

// Of several threads only one wins the exchange. Its acquire pairs with the release that last set
// the state, so the previous owner's work on the slot is finished.
bool claim(NotifyInbox::Message& m, int32_t from)
{
    int32_t expected = from;
    return m.state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire,
                                           std::memory_order_relaxed);
}

void announce(NotifyInbox* inbox)
{
    inbox->posted.store(1, std::memory_order_release);
}

void setBit(NotifyInbox* inbox, std::atomic<uint32_t>& bits, int32_t lane)
{
    if (lane < 0 || lane >= 6) return;
    bits.fetch_or(1u << lane, std::memory_order_release);
    announce(inbox);
}

} // namespace

void NotifyInbox_Post(NotifyInbox* inbox, NotifyKind kind, int32_t arg)
{
    if (kind < 0 || kind >= kNotifyKindCount) return;
    NotifyInbox::Pending& p = inbox->pending[kind];
    // The argument goes before the stamp, so a reader that sees the stamp also sees this argument
    // or a newer one. A post that lands between the reader's two loads is delivered again on the
    // next take.
    p.arg.store(arg, std::memory_order_relaxed);
    p.stamp.store(nextStamp(inbox), std::memory_order_release);
    announce(inbox);
}

void NotifyInbox_PostParam(NotifyInbox* inbox, int32_t index)
{
    if (index < 0 || index >= kNotifyParamBits) return;
    // Index 130 becomes bit 2 of word 2.
    inbox->params[index / 64].fetch_or(uint64_t(1) << (index % 64), std::memory_order_release);
    announce(inbox);
}

void NotifyInbox_PostRedrawLane(NotifyInbox* inbox, int32_t lane)
{
    setBit(inbox, inbox->redrawLanes, lane);
}

void NotifyInbox_PostLaneTitle(NotifyInbox* inbox, int32_t lane)
{
    setBit(inbox, inbox->laneTitles, lane);
}

void NotifyInbox_PostMessage(NotifyInbox* inbox, const char* text, bool timed)
{
    // Stamped before a slot is claimed, so the order among messages doesn't depend on which slot
    // each one gets.
    const uint32_t stamp = nextStamp(inbox);
    // A free slot, else the oldest message not yet taken gives way to this one.
    for (int32_t from : {int32_t(kFree), int32_t(kReady)})
        for (NotifyInbox::Message& m : inbox->messages)
        {
            if (!claim(m, from)) continue;
            m.stamp = stamp;
            m.timed = timed ? 1 : 0;
            std::strncpy(m.text, text ? text : "", kNotifyMessageLength - 1);
            // strncpy writes no terminator when the text fills the space.
            m.text[kNotifyMessageLength - 1] = 0;
            m.state.store(kReady, std::memory_order_release);
            announce(inbox);
            return;
        }
    // Every slot is being written or read at this instant: a newer message is on its way.
}

void NotifyInbox_Take(NotifyInbox* inbox, NotifyBatch* out)
{
    *out = NotifyBatch{};
    // A writer that comes after the flag is cleared sets it again: its news waits for the
    // next tick at the latest.
    if (!inbox->posted.load(std::memory_order_acquire) ||
        !inbox->posted.exchange(0, std::memory_order_acq_rel))
        return;
    // Runs parallel to out->items; both arrays must be shifted together.
    uint32_t stamps[kNotifyKindCount];
    for (int32_t k = 0; k < kNotifyKindCount; ++k)
    {
        NotifyInbox::Pending& p = inbox->pending[k];
        const uint32_t stamp = p.stamp.exchange(0, std::memory_order_acq_rel);
        if (!stamp) continue;
        // Insertion by stamp: at most one item per kind.
        int32_t i = out->count++;
        const NotifyBatch::Item item{NotifyKind(k), p.arg.load(std::memory_order_relaxed)};
        // With stamps 5 and 9 in place, a 7 moves the 9 up and settles between them.
        while (i > 0 && earlier(stamp, stamps[i - 1]))
        {
            out->items[i] = out->items[i - 1];
            stamps[i] = stamps[i - 1];
            --i;
        }
        out->items[i] = item;
        stamps[i] = stamp;
    }
    for (int32_t w = 0; w < kNotifyParamBits / 64; ++w)
        out->params[w] = inbox->params[w].exchange(0, std::memory_order_acq_rel);
    out->redrawLanes = inbox->redrawLanes.exchange(0, std::memory_order_acq_rel);
    out->laneTitles = inbox->laneTitles.exchange(0, std::memory_order_acq_rel);

    uint32_t newest = 0;
    for (NotifyInbox::Message& m : inbox->messages)
    {
        int32_t expected = kReady;
        // A slot still being written is passed over; its writer raises the flag afterwards, so a
        // later take finds it.
        if (!m.state.compare_exchange_strong(expected, kReading, std::memory_order_acquire,
                                             std::memory_order_relaxed))
            continue;
        // Older ready messages are dropped, yet their slots are freed below like the newest one's.
        if (!out->hasMessage || earlier(newest, m.stamp))
        {
            newest = m.stamp;
            out->hasMessage = true;
            out->messageTimed = m.timed != 0;
            std::memcpy(out->message, m.text, kNotifyMessageLength);
        }
        m.state.store(kFree, std::memory_order_release);
    }
}
