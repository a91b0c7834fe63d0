// Key-list operations, the play-list build and the per-step key selection. None allocates;
// audio thread (inside the processing lock) unless noted.
#pragma once

#include "core/engine/key_list.h"

#include <cstdint>

struct ArpEngine;

void Keys_Reset(ArpEngine* engine); // never while processing runs
void Keys_Clear(ArpEngine* engine); // also at transport stop
void Keys_NoteOn(ArpEngine* engine, uint8_t note, uint8_t velocity, uint32_t checkRetrigger);
void Keys_Remove(KeyList* list, uint8_t note);
void Keys_ReleaseLatched(ArpEngine* engine);    // also from parameter reactions on the editor's thread
int8_t Keys_CountHeld(const ArpEngine* engine); // any thread
void Keys_CompactReleased(KeyList* list);
void Keys_Sort(KeyList* list, int32_t orderAlgorithm);
void Keys_PreparePlayList(ArpEngine* engine);
void Keys_WrapInputRange(ArpEngine* engine, KeyList* list);
void Keys_FillMissing(ArpEngine* engine, KeyList* list);
// out holds 16 records; only step generation calls it.
void Keys_SelectForStep(ArpEngine* engine, const StepSettings* step, KeyRecord* out);
