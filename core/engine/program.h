// Program and page selection, pattern transforms.
//
// Selection runs on the audio thread (MIDI input, parameter reactions, chain playback)
// and on the UI thread (the editor's buttons and menus); the transforms run on the UI
// thread, and the pattern shift also on the audio thread for a host change of it.
#pragma once

#include <cstdint>

struct ArpEngine;

enum ProgramSelectFlags : uint8_t
{
    ProgramSelect_Refresh = 1,
    ProgramSelect_Hook = 2,
};

// Makes program (limited to 0..127) current. Audio or UI thread.
void Program_Select(ArpEngine* engine, int16_t program, uint8_t flags);
// The page of 16 steps the editor shows, limited to the program's pages. Audio or UI thread.
void Page_Select(ArpEngine* engine, int8_t page);
// delta pages away; turns Page lock off while the host plays. UI thread.
void Page_Step(ArpEngine* engine, int8_t delta);
// Exchanges two steps (0..63) of the current program in all six lanes. UI thread.
void Program_SwapSteps(ArpEngine* engine, int8_t stepA, int8_t stepB);
// Steps / 4 random exchanges among the current program's steps. UI thread.
void Program_ShuffleSteps(ArpEngine* engine);
// Rotates the current program's first Steps steps by delta. UI or audio thread.
void Program_PatternShift(ArpEngine* engine, int8_t delta);
