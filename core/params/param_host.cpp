#include "core/params/param_host.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// A thousandth of a step: a value a host kept in single precision or to 6 digits just below
// the lower edge of its interval (the (v - min) / n of old projects) still reads as v.
constexpr double kEdgeSlack = 1.0 / 1024.0;

int32_t clamp_value(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bool is_mask_lane(int32_t index)
{
    return Param_GetDef(index).kind == ParamKind_BitMask;
}

int32_t value_of(const HostRange& r, double x)
{
    int32_t v = Param_NormalizedToValue(x, r.min, r.max);
    return r.coarse ? Param_CoarseVelocity(v) : v;
}

int32_t stored_value(const ArpEngine* engine, int32_t index, int32_t program, const HostRange& r)
{
    // NumPrograms reads as its maximum in the store, but its byte is what a bank keeps.
    if (index == Par::NumPrograms) return clamp_value(engine->BankParams[Par::NumPrograms], r.min, r.max);
    const int32_t v = Param_Get(engine, index, program, r.rawMask ? 0 : 1);
    // Definitions without storage read 0, which may lie below their minimum.
    return clamp_value(v, r.min, r.max);
}

void append_text(char* out, const char* text)
{
    const size_t n = std::strlen(out);
    std::snprintf(out + n, size_t(kParamTextLength) - n, "%s", text);
}

// A mask names each of its values: "Rt,k2"; a single value reads as in the lane cells.
void format_mask(const ArpEngine* engine, int32_t index, int32_t mask, char* out)
{
    out[0] = 0;
    for (int32_t b = 0; b < 8; ++b)
    {
        if (!(mask & (1 << b))) continue;
        char name[kParamTextLength];
        Param_FormatValue(engine, index, name, 1 << b);
        if (out[0]) append_text(out, ",");
        append_text(out, name);
    }
}

void format_value(const ArpEngine* engine, int32_t index, const HostRange& r, int32_t v, char* out)
{
    if (!is_mask_lane(index))
        Param_FormatValue(engine, index, out, v - r.min);
    else
        format_mask(engine, index, r.rawMask ? v : 1 << (v - r.min), out);
}

// The text without surrounding blanks and without the unit a host may have shown with it.
void trim_text(const ArpEngine* engine, int32_t index, const char* text, char* out)
{
    while (*text == ' ')
        ++text;
    std::snprintf(out, size_t(kParamTextLength), "%s", text);
    size_t n = std::strlen(out);
    const ParamDef d = Param_GetDefEx(engine, index);
    const char* unit = d.unit;
    const size_t u = std::strlen(unit);
    while (n > 0 && out[n - 1] == ' ')
        out[--n] = 0;
    if (u > 0 && n >= u && std::strcmp(out + n - u, unit) == 0)
    {
        n -= u;
        out[n] = 0;
        while (n > 0 && out[n - 1] == ' ')
            out[--n] = 0;
    }
}

} // namespace

bool Param_IsHostParam(int32_t index)
{
    return index >= 0 && index <= Par::HostLast && Param_GetDef(index).max >= 1;
}

HostRange Param_GetHostRange(const ArpEngine* engine, int32_t index, int32_t program)
{
    const ParamDef d = Param_GetDefFor(engine, index, program);
    HostRange r{d.min, d.max < d.min ? d.min : d.max, 0, 0, 0};
    if (d.kind == ParamKind_BitMask)
    {
        if (Param_IsPolyphonicStep(engine, index, program))
            r = HostRange{0, 127, 1, 0, 0};
        else
            r.bitValue = 1;
    }
    else if (d.step == 16 && Param_IsLaneIndex(index) && Param_LaneOf(index) == Lane_Velocity)
        r.coarse = 1;
    return r;
}

double Param_ValueToNormalized(int32_t value, int32_t min, int32_t max)
{
    const int32_t n = max - min + 1;
    if (n <= 1) return 0.5;
    return (double(clamp_value(value, min, max) - min) + 0.5) / double(n);
}

int32_t Param_NormalizedToValue(double x, int32_t min, int32_t max)
{
    const int32_t n = max - min + 1;
    if (n <= 1) return min;
    // Values outside 0..1 (or NaN) must not reach the conversion to an integer.
    x = x >= 0.0 ? (x <= 1.0 ? x : 1.0) : 0.0;
    return clamp_value(int32_t(std::floor(double(n) * x + kEdgeSlack)) + min, min, max);
}

int32_t Param_HostValueOf(const ArpEngine* engine, int32_t index, double x)
{
    return value_of(Param_GetHostRange(engine, index, engine->ActiveProgram), x);
}

int32_t Param_GetHostValue(const ArpEngine* engine, int32_t index)
{
    const int32_t program = engine->ActiveProgram;
    return stored_value(engine, index, program, Param_GetHostRange(engine, index, program));
}

double Param_GetNormalizedForHost(const ArpEngine* engine, int32_t index)
{
    const int32_t program = engine->ActiveProgram;
    const HostRange r = Param_GetHostRange(engine, index, program);
    return Param_ValueToNormalized(stored_value(engine, index, program, r), r.min, r.max);
}

void Param_SetFromHost(ArpEngine* engine, int32_t index, double x)
{
    const int32_t program = engine->ActiveProgram;
    const HostRange r = Param_GetHostRange(engine, index, program);
    const int32_t v = value_of(r, x);
    // The value the parameter already reads changes nothing: not a byte that holds more than
    // the host sees (a Cur_Chain below -1, a mask of several bits), not the gate lane's mode
    // record.
    if (v == stored_value(engine, index, program, r)) return;
    Param_Set(engine, index, program, v, r.bitValue);
}

double Param_HostToPlain(const ArpEngine* engine, int32_t index, double x)
{
    return double(Param_HostValueOf(engine, index, x));
}

double Param_PlainToNormalized(double plain, int32_t min, int32_t max)
{
    const double v = std::isfinite(plain) ? std::round(plain) : double(min);
    const int32_t value = v <= double(min) ? min : (v >= double(max) ? max : int32_t(v));
    return Param_ValueToNormalized(value, min, max);
}

double Param_PlainToHost(const ArpEngine* engine, int32_t index, double plain)
{
    const HostRange r = Param_GetHostRange(engine, index, engine->ActiveProgram);
    return Param_PlainToNormalized(plain, r.min, r.max);
}

double Param_HostDefault(const ArpEngine* engine, int32_t index)
{
    const int32_t program = engine->ActiveProgram;
    const HostRange r = Param_GetHostRange(engine, index, program);
    const ParamDef d = Param_GetDefFor(engine, index, program);
    const int32_t v = r.rawMask ? 1 << (d.def - d.min) : d.def;
    return Param_ValueToNormalized(v, r.min, r.max);
}

int32_t Param_HostStepCount(const ArpEngine* engine, int32_t index)
{
    if (is_mask_lane(index)) return 0;
    const HostRange r = Param_GetHostRange(engine, index, engine->ActiveProgram);
    return r.max - r.min == 1 ? 1 : 0;
}

void Param_FormatHostValue(const ArpEngine* engine, int32_t index, double x, char* out)
{
    const HostRange r = Param_GetHostRange(engine, index, engine->ActiveProgram);
    format_value(engine, index, r, value_of(r, x), out);
}

bool Param_ParseHostValue(const ArpEngine* engine, int32_t index, const char* text, double* x)
{
    if (!text) return false;
    char wanted[kParamTextLength];
    trim_text(engine, index, text, wanted);
    const HostRange r = Param_GetHostRange(engine, index, engine->ActiveProgram);
    for (int32_t v = r.min; v <= r.max; ++v)
    {
        char shown[kParamTextLength];
        format_value(engine, index, r, v, shown);
        if (std::strcmp(shown, wanted) != 0) continue;
        *x = Param_ValueToNormalized(v, r.min, r.max);
        return true;
    }
    // Else a plain number, as a host's own entry gives it.
    char* end = nullptr;
    const double plain = std::strtod(wanted, &end);
    if (end == wanted || *end != 0 || !std::isfinite(plain)) return false;
    *x = Param_PlainToHost(engine, index, plain);
    return true;
}
