// Chain editing on the edit clipboard. UI thread. flags: bit 0 refresh, bit 2 status text.
#pragma once

#include <cstdint>

struct ArpEngine;

void Chain_Copy(ArpEngine* engine, int8_t chain);
void Chain_Cut(ArpEngine* engine, int8_t chain);
void Chain_Paste(ArpEngine* engine, int8_t target);
void Chain_Insert(ArpEngine* engine, int8_t chain, uint8_t flags);
void Chain_Delete(ArpEngine* engine, int8_t chain, uint8_t flags);
void Chain_Init(ArpEngine* engine, int8_t chain, uint8_t flags);
void Chain_CopyFrom(ArpEngine* engine, int8_t target, int8_t source);
void Chain_Swap(ArpEngine* engine, int8_t chainA, int8_t chainB);
