// The 33 ms timer on the host's UI thread by which host notifications recorded during
// processing or inside the host's own calls reach the host while no editor is open: the host's
// run loop on Linux, a thread timer of the UI thread on Windows. UI thread (initialize,
// terminate and the destructor).
#pragma once

namespace Steinberg
{
class FUnknown;
}
class IPlugVST3;
struct HostTimer;

// Starts the plug-in's timer with what the host context offers; nullptr where it offers
// none (notifications then wait for the editor's next event or tick).
HostTimer* HostTimer_Start(IPlugVST3* plug, Steinberg::FUnknown* context);
// Stops and frees it; nothing for nullptr. No tick reaches the plug-in afterwards.
void HostTimer_Stop(HostTimer* timer);
