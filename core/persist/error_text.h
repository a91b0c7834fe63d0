// What a failed preset-file operation tells the user: what is wrong in words first, then on
// a line of its own, in brackets, the reader's technical text for a bug report:
//
//   This file is not an FXB bank file.
//   (error: invalid FXB header)
//
// Both fit the editor's message overlay (kErrorShownLength characters). Any thread.
#pragma once

#include <cstdint>

constexpr int32_t kErrorShownLength = 127;

// errorText (kErrorTextLength) := words, then detail in brackets; the detail's line breaks
// become spaces.
void Error_SetExplained(char* errorText, const char* words, const char* detail);
// The same with the text errorText holds (a chunk reader's) as the detail.
void Error_Explain(char* errorText, const char* words);
