// The text of an open text entry and its caret: what the editing keys of a one-line field
// do. Texts are 8-bit, one byte a character (Latin-1, as the text drawing reads them).
//
// An entry opens with its whole text selected and the caret at the end: typing, Backspace
// or Delete replaces the selection; Left, Right, Home or End lift it. Otherwise typing goes
// in at the caret while the limit leaves room, Backspace takes the character before the
// caret and Delete the one after it. UI thread.
#pragma once

#include <cstdint>

constexpr int32_t kEntryTextCapacity = 256;

struct EntryEdit
{
    char text[kEntryTextCapacity];
    int32_t length;
    int32_t limit; // the most characters it takes, below kEntryTextCapacity
    int32_t caret; // 0 .. length: the characters before it
    bool selected; // the whole text, as it opened
};

// The text (cut to the limit), all of it selected, the caret at its end.
void EntryEdit_Start(EntryEdit* e, const char* text, int32_t limit);
// Characters below 32 and 127 are not typed. False when a character was left out because the
// text holds its limit.
bool EntryEdit_Type(EntryEdit* e, const char* typed);
// Left, Right, Home, End, Backspace and Delete (KeyCode); false for any other key.
bool EntryEdit_Key(EntryEdit* e, int32_t key);
