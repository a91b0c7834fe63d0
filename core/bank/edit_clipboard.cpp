#include "core/bank/edit_clipboard.h"

EditClipboard g_EditClipboard = {};

void EditClipboard_Clear() { g_EditClipboard = EditClipboard{}; }
