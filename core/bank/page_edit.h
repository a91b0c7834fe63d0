// Page editing on the edit clipboard. UI thread.
#pragma once

#include <cstdint>

struct ArpEngine;

void Page_Copy(ArpEngine* engine, int8_t page, int8_t program);
void Page_Paste(ArpEngine* engine, int8_t page, int8_t program);
void Page_Init(ArpEngine* engine, int8_t page, int8_t program);
