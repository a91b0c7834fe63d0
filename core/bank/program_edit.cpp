/*
 * Moves, copies, inserts, deletes and resets programs inside an engine's ProgParams, LaneSteps and
 * ProgNames arrays. Insert, delete and a cut and paste within one engine are built from exchanges
 * of neighbours, because swap_programs also rewrites the chain slots and so keeps them on the
 * programs they play. Copy and cut just record a place in the shared clipboard; paste does the
 * work. Helpers that need the clipboard held leave the locking to the public functions, which send
 * the notice after letting go.
 */
#include "core/bank/program_edit.h"

#include "core/bank/edit_clipboard.h"
#include "core/bank/edit_notify.h"
#include "core/bank/program_defaults.h"
#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"

#include <cstring>
#include <utility>

namespace
{

bool valid_program(int32_t program)
{
    return program >= 0 && program < kProgramCount;
}

void swap_programs(ArpEngine* e, int32_t a, int32_t b)
{
    // b may be one past the last program: the slots of a then empty, no data moves.
    if (!valid_program(a) || b < 0 || b > kProgramCount) return;
    if (b < kProgramCount && a != b)
    {
        for (int32_t i = 0; i < kProgParamCount; ++i)
            std::swap(e->ProgParams[a][i], e->ProgParams[b][i]);
        for (int32_t i = 0; i < Lane_Count * kLaneSteps; ++i)
            std::swap(e->LaneSteps[a][i], e->LaneSteps[b][i]);
        for (int32_t i = 0; i < kNameLength; ++i)
            std::swap(e->ProgNames[a][i], e->ProgNames[b][i]);
    }
    const int8_t slotOfB = b < kProgramCount ? int8_t(b) : int8_t(-1);
    for (int32_t c = 0; c < kChainCount; ++c)
        for (int32_t s = 0; s < kChainSlots; ++s)
        {
            int8_t& slot = e->ChainProgs[c][s];
            // The else-if makes sure a slot is rewritten once: exchanging 5 and 6 turns 6 into 5
            // and 5 into 6. With b at 128 no int8_t slot can match it, and slots holding 5 become
            // -1.
            if (slot == b)
                slot = int8_t(a);
            else if (slot == a)
                slot = slotOfB;
        }
}

void copy_program(ArpEngine* e, int32_t t, int32_t s, const ArpEngine* src)
{
    // A program copied onto itself is refused too, as memcpy must not get overlapping ranges.
    if (!src || !valid_program(t) || !valid_program(s) || (src == e && s == t)) return;
    std::memcpy(e->ProgParams[t], src->ProgParams[s], sizeof e->ProgParams[t]);
    std::memcpy(e->LaneSteps[t], src->LaneSteps[s], sizeof e->LaneSteps[t]);
    std::memcpy(e->ProgNames[t], src->ProgNames[s], sizeof e->ProgNames[t]);
}

// The program field of a program or page record; a chain record's is stale.
bool records_program_of(const ArpEngine* e)
{
    return (g_EditClipboard.kind == ClipKind_Program || g_EditClipboard.kind == ClipKind_Page) &&
           g_EditClipboard.sourceEngine == e;
}

// Clipboard held.
void insert_program(ArpEngine* e, int32_t q, uint8_t flags, EditNotice* notice)
{
    if (!valid_program(q)) return;
    // Runs from the top down, so each program from q on moves up by one: for q = 125 the exchanges
    // are 126/127 and 125/126. The old program 127 lands at q, where the defaults overwrite it.
    for (int32_t k = kProgramCount - 1; k > q; --k)
        swap_programs(e, k - 1, k);
    Program_WriteDefaults(e, q, false);

    // A record below q stays valid; one at q or above moves up with its program, 126 to 127.
    if (records_program_of(e) && g_EditClipboard.sourceProgram >= q)
    {
        if (g_EditClipboard.sourceProgram == kProgramCount - 1)
            g_EditClipboard = EditClipboard{}; // the recorded program fell off the end
        else
            ++g_EditClipboard.sourceProgram;
    }

    if (flags & Edit_Refresh) notice->refresh = EditRefresh_All;
    if (flags & Edit_Status) EditNotice_Say(notice, "Inserted initial Program into P%03d", int(q + 1));
}

// Clipboard held.
void delete_program(ArpEngine* e, int32_t p, uint8_t flags, EditNotice* notice)
{
    if (!valid_program(p)) return;
    // The last exchange, with one past the last program, empties the slots of the deleted one.
    for (int32_t k = p; k < kProgramCount; ++k)
        swap_programs(e, k, k + 1);
    // The exchanges have carried the deleted program up to 127, where the defaults replace it.
    Program_WriteDefaults(e, kProgramCount - 1, false);

    if (records_program_of(e))
    {
        if (g_EditClipboard.sourceProgram == p)
            g_EditClipboard = EditClipboard{};
        else if (g_EditClipboard.sourceProgram > p)
            --g_EditClipboard.sourceProgram;
    }

    if (flags & Edit_Refresh) notice->refresh = EditRefresh_All;
    if (flags & Edit_Status) EditNotice_Say(notice, "Program P%03d was deleted", int(p + 1));
}

void record_program(ArpEngine* e, int8_t p, uint8_t operation)
{
    // A refusal returns before the clipboard is touched, so an earlier record survives.
    if (!valid_program(p)) return;
    EditNotice notice{};
    {
        EditClipboardLock lock;
        g_EditClipboard = EditClipboard{ClipKind_Program, operation, e->EngineIndex, -1, p, -1, e};
    }
    EditNotice_Say(&notice,
                   operation == ClipOp_Copy ? "Copying Program P%03d ..." : "Cutting Program P%03d ...",
                   int(p + 1));
    EditNotice_Send(e, notice);
}

// Clipboard held.
void paste_program(ArpEngine* e, int32_t t, EditNotice* notice)
{
    // Worked on as a local copy, since delete_program below empties the global record.
    const EditClipboard clip = g_EditClipboard;
    if (clip.kind != ClipKind_Program || !valid_program(clip.sourceProgram) || !clip.sourceEngine)
    {
        EditNotice_Say(notice, "Can't paste, no program was copied");
        return;
    }
    if (!valid_program(t)) return;

    const int32_t s = clip.sourceProgram;
    EditSourceLock source(clip.sourceEngine, e);
    if (clip.operation != ClipOp_Cut)
    {
        copy_program(e, t, s, clip.sourceEngine);
    }
    else if (clip.sourceEngine != e)
    {
        EditNotice unused{};
        // Room is made at the target before the copy, and the source is deleted last, once its
        // data has been read. Flags 0 keep both helpers from filling the notice.
        insert_program(e, t, 0, &unused);
        copy_program(e, t, s, clip.sourceEngine);
        delete_program(clip.sourceEngine, s, 0, &unused); // empties the clipboard
    }
    else if (s < t)
    {
        // Moving 2 to 5 exchanges 2/3, 3/4 and 4/5, so the old 3, 4 and 5 drop to 2, 3 and 4. The
        // record keeps naming place s, whatever program is there now.
        for (int32_t k = s; k < t; ++k)
            swap_programs(e, k, k + 1);
    }
    else
    {
        // With s equal to t the loop makes no turn, and the paste is still reported.
        for (int32_t k = s; k > t; --k)
            swap_programs(e, k - 1, k);
    }

    notice->refresh = EditRefresh_Program;
    EditNotice_Say(notice, "Pasted to Program P%03d from P%03d", int(t + 1), int(s + 1));
}

} // namespace

int32_t Program_ChainSlotCount(const ArpEngine* engine, int32_t program)
{
    // Without this check program -1 would count the empty slots.
    if (!valid_program(program)) return 0;
    int32_t n = 0;
    for (int32_t c = 0; c < kChainCount; ++c)
        for (int32_t s = 0; s < kChainSlots; ++s)
            n += engine->ChainProgs[c][s] == program;
    return n;
}

void Program_Copy(ArpEngine* engine, int8_t program)
{
    record_program(engine, program, ClipOp_Copy);
}

void Program_Cut(ArpEngine* engine, int8_t program)
{
    record_program(engine, program, ClipOp_Cut);
}

void Program_Paste(ArpEngine* engine, int8_t target)
{
    EditNotice notice{};
    {
        EditClipboardLock lock;
        paste_program(engine, target, &notice);
    }
    EditNotice_Send(engine, notice);
}

void Program_Insert(ArpEngine* engine, int8_t position, uint8_t flags)
{
    EditNotice notice{};
    {
        EditClipboardLock lock;
        insert_program(engine, position, flags, &notice);
    }
    EditNotice_Send(engine, notice);
}

void Program_Delete(ArpEngine* engine, int8_t program, uint8_t flags)
{
    EditNotice notice{};
    {
        EditClipboardLock lock;
        delete_program(engine, program, flags, &notice);
    }
    EditNotice_Send(engine, notice);
}

void Program_Init(ArpEngine* engine, int8_t program, uint8_t resetGlobals, uint8_t flags)
{
    if (!valid_program(program)) return;
    // Just the value 1 resets the bank-wide values; any other number counts as no.
    Program_WriteDefaults(engine, program, resetGlobals == 1);
    EditNotice notice{};
    if (flags & Edit_Refresh) notice.refresh = EditRefresh_Program;
    if (flags & Edit_Status) EditNotice_Say(&notice, "Program P%03d was initialized", int(program + 1));
    EditNotice_Send(engine, notice);
}

void Program_CopyFrom(ArpEngine* engine, int8_t target, int8_t source, const ArpEngine* sourceEngine)
{
    copy_program(engine, target, source, sourceEngine);
}

void Program_Swap(ArpEngine* engine, int16_t programA, int16_t programB)
{
    // The places come in as 16 bits because 128, one past the last program, doesn't fit in int8_t.
    swap_programs(engine, programA, programB);
}
