// Chain playback: chains play their slot programs one after another and hand over by Next_Chain.
#pragma once

#include <cstdint>

struct ArpEngine;

// Audio thread (block driver).
void Chain_FindSlot(ArpEngine* engine);
void Chain_Switch(ArpEngine* engine, int8_t chain);
bool Chain_AdvanceProgram(ArpEngine* engine);
bool Chain_ApplyNextChain(ArpEngine* engine);

// Any thread that changes the stored Cur_Chain.
void Chain_OnSelect(ArpEngine* engine);
void Chain_SendBankSelect(ArpEngine* engine, int8_t bank);
