/*
 * Runs one block, then, while playing, moves the position on by its beats.
 */
#include "core/testing/quiet_plug.h"

#include "core/engine/block.h"

void QuietPlug::process(ArpEngine* engine, int32_t samples)
{
    outCount = 0;
    ArpEngine_ProcessBlock(engine, samples);
    if (playing) position += float(samples) / sampleRate * tempo / 60.0f;
}
