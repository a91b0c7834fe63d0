// The arpeggiator engine: one plain object per plug-in, holding the whole bank, the key
// lists, the clock, the sounding notes and the one-block event flags through which the
// MIDI input, the parameter reactions and the editing operations talk to the block driver.
// Its operations are free functions taking the engine (see the other headers of core/).
#pragma once

#include "core/engine/chord.h"
#include "core/engine/key_list.h"
#include "core/params/param_def.h"

#include <cstdint>

class PlugInterface;

constexpr int32_t kMonitorTextLength = 32;

// The play list's last build: the keys and the program's settings it was made from, and all
// it made. The same again makes the same.
struct PlayListBuild
{
    KeyList memoryKeys, sortedKeys, playList;
    ChordInfo chord;
    int8_t programParams[kProgParamCount], bankProgramParams[kProgParamCount];
    int32_t program;
    uint8_t valid;
};

struct ArpEngine
{
    PlugInterface* Plug;

    int32_t ActiveChain; // 0..15; -1 none; below -1 (from a loaded bank) stands for program -2 - value
    int32_t CallerChain;
    int32_t ActiveProgram;
    int32_t ArpModeSeen;
    int32_t PatchVer_loaded;
    uint8_t EngineIndex;

    // Positions in beats (quarter notes).
    float Pos, PrevPos;
    float AbsPos, PrevAbsPos;
    float SampleRate, Tempo;
    float RestartPos;
    float ChainSelectPos;
    int32_t RunState; // internal clock: 0 stopped, 1 running, 2 stopping
    float StopTimer;
    // The host's block being played: its length, the sample the block driver stands at
    // (every message the engine makes goes out there; 0 between blocks), the next sample
    // where something falls due, and the samples since the driver last played a point.
    int32_t BlockSamples, BlockOffset, NextPoint, SamplesSincePoint;
    uint8_t InBlock;
    // The running transport carried forward by samples: the host's position at an anchor,
    // the samples from there to the block's start, and the tempo and rate it was taken at.
    // Kept while the host plays on; a jump, a tempo change or a stop ends it.
    double AnchorPos, AnchorBeatsPerSample;
    float AnchorTempo, AnchorRate;
    int64_t AnchorSamples;
    uint8_t Anchored;
    // The host's song position in samples at the block's start, and where the next block
    // starts if the host plays on (kNoSamplePosition: the host gives none); whether the
    // block's start is where the last block ended.
    int64_t BlockHostSamples, NextHostSamples;
    uint8_t HostSamplesFollow;
    // The transport started or jumped at the point being played.
    uint8_t Relocated;
    uint64_t PointSettings[2]; // the settings the last point worked its schedule out from
    uint8_t HostPlaying, PrevHostPlaying, Started;
    uint8_t ClockRan; // the transport or the internal clock ran at the last point
    float BeatsPerStep, StepsPerBeat, SamplesPerBeat, SamplesPerStep, ChainGrid, InputGrid;
    int32_t Step, PrevStep;
    int32_t ChainSlot, PrevChainSlot;
    int32_t ChainSlotCount;
    float ChainLoopBeats, LoopRemainder, PrevLoopRemainder;
    float LoopCount, PrevLoopCount; // whole cycles before the last two slot searches' positions
    uint8_t Running;
    float SlotStartPos, LoopJumpComp;
    float StepPos, ShownStepPos;
    int32_t ActiveKeyCount, PlayKeyCount;
    int8_t PageCount, SelectedPage, PrevSelectedPage, PlayingPage, PrevPlayingPage, StepsOnPage, SelectedStep;

    // One-block event flags, consumed by the block driver.
    uint8_t StepDisplayDue;
    uint8_t TextsDirty;
    uint8_t AllNotesOff;
    uint8_t KeysChanged;
    uint8_t NewStepDue;
    uint8_t RebuildPlayList;
    uint8_t ChainSwitchRequest;
    uint8_t ChainReselected;
    uint8_t ChainSlotSearch;
    uint8_t ChainEvaluateNow;
    uint8_t ChainProgEdited;
    uint8_t BankLoaded;

    char NotesOutText[kMonitorTextLength];
    char InputKeysText[kMonitorTextLength];
    char PlayListText[kMonitorTextLength];
    char ChordText[kMonitorTextLength];

    KeyList HeldKeys, MemoryKeys, MemoryCopy, SortedKeys, PlayList;
    ChordInfo Chord;
    int8_t LastRandomKey;
    uint8_t RandomRepeat;
    KeyList SoundingNotes, SoundingByPitch;
    PlayListBuild LastPlayListBuild;
    KeyRecord StepNotes[kMaxKeys];

    // Storage; the chunk format copies exactly these arrays.
    int8_t BankParams[20];
    int8_t ChainParams[kChainCount][5];
    int8_t ChainProgs[kChainCount][kChainSlots];
    int8_t BankProgParams[kProgParamCount];
    uint8_t GateLaneModeSeen;
    int8_t ProgParams[kProgramCount][kProgParamCount];
    int8_t LaneSteps[kProgramCount][Lane_Count * kLaneSteps];
    char ProgNames[kProgramCount][kNameLength];
    char ChainNames[kChainCount][kNameLength];

    int8_t (*ProgParamsPtr)[kProgParamCount];
    int8_t (*LaneStepsPtr)[Lane_Count * kLaneSteps];
    char (*ProgNamesPtr)[kNameLength];
    char (*ChainNamesPtr)[kNameLength];
    int8_t* CurProgParams; // the ProgParams row of ActiveProgram

    int32_t PatternShiftAcc;
    // Stored bytes changed through the store so far (it wraps): the plug-in tells the changes
    // the host made from those it must hear of. Under the plug-in's lock.
    uint32_t StoreChanges;

    // Pass-through notes now sounding, by input channel and key: 0 none, else
    // kThruNoteSent | output channel << 8 | the note sent. Their note-off goes where the
    // note-on went, whatever the transpose, range or channel settings are by then.
    uint16_t ThruNotes[16][128];
    int32_t ThruNoteCount;
};

constexpr uint16_t kThruNoteSent = 0x8000;

// Every field to its initial value; Plug keeps what the plug-in set. Empties the
// process-wide edit clipboard. Never while processing runs.
void ArpEngine_Init(ArpEngine* engine);

// Rebuilds the four monitor texts and calls the hook of each text that changed. UI thread;
// the audio thread may change the key lists meanwhile, the next tick corrects a mixed text.
void ArpEngine_UpdateKeyTexts(ArpEngine* engine);

// The value of a current-program parameter stored per program, through CurProgParams.
inline int8_t ArpEngine_ProgParam(const ArpEngine* engine, int32_t index)
{
    return engine->CurProgParams[index - Par::PatchVerProg];
}
