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
// Channels are 1..16 (default 1). A script's time is counted in its blocks: block B starts
// at sample B x the block size. A run prints every parameter set as "name = value" and every
// chain value set as "chain C name = value", and every outgoing message with the time it
// left at: the block and, when it is not the block's first, the sample within it, e.g.
// "12 note-on 1 60 96" or "11+368 note-off 1 60 96". The host of a run may cut it into
// process calls of other sizes (ScriptBlocks); the times printed stay the script's. The
// VST3 host (vst3-check --script) reads the same scripts and prints the same lines, so a
// run of the core and one of the built plug-in can be compared. Tool code: any thread.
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

// The blocks a run plays: the script's count, or two seconds past the last event.
int32_t Script_BlockCount(const Script& script);

// How a host cuts a run into process calls. A host ends a call early where the transport,
// the tempo, a parameter or a chain value changes, as hosts split their blocks there; notes
// and controllers fall inside calls at their own samples.
struct ScriptBlocks
{
    int32_t size = 0;        // samples a call; 0: the script's block size
    uint32_t varySeed = 0;   // not 0: each call takes 1 .. size samples, drawn from this seed
    float sampleRate = 0.0f; // 0: the script's
    int32_t preroll = 0;     // size-sample blocks before the first play, the transport already
                             // running at the song positions before the play's
    // The first play as a host that makes up for latency starts it: size-sample blocks with
    // the transport stopped before it, the first carrying at its start every event up to the
    // play (the chord held from there); then the transport from startOffset samples past the
    // play's position, the samples between never played.
    int32_t stoppedBlocks = 0;
    int32_t startOffset = 0;
    int32_t ticks = 0; // not 0: song positions in beats rounded down to 1/ticks of a quarter note
};

// The host options that set them, shared by the tools:
//   --block N          samples a call, 1 .. 65536
//   --vary-blocks SEED calls of 1 .. N samples (N from --block, else 8192), sizes drawn from SEED
//   --rate HZ          the host's sample rate
//   --preroll N        N blocks before the first play with the transport already running
//   --stopped-blocks N N blocks before the first play with the transport stopped, the first
//                      carrying the events up to the play
//   --start-offset N   the first play's transport starts N samples past its position
//   --ticks N          song positions in beats rounded down to the host's tick, 1/N of a
//                      quarter note (960, 1920); the positions in samples stay exact
// (--preroll goes with neither --stopped-blocks nor --start-offset.)
// True when name is one of them; then a bad value gives false in *ok and the reason in error.
bool ScriptBlocks_Option(const std::string& name, const std::string& value, ScriptBlocks* blocks, bool* ok,
                         std::string* error);
// The size --vary-blocks draws up to when no --block is given.
constexpr int32_t kScriptVaryMax = 8192;

// One process call of a run: where it starts (samples from the script's block 0, negative in
// a pre-roll), its length, the transport at its start, and the script's events it takes:
// events[first .. end - 1], transport, parameter and chain values at its start, MIDI at
// Script_EventSample(...) - start.
struct ScriptCall
{
    int64_t start;
    int32_t samples;
    bool playing;
    float tempo;         // as the script gives it; 0: the host gives none
    double beats;        // song position in quarter notes, as the host gives it
    int64_t songSamples; // song position in samples
    size_t first, end;
};

// The calls of a run, one after another.
struct ScriptPlan
{
    const Script* script;
    ScriptBlocks blocks;
    int64_t now, end;
    size_t next;
    bool playing;
    float tempo;
    double beats;
    int64_t songSamples;
    uint32_t random;
    // The first play, which the host's options may start otherwise, and where it lies.
    size_t firstPlay;
    int64_t playSample;
    // The pre-roll: where the transport starts and at which position.
    bool prerollPending;
    int64_t prerollStart;
    double prerollBeats;
    // The stopped blocks and the start past the play's position.
    bool leadPending;
    int64_t leadFrom;
};

void ScriptPlan_Start(ScriptPlan* plan, const Script& script, const ScriptBlocks& blocks);
// The next call; false once the run is over.
bool ScriptPlan_Next(ScriptPlan* plan, ScriptCall* call);
// The sample rate of a run: the host's, else the script's (0: the host gives none).
float ScriptPlan_SampleRate(const Script& script, const ScriptBlocks& blocks);
// The sample of an event: its block's start; the run's start for the values set before it.
int64_t Script_EventSample(const Script& script, const ScriptEvent& ev);
// Where a call gives an event it takes: at its own sample inside the call, else (events from
// before it, or brought forward to it) at the call's start.
int32_t Script_CallOffset(const Script& script, const ScriptCall& call, const ScriptEvent& ev);

// A time of a run in the script's blocks, and the sample within the block.
struct ScriptTime
{
    int32_t block;
    int32_t offset;
};
ScriptTime Script_TimeAt(const Script& script, int64_t sample);

// The text of one message: "note-on 1 60 96", "program 1 5".
std::string Script_MessageText(uint8_t status, uint8_t data1, uint8_t data2);

// The output lines: "12 note-on 1 60 96", "11+368 ..."; "param Gate = 80 %", "12 param ..."
// when set at a block.
void Script_PrintMessage(std::ostream& out, ScriptTime at, uint8_t status, uint8_t data1, uint8_t data2);
void Script_PrintParam(std::ostream& out, int32_t block, const char* name, const char* value);

// Runs the core through the script on a fresh engine of a new bank, in the host's calls;
// writes the output lines.
void Script_Run(const Script& script, std::ostream& out, const ScriptBlocks& blocks = {});

// Both in one: the output lines of a script text, or the parse error.
std::string Script_RunText(const std::string& text, const ScriptBlocks& blocks = {});
