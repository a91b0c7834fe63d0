/*
 * Builds parameter names and value texts into buffers of kParamTextLength characters. Values
 * arrive as rows counted from the definition's minimum, or as masks for bit-mask lanes, and a
 * negative one asks for what the current program stores. Param_FormatValue spells out masks itself
 * and hands other kinds to Param_GetValueText, which tries the value lists first and falls back to
 * a number.
 */
#include "core/params/param_text.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/settings.h"
#include "core/params/value_lists.h"

#include <cstdio>
#include <cstring>

namespace
{

// What snprintf's "%s" writes, without its cost: every host parameter's name is made at
// each plug-in's creation.
void copy_text(char* out, const char* text, size_t capacity)
{
    // Without room for the terminator nothing may be written. A null text gives an empty string.
    if (capacity == 0) return;
    size_t i = 0;
    for (; text && i + 1 < capacity && text[i]; ++i)
        out[i] = text[i];
    out[i] = 0;
}

// A lane step's name: the lane's name and the step number of at least two digits.
void step_name(char* out, const char* name, int32_t step)
{
    copy_text(out, name, kParamTextLength);
    char digits[12];
    int32_t n = 0;
    do
    {
        // Digits come out lowest first, so step 7 yields '7' then '0', and the loop below writes
        // them backwards as "07".
        digits[n++] = char('0' + step % 10);
        step /= 10;
    } while (step > 0 || n < 2);
    size_t at = std::strlen(out);
    while (n > 0 && at + 1 < size_t(kParamTextLength))
        out[at++] = digits[--n];
    out[at] = 0;
}

} // namespace

void Param_GetName(int32_t index, char* out)
{
    const ParamDef& d = Param_GetDef(index);
    // Indexes 576..699 get the reserved name even if their definition holds a parameter.
    if (d.max < 1 || (index >= 576 && index <= 699))
        std::snprintf(out, kParamTextLength, "reserved_%03d", index);
    else if (Param_IsLaneIndex(index))
        step_name(out, d.name, (index - Par::LaneFirst) % kLaneSteps + 1);
    else
        copy_text(out, d.name, kParamTextLength);
}

void Param_GetValueText(const ArpEngine* engine, int32_t index, char* out, int32_t k, int32_t withUnit)
{
    const ParamDef d = Param_GetDefEx(engine, index);
    out[0] = 0;
    if (k < 0)
        k = Param_Get(engine, index, engine->ActiveProgram, 1) - d.min;

    // Ids from 1 up are text tables; the ids tested after them matter only below 1. A row outside
    // 0..31 skips the table and ends up as a number.
    if (d.valueList >= 1)
    {
        if (k >= 0 && k < 32)
            copy_text(out, ValueList_Get(d.valueList, k), kParamTextLength);
    }
    else if (d.valueList == ValueList_NoteName)
        copy_text(out, NoteName_ForNote(k), kParamTextLength);
    else if (d.valueList == ValueList_SkinName)
    {
        if (const char* name = Param_GetSkinName(k))
            copy_text(out, name, kParamTextLength);
    }
    else if (d.valueList == ValueList_ProgramCount)
        std::snprintf(out, kParamTextLength, "%d", k + 8);

    // Empty text means that no list had a name for the row, so the number is shown instead.
    if (out[0] == 0)
    {
        // Back from row to value: with min -12, row 15 is 3 and reads "+3", since minimums below
        // -1 give positive values a sign.
        int32_t v = k + d.min;
        if (Param_IsLaneIndex(index) && v == 0)
            copy_text(out, "-", kParamTextLength);
        else if (d.valueList == 17 || index == Par::CurProgram)
            std::snprintf(out, kParamTextLength, "%d", v + 1); // programs are shown from 1
        else if (index == Par::CurChain && v < -1)
            copy_text(out, "---", kParamTextLength);
        else if (index == Par::RotateInputKeys && v == 0)
            copy_text(out, "none", kParamTextLength);
        else if (d.min < -1 && v > 0)
            std::snprintf(out, kParamTextLength, "+%d", v);
        else
            std::snprintf(out, kParamTextLength, "%d", v);
    }

    if (withUnit && d.unit[0])
    {
        size_t n = std::strlen(out);
        std::snprintf(out + n, kParamTextLength - n, " %s", d.unit);
    }
}

void Param_FormatValue(const ArpEngine* engine, int32_t index, char* out, int32_t value)
{
    const ParamDef& base = Param_GetDef(index);
    out[0] = 0;
    // Masks are read raw so that several bits survive; other kinds become a row by subtracting the
    // engine's current minimum.
    if (value < 0)
    {
        if (base.kind == ParamKind_BitMask)
            value = Param_Get(engine, index, engine->ActiveProgram, 0);
        else
            value = Param_Get(engine, index, engine->ActiveProgram, 1) - Param_GetDefEx(engine, index).min;
    }
    if (base.kind != ParamKind_BitMask)
    {
        Param_GetValueText(engine, index, out, value, 0);
        return;
    }

    // A mask with several bits reads as its lowest value followed by "*".
    int32_t setBits = 0;
    for (int32_t b = 0; b < 8; ++b)
    {
        if (!(value & (1 << b)))
            continue;
        // The scan runs from bit 0 up, so out already holds the lowest value when a second bit
        // turns up. Mask 6 gives the text of bit 1 and "*"; an empty mask leaves out empty.
        if (++setBits == 2)
        {
            if (out[0])
                std::strcat(out, "*");
            return;
        }
        char text[kParamTextLength] = "";
        int32_t v = base.min + b;
        if (base.valueList >= 1)
            copy_text(text, ValueList_Get(base.valueList, b), sizeof text);
        else if (Param_IsLaneIndex(index))
        {
            // The definition's reference value reads "-", which need not be 0.
            if (v == base.ref)
                copy_text(text, "-", sizeof text);
            else if (base.min < 0 && v > 0)
                std::snprintf(text, sizeof text, "+%d", v);
            else
                std::snprintf(text, sizeof text, "%d", v);
        }
        std::strcat(out, text);
    }
}

void Param_GetDisplayText(const ArpEngine* engine, int32_t index, char* out)
{
    // Bit mode 1 reduces a mask to its highest bit, so a step with several bits shows one value
    // here, whereas Param_FormatValue names the lowest.
    int32_t v = Param_Get(engine, index, engine->ActiveProgram, 1);
    Param_GetValueText(engine, index, out, v - Param_GetDefEx(engine, index).min, 1);
}
