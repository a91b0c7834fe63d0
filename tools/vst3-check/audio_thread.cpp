/*
 * Feeds the plug-in's processor 512-sample blocks at the pace of real time on a thread of its own,
 * from Start until Stop joins that thread and then ends processing.
 */
#include "tools/vst3-check/audio_thread.h"

#include <chrono>

using namespace Steinberg;

bool AudioThread::Start(const PluginInstance& plugin)
{
    mProcessor = plugin.processor;
    mComponent = plugin.component;
    if (!Processing_Start(mComponent, mProcessor, kRate, kBlock)) return false;
    // Set before the thread exists, or play() could find it false and end at once.
    mRunning = true;
    mThread = std::thread([this] { play(); });
    return true;
}

void AudioThread::Stop()
{
    if (!mRunning) return;
    mRunning = false;
    mThread.join();
    Processing_Stop(mComponent, mProcessor);
}

void AudioThread::play()
{
    const auto start = std::chrono::steady_clock::now();
    for (int32_t b = 0; mRunning; ++b)
    {
        host::EventList events;
        if (b == 0)
            for (int16 pitch : {60, 64, 67})
                events.NoteOn(0, 0, pitch, 0.8f);
        const double seconds = double(b) * kBlock / kRate;
        Processing_Block(mProcessor, kBlock, HostTransport{kRate, 120.0, seconds * 2.0, true}, events);
        mBlocks = b + 1;
        // Deadlines count from start, so one late wake-up does not push back the blocks after it.
        std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds + kBlock / kRate));
    }
}
