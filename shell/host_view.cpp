#include "shell/host_view.h"

#include "core/engine/reactions.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

const uint8_t* first_span(const ArpEngine* engine)
{
    return reinterpret_cast<const uint8_t*>(engine->BankParams);
}

const uint8_t* second_span(const ArpEngine* engine)
{
    return reinterpret_cast<const uint8_t*>(engine->ProgParams);
}

constexpr size_t kSecondSpanSize = kBankImageSize - kBankImageFirstSize;

bool same_bank(const HostView* view, const ArpEngine* engine)
{
    return std::memcmp(view->bank, first_span(engine), kBankImageFirstSize) == 0 &&
           std::memcmp(view->bank + kBankImageFirstSize, second_span(engine), kSecondSpanSize) == 0;
}

void keep_byte(HostView* view, const ArpEngine* engine, const int8_t* stored)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(stored);
    if (p >= first_span(engine) && p < first_span(engine) + kBankImageFirstSize)
        view->bank[p - first_span(engine)] = *p;
    else if (p >= second_span(engine) && p < second_span(engine) + kSecondSpanSize)
        view->bank[kBankImageFirstSize + size_t(p - second_span(engine))] = *p;
}

// The host's own write changed the stored byte of id: the host knows of it.
void keep_stored_byte(HostView* view, const ArpEngine* engine, int32_t id)
{
    if (const int8_t* stored = Param_StoredByte(engine, id, engine->ActiveProgram))
        keep_byte(view, engine, stored);
}

// The byte of id as the store keeps it: a raw mask, NumPrograms' own byte.
int32_t stored_byte(const ArpEngine* engine, int32_t id)
{
    const int8_t* stored = Param_StoredByte(engine, id, engine->ActiveProgram);
    if (!stored) return 0;
    return Param_GetDef(id).kind == ParamKind_BitMask ? int32_t(uint8_t(*stored)) : int32_t(*stored);
}

} // namespace

bool HostParam_IsRegistered(uint32_t id)
{
    return id <= uint32_t(Par::HostLast) && Param_IsHostParam(int32_t(id));
}

bool HostParam_IsAutomatable(uint32_t id)
{
    if (!HostParam_IsRegistered(id)) return false;
    const ParamDef& d = Param_GetDef(int32_t(id));
    return d.name[0] != 0 && int8_t(d.group) > 0;
}

uint32_t HostView_Definitions(const ArpEngine* engine)
{
    const int32_t program = engine->ActiveProgram;
    return uint32_t(uint8_t(engine->BankParams[Par::NumChains])) |
           uint32_t(Param_Get(engine, Par::GateLaneMode, program, 0) & 0xFF) << 8 |
           uint32_t(Param_Get(engine, Par::PolyOctave, program, 0) & 0xFF) << 16 |
           uint32_t(Param_Get(engine, Par::PolyKeySelect, program, 0) & 0xFF) << 24;
}

namespace
{

void read_definitions(HostView* view, const ArpEngine* engine, uint32_t definitions)
{
    view->definitions = definitions;
    view->definitionsStore = engine->StoreChanges;
    view->definitionsProgram = engine->ActiveProgram;
}

} // namespace

bool HostView_DefinitionsMoved(HostView* view, const ArpEngine* engine)
{
    if (engine->StoreChanges == view->definitionsStore && engine->ActiveProgram == view->definitionsProgram)
        return false;
    const uint32_t definitions = HostView_Definitions(engine);
    if (definitions != view->definitions) return true;
    view->definitionsStore = engine->StoreChanges;
    view->definitionsProgram = engine->ActiveProgram;
    return false;
}

void HostView_Start(HostView* view, const ArpEngine* engine)
{
    // A host starts from the defaults the infos give, until it reads the values.
    for (int32_t id = 0; id < kHostIdCount; ++id)
        view->values[id] = HostParam_IsRegistered(uint32_t(id)) ? Param_HostDefault(engine, id) : 0.0;
    read_definitions(view, engine, HostView_Definitions(engine));
    HostView_Loaded(view, engine);
}

void HostView_Forget(HostView* view)
{
    for (double& v : view->values)
        v = std::numeric_limits<double>::quiet_NaN();
    view->compareAll = 1;
}

void HostView_Loaded(HostView* view, const ArpEngine* engine)
{
    HostView_TakeBank(view, engine);
    HostView_ForgetControllerValues(view);
    view->program = engine->ActiveProgram;
    view->compareAll = 1;
}

void HostView_TakeBank(HostView* view, const ArpEngine* engine)
{
    std::memcpy(view->bank, first_span(engine), kBankImageFirstSize);
    std::memcpy(view->bank + kBankImageFirstSize, second_span(engine), kSecondSpanSize);
}

bool HostView_HostSet(HostView* view, ArpEngine* engine, int32_t id, double x)
{
    const uint32_t before = engine->StoreChanges;
    Param_SetFromHost(engine, id, x);
    const bool changed = engine->StoreChanges != before;
    if (changed) keep_stored_byte(view, engine, id);
    view->values[id] = Param_GetNormalizedForHost(engine, id);
    return changed;
}

void HostView_ForgetControllerValues(HostView* view)
{
    for (double& v : view->controllerValues)
        v = std::numeric_limits<double>::quiet_NaN();
    std::memset(view->unreacted, 0, sizeof view->unreacted);
}

bool HostView_ControllerSet(HostView* view, ArpEngine* engine, int32_t id, double x)
{
    const bool changed = HostView_HostSet(view, engine, id, x);
    if (changed) view->unreacted[id / 64] |= uint64_t(1) << (id % 64);
    view->controllerValues[id] = x;
    view->controllerStored[id] = stored_byte(engine, id);
    return changed;
}

void HostView_ProcessSet(HostView* view, ArpEngine* engine, int32_t id, double x, uint32_t* hostChanges)
{
    bool changed = false;
    if (x == view->controllerValues[id])
    {
        view->controllerValues[id] = std::numeric_limits<double>::quiet_NaN();
        // Unchanged, it is not written again: the write would record the gate lane's mode anew.
        if (stored_byte(engine, id) != view->controllerStored[id])
        {
            const uint32_t before = engine->StoreChanges;
            Param_Set(engine, id, engine->ActiveProgram, view->controllerStored[id], 0);
            changed = engine->StoreChanges != before;
            if (changed) keep_stored_byte(view, engine, id);
            view->values[id] = Param_GetNormalizedForHost(engine, id);
        }
    }
    else
        changed = HostView_HostSet(view, engine, id, x);
    *hostChanges += changed ? 1 : 0;
    const uint64_t bit = uint64_t(1) << (id % 64);
    const bool unreacted = (view->unreacted[id / 64] & bit) != 0;
    view->unreacted[id / 64] &= ~bit;
    if (changed || unreacted) ArpEngine_OnParamChange(engine, id, 1);
}

HostViewChanges HostView_Check(HostView* view, const ArpEngine* engine)
{
    HostViewChanges found{};
    found.bank = !same_bank(view, engine);
    // The values follow the bank, the program and the chain: with all three as they were, and
    // the host's values known, nothing changed (an editor's tick looks at no value).
    if (found.bank || view->compareAll || engine->ActiveProgram != view->comparedProgram ||
        engine->ActiveChain != view->comparedChain)
    {
        // Only the parameters a host keeps a record of: the internal ones (the page a pattern
        // plays) change while it plays, and a host would read all values again each time.
        for (int32_t id = 0; id < kHostIdCount; ++id)
        {
            if (!HostParam_IsAutomatable(uint32_t(id))) continue;
            const double v = Param_GetNormalizedForHost(engine, id);
            if (v == view->values[id]) continue;
            view->values[id] = v;
            found.values = true;
        }
    }
    view->compareAll = 0;
    view->comparedProgram = engine->ActiveProgram;
    view->comparedChain = engine->ActiveChain;
    if (engine->ActiveProgram != view->program)
    {
        view->program = engine->ActiveProgram;
        found.program = true;
    }
    const uint32_t definitions = HostView_Definitions(engine);
    found.definitions = definitions != view->definitions;
    read_definitions(view, engine, definitions);
    if (found.bank) HostView_TakeBank(view, engine);
    return found;
}
