// What an editing operation tells the editor once it is done: a refresh and a status text.
// The operations fill it while they hold the clipboard lock and send it after letting go,
// so no editor code runs under the lock.
#pragma once

#include <cstdint>

struct ArpEngine;

enum EditRefresh : uint8_t
{
    EditRefresh_None = 0,
    EditRefresh_Program = 1, // GUI_UpdateProgram
    EditRefresh_All = 2,     // GUI_UpdateGlobals, GUI_UpdateProgram, GUI_UpdateChains
};

struct EditNotice
{
    uint8_t refresh;
    char text[96]; // empty: no status text
};

// Sets the status text, printf style.
void EditNotice_Say(EditNotice* notice, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The refresh first, then the status text (GUI_ShowMessageTimed). UI thread.
void EditNotice_Send(ArpEngine* engine, const EditNotice& notice);
