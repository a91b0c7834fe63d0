/*
 * Edits an engine's chains and moves them through the shared clipboard record. Copy and cut only
 * note where a chain lies; the data is read at paste, so edits made in between are pasted too.
 * Insert, delete and a cut pasted within one engine are rows of swaps between neighbours, which
 * carry the Next_Chain references along. Where the record is read or changed, a helper works under
 * the clipboard lock, and a notice it filled in is sent once that lock is released.
 */
#include "core/bank/chain_edit.h"

#include "core/bank/edit_clipboard.h"
#include "core/bank/edit_notify.h"
#include "core/bank/program_defaults.h"
#include "core/bank/program_edit.h"
#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"

#include <cstring>
#include <utility>

namespace
{

constexpr int32_t kChainParamCount = 5; // parameters 20..24

// next_chain and init_chain index the arrays without a test of their own, so their callers must
// make sure of the chain number first.
bool valid_chain(int32_t chain)
{
    return chain >= 0 && chain < kChainCount;
}

int instance_number(const ArpEngine* engine)
{
    return engine->EngineIndex + 1;
}

// Next_Chain values from 3 name chain value - 3; "---" and the relative values ("caller",
// "caller - 1", "caller + 1") lie below.
constexpr int32_t kNextChainFirst = 3;
constexpr int8_t kNoNextChain = -1;

int8_t& next_chain(ArpEngine* e, int32_t c)
{
    return e->ChainParams[c][Par::NextChain - Par::ChainInitFlag];
}

// Every chain moves by swaps: the references follow the two chains, as the slots follow the
// programs.
void swap_chains(ArpEngine* e, int32_t a, int32_t b)
{
    if (!valid_chain(a) || !valid_chain(b) || a == b) return;
    for (int32_t i = 0; i < kChainParamCount; ++i)
        std::swap(e->ChainParams[a][i], e->ChainParams[b][i]);
    for (int32_t i = 0; i < kChainSlots; ++i)
        std::swap(e->ChainProgs[a][i], e->ChainProgs[b][i]);
    for (int32_t i = 0; i < kNameLength; ++i)
        std::swap(e->ChainNames[a][i], e->ChainNames[b][i]);
    for (int32_t c = 0; c < kChainCount; ++c)
    {
        // The two swapped chains' own references are rewritten here too: swapping 2 and 3 when
        // chain 2 went on to 3 (value 6) leaves chain 3 holding 5, which is chain 2. The else
        // matters: with two separate tests the second would turn a value just changed from a to b
        // back again.
        int8_t& next = next_chain(e, c);
        if (next == a + kNextChainFirst)
            next = int8_t(b + kNextChainFirst);
        else if (next == b + kNextChainFirst)
            next = int8_t(a + kNextChainFirst);
    }
}

// The chain at `lost` is about to be initialised: what handed over to it hands over to none.
void drop_references_to(ArpEngine* e, int32_t lost)
{
    for (int32_t c = 0; c < kChainCount; ++c)
        if (next_chain(e, c) == lost + kNextChainFirst) next_chain(e, c) = kNoNextChain;
}

constexpr char kChainNamePrefix[] = "Chain ";

int8_t chain_param_default(int32_t i)
{
    return int8_t(Param_GetDef(Par::ChainInitFlag + i).def);
}

int8_t chain_slot_default()
{
    return int8_t(Param_GetDef(Par::ChainProg1).def);
}

// Writes only chain c. References to it in other chains stay, so an insert or delete drops them
// beforehand.
void init_chain(ArpEngine* e, int32_t c)
{
    for (int32_t i = 0; i < kChainParamCount; ++i)
        e->ChainParams[c][i] = chain_param_default(i);
    for (int32_t i = 0; i < kChainSlots; ++i)
        e->ChainProgs[c][i] = chain_slot_default();
    DefaultName_Write(e->ChainNames[c], kChainNamePrefix, c);
}

// Clipboard held. The record names the source engine, which is alive while it is named.
void copy_from_clipboard_source(ArpEngine* e, int32_t t, int32_t s)
{
    const ArpEngine* src = g_EditClipboard.sourceEngine;
    // A chain copied onto itself is left out, because memcpy must not get overlapping memory and
    // nothing would change.
    if (!src || !valid_chain(t) || !valid_chain(s) || (src == e && s == t)) return;
    std::memcpy(e->ChainParams[t], src->ChainParams[s], sizeof e->ChainParams[t]);
    std::memcpy(e->ChainProgs[t], src->ChainProgs[s], sizeof e->ChainProgs[t]);
    std::memcpy(e->ChainNames[t], src->ChainNames[s], sizeof e->ChainNames[t]);
}

// A chain record's chain only: the chain field of a program or page record is stale.
bool records_chain_of(const ArpEngine* e)
{
    return g_EditClipboard.kind == ClipKind_Chain && g_EditClipboard.sourceEngine == e;
}

// Clipboard held.
void insert_chain(ArpEngine* e, int32_t c, uint8_t flags, EditNotice* notice)
{
    if (!valid_chain(c))
    {
        if (flags & Edit_Status) EditNotice_Say(notice, "Can't insert, no chain selected");
        return;
    }
    // Walks the last chain down to c while the others from c on each move up one place: for c = 13
    // the swaps are 14/15 and 13/14, and the old 15 ends at 13. Going downwards is what keeps the
    // order of the others.
    for (int32_t k = kChainCount - 1; k > c; --k)
        swap_chains(e, k - 1, k);
    drop_references_to(e, c); // the last chain, pushed out
    init_chain(e, c);

    // With an insert at 4, a record of chain 6 becomes 7, so a later paste still reads the same
    // chain.
    if (records_chain_of(e) && g_EditClipboard.sourceChain >= c)
    {
        if (g_EditClipboard.sourceChain == kChainCount - 1)
            g_EditClipboard = EditClipboard{}; // the recorded chain fell off the end
        else
            ++g_EditClipboard.sourceChain;
    }

    if (flags & Edit_Refresh) notice->refresh = EditRefresh_All;
    if (flags & Edit_Status)
        EditNotice_Say(notice, "Inserted empty Chain into i%d:C%02d", instance_number(e), int(c + 1));
}

// Clipboard held.
void delete_chain(ArpEngine* e, int32_t c, uint8_t flags, EditNotice* notice)
{
    if (!valid_chain(c))
    {
        if (flags & Edit_Status) EditNotice_Say(notice, "Can't delete, no chain selected");
        return;
    }
    // Walks the deleted chain up to the end, so the references to it now name the last place and
    // can be dropped there. For c = 13 the old 14 and 15 end at 13 and 14.
    for (int32_t k = c; k < kChainCount - 1; ++k)
        swap_chains(e, k, k + 1);
    drop_references_to(e, kChainCount - 1);
    init_chain(e, kChainCount - 1);

    if (records_chain_of(e))
    {
        if (g_EditClipboard.sourceChain == c)
            g_EditClipboard = EditClipboard{};
        else if (g_EditClipboard.sourceChain > c)
            --g_EditClipboard.sourceChain;
    }

    if (flags & Edit_Refresh) notice->refresh = EditRefresh_All;
    if (flags & Edit_Status)
        EditNotice_Say(notice, "Deleted Chain i%d:C%02d", instance_number(e), int(c + 1));
}

void record_chain(ArpEngine* e, int8_t c, uint8_t operation)
{
    EditNotice notice{};
    const bool copy = operation == ClipOp_Copy;
    if (!valid_chain(c))
    {
        EditNotice_Say(&notice, copy ? "Can't copy, no chain selected" : "Can't cut, no chain selected");
    }
    else
    {
        EditClipboardLock lock;
        g_EditClipboard = EditClipboard{ClipKind_Chain, operation, e->EngineIndex, c, -1, -1, e};
        EditNotice_Say(&notice, copy ? "Copying Chain i%d:C%02d ..." : "Cutting Chain i%d:C%02d ...",
                       instance_number(e), int(c + 1));
    }
    EditNotice_Send(e, notice);
}

// Clipboard held.
void paste_chain(ArpEngine* e, int32_t t, EditNotice* notice)
{
    // A copy, because delete_chain below may empty the record while the source's place and index
    // are still needed for the status text.
    const EditClipboard clip = g_EditClipboard;
    if (clip.kind != ClipKind_Chain || !valid_chain(clip.sourceChain) || !clip.sourceEngine)
    {
        EditNotice_Say(notice, "Can't paste, no chain was copied");
        return;
    }
    if (!valid_chain(t))
    {
        EditNotice_Say(notice, "Can't paste, no chain selected");
        return;
    }

    const int32_t r = clip.sourceChain;
    EditSourceLock source(clip.sourceEngine, e);
    if (clip.operation != ClipOp_Cut)
    {
        copy_from_clipboard_source(e, t, r);
    }
    else if (clip.sourceEngine != e)
    {
        // The order is fixed: copy_from_clipboard_source takes the source engine from the record,
        // so it must run before delete_chain clears it. The insert leaves the record alone, as it
        // names another engine. Flags 0 keep both helpers from writing to the notice.
        EditNotice unused{};
        insert_chain(e, t, 0, &unused);
        copy_from_clipboard_source(e, t, r);
        delete_chain(clip.sourceEngine, r, 0, &unused); // empties the clipboard
    }
    else if (r < t)
    {
        // From 2 to 5 the swaps are 2/3, 3/4 and 4/5: the chain lands at 5 and the old 3 to 5
        // close up to 2 to 4.
        for (int32_t c = r; c < t; ++c)
            swap_chains(e, c, c + 1);
    }
    else
    {
        for (int32_t c = r; c > t; --c)
            swap_chains(e, c - 1, c);
    }

    notice->refresh = EditRefresh_All;
    EditNotice_Say(notice, "Pasted to Chain i%d:C%02d from i%d:C%02d", instance_number(e), int(t + 1),
                   clip.sourceEngineIndex + 1, r + 1);
}

} // namespace

void Chain_Copy(ArpEngine* engine, int8_t chain)
{
    record_chain(engine, chain, ClipOp_Copy);
}

void Chain_Cut(ArpEngine* engine, int8_t chain)
{
    record_chain(engine, chain, ClipOp_Cut);
}

void Chain_Paste(ArpEngine* engine, int8_t target)
{
    EditNotice notice{};
    {
        // The braces free the clipboard mutex before the notice goes out; it is not recursive, so
        // anything under EditNotice_Send that took it would otherwise deadlock.
        EditClipboardLock lock;
        paste_chain(engine, target, &notice);
    }
    EditNotice_Send(engine, notice);
}

void Chain_Insert(ArpEngine* engine, int8_t chain, uint8_t flags)
{
    EditNotice notice{};
    {
        EditClipboardLock lock;
        insert_chain(engine, chain, flags, &notice);
    }
    EditNotice_Send(engine, notice);
}

void Chain_Delete(ArpEngine* engine, int8_t chain, uint8_t flags)
{
    EditNotice notice{};
    {
        EditClipboardLock lock;
        delete_chain(engine, chain, flags, &notice);
    }
    EditNotice_Send(engine, notice);
}

void Chain_Init(ArpEngine* engine, int8_t chain, uint8_t flags)
{
    EditNotice notice{};
    if (!valid_chain(chain))
    {
        if (flags & Edit_Status) EditNotice_Say(&notice, "Can't initialize, no chain selected");
    }
    else
    {
        init_chain(engine, chain);
        if (flags & Edit_Refresh) notice.refresh = EditRefresh_All;
        if (flags & Edit_Status)
            EditNotice_Say(&notice, "Chain i%d:C%02d was initialized", instance_number(engine),
                           int(chain + 1));
    }
    EditNotice_Send(engine, notice);
}

bool Chain_IsInitial(const ArpEngine* engine, int32_t chain)
{
    if (!valid_chain(chain)) return false;
    // Compares with the same default helpers that init_chain writes with, so the two cannot drift
    // apart.
    for (int32_t i = 0; i < kChainParamCount; ++i)
        if (engine->ChainParams[chain][i] != chain_param_default(i)) return false;
    for (int32_t i = 0; i < kChainSlots; ++i)
        if (engine->ChainProgs[chain][i] != chain_slot_default()) return false;
    // A chain moved by an insert or delete keeps the name of its old place.
    return DefaultName_Place(engine->ChainNames[chain], kChainNamePrefix, kChainCount) >= 0;
}

int32_t Chain_NextChainReferenceCount(const ArpEngine* engine, int32_t chain)
{
    if (!valid_chain(chain)) return 0;
    int32_t n = 0;
    // A chain going on to itself is not counted, as that reference goes away with it. For chain 4
    // the value looked for is 7.
    for (int32_t c = 0; c < kChainCount; ++c)
        n += c != chain &&
             engine->ChainParams[c][Par::NextChain - Par::ChainInitFlag] == chain + kNextChainFirst;
    return n;
}

void Chain_CopyFrom(ArpEngine* engine, int8_t target, int8_t source)
{
    EditClipboardLock lock;
    copy_from_clipboard_source(engine, target, source);
}

void Chain_Swap(ArpEngine* engine, int8_t chainA, int8_t chainB)
{
    swap_chains(engine, chainA, chainB);
}
