// The keys the windows deliver to the graphics context: characters as their Latin-1 codes,
// the rest from 0x100.
#pragma once

#include <cstdint>

enum KeyCode : int32_t
{
    kKeyBackspace = 8,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyLeft = 0x100,
    kKeyUp,
    kKeyRight,
    kKeyDown,
    kKeyHome,
    kKeyEnd,
    kKeyDelete,
};
