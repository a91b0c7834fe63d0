#include "core/bank/chain_edit.h"
#include "core/bank/edit_clipboard.h"
#include "core/bank/edit_notify.h"
#include "core/bank/program_edit.h"
#include "core/engine/arp_engine.h"
#include "core/engine/block.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"

namespace
{

// What shows which program, chain, lane or block page is selected: no setting of the bank.
bool is_selection(int32_t index)
{
    return index == Par::CurProgram || index == Par::SelectedBar || index == Par::CurChain ||
           index == Par::SelectedLayer;
}

} // namespace

void Bank_Init(ArpEngine* engine, uint8_t flags)
{
    // Program 0 carries the bank-wide values with it.
    for (int32_t p = 0; p < kProgramCount; ++p)
        Program_Init(engine, int8_t(p), p == 0 ? 1 : 0, 0);

    // Program 0 current without a selection's side effects or notifications.
    engine->ActiveProgram = 0;
    engine->BankParams[Par::CurProgram] = 0;
    engine->CurProgParams = engine->ProgParams[0];
    engine->PatternShiftAcc = 0;

    Page_Update(engine);
    for (int32_t c = 0; c < kChainCount; ++c)
        Chain_Init(engine, int8_t(c), 0);
    engine->ActiveChain = -1;
    engine->ArpModeSeen = engine->BankParams[Par::ArpMode];
    Page_Reset(engine);

    EditNotice notice{};
    if (flags & Edit_Refresh) notice.refresh = EditRefresh_All;
    if (flags & Edit_Status) EditNotice_Say(&notice, "Bank was initialized");
    EditNotice_Send(engine, notice);
    if (flags & Edit_Status) EditClipboard_Clear();
}

bool Bank_SettingsAreInitial(const ArpEngine* engine)
{
    // Chain values are the chains' to compare; internal ones (versions, page state) are no
    // setting; past index 80 the bank's values have no storage.
    for (int32_t index = 0; index <= Par::RotateInputKeys; ++index)
    {
        const ParamDef& d = Param_GetDef(index);
        if (d.max < 1 || is_selection(index)) continue;
        if (d.group == ParamGroup_Internal || d.group == ParamGroup_Program || d.group == ParamGroup_Chain)
            continue;
        if (Param_Get(engine, index, engine->ActiveProgram, 0) != d.def) return false;
    }
    return true;
}
