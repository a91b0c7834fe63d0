#include "shell/host_view.h"

#include "core/engine/reactions.h"
#include "core/params/param_host.h"
#include "core/params/param_store.h"

#include <algorithm>
#include <bit>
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

static_assert(std::endian::native == std::endian::little, "a word's bytes are read in memory order");

// Copies n bytes of the bank image from offset; bytes past its end read as 0.
void read_image(const ArpEngine* engine, size_t offset, uint8_t* out, size_t n)
{
    while (n > 0 && offset < kBankImageSize)
    {
        const bool first = offset < kBankImageFirstSize;
        const uint8_t* from = first ? first_span(engine) + offset : second_span(engine) + (offset - kBankImageFirstSize);
        const size_t take = std::min(n, (first ? kBankImageFirstSize : kBankImageSize) - offset);
        std::memcpy(out, from, take);
        out += take;
        offset += take;
        n -= take;
    }
    std::memset(out, 0, n);
}

// A block's fingerprint is the sum of a mix of each of its eight words, with an odd
// multiplier of the word's place. The mix is one-to-one, so a single changed word always
// changes it; words swapped or several changed do but for a chance of about 2^-64. One
// word can be taken out and put in again.
constexpr uint64_t kWordMultipliers[8] = {0x9E3779B97F4A7C15, 0xBF58476D1CE4E5B9, 0x94D049BB133111EB,
                                          0xD6E8FEB86659FD93, 0xA0761D6478BD642F, 0xE7037ED1A0B428DB,
                                          0x8EBC6AF09C88C6E3, 0x589965CC75374CC3};

uint64_t word_print(uint64_t word, size_t place)
{
    const uint64_t x = word * kWordMultipliers[place];
    return x ^ (x >> 29);
}

uint64_t block_print(const ArpEngine* engine, size_t block)
{
    const size_t start = block * kBankPrintBlock, end = start + kBankPrintBlock;
    uint8_t gathered[kBankPrintBlock];
    const uint8_t* bytes = gathered;
    // Most blocks lie whole in one span.
    if (end <= kBankImageFirstSize)
        bytes = first_span(engine) + start;
    else if (start >= kBankImageFirstSize && end <= kBankImageSize)
        bytes = second_span(engine) + (start - kBankImageFirstSize);
    else
        read_image(engine, start, gathered, kBankPrintBlock);
    uint64_t print = 0;
    for (size_t w = 0; w < kBankPrintBlock / 8; ++w)
    {
        uint64_t word;
        std::memcpy(&word, bytes + 8 * w, 8);
        print += word_print(word, w);
    }
    return print;
}

// The host is told of the bank as it is now: the prints become the bank's, in the same pass
// that finds whether any differed.
bool take_changed_bank(HostView* view, const ArpEngine* engine)
{
    bool changed = false;
    for (size_t b = 0; b < kBankPrintCount; ++b)
    {
        const uint64_t print = block_print(engine, b);
        changed |= print != view->bankPrints[b];
        view->bankPrints[b] = print;
    }
    return changed;
}

// The host's own write changed the stored byte at stored from was: the host knows of it,
// and of nothing else that changed beside it.
void keep_byte(HostView* view, const ArpEngine* engine, const int8_t* stored, int8_t was)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(stored);
    size_t offset;
    if (p >= first_span(engine) && p < first_span(engine) + kBankImageFirstSize)
        offset = size_t(p - first_span(engine));
    else if (p >= second_span(engine) && p < second_span(engine) + kSecondSpanSize)
        offset = kBankImageFirstSize + size_t(p - second_span(engine));
    else
        return;
    const size_t start = offset & ~size_t(7);
    uint8_t bytes[8];
    read_image(engine, start, bytes, 8);
    uint64_t now, before;
    std::memcpy(&now, bytes, 8);
    bytes[offset - start] = uint8_t(was);
    std::memcpy(&before, bytes, 8);
    const size_t place = (start % kBankPrintBlock) / 8;
    view->bankPrints[offset / kBankPrintBlock] += word_print(now, place) - word_print(before, place);
}

// Where the host's write of id goes, and the byte there before it.
struct StoredBefore
{
    const int8_t* stored;
    int8_t was;
};

StoredBefore stored_before(const ArpEngine* engine, int32_t id)
{
    const int8_t* stored = Param_StoredByte(engine, id, engine->ActiveProgram);
    return {stored, stored ? *stored : int8_t(0)};
}

void keep_stored_byte(HostView* view, const ArpEngine* engine, StoredBefore before)
{
    if (before.stored) keep_byte(view, engine, before.stored, before.was);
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

bool HostParam_IsReadOnly(uint32_t id)
{
    return id == uint32_t(Par::NumPrograms) || id == uint32_t(Par::NumChains);
}

bool HostParam_IsAutomatable(uint32_t id)
{
    if (!HostParam_IsRegistered(id) || HostParam_IsReadOnly(id)) return false;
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

bool HostView_DefinitionsReread(HostView* view, const ArpEngine* engine)
{
    const uint32_t definitions = HostView_Definitions(engine);
    if (definitions != view->definitions) return true;
    view->definitionsStore = engine->StoreChanges;
    view->definitionsProgram = engine->ActiveProgram;
    return false;
}

void HostView_Start(HostView* view, const ArpEngine* engine, const double* defaults)
{
    // A host starts from the defaults the infos give, until it reads the values.
    std::memcpy(view->values, defaults, sizeof view->values);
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
    for (size_t b = 0; b < kBankPrintCount; ++b)
        view->bankPrints[b] = block_print(engine, b);
}

bool HostView_HostSet(HostView* view, ArpEngine* engine, int32_t id, double x)
{
    const uint32_t before = engine->StoreChanges;
    const StoredBefore stored = stored_before(engine, id);
    Param_SetFromHost(engine, id, x);
    const bool changed = engine->StoreChanges != before;
    if (changed) keep_stored_byte(view, engine, stored);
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
            const StoredBefore stored = stored_before(engine, id);
            Param_Set(engine, id, engine->ActiveProgram, view->controllerStored[id], 0);
            changed = engine->StoreChanges != before;
            if (changed) keep_stored_byte(view, engine, stored);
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
    found.bank = take_changed_bank(view, engine);
    // The values follow the bank, the program and the chain: with all three as they were, and
    // the host's values known, nothing changed (an editor's tick looks at no value).
    if (found.bank || view->compareAll || engine->ActiveProgram != view->comparedProgram ||
        engine->ActiveChain != view->comparedChain)
    {
        // Only the parameters a host keeps a record of: the internal ones (the page a pattern
        // plays) change while it plays, and a host would read all values again each time.
        for (int32_t id = 0; id < kHostIdCount; ++id)
        {
            if (!HostParam_IsAutomatable(uint32_t(id)) && !HostParam_IsReadOnly(uint32_t(id))) continue;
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
    return found;
}
