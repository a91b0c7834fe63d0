// A host's audio thread for the editor benchmarks: a held chord over a running transport at
// 120 BPM at 48 kHz. OnRequest plays the next 33 ms (25 blocks of 64 samples) at each Play()
// and waits for them, so that a benchmark times the UI thread alone; RealTime plays blocks of
// 512 samples at the pace of the audio until the object goes, as a host's audio thread does.
// The plug-in object must be initialized.
#pragma once

#include "shell/nimbrel.h"
#include "shell/testing/host_objects.h"

#include <atomic>
#include <chrono>
#include <thread>

class PlayingAudio
{
  public:
    enum class Pace
    {
        OnRequest,
        RealTime,
    };

    PlayingAudio(Nimbrel* plug, Pace pace) : mPace(pace), mBlock(pace == Pace::RealTime ? 512 : 64)
    {
        using namespace Steinberg::Vst;
        plug->queryInterface(IComponent::iid, reinterpret_cast<void**>(&mComponent));
        plug->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&mProcessor));
        ProcessSetup setup{kRealtime, kSample32, mBlock, kRate};
        mProcessor->setupProcessing(setup);
        mComponent->setActive(true);
        mContext = host::Transport(kRate, 120.0, 0.0, true);
        for (Steinberg::int16 pitch : {60, 64, 67, 71})
            mKeys.NoteOn(0, 0, pitch, 0.8f);
        mThread = std::thread([this] { mPace == Pace::RealTime ? runInRealTime() : runOnRequest(); });
    }
    ~PlayingAudio()
    {
        mQuit = true;
        mRequest.fetch_add(1);
        mThread.join();
        mComponent->setActive(false);
        mProcessor->release();
        mComponent->release();
    }
    PlayingAudio(const PlayingAudio&) = delete;
    PlayingAudio& operator=(const PlayingAudio&) = delete;

    // OnRequest: plays the next 33 ms and returns when they are done.
    void Play()
    {
        const int32_t n = mRequest.fetch_add(1) + 1;
        while (mDone.load() != n)
            std::this_thread::yield();
    }

  private:
    static constexpr double kRate = 48000.0;
    static constexpr int32_t kBlocksPerTick = 25;

    void block()
    {
        host::EventList out, none;
        Steinberg::Vst::ProcessData data;
        data.numSamples = mBlock;
        data.processContext = &mContext;
        data.outputEvents = &out;
        data.inputEvents = mFirst ? &mKeys : &none;
        mFirst = false;
        mProcessor->process(data);
        mContext.projectTimeMusic += mBlock / kRate * 2.0;
        mContext.projectTimeSamples += mBlock;
    }
    void runOnRequest()
    {
        int32_t seen = 0;
        while (true)
        {
            while (mRequest.load() == seen)
                std::this_thread::yield();
            seen = mRequest.load();
            if (mQuit) return;
            for (int32_t b = 0; b < kBlocksPerTick; ++b)
                block();
            mDone.store(seen);
        }
    }
    void runInRealTime()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t b = 1; !mQuit; ++b)
        {
            block();
            std::this_thread::sleep_until(start + std::chrono::duration<double>(double(b) * mBlock / kRate));
        }
    }

    Pace mPace;
    Steinberg::int32 mBlock;
    Steinberg::Vst::IComponent* mComponent = nullptr;
    Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
    Steinberg::Vst::ProcessContext mContext{};
    host::EventList mKeys;
    bool mFirst = true;
    std::atomic<int32_t> mRequest{0}, mDone{0};
    std::atomic<bool> mQuit{false};
    std::thread mThread;
};
