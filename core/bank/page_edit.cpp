/*
 * Copies, pastes and resets one 16-step page across the lanes of a program. A copy stores just the
 * place of the page in the shared clipboard, and the steps are read when the paste runs. Paste
 * moves raw bytes between LaneSteps arrays, while init goes through the parameter store. Each
 * operation gathers its outcome in a notice and sends it once the block holding the clipboard lock
 * has closed.
 */
#include "core/bank/page_edit.h"

#include "core/bank/edit_clipboard.h"
#include "core/bank/edit_notify.h"
#include "core/bank/program_defaults.h"
#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"

namespace
{

constexpr int32_t kPageSteps = 16;
constexpr int32_t kPageCount = kLaneSteps / kPageSteps;

bool valid_page(int32_t page)
{
    return page >= 0 && page < kPageCount;
}
bool valid_program(int32_t program)
{
    return program >= 0 && program < kProgramCount;
}

// Clipboard held.
void paste_page(ArpEngine* e, int32_t p, int32_t q, EditNotice* notice)
{
    const EditClipboard clip = g_EditClipboard;
    if (clip.kind != ClipKind_Page || !clip.sourceEngine || !valid_page(clip.sourcePage) ||
        !valid_program(clip.sourceProgram))
    {
        EditNotice_Say(notice, "Can't paste, no page was copied");
        return;
    }
    // Checked after the record, so a bad target beside a good record leaves the notice empty: no
    // refresh, no text.
    if (!valid_page(p) || !valid_program(q)) return;

    const int32_t sp = clip.sourcePage, sq = clip.sourceProgram;
    EditSourceLock source(clip.sourceEngine, e);
    const int8_t* from = clip.sourceEngine->LaneSteps[sq];
    int8_t* to = e->LaneSteps[q];
    // Steps lie lane after lane, 64 each: page 2 of lane 1 covers bytes 64 + 32 = 96 to 111.
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
        for (int32_t i = 0; i < kPageSteps; ++i)
            to[kLaneSteps * lane + kPageSteps * p + i] = from[kLaneSteps * lane + kPageSteps * sp + i];

    notice->refresh = EditRefresh_Program;
    EditNotice_Say(notice, "Pasted from Page %d / Program %d", int(sp + 1), int(sq + 1));
}

} // namespace

void Page_Copy(ArpEngine* engine, int8_t page, int8_t program)
{
    if (!valid_page(page) || !valid_program(program)) return;
    {
        EditClipboardLock lock;
        g_EditClipboard =
            EditClipboard{ClipKind_Page, ClipOp_Copy, engine->EngineIndex, -1, program, page, engine};
    }
    EditNotice notice{EditRefresh_Program, {}};
    EditNotice_Say(&notice, "Copying Page %d from P%02d ...", int(page + 1), int(program + 1));
    EditNotice_Send(engine, notice);
}

void Page_Paste(ArpEngine* engine, int8_t page, int8_t program)
{
    EditNotice notice{};
    {
        EditClipboardLock lock;
        paste_page(engine, page, program, &notice);
    }
    EditNotice_Send(engine, notice);
}

void Page_Init(ArpEngine* engine, int8_t page, int8_t program)
{
    if (!valid_page(page) || !valid_program(program)) return;
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
    {
        const int32_t first = Lane_StepIndex(lane, kPageSteps * page);
        // One definition serves all steps of a lane, so the first step's default does for the
        // whole page.
        const int32_t def = Param_GetDef(first).def;
        for (int32_t i = 0; i < kPageSteps; ++i)
            Param_Set(engine, first + i, program, def, 1);
    }
    EditNotice notice{EditRefresh_Program, {}};
    EditNotice_Say(&notice, "Page %d for Program %d was initialized", int(page + 1), int(program + 1));
    EditNotice_Send(engine, notice);
}

bool Page_IsInitial(const ArpEngine* engine, int32_t page, int32_t program)
{
    // The range checks must come first, as Lanes_HoldDefaults indexes LaneSteps without any of its
    // own.
    return valid_page(page) && valid_program(program) &&
           Lanes_HoldDefaults(engine, program, kPageSteps * page, kPageSteps);
}
