// Page editing on the edit clipboard: a page is 16 steps (pages 0..3 of the 64) of all six
// lanes of one program. UI thread, never on the audio thread. A page outside 0..3 or a
// program outside 0..127 is refused without touching data.
#pragma once

#include <cstdint>

struct ArpEngine;

// Record the page of the program; refreshes and posts a status text.
void Page_Copy(ArpEngine* engine, int8_t page, int8_t program);
// Paste the recorded page into this page, reading the source engine's steps as they are
// now, stored values as they are (masks stay masks). The record stays for another paste.
void Page_Paste(ArpEngine* engine, int8_t page, int8_t program);
// Every lane of the page to its default.
void Page_Init(ArpEngine* engine, int8_t page, int8_t program);
// Whether every lane of the page holds what Page_Init writes; false for a page or program
// out of range. Under the plug-in's lock.
bool Page_IsInitial(const ArpEngine* engine, int32_t page, int32_t program);
