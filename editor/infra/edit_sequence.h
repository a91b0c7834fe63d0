// How every editor edit of a parameter ends. UI thread.
#pragma once

#include <cstdint>

struct ArpEngine;

// The edit sequence after a control computed value v for index i: store it for the current
// program and react (showing the parameter in the monitor line) under the plug-in's lock,
// then tell the host, and save the settings file for the settings indices (951 and up).
void Param_ApplyGuiEdit(ArpEngine* engine, int32_t index, int32_t value, int32_t indexToBit);

// The tail of it for callers that stored and reacted themselves: tell the host, and save
// the settings file for 951 and up.
void Param_CommitGuiEdit(ArpEngine* engine, int32_t index);
