// One "key = value" line of the settings file or a skin file, split in place. Both files
// are edited by users, so nothing here trusts the line's length or content.
#pragma once

// Takes a line as read (comments and headers already set apart by the caller): removes one
// line end (LF, CR LF or CR), then trailing spaces. Skips (false) a line of 8 characters or
// fewer, one without '=' or starting with it, and one whose key is empty. The key is the
// text before '=' less trailing spaces (leading spaces stay, so such a key matches nothing);
// the value starts after the spaces that follow '=', skipped only while more than four
// characters remain. Never while processing runs.
bool IniLine_Split(char* line, const char** key, const char** value);
