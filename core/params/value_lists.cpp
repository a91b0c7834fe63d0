/*
 * Turns list entries and note numbers into fixed texts. Both lookups check their arguments and
 * then index tables built at compile time, answering \"\" where nothing is defined, so a caller
 * never gets a null pointer. The note lookup for MIDI notes first shifts by the process-wide
 * octave numbering and then uses the plain one. The returned texts are static: callers may keep
 * the pointers but must not free them.
 */
#include "core/params/value_lists.h"

#include "core/params/settings.h"

#include <array>

namespace
{

using List = const char* const[kValueListEntries];

// Sixteen entries at once; in a list that starts with other texts, the numbers move up by as many
// places.
#define NUMBERS_1_16 "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"

// An entry is picked by value - min, not by the value: with a range of -1..15, -1 is "all" and 0
// is "1". The order of a list is therefore part of the meaning of stored values, and inserting an
// entry renames those behind it.
constexpr List kList1 = {"all", NUMBERS_1_16};
constexpr List kList2 = {"Off", "On"};
// Entries left out are null and read as an empty text; only the first value has a name here.
constexpr List kList3 = {"---"};
constexpr List kList4 = {"none", "1/16", "1/12", "1/8", "1/6", "1/4", "1/2", "1 bar", "2 bar"};
constexpr List kList5 = {"coarse, 8 steps", "fine, 128 steps"};
constexpr List kList6 = {"-12 ... +12", "0 ... +12", "-7 ... +7", "0 ... +7"};
constexpr List kList7 = {"ignore", "set own program", "pass thru"};
constexpr List kList8 = {"1/64", "1/48", "1/32", "1/24", "1/16", "1/12", "1/8",
                         "1/6",  "1/4",  "3/64", "3/32", "3/16", "3/8"};
constexpr List kList9 = {"don't play", "cyclic", "first key", "last key", "fixed key"};
constexpr List kList10 = {"by pitch",    "by pitch desc.",    "as played",         "as played desc.",
                          "by velocity", "by velocity desc.", "chord, normalized", "chord, as played"};
constexpr List kList11 = {"-3", "-2", "-1", "none", "+1", "+2", "+3"};
// 25 entries for -12..+12, so 0 falls on entry 12, "none".
constexpr List kList12 = {"-12", "-11", "-10", "-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "none",
                          "+1",  "+2",  "+3",  "+4", "+5", "+6", "+7", "+8", "+9", "+10", "+11", "+12"};
constexpr List kList13 = {"beat 0", "key", "1st key", "play"};
constexpr List kList14 = {"off / key1", "detect from chord", "fixed, C",  "fixed, C#", "fixed, D",
                          "fixed, Eb",  "fixed, E",          "fixed, F",  "fixed, F#", "fixed, G",
                          "fixed, G#",  "fixed, A",          "fixed, Bb", "fixed, B"};
constexpr List kList15 = {"off / chromatic",  "detect from chord",  "Major",     "minor",         "harmonic minor",
                          "melodic minor",    "pentatonic Major",   "pentatonic minor",
                          "pentatonic neutral", "pentatonic blues", "dorian",    "phrygian",      "lydian",
                          "mixolydian",       "locrian"};
constexpr List kList16 = {NUMBERS_1_16};
constexpr List kList17 = {"-"};
constexpr List kList18 = {"Off", "Nrm", "Rst", "Tie", "Chr", "Rnd"};
constexpr List kList19 = {"Fix", "Rt", "k1", "k2", "k3", "k4", "k5"};
// Entry 3 is the dash for value 0; shorter times lie before it, longer ones behind.
constexpr List kList20 = {"1/8", "1/4", "1/2", "-", "2x", "4x", "8x", "16x", "32x"};
constexpr List kList21 = {"---", NUMBERS_1_16};
constexpr List kList22 = {"truncate / default", "pass thru / no arping"};
constexpr List kList23 = {"velocity lane", "input key", "lane + input key"};
constexpr List kList24 = {"ctrl 0", "ctrl 32", "ctrl 0+32"};
constexpr List kList25 = {"all keys", "semi-transposed"};
constexpr List kList26 = {"none", "-1 octave", "+1 octave"};
constexpr List kList28 = {"off", "on", "thru"};
constexpr List kList30 = {"ignore", "pass thru"};
// Four relative entries and 16 numbers make 20, matching the range -1..18. Value 2 is entry 3,
// "caller + 1".
constexpr List kList31 = {"---", "caller", "caller - 1", "caller + 1", NUMBERS_1_16};
constexpr List kList32 = {"din.1", "din.2", "Dev.1", "Dev.2", "PC.1", "PC.2"};
constexpr List kList33 = {"din.A", "din.B", "din.C", "din.D", "Dev.A", "Dev.B", "Dev.C",
                          "Dev.D", "PC.A",  "PC.B",  "PC.C",  "PC.D",  "cvAB",  "cvCD"};
constexpr List kList39 = {"Scale step", "Octave", "Step type", "Key select", "Velocity", "Gate time"};
constexpr List kList40 = {"ignore", "pass thru", "sustain", "arp latch"};
constexpr List kList41 = {"100% (default)", "125% / x1.25", "150% / x1.5"};
constexpr List kList42 = {"C-2 .. G8 (mid C3)", "C-1 .. G9 (mid C4)", "C0 .. G10 (mid C5)"};
constexpr List kList43 = {"normally low (-)", "normally high (+)"};
constexpr List kList45 = {"disabled", "enabled"};

#undef NUMBERS_1_16

// Lists 0, 27, 29, 34..38 and 44 are used by no definition and stay empty.
constexpr const char* const* kLists[kValueListCount] = {
    nullptr, kList1,  kList2,  kList3,  kList4,  kList5,  kList6,  kList7,  kList8,  kList9,  kList10, kList11,
    kList12, kList13, kList14, kList15, kList16, kList17, kList18, kList19, kList20, kList21, kList22, kList23,
    kList24, kList25, kList26, nullptr, kList28, nullptr, kList30, kList31, kList32, kList33, nullptr, nullptr,
    nullptr, nullptr, nullptr, kList39, kList40, kList41, kList42, kList43, nullptr, kList45,
};

struct NoteNames
{
    // Five characters hold the longest names, such as "C#-2" or "F#10", with their final NUL.
    char names[kNoteNameCount][5];
};

constexpr NoteNames build_note_names()
{
    constexpr const char* pitch[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    NoteNames t{};
    for (int n = 0; n < kNoteNameCount; ++n)
    {
        char* out = t.names[n];
        int k = 0;
        for (const char* p = pitch[n % 12]; *p; ++p)
            out[k++] = *p;
        // Entry 0 is octave -2 and entry 13 is 13 / 12 - 2 = -1, giving "C#-1". The sign is
        // written separately because the digits below need a positive number.
        int octave = n / 12 - 2;
        if (octave < 0)
        {
            out[k++] = '-';
            octave = -octave;
        }
        // Octave 10 starts at entry 144; only from there is a tens digit written.
        if (octave >= 10)
            out[k++] = char('0' + octave / 10);
        out[k++] = char('0' + octave % 10);
        out[k] = 0;
    }
    return t;
}

constexpr NoteNames kNoteNames = build_note_names();

} // namespace

const char* ValueList_Get(int32_t list, int32_t entry)
{
    // The range checks come before the table access, so kLists is never indexed outside its
    // bounds; the last test catches ids without a list.
    if (list < 0 || list >= kValueListCount || entry < 0 || entry >= kValueListEntries || !kLists[list])
        return "";
    // Short lists are padded with null up to 32 entries.
    const char* text = kLists[list][entry];
    return text ? text : "";
}

const char* NoteName_Get(int32_t entry)
{
    if (entry < 0 || entry >= kNoteNameCount)
        return "";
    return kNoteNames.names[entry];
}

const char* NoteName_ForNote(int32_t note)
{
    // Read once, so the test and the shift use the same number even if the shared setting changes
    // meanwhile. Values other than 1 and 2 leave the note unshifted.
    int32_t numbering = g_Settings.octave_numbering;
    if (numbering == 1 || numbering == 2)
        note += 12 * numbering;
    // The highest note under numbering 2 is 127 + 24 = 151, which is why the table has 152 entries
    // and not 128. Notes beyond it give an empty text.
    return NoteName_Get(note);
}
