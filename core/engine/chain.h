// Chain playback: chains play their slot programs one after another and hand over by
// Next_Chain. A chain index outside 0..15 (a loaded bank may hold one) plays as no chain;
// one below -1 stands for program -2 - index, selected once by Chain_AdvanceProgram.
#pragma once

#include <cstdint>

struct ArpEngine;

// Audio thread (block driver), inside the plug-in's lock.
void Chain_FindSlot(ArpEngine* engine);
void Chain_Switch(ArpEngine* engine, int8_t chain);
bool Chain_AdvanceProgram(ArpEngine* engine); // true when the program changed
bool Chain_ApplyNextChain(ArpEngine* engine); // true when a next chain was selected

// Any thread that changes the stored Cur_Chain: sets flags the next block reads.
void Chain_OnSelect(ArpEngine* engine);
// Any thread: the messages go through the plug-in's thread-safe output queue.
void Chain_SendBankSelect(ArpEngine* engine, int8_t bank);
// A program chosen by hand leaves the current chain, if any: Cur_Chain -1, shown and told
// to the host. UI thread, inside the plug-in's lock.
void Chain_Leave(ArpEngine* engine);
