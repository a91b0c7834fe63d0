/*
 * Edits a fixed buffer in place, keeping it zero-terminated and the caret between 0 and the
 * length. Starting must come first, since it sets the limit that typing obeys and selects the
 * whole text. Typing and keys then replace that selection or work at the caret.
 */
#include "framework/entry_edit.h"

#include "framework/key_codes.h"

#include <algorithm>
#include <cstring>

namespace
{

void clear(EntryEdit* e)
{
    e->text[0] = 0;
    e->length = e->caret = 0;
    e->selected = false;
}

// Removes the characters [from, from + n).
void erase(EntryEdit* e, int32_t from, int32_t n)
{
    // The extra byte moves the closing zero along with the tail.
    std::memmove(e->text + from, e->text + from + n, size_t(e->length - from - n) + 1);
    e->length -= n;
}

} // namespace

void EntryEdit_Start(EntryEdit* e, const char* text, int32_t limit)
{
    // One byte stays free for the closing zero: a limit of 300 becomes 255.
    e->limit = std::clamp(limit, 0, kEntryTextCapacity - 1);
    const size_t n = text ? strnlen(text, size_t(e->limit)) : 0;
    std::memcpy(e->text, text ? text : "", n);
    e->text[n] = 0;
    e->length = e->caret = int32_t(n);
    e->selected = true;
}

bool EntryEdit_Type(EntryEdit* e, const char* typed)
{
    if (!typed || !*typed) return true;
    if (e->selected) clear(e);
    for (const char* p = typed; *p; ++p)
    {
        // Read unsigned, so Latin-1 letters above 127 are not negative and pass the test below.
        const uint8_t c = uint8_t(*p);
        if (c < 32 || c == 127) continue;
        // Characters already inserted stay in.
        if (e->length >= e->limit) return false;
        std::memmove(e->text + e->caret + 1, e->text + e->caret, size_t(e->length - e->caret) + 1);
        e->text[e->caret++] = char(c);
        ++e->length;
    }
    return true;
}

bool EntryEdit_Key(EntryEdit* e, int32_t key)
{
    const bool selected = e->selected;
    switch (key)
    {
    case kKeyLeft:
        e->caret = selected ? 0 : std::max(e->caret - 1, 0);
        break;
    case kKeyRight:
        e->caret = selected ? e->length : std::min(e->caret + 1, e->length);
        break;
    case kKeyHome:
        e->caret = 0;
        break;
    case kKeyEnd:
        e->caret = e->length;
        break;
    case kKeyBackspace:
        if (selected)
            clear(e);
        else if (e->caret > 0)
            erase(e, --e->caret, 1);
        break;
    case kKeyDelete:
        if (selected)
            clear(e);
        else if (e->caret < e->length)
            erase(e, e->caret, 1);
        break;
    default:
        return false;
    }
    // An unhandled key has returned by now and leaves the selection as it was.
    e->selected = false;
    return true;
}
