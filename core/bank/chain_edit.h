// Chain editing on the edit clipboard. UI thread, never on the audio thread (the audio
// thread may meanwhile play the chains being edited). flags: bit 0 refresh, bit 2 status
// text. A chain outside 0..15 (a loaded bank may hold any value) means "no chain selected".
#pragma once

#include <cstdint>

struct ArpEngine;

// Record the chain for copying or moving; always posts a status text.
void Chain_Copy(ArpEngine* engine, int8_t chain);
void Chain_Cut(ArpEngine* engine, int8_t chain);
// Paste the recorded chain at the target, reading the source engine as it is now.
void Chain_Paste(ArpEngine* engine, int8_t target);
// Insert an initial chain (the last chain is lost) / delete a chain (an initial one
// arrives at 15); the clipboard's record follows the moved chains.
void Chain_Insert(ArpEngine* engine, int8_t chain, uint8_t flags);
void Chain_Delete(ArpEngine* engine, int8_t chain, uint8_t flags);
void Chain_Init(ArpEngine* engine, int8_t chain, uint8_t flags);
// Whether the chain holds what Chain_Init writes: its values, eight empty slots and a name
// "Chain NN" (of its place, or of the place it was moved from); false for a chain out of
// range. Under the plug-in's lock.
bool Chain_IsInitial(const ArpEngine* engine, int32_t chain);
// How many other chains go on to the chain by their Next_Chain number: a delete, or an
// insert that pushes it out, leaves them without a next chain. Under the plug-in's lock.
int32_t Chain_NextChainReferenceCount(const ArpEngine* engine, int32_t chain);
// Copy chain source of the clipboard's source engine onto chain target of this engine.
void Chain_CopyFrom(ArpEngine* engine, int8_t target, int8_t source);
// Exchange two chains' values, slots and names; chainB 16 does nothing.
void Chain_Swap(ArpEngine* engine, int8_t chainA, int8_t chainB);
