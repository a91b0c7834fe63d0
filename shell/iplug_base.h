// Our own plug-in base: what the engine sees of its host (PlugInterface) plus the plug-in
// object's lock, identity, flags, sample rate and block size, and the channel records of
// the optional silent outputs. The VST3 layer (IPlugVST3) answers the host-facing slots.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/engine/plug_interface.h"
#include "core/persist/preset_file.h"
#include "editor/infra/editor_plug.h"
#include "shell/plug_mutex.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IGraphics;

// The host's transport of the current block.
struct TimeInfo
{
    double tempo;
    double samplePos;
    double ppqPos;
    double lastBar;
    double cycleStart;
    double cycleEnd;
    int32_t numerator;
    int32_t denominator;
    uint8_t playing;
    uint8_t cycleActive;
};

struct ChannelIO
{
    int32_t in;
    int32_t out;
};

// One declared audio channel: connected flag, scratch buffer of the block size, and the
// samples the processing call writes.
struct ShellChannel
{
    uint8_t connected = 0;
    std::vector<double> scratch;
    double* samples = nullptr;
};

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

constexpr uint32_t kUniqueId = FourCC('N', 'm', 'b', 'l');
constexpr uint32_t kMakerId = FourCC('B', 'r', 'k', 'w');
constexpr uint32_t kPluginVersion = 0x00020306;
constexpr char kEffectName[] = "Nimbrel.x64";
constexpr char kMakerName[] = "brackwater77";
// Only declared when the silent outputs are wanted at construction.
constexpr char kChannelIoText[] = "0-1 0-2";

class IPlugBase : public EditorPlug
{
  public:
    // Reads g_Settings.dummy_audio_outs_vst3 once: it decides this object's channels.
    // Never while processing runs (construction).
    IPlugBase();
    ~IPlugBase() override;
    IPlugBase(const IPlugBase&) = delete;
    IPlugBase& operator=(const IPlugBase&) = delete;

    // Transport, audio thread inside processing. The VST3 layer reads the host's context.
    float HostSampleRate() override { return mSampleRate; }
    virtual void HostTimeInfo(TimeInfo* out) = 0;
    virtual void HostTimeSignature(int32_t* numerator, int32_t* denominator) = 0;

    // Incoming MIDI of the processing call. Audio thread.
    virtual void MidiIn(const MidiMsg& msg) = 0;

    // The one lock (see PlugLock): held for the whole processing call, and by any other
    // thread for one short change or read of engine and bank state. A thread that holds it
    // and takes it again only counts. Any thread.
    void LockForChange() override;
    void UnlockAfterChange() override;
    // True on the thread that holds the lock, for as long as it holds it. Any thread.
    bool HoldsLock() const;
    // The same lock taken by the processing call without a call through the engine's
    // interface: a free lock at once, anything else as LockForChange does. Audio thread.
    void LockForProcess()
    {
        if (!mMutex.try_lock()) return LockForChange();
        mLockHolder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void UnlockAfterProcess()
    {
        if (mLockDepth > 0)
        {
            --mLockDepth;
            return;
        }
        mLockHolder.store(std::thread::id(), std::memory_order_relaxed);
        mMutex.unlock();
    }

    // Takes the lock and releases it at once, so a running processing call ends first.
    // Any thread but the audio thread.
    virtual void ActivationHook(bool active);
    // Resizes and zeroes each channel's scratch buffer when the size changes. Never while
    // processing runs.
    virtual void ApplyBlockSize(int32_t blockSize);
    // Called at the end of the host's initialize; empty in this system.
    virtual void InitializedHook() {}

    // The editor: built on the first attach of a view (nothing when the object has no
    // editor, nothing again once it has its graphics context); the hooks around closing and
    // resizing its window do nothing in this system. UI thread.
    virtual void GUI_Create() {}
    virtual void EditorClosingHook() {}
    virtual void EditorResizedHook() {}
    // The editor's graphics context becomes the object's, destroyed with it.
    virtual void AttachEditorGraphics(IGraphics* graphics);
    // The context and its controls go, and the process-wide records forget it. The plug-in
    // class calls it first, while its controls' owner is still whole. UI thread.
    void DestroyEditorGraphics();

    // True when some channel-I/O pair has exactly these counts.
    bool LegalIO(int32_t inputs, int32_t outputs) const;

    // The engine, embedded; every access of the shell and the editor goes through the
    // pointer ArpEngine (PlugInterface::Engine names the same object for the core).
    ::ArpEngine mEngine;
    ::ArpEngine* ArpEngine;

    uint8_t mHasEditor = 1;
    // Set once the editor is built, for the object's life; read by notifications on any thread.
    std::atomic<uint8_t> mEditorBuilt{0};
    PresetFile mPresetFile; // the preset-file code's open file, when any
    std::vector<ChannelIO> mChannelIO;

    // The one lock; taken only through PlugLock.
    PlugMutex mMutex;
    // The thread holding it, kept in the object: thread-local storage of a loaded module is
    // allocated, under the loader's lock, on a thread's first touch.
    std::atomic<std::thread::id> mLockHolder{};
    int32_t mLockDepth = 0; // the holder's nested PlugLocks

    char mEffectName[128];
    char mProductName[128];
    char mMakerName[128];
    uint32_t mUniqueId = kUniqueId;
    uint32_t mMakerId = kMakerId;
    uint32_t mVersion = kPluginVersion;
    int32_t mApi = 1; // VST3
    uint8_t mIsInstrument = 1;
    uint8_t mDoesMidi = 1;
    uint8_t mBypassed = 0;
    float mSampleRate = 44100.0f;
    int32_t mBlockSize = 0;
    int32_t mLatency = 0;
    std::vector<const char*> mUnitNames; // always empty: one root unit
    IGraphics* mGraphics = nullptr;      // owned; the editor's, once built

    std::vector<ShellChannel> mInChannels;
    std::vector<ShellChannel> mOutChannels;
    std::vector<std::string> mOutLabels;
};
