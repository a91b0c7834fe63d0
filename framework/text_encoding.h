// Where a text crosses between the plug-in and the system, and in which encoding each side
// keeps it:
// - The plug-in's own texts (program and chain names, status and question texts, all the
//   editor draws with its fonts) are Latin-1: one byte, one character.
// - Paths and the system's texts are the system's bytes: UTF-8 (Windows takes them wide at
//   the seam, win32_utf8.h). A path stays as the system gave it, for file I/O and in the
//   settings file.
// - A Latin-1 text handed to the system (a proposed file name, a dialog's caption or text, a
//   window title) becomes UTF-8 or wide where it crosses; a system text or path shown in the
//   editor becomes Latin-1, with '?' for each character Latin-1 lacks and for each broken
//   byte sequence.
// Any thread.
#pragma once

#include <cstdint>
#include <string>

constexpr char kTextStandIn = '?';

std::string Text_Latin1ToUtf8(const char* text);

// Each byte as the wide character of the same value.
std::wstring Text_Latin1ToWide(const char* text);

// The UTF-8 text as Latin-1 into out, cut after the last whole character that fits (out
// always ends in a terminator). A malformed sequence, overlong or surrogate forms and an end
// inside a sequence give one stand-in each. True when the whole text fit.
bool Text_Utf8ToLatin1(const char* text, char* out, int32_t capacity);
