// Parameter names and value texts, as the host, the value boxes and the lane cells show them.
// Texts are NUL-terminated; a value text has at most 39 characters with its unit, a skin
// name up to 63: callers pass buffers of kParamTextLength. Any thread.
#pragma once

#include <cstdint>

struct ArpEngine;

constexpr int32_t kParamTextLength = 64;

// The name; lane steps get the step number appended ("ScaleStep_01"); indices without a
// parameter, and 576..699, get "reserved_%03d".
void Param_GetName(int32_t index, char* out);

// Text of the value min + k (the current value when k is negative), optionally with its unit.
void Param_GetValueText(const ArpEngine* engine, int32_t index, char* out, int32_t k, int32_t withUnit);

// Text of a value as the host and the lane cells show it: a raw mask for bit-mask lanes,
// value - min otherwise; negative means the current value.
void Param_FormatValue(const ArpEngine* engine, int32_t index, char* out, int32_t value);

// The current value of a parameter below 128 with its unit (value boxes).
void Param_GetDisplayText(const ArpEngine* engine, int32_t index, char* out);
