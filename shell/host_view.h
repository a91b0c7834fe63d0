// What the host knows of the plug-in's parameters and bank, kept so that it hears of every
// change it did not make, and of nothing else. The notifier: the host's own writes, the
// engine's NotifyHostParam, the editor's holds of the lock, processing and the state calls
// report to it, and PluginShell_DeliverHostNotifications tells the host on the UI thread
// once the lock is released: perform-edits of edited parameters, restartComponent
// (kParamValuesChanged) when other values changed, (kParamTitlesChanged) when a definition
// the infos follow changed, the "Preset" parameter following the current program, and
// IComponentHandler2::setDirty when the bank changed.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kHostIdCount = Par::HostLast + 1; // the parameter ids 0..575

// The bytes a bank chunk keeps: the storage arrays of the engine, without the runtime record
// between them.
constexpr size_t kBankImageFirstSize =
    offsetof(ArpEngine, GateLaneModeSeen) - offsetof(ArpEngine, BankParams);
constexpr size_t kBankImageSize = kBankImageFirstSize + offsetof(ArpEngine, ChainNames) +
                                  sizeof(ArpEngine::ChainNames) - offsetof(ArpEngine, ProgParams);
// The bank the host knows is kept as a fingerprint of each 64-byte block of that image.
constexpr size_t kBankPrintBlock = 64;
constexpr size_t kBankPrintCount = (kBankImageSize + kBankPrintBlock - 1) / kBankPrintBlock;

// Under the plug-in's lock.
struct HostView
{
    double values[kHostIdCount];                  // what the host holds of each parameter; NaN: not known
    int32_t program;                              // the program "Preset" last showed
    int32_t comparedProgram, comparedChain;       // what the values were last compared under
    uint8_t compareAll;                           // the next check compares every value
    uint32_t definitions;                         // the definitions the parameter infos were given under
    uint32_t definitionsStore;                    // ... last read at this count of the store's changes
    int32_t definitionsProgram;                   // ... and under this program
    uint64_t unreacted[(kHostIdCount + 63) / 64]; // stored by the controller, not yet reacted to
    double controllerValues[kHostIdCount];        // the last value the controller stored; NaN: none
    int32_t controllerStored[kHostIdCount];       // ... and what it stored for it, as the byte holds it
    uint64_t bankPrints[kBankPrintCount];         // the bank the host knows
};

// Whether an id is a host parameter, and one the host may automate (and so keeps a record
// of). Any thread.
bool HostParam_IsRegistered(uint32_t id);
bool HostParam_IsAutomatable(uint32_t id);
// The bank's program count and chain count: they decide how much of the bank is saved and
// which chains exist, so one wrong value a host writes back would cut the user's bank. The
// host reads them and hears when they change; its writes are ignored. Any thread.
bool HostParam_IsReadOnly(uint32_t id);

// What the parameter infos depend on: the chain count and the current program's gate lane
// mode and polyphonic switches. Under the lock.
uint32_t HostView_Definitions(const ArpEngine* engine);
// Whether the definitions are no longer those the infos were given under. They are read
// again only when something was stored or the program moved since the last reading: a
// block that stored nothing reads no definition. Under the lock.
bool HostView_DefinitionsReread(HostView* view, const ArpEngine* engine);
inline bool HostView_DefinitionsMoved(HostView* view, const ArpEngine* engine)
{
    return (engine->StoreChanges != view->definitionsStore || engine->ActiveProgram != view->definitionsProgram) &&
           HostView_DefinitionsReread(view, engine);
}

// A new controller: the host holds the defaults of its infos, defaults[id] for each id (0
// for an id that is no parameter). Under the lock.
void HostView_Start(HostView* view, const ArpEngine* engine, const double* defaults);
// The host will read every value again (its state went to the controller).
void HostView_Forget(HostView* view);
// The host loaded the bank itself: its bytes and program, which the host knows, and values
// the next check compares. Under the lock.
void HostView_Loaded(HostView* view, const ArpEngine* engine);
void HostView_TakeBank(HostView* view, const ArpEngine* engine);

// The host's value x for a parameter: stored, and kept as what the host holds. True when it
// changed what is stored. Under the lock.
bool HostView_HostSet(HostView* view, ArpEngine* engine, int32_t id, double x);
// The host's value x given to the controller: stored under the definitions of that moment,
// without the engine's reaction, which follows when processing receives the same value.
// True when it changed what is stored. Under the lock.
bool HostView_ControllerSet(HostView* view, ArpEngine* engine, int32_t id, double x);
// The host's value x in processing: stored, and reacted to when it changed what is stored now
// or through the controller. The value the controller was given last stores what the
// controller stored for it, converted then, under the definitions the host set it with:
// a host sets a gate lane's mode and a channel of the lane on its controller, then sends both
// with one block. Under the lock.
void HostView_ProcessSet(HostView* view, ArpEngine* engine, int32_t id, double x, uint32_t* hostChanges);
// The host's state replaces whatever its controller stored before.
void HostView_ForgetControllerValues(HostView* view);

// What the check of a delivery found. Under the lock.
struct HostViewChanges
{
    bool values;      // parameter values the host holds no longer hold
    bool definitions; // the infos changed
    bool program;     // the current program is another
    bool bank;        // the bank changed
};
HostViewChanges HostView_Check(HostView* view, const ArpEngine* engine);
