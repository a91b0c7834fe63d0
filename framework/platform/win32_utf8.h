// The system's 8-bit texts are UTF-8; Windows takes and gives wide texts. Converted here,
// at the seam, so a folder or file of any name works. Any thread.
#pragma once

#include <cstdint>
#include <string>

// false (out empty) for an invalid sequence.
bool Utf8_ToWide(const char* text, std::wstring* out);
std::string Utf8_FromWide(const wchar_t* text);
// The text into out when it fits whole; false and "" when not.
bool Utf8_CopyOut(const std::string& text, char* out, int32_t capacity);
