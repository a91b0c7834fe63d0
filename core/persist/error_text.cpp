/*
 * Joins the words and the bracketed detail into one error text; what passes kErrorTextLength is
 * cut from the end, so the closing bracket goes first.
 */
#include "core/persist/error_text.h"

#include "core/persist/bank_chunk.h"

#include <cstring>

void Error_SetExplained(char* errorText, const char* words, const char* detail)
{
    // Assembled in a copy: detail may be errorText itself.
    char out[kErrorTextLength];
    size_t n = 0;
    const auto append = [&](const char* text, bool flatten)
    {
        // The bound n + 1 keeps one byte for the closing zero.
        for (; text && *text && n + 1 < sizeof out; ++text)
            out[n++] = flatten && (*text == '\n' || *text == '\r') ? ' ' : *text;
    };
    append(words, false);
    if (detail && detail[0])
    {
        append("\n(", false);
        append(detail, true);
        append(")", false);
    }
    out[n] = 0;
    std::memcpy(errorText, out, n + 1);
}

void Error_Explain(char* errorText, const char* words)
{
    Error_SetExplained(errorText, words, errorText);
}
