// Where the lines and buttons of a message box lie in its window. Shared with the tests
// that click its buttons. UI thread (it measures text).
#pragma once

#include "framework/pixel_rect.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kMessageBoxMargin = 16;
constexpr int32_t kMessageBoxFontSize = 15;
constexpr int32_t kMessageBoxLineHeight = 19;
constexpr int32_t kMessageBoxTextWidth = 460; // lines are broken between words beyond this
constexpr int32_t kMessageBoxMinWidth = 260;
constexpr int32_t kMessageBoxButtonWidth = 84;
constexpr int32_t kMessageBoxButtonHeight = 26;
constexpr int32_t kMessageBoxButtonGap = 10;

struct MessageBoxLayout
{
    std::vector<std::string> lines;
    std::vector<std::string> labels; // "OK", or "Yes" and "No"
    std::vector<PixelRect> buttons;  // one per label, at the bottom right
    int32_t width = 0, height = 0;
};

// type 0: one OK button; type 1: Yes and No.
MessageBoxLayout MessageBox_Layout(const char* text, int32_t type);
