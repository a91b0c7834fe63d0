// The host's view of the parameter store: the one conversion between a parameter's values
// and VST3's normalised 0..1, both ways, in double precision. Every host-facing call uses it.
//
// A parameter holds n values min..max as the store defines it at that moment (the engine's
// Cur_Chain range, the gate lane as channels, coarse velocity, and a bit-mask lane in
// polyphonic mode holding raw masks 0..127, n = 128). Value v goes to the host as the centre
// of its interval, (v - min + 0.5) / n; x comes back as floor(n x) + min, held to the range.
// The centre survives rounding to 6 significant digits, a host's grid of n - 1 steps and a
// trip through plain values; the reading also gives min + k for a grid point k / (n - 1)
// and for the (v - min) / n that projects saved before.
//
// Plain values are the values themselves (a raw mask in polyphonic mode). Every operation
// reads the engine's current program once; callers hold the plug-in's lock. Any thread.
#pragma once

#include <cstdint>

struct ArpEngine;

// "Preset", the host's program-list parameter ('prst'): the only host id that is no index.
constexpr uint32_t kPresetParamId = 0x70727374;

// The values of one parameter as the host sees them.
struct HostRange
{
    int32_t min;
    int32_t max;
    uint8_t rawMask;  // a polyphonic bit-mask step: the values are masks
    uint8_t coarse;   // the velocity lane on its 16-step grid
    uint8_t bitValue; // a single-choice bit-mask step: value v is stored as its bit
};

// Whether an index is a host parameter: 0..575 and a definition that holds one.
bool Param_IsHostParam(int32_t index);

HostRange Param_GetHostRange(const ArpEngine* engine, int32_t index, int32_t program);

// The conversion itself, for any range of n = max - min + 1 values.
double Param_ValueToNormalized(int32_t value, int32_t min, int32_t max);
int32_t Param_NormalizedToValue(double x, int32_t min, int32_t max);
// A plain value, between two values going to the nearer one, held to the range.
double Param_PlainToNormalized(double plain, int32_t min, int32_t max);

// The value (plain) x stores, as the store would hold it (clamped, coarse velocity rounded).
int32_t Param_HostValueOf(const ArpEngine* engine, int32_t index, double x);
// The stored value, plain: min + the bit of a single-choice mask, the raw mask in polyphonic
// mode, NumPrograms' own byte.
int32_t Param_GetHostValue(const ArpEngine* engine, int32_t index);

// What the host reads and what it writes.
double Param_GetNormalizedForHost(const ArpEngine* engine, int32_t index);
void Param_SetFromHost(ArpEngine* engine, int32_t index, double x);

// Plain values both ways; a plain value between two values goes to the nearer one.
double Param_HostToPlain(const ArpEngine* engine, int32_t index, double x);
double Param_PlainToHost(const ArpEngine* engine, int32_t index, double plain);

// The default as the host reads it, and the host's step count: 1 for a two-valued parameter
// (a host keeps it as a toggle), 0 for every other one. Some hosts keep a stepped value as a
// whole number of its 0..1 value, which only a toggle survives; a host that converts through
// plain values keeps any value without a grid, and one that keeps 6 digits keeps the centres.
double Param_HostDefault(const ArpEngine* engine, int32_t index);
int32_t Param_HostStepCount(const ArpEngine* engine, int32_t index);

// The text of the value x stores (a polyphonic mask names each of its values, "Rt,k2"), and
// x back from such a text or from a plain number. out holds kParamTextLength characters.
void Param_FormatHostValue(const ArpEngine* engine, int32_t index, double x, char* out);
bool Param_ParseHostValue(const ArpEngine* engine, int32_t index, const char* text, double* x);
