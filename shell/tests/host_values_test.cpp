// The one conversion between values and the host's normalised form, as a host meets it
// through the controller: every host parameter, every value it can hold, under every
// definition the store can use (the chain count, the gate lane as channels, coarse velocity,
// the bit-mask lanes in both modes).
#include "shell_fixture.h"

#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"

#include <cmath>
#include <cstdio>
#include <map>

using namespace shelltest;

namespace
{

// The engine's state a case runs under: switches of the current program and bank values.
struct Definitions
{
    const char* what;
    int8_t chains;      // Num. chains
    int8_t activeChain; // -1 none
    int8_t fineVelocity;
    int8_t gateMode;
    int8_t polyOctave;
    int8_t polyKeySelect;
};

const Definitions kDefinitions[] = {
    {"the factory bank's program", 8, -1, 1, 0, 0, 0},
    {"one chain, coarse velocity", 1, -1, 0, 0, 0, 0},
    {"fifteen chains, chain 3 playing", 15, 3, 1, 0, 0, 0},
    {"sixteen chains, the gate lane as channels", 16, -1, 1, 1, 0, 0},
    {"polyphonic octave and key select lanes", 8, -1, 1, 0, 1, 1},
    {"everything switched", 16, 15, 0, 1, 1, 1},
};

// Rounded to 6 significant digits: to the nearest, down and up.
double Round6(double x, int direction)
{
    if (x <= 0.0) return x;
    const double unit = std::pow(10.0, std::floor(std::log10(x)) - 5.0);
    const double scaled = x / unit;
    const double r =
        direction < 0 ? std::floor(scaled) : (direction > 0 ? std::ceil(scaled) : std::round(scaled));
    return r * unit;
}

struct HostValues
{
    Plugin p;
    ArpEngine* e = p.plug->ArpEngine;
    std::map<ParamID, int32> position;

    HostValues()
    {
        for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            p.controller->getParameterInfo(i, info);
            position[info.id] = i;
        }
    }

    void Use(const Definitions& d)
    {
        const int32_t program = e->ActiveProgram;
        Param_Set(e, Par::NumChains, program, d.chains, 0);
        Param_Set(e, Par::FineVelocity, program, d.fineVelocity, 0);
        Param_Set(e, Par::GateLaneMode, program, d.gateMode, 0);
        Param_Set(e, Par::PolyOctave, program, d.polyOctave, 0);
        Param_Set(e, Par::PolyKeySelect, program, d.polyKeySelect, 0);
        e->ActiveChain = d.activeChain;
    }

    ParameterInfo Info(ParamID id)
    {
        ParameterInfo info{};
        EXPECT_EQ(p.controller->getParameterInfo(position.at(id), info), kResultOk);
        return info;
    }
    double ToPlain(ParamID id, double x) { return p.controller->normalizedParamToPlain(id, x); }
    std::string Text(ParamID id, double x)
    {
        String128 t{};
        EXPECT_EQ(p.controller->getParamStringByValue(id, x, t), kResultOk);
        return ToUtf8(t);
    }
    // Sets x as a host does; true when a stored byte changed. The bank's sizes refuse it.
    bool HostSets(ParamID id, double x)
    {
        const uint32_t before = e->StoreChanges;
        EXPECT_EQ(p.controller->setParamNormalized(id, x), HostParam_IsReadOnly(id) ? kResultFalse : kResultOk);
        return e->StoreChanges != before;
    }
    int32_t Raw(int32_t id)
    {
        return id == Par::NumPrograms ? e->BankParams[id] : Param_Get(e, id, e->ActiveProgram, 0);
    }
};

bool Polyphonic(const ArpEngine* e, int32_t id)
{
    return Param_IsPolyphonicStep(e, id, e->ActiveProgram);
}

// The values a parameter holds under the definitions in force, and how each is stored.
struct Values
{
    int32_t min, max;
    bool rawMask;
};

Values ValuesOf(const ArpEngine* e, int32_t id)
{
    if (Polyphonic(e, id)) return {0, 127, true};
    const ParamDef d = Param_GetDefEx(e, id);
    return {d.min, d.max, false};
}

// A parameter the store keeps a byte for under these definitions, so that a value set can
// be read back.
bool Stored(const ArpEngine* e, int32_t id)
{
    return id != Par::PatchVer && id != Par::PatchVerProg && Param_StoredByte(e, id, e->ActiveProgram);
}

// Every host parameter under every set of definitions.
template <class Fn> void EachParameter(HostValues& h, Fn&& fn)
{
    for (const Definitions& d : kDefinitions)
    {
        h.Use(d);
        for (int32_t id = 0; id <= Par::HostLast; ++id)
            if (h.position.count(ParamID(id))) fn(d, id);
    }
}

} // namespace

TEST(HostValues, EveryValueOfEveryParameterSurvivesEveryWayAHostKeepsIt)
{
    HostValues h;
    EachParameter(
        h,
        [&](const Definitions& d, int32_t id)
        {
            if (!Stored(h.e, id)) return;
            const Values vs = ValuesOf(h.e, id);
            const int32_t n = vs.max - vs.min + 1;
            const int32_t saved = h.Raw(id);
            const int32 steps = h.Info(ParamID(id)).stepCount;
            for (int32_t v = vs.min; v <= vs.max; ++v)
            {
                Param_Set(h.e, id, h.e->ActiveProgram, v,
                          Param_GetDef(id).kind == ParamKind_BitMask && !vs.rawMask);
                const bool raw = vs.rawMask || id == Par::NumPrograms;
                const int32_t held = raw ? h.Raw(id) : Param_Get(h.e, id, h.e->ActiveProgram, 1);
                if (held != v) continue; // coarse velocity holds its grid only
                SCOPED_TRACE(std::string(d.what) + ": " + std::to_string(id) + " = " + std::to_string(v));

                const double x = h.p.controller->getParamNormalized(ParamID(id));
                // The centre of v's interval: well away from both edges.
                ASSERT_NEAR(x * n, (v - vs.min) + 0.5, 1e-9);
                ASSERT_EQ(h.ToPlain(ParamID(id), x), v);
                ASSERT_EQ(h.p.controller->plainParamToNormalized(ParamID(id), v), x);

                // A host that keeps a stepped value as a whole number of x keeps only toggles.
                ASSERT_EQ(steps, n == 2 ? 1 : 0);
                std::vector<double> kept = {x, double(float(x)), Round6(x, 0), Round6(x, -1), Round6(x, 1)};
                if (steps == 1) kept.push_back(x >= 0.5 ? 1.0 : 0.0);
                for (double k : kept)
                {
                    ASSERT_EQ(h.ToPlain(ParamID(id), k), v) << k;
                    ASSERT_FALSE(h.HostSets(ParamID(id), k)) << k;
                }

                const std::string text = h.Text(ParamID(id), x);
                double back = -1.0;
                String128 wide;
                Text_ToHost(text.c_str(), wide);
                ASSERT_EQ(h.p.controller->getParamValueByString(ParamID(id), wide, back), kResultOk) << text;
                ASSERT_EQ(h.ToPlain(ParamID(id), back), v) << text;
            }
            Param_Set(h.e, id, h.e->ActiveProgram, saved, 0);
        });
}

// The infos give no grid but a toggle's; a host that laid a grid of n - 1 steps over n values
// (as projects saved with earlier infos hold) still reads and stores the value it counts.
TEST(HostValues, EveryPointOfAHostsStepGridReadsAndStoresAsTheValueItCounts)
{
    HostValues h;
    EachParameter(
        h,
        [&](const Definitions& d, int32_t id)
        {
            if (Param_GetDef(id).kind == ParamKind_BitMask)
            {
                EXPECT_EQ(h.Info(ParamID(id)).stepCount, 0) << id; // no grid may snap a mask away
                return;
            }
            const Values vs = ValuesOf(h.e, id);
            const int32 steps = vs.max - vs.min;
            ASSERT_EQ(h.Info(ParamID(id)).stepCount, steps == 1 ? 1 : 0) << d.what << ": " << id;
            const bool coarse = Param_GetDefEx(h.e, id).step == 16;
            const int32_t saved = h.Raw(id);
            for (int32_t k = 0; k <= steps; ++k)
            {
                const double x = double(k) / steps;
                const int32_t want = coarse ? std::min((vs.min + k + 8) & ~15, 127) : vs.min + k;
                ASSERT_EQ(h.ToPlain(ParamID(id), x), want) << d.what << ": " << id << " at " << k;
                if (!Stored(h.e, id)) continue;
                const double held = h.ToPlain(ParamID(id), h.p.controller->getParamNormalized(ParamID(id)));
                h.HostSets(ParamID(id), x);
                // The bank's sizes keep what the bank holds.
                ASSERT_EQ(h.ToPlain(ParamID(id), h.p.controller->getParamNormalized(ParamID(id))),
                          HostParam_IsReadOnly(ParamID(id)) ? held : double(want))
                    << d.what << ": " << id << " at " << k;
            }
            Param_Set(h.e, id, h.e->ActiveProgram, saved, 0);
        });
}

TEST(HostValues, TextsAreTheEditorsTextsAndAPolyphonicMaskNamesEachOfItsValues)
{
    HostValues h;
    EachParameter(h,
                  [&](const Definitions& d, int32_t id)
                  {
                      const Values vs = ValuesOf(h.e, id);
                      const bool mask = Param_GetDef(id).kind == ParamKind_BitMask;
                      const bool coarse = Param_GetDefEx(h.e, id).step == 16;
                      for (int32_t v = vs.min; v <= vs.max; ++v)
                      {
                          const double x = h.p.controller->plainParamToNormalized(ParamID(id), v);
                          char cell[kParamTextLength];
                          // The text of the value x stores: coarse velocity keeps its grid.
                          const int32_t kept = coarse ? std::min((v + 8) & ~15, 127) : v;
                          const int32_t shown = mask ? (vs.rawMask ? v : 1 << (v - vs.min)) : kept - vs.min;
                          Param_FormatValue(h.e, id, cell, shown);
                          const bool severalBits = mask && __builtin_popcount(unsigned(shown)) > 1;
                          if (!severalBits)
                          {
                              EXPECT_EQ(h.Text(ParamID(id), x), cell) << d.what << ": " << id << " = " << v;
                              continue;
                          }
                          // "Rt*" in a cell; for the host every value by name.
                          std::string names;
                          for (int32_t b = 0; b < 8; ++b)
                              if (shown & (1 << b))
                              {
                                  Param_FormatValue(h.e, id, cell, 1 << b);
                                  if (!names.empty()) names += ',';
                                  names += cell;
                              }
                          EXPECT_EQ(h.Text(ParamID(id), x), names) << d.what << ": " << id << " = " << v;
                      }
                  });
    // A unit or blanks a host shows with the text read back too; a number is a plain value.
    double x = 0.0;
    String128 wide;
    Text_ToHost(" 25 % ", wide);
    ASSERT_EQ(h.p.controller->getParamValueByString(Par::Swing, wide, x), kResultOk);
    EXPECT_EQ(h.ToPlain(Par::Swing, x), 25.0);
    Text_ToHost("5", wide);
    ASSERT_EQ(h.p.controller->getParamValueByString(Par::Sync, wide, x), kResultOk);
    EXPECT_EQ(h.ToPlain(Par::Sync, x), 5.0);
    Text_ToHost("half a bar", wide);
    EXPECT_EQ(h.p.controller->getParamValueByString(Par::Sync, wide, x), kResultFalse);
    EXPECT_EQ(h.p.controller->getParamValueByString(kPresetParamId, wide, x), kResultFalse);
}

TEST(HostValues, EachDefaultReadsBackAsTheDefaultOfTheDefinitionsInForce)
{
    HostValues h;
    EachParameter(h,
                  [&](const Definitions& d, int32_t id)
                  {
                      const ParamDef def = Param_GetDefEx(h.e, id);
                      const int32_t want = Polyphonic(h.e, id) ? 1 << (def.def - def.min) : def.def;
                      EXPECT_EQ(h.ToPlain(ParamID(id), h.Info(ParamID(id)).defaultNormalizedValue), want)
                          << d.what << ": " << id;
                  });
}

// Projects saved before kept (v - min) / n in single precision, and some hosts kept that to
// 6 digits: a third of them lay a hair below the lower edge of v's interval.
TEST(HostValues, ValuesProjectsSavedBeforeStillReadAsTheirValues)
{
    HostValues h;
    h.Use(kDefinitions[0]);
    for (int32_t id = 0; id <= Par::HostLast; ++id)
    {
        if (!h.position.count(ParamID(id))) continue;
        const Values vs = ValuesOf(h.e, id);
        const int32_t n = vs.max - vs.min + 1;
        for (int32_t v = vs.min; v <= vs.max; ++v)
        {
            const float old = float(v - vs.min) / float(n);
            for (double x : {double(old), Round6(old, 0), Round6(old, -1)})
                ASSERT_EQ(h.ToPlain(ParamID(id), x), v) << id << " = " << v << " from " << x;
        }
    }
    for (int32_t program = 0; program < kProgramCount; ++program)
        ASSERT_EQ(h.ToPlain(kPresetParamId, program / 128.0), program);
}

TEST(HostValues, PresetChoosesEachProgramFromItsValueItsGridAndItsPlainNumber)
{
    HostValues h;
    const ParameterInfo info = h.Info(kPresetParamId);
    ASSERT_EQ(info.stepCount, kProgramCount - 1);
    EXPECT_EQ(h.ToPlain(kPresetParamId, info.defaultNormalizedValue), 0.0);
    for (int32_t program = 0; program < kProgramCount; ++program)
    {
        const double x = h.p.controller->plainParamToNormalized(kPresetParamId, program);
        for (double k : {x, Round6(x, -1), Round6(x, 1), std::round(x * info.stepCount) / info.stepCount,
                         double(program) / info.stepCount})
            ASSERT_EQ(h.ToPlain(kPresetParamId, k), program) << k;
    }
}

// The SDK's range objects turned x into min + x (max - min), the store (v - min) / (max - min
// + 1): a host's trip through its plain values lowered most values by one step.
TEST(HostValues, ARegressionAHostsTripThroughPlainValuesNoLongerLowersAValue)
{
    HostValues h;
    struct Row
    {
        ParamID id;
        int32_t value;
    } rows[] = {
        {Par::MidiOutChannel, 1}, {Par::Steps, 14}, {Par::Gate, 91}, {Par::Swing, 0}, {Par::ArpMode, 1}};
    for (const Row& r : rows)
    {
        ASSERT_EQ(
            h.p.controller->setParamNormalized(r.id, h.p.controller->plainParamToNormalized(r.id, r.value)),
            kResultOk);
        for (int trip = 0; trip < 3; ++trip)
        {
            const double plain = h.ToPlain(r.id, h.p.controller->getParamNormalized(r.id));
            EXPECT_EQ(plain, r.value) << r.id;
            h.p.controller->setParamNormalized(r.id, h.p.controller->plainParamToNormalized(r.id, plain));
        }
        EXPECT_EQ(Param_Get(h.e, int32_t(r.id), h.e->ActiveProgram, 1), r.value) << r.id;
    }
}
