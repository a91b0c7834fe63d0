// A host's audio thread for the editor checks: a held C major chord over a running
// transport, block by block in real time, while the UI thread shows the editor.
#pragma once

#include "tools/vst3-check/processing.h"

#include <atomic>
#include <cstdint>
#include <thread>

class AudioThread
{
  public:
    ~AudioThread() { Stop(); }
    // False when the plug-in refuses the processing set-up. The host's UI thread.
    bool Start(const PluginInstance& plugin);
    void Stop();
    int32_t Blocks() const { return mBlocks; }

  private:
    static constexpr double kRate = 48000.0;
    static constexpr int32_t kBlock = 512;
    void play();

    Steinberg::Vst::IComponent* mComponent = nullptr;
    Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
    std::atomic<bool> mRunning{false};
    std::atomic<int32_t> mBlocks{0};
    std::thread mThread;
};
