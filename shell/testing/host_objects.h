// The host side of VST3 in a few small objects, for the shell's tests and the bundle
// check tool: a memory stream, event lists, parameter changes and a recording component
// handler. Owned by the caller on the stack: reference counting is a no-op.
#pragma once

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host
{

// Plays the VST3 host: a test fills the event list and parameter changes, hands them to the
// plug-in, and reads what came back from the public vectors. ParamChanges holds ParamQueue
// objects, and ComponentHandler joins IComponentHandler with DirtyMarks to answer for two
// interfaces. The macro gives a class with one interface its identity: a query for that interface
// or FUnknown yields the object, any other yields null. addRef and release return a constant 1 and
// delete nothing, so an object must outlive the pointers the plug-in holds to it.
#define HOST_OBJECT_REFS(Interface)                                                                          \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override             \
    {                                                                                                        \
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) ||                                     \
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))                             \
        {                                                                                                    \
            *obj = static_cast<Interface*>(this);                                                            \
            return Steinberg::kResultOk;                                                                     \
        }                                                                                                    \
        *obj = nullptr;                                                                                      \
        return Steinberg::kNoInterface;                                                                      \
    }                                                                                                        \
    Steinberg::uint32 PLUGIN_API addRef() override                                                           \
    {                                                                                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    Steinberg::uint32 PLUGIN_API release() override                                                          \
    {                                                                                                        \
        return 1;                                                                                            \
    }

// A growable byte stream; reads may be limited to pieces, writes may be refused.
class MemoryStream final : public Steinberg::IBStream
{
  public:
    std::vector<uint8_t> bytes;
    // Kept at or below bytes.size() by read, write and seek; code that sets it or shrinks bytes
    // directly has to keep that too, since read subtracts it from the size.
    size_t pos = 0;
    int32_t readPiece = 0; // > 0: at most this many bytes per read call
    bool refuseWrites = false;

    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> b) : bytes(std::move(b)) {}

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 n, Steinberg::int32* got) override
    {
        // A negative n counts as 0, and the request is cut to what is left: with 10 bytes and pos
        // 8, asking for 4 gives 2.
        size_t count = std::min(size_t(std::max(n, 0)), bytes.size() - pos);
        // Short reads make the caller loop: with readPiece 3, 100 bytes take 34 calls.
        if (readPiece > 0) count = std::min(count, size_t(readPiece));
        if (count > 0) std::memcpy(buffer, bytes.data() + pos, count);
        pos += count;
        if (got) *got = Steinberg::int32(count);
        // The end of the stream is not an error: the result stays kResultOk and only a count of 0
        // in got tells it.
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 n, Steinberg::int32* wrote) override
    {
        if (refuseWrites)
        {
            if (wrote) *wrote = 0;
            return Steinberg::kResultFalse;
        }
        const uint8_t* b = static_cast<const uint8_t*>(buffer);
        if (n <= 0)
        {
            if (wrote) *wrote = 0;
            return n == 0 ? Steinberg::kResultOk : Steinberg::kInvalidArgument;
        }
        // Overwrites in place and grows only for the part past the end: 4 bytes written at pos 8
        // of 10 replace two and make the size 12.
        if (pos + size_t(n) > bytes.size()) bytes.resize(pos + size_t(n));
        std::memcpy(bytes.data() + pos, b, size_t(n));
        pos += size_t(n);
        if (wrote) *wrote = n;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 p, Steinberg::int32 mode,
                                       Steinberg::int64* result) override
    {
        Steinberg::int64 base = mode == kIBSeekSet   ? 0
                                : mode == kIBSeekCur ? Steinberg::int64(pos)
                                                     : Steinberg::int64(bytes.size());
        // A target outside the stream is clamped, not refused: with 10 bytes, -4 from the end
        // gives 6 and +5 gives 10.
        pos = size_t(std::clamp<Steinberg::int64>(base + p, 0, Steinberg::int64(bytes.size())));
        if (result) *result = Steinberg::int64(pos);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* p) override
    {
        if (p) *p = Steinberg::int64(pos);
        return Steinberg::kResultOk;
    }
    HOST_OBJECT_REFS(Steinberg::IBStream)
};

// Events stay in the order they were added; nothing sorts them by sampleOffset, so whoever fills
// the list sets the order the reader sees.
class EventList final : public Steinberg::Vst::IEventList
{
  public:
    std::vector<Steinberg::Vst::Event> events;

    Steinberg::int32 PLUGIN_API getEventCount() override { return Steinberg::int32(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 i, Steinberg::Vst::Event& e) override
    {
        if (i < 0 || size_t(i) >= events.size()) return Steinberg::kInvalidArgument;
        e = events[size_t(i)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override
    {
        // Copies the event structure only; an event that carries a pointer, such as SysEx data,
        // still points at the sender's bytes.
        events.push_back(e);
        return Steinberg::kResultOk;
    }
    HOST_OBJECT_REFS(Steinberg::Vst::IEventList)

    void NoteOn(int32_t offset, int16_t channel, int16_t pitch, float velocity)
    {
        Steinberg::Vst::Event e{};
        e.sampleOffset = offset;
        e.type = Steinberg::Vst::Event::kNoteOnEvent;
        // In order: channel, pitch, tuning, velocity, length, note id. The id -1 means none, which
        // leaves channel and pitch to pair the note with its note-off.
        e.noteOn = {channel, pitch, 0.0f, velocity, 0, -1};
        events.push_back(e);
    }
    void NoteOff(int32_t offset, int16_t channel, int16_t pitch, float velocity = 0.0f)
    {
        Steinberg::Vst::Event e{};
        e.sampleOffset = offset;
        e.type = Steinberg::Vst::Event::kNoteOffEvent;
        // The field order differs from noteOn: velocity comes third, then the note id and last the
        // tuning.
        e.noteOff = {channel, pitch, velocity, -1, 0.0f};
        events.push_back(e);
    }
};

// Points stay in call order, and an equal offset adds a second point instead of replacing the
// first, so callers add them by rising offset.
class ParamQueue final : public Steinberg::Vst::IParamValueQueue
{
  public:
    Steinberg::Vst::ParamID id = 0;
    std::vector<std::pair<int32_t, double>> points;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return Steinberg::int32(points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 i, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        if (i < 0 || size_t(i) >= points.size()) return Steinberg::kInvalidArgument;
        offset = points[size_t(i)].first;
        value = points[size_t(i)].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override
    {
        index = Steinberg::int32(points.size());
        points.emplace_back(offset, value);
        return Steinberg::kResultOk;
    }
    HOST_OBJECT_REFS(Steinberg::Vst::IParamValueQueue)
};

class ParamChanges final : public Steinberg::Vst::IParameterChanges
{
  public:
    // Clearing it between blocks keeps the reserved room, but queue pointers handed out before are
    // then dead.
    std::vector<ParamQueue> queues;

    ParamChanges() { queues.reserve(1024); } // addParameterData hands out pointers into it
    Steinberg::int32 PLUGIN_API getParameterCount() override { return Steinberg::int32(queues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 i) override
    {
        return (i >= 0 && size_t(i) < queues.size()) ? &queues[size_t(i)] : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override
    {
        // One queue per id: a repeated request returns the queue already there, so a parameter's
        // points gather in one place.
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
            {
                index = Steinberg::int32(i);
                return &queues[i];
            }
        // Growing past the reserved room would move the queues and leave earlier pointers
        // dangling, so a full list answers null and leaves index unset.
        if (queues.size() == queues.capacity()) return nullptr;
        index = Steinberg::int32(queues.size());
        queues.emplace_back();
        queues.back().id = id;
        return &queues.back();
    }
    HOST_OBJECT_REFS(Steinberg::Vst::IParameterChanges)

    void Add(Steinberg::Vst::ParamID id, int32_t offset, double value)
    {
        // Receives the queue's position first, then the point's; neither is kept. Adding id 5 at
        // offsets 0 and 32 gives one queue with two points.
        Steinberg::int32 index = 0;
        addParameterData(id, index)->addPoint(offset, value, index);
    }
};

struct HandlerCall
{
    std::string what; // "begin", "perform", "end"
    Steinberg::Vst::ParamID id;
    double value;
    // The thread the plug-in called from, so a test can check where an edit was sent.
    std::thread::id thread;
};

// The second interface of a host's component handler: the dirty marks counted, the rest not
// implemented.
class DirtyMarks : public Steinberg::Vst::IComponentHandler2
{
  public:
    int32_t dirtyMarks = 0;

    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override
    {
        // A call with false takes nothing off, so this counts the marks made and not the current
        // state.
        dirtyMarks += state ? 1 : 0;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API startGroupEdit() override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override { return Steinberg::kNotImplemented; }
};

// The queryInterface of a component handler with both interfaces; false for any other.
template <class Handler> bool AnswerComponentHandler(Handler* handler, const Steinberg::TUID iid, void** obj)
{
    using Steinberg::FUnknownPrivate::iidEqual;
    // A handler with two interfaces has two FUnknown bases, so the cast goes through
    // IComponentHandler to pick one. Repeated FUnknown queries then give the same pointer, which
    // COM takes as the object's identity.
    if (iidEqual(iid, Steinberg::Vst::IComponentHandler::iid) || iidEqual(iid, Steinberg::FUnknown::iid))
        *obj = static_cast<Steinberg::Vst::IComponentHandler*>(handler);
    else if (iidEqual(iid, Steinberg::Vst::IComponentHandler2::iid))
        *obj = static_cast<Steinberg::Vst::IComponentHandler2*>(handler);
    else
        return false;
    return true;
}

// Records the edits, the restarts and the dirty marks the plug-in sends.
class ComponentHandler final : public Steinberg::Vst::IComponentHandler, public DirtyMarks
{
  public:
    // Guards calls and restarts, which may be added to from several threads; a test that reads
    // them while calls can still come has to hold it.
    std::mutex mutex;
    std::vector<HandlerCall> calls;
    std::vector<Steinberg::int32> restarts; // the flags of each restartComponent
    // Runs inside every call, as a host's own code would (it may make an instance there).
    std::function<void()> onCall;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        return Record("begin", id, 0);
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue v) override
    {
        return Record("perform", id, v);
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        return Record("end", id, 0);
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        // Run before the lock is taken: the callback may lead to another call on this handler, and
        // one thread cannot lock a std::mutex twice.
        if (onCall) onCall();
        std::lock_guard<std::mutex> hold(mutex);
        restarts.push_back(flags);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (AnswerComponentHandler(this, iid, obj)) return Steinberg::kResultOk;
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

  private:
    Steinberg::tresult Record(const char* what, Steinberg::Vst::ParamID id, double v)
    {
        // As in restartComponent, the callback comes before the lock, so a nested call it causes
        // is recorded ahead of this one.
        if (onCall) onCall();
        std::lock_guard<std::mutex> hold(mutex);
        calls.push_back({what, id, v, std::this_thread::get_id()});
        return Steinberg::kResultOk;
    }
};

// A running transport at a tempo, advanced block by block.
inline Steinberg::Vst::ProcessContext Transport(double sampleRate, double tempo, double ppq, bool playing)
{
    Steinberg::Vst::ProcessContext c{};
    using PC = Steinberg::Vst::ProcessContext;
    // The flags tell the plug-in which fields it may read; a stopped transport keeps its position
    // and tempo valid and only loses kPlaying.
    c.state = PC::kTempoValid | PC::kProjectTimeMusicValid | PC::kTimeSigValid | PC::kBarPositionValid |
              (playing ? PC::kPlaying : 0);
    c.sampleRate = sampleRate;
    c.tempo = tempo;
    c.projectTimeMusic = ppq;
    // Quarter notes to seconds to samples: ppq 2 at 120 BPM and 48000 Hz is 1 second, so 48000.
    // The tempo is a divisor and must not be 0; a fraction of a sample is cut off.
    c.projectTimeSamples = Steinberg::int64(ppq * 60.0 / tempo * sampleRate);
    c.timeSigNumerator = 4;
    c.timeSigDenominator = 4;
    return c;
}

} // namespace host
