// Scripts of the command-line driver: the host's side of a run, block by block, so the
// core can be played without a host. One command per line; '#' starts a comment.
//
//   samplerate HZ            sample rate (default 44100; 0 = the host gives none)
//   tempo BPM                tempo (default 120; 0 = the host gives none)
//   block N                  samples per block (default 512)
//   blocks N                 blocks to run (default: two seconds past the last event)
//   param INDEX VALUE        set a parameter before the first block
//   chain C INDEX VALUE      set a value of chain C (1..16), playing or not: INDEX 21..24
//                            (SendPatchNum .. Next_Chain) or 31..38 (ChainProg_01 .. _08)
//   at B COMMAND ...         at block B (counted from 0), before the block is processed:
//     play | stop            transport start and stop
//     locate BEATS           song position in quarter notes
//     tempo BPM
//     param INDEX VALUE | chain C INDEX VALUE
//     note NOTE VELOCITY [CH] | off NOTE [VELOCITY] [CH]    (velocity 0 is a note-off)
//     cc CONTROLLER VALUE [CH] | program P [CH] | bend LSB MSB [CH]
//     aftertouch VALUE [CH] | polytouch NOTE VALUE [CH]
//
// Channels are 1..16 (default 1). A run prints every parameter set as "name = value" and
// every chain value set as "chain C name = value", and every outgoing message with the
// block it left in, e.g. "12 note-on 1 60 96".
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

enum class ScriptCommand
{
    Play,
    Stop,
    Locate,
    Tempo,
    Param,
    Chain,
    Midi,
};

struct ScriptEvent
{
    int32_t block; // -1: before the first block
    ScriptCommand command;
    float value;   // Locate, Tempo
    int32_t index; // Param, Chain: index; Midi: status byte
    int32_t data1; // Param, Chain: value
    int32_t data2; // Chain: the chain, 0..15
};

struct Script
{
    float sampleRate = 44100.0f;
    float tempo = 120.0f;
    int32_t blockSize = 512;
    int32_t blocks = -1; // -1: two seconds past the last event
    std::vector<ScriptEvent> events;
};

// Parses a whole script. On a bad line returns false and sets error to "name:line: why".
bool Script_Parse(std::istream& in, const std::string& name, Script* out, std::string* error);

// Runs the core through the script on a fresh engine of a new bank; writes the output lines.
void Script_Run(const Script& script, std::ostream& out);

// Both in one: the output lines of a script text, or the parse error.
std::string Script_RunText(const std::string& text);
