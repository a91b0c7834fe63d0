// Host parameters, value texts, normalisation, units and the program list.
#include "shell_fixture.h"

#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"

#include <cstring>

using namespace shelltest;

namespace
{

// A refused call gives "<false>", so a test can compare a refusal like any other text.
std::string Text(Plugin& p, ParamID id, double x)
{
    String128 t{};
    if (p.controller->getParamStringByValue(id, x, t) != kResultOk) return "<false>";
    return ToUtf8(t);
}

// The engine's own text, against which the host's is checked. The value counts from the lower end
// of the range and is not the plain value: Swing, which runs from -50 to 50, takes 70 for +20.
std::string Formatted(Plugin& p, int32_t id, int32_t value)
{
    char t[kParamTextLength];
    Param_FormatValue(p.plug->ArpEngine, id, t, value);
    return t;
}

} // namespace

// Regression: the text was computed in double precision from a value the host had read as a
// widened float, so Swing +20 read "+19" and Master transpose 0 read "-1"; and with the
// registered range where the engine's differs (Cur_Chain, a gate lane holding channels).
TEST(HostParams, TheTextOfTheValueTheHostReadIsTheTextOfTheStoredValue)
{
    Plugin p;
    ArpEngine* e = p.plug->ArpEngine;
    for (int32_t id = 1; id <= Par::HostLast; ++id)
    {
        const ParamDef& d = Param_GetDef(id);
        if (d.max < 1 || d.kind == ParamKind_BitMask || id == Par::PatchVerProg || id == Par::NumPrograms ||
            (id >= Par::ChainInitFlag && id < Par::ChainProg1 + kChainSlots) ||
            (id >= Par::MetaChain1 && id <= Par::RefLoopBeats))
            continue; // no storage while no chain plays, or none at all
        // This range follows the engine's present state and can differ from the registered one in
        // d, so the loop has to walk this one to reach just the values that can be stored now.
        const ParamDef dx = Param_GetDefEx(e, id);
        for (int32_t v = dx.min; v <= dx.max; v += dx.step)
        {
            // Does the round trip a host does: store, read the normalised value, ask for its text.
            // The expected text is built from the value read back and not from v, so it holds even
            // where the store changes v.
            Param_Set(e, id, e->ActiveProgram, v, 1);
            const int32_t stored = Param_Get(e, id, e->ActiveProgram, 1);
            const double x = p.controller->getParamNormalized(ParamID(id));
            ASSERT_EQ(Text(p, ParamID(id), x), Formatted(p, id, stored - dx.min)) << id << " = " << v;
        }
    }
}

TEST(HostParams, RegistrationListsPresetThenEveryDefinedIndexInOrder)
{
    Plugin p;
    ASSERT_EQ(p.controller->getParameterCount(), 469);
    struct Row
    {
        int32 position;
        ParamID id;
        const char* title;
        int32 flags;
        int32 steps;
    };
    // Position and ID drift apart where IDs are left out. Preset takes position 0, so ID 1 is at
    // position 2; ID 6 is missing, so ID 7 is at position 7. By position 468 the ID is 511, which
    // makes 44 IDs left out in all.
    const Row rows[] = {
        {0, kPresetParamId, "Preset", ParameterInfo::kIsProgramChange, 127},
        // Steps only for a toggle: a host may keep a stepped value as a whole number of x.
        {1, 0, "PatchVer", 0, 0},
        {2, 1, "MIDI In Channel", ParameterInfo::kCanAutomate, 0},
        // The bank's sizes: a host reads them and never writes them.
        {7, 7, "NumPrograms", ParameterInfo::kIsReadOnly, 0},
        {10, 10, "Num. chains", ParameterInfo::kIsReadOnly, 0},
        {37, 43, "Latch", ParameterInfo::kCanAutomate, 1},
        {468, 511, "GateStep_64", ParameterInfo::kCanAutomate, 0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.title);
        ParameterInfo info{};
        ASSERT_EQ(p.controller->getParameterInfo(r.position, info), kResultOk);
        EXPECT_EQ(info.id, r.id);
        EXPECT_EQ(ToUtf8(info.title), r.title);
        EXPECT_EQ(info.flags, r.flags);
        EXPECT_EQ(info.stepCount, r.steps);
        EXPECT_EQ(info.unitId, kRootUnitId);
    }
    ParameterInfo info{};
    p.controller->getParameterInfo(2, info);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.5 / 17.0); // default -1 of -1..15
    // Positions run from 0 to 468, so 469 is the first one past the end.
    EXPECT_NE(p.controller->getParameterInfo(469, info), kResultOk);

    int automatable = 0, readOnly = 0;
    for (int32 i = 0; i < 469; ++i)
    {
        p.controller->getParameterInfo(i, info);
        // IDs left out of the list must not turn up at any position, and from 950 on only the
        // preset parameter may.
        EXPECT_TRUE(info.id != 6 && info.id != 25 && info.id != 512 &&
                    (info.id < 950 || info.id == kPresetParamId))
            << info.id;
        automatable += (info.flags & ParameterInfo::kCanAutomate) ? 1 : 0;
        readOnly += (info.flags & ParameterInfo::kIsReadOnly) ? 1 : 0;
    }
    // The two read-only entries are the bank sizes in the rows above. With the 460 automatable
    // ones that leaves 7 of 469 with neither flag, Preset and PatchVer among them.
    EXPECT_EQ(automatable, 460);
    EXPECT_EQ(readOnly, 2);
}

TEST(HostParams, UnitsComeFromTheDefinition)
{
    Plugin p;
    // Searches by ID, because a position is not an ID. The FAIL after the loop keeps the test from
    // passing when Swing is not in the list.
    for (int32 i = 0; i < 469; ++i)
    {
        ParameterInfo info{};
        p.controller->getParameterInfo(i, info);
        if (info.id == ParamID(Par::Swing))
        {
            EXPECT_EQ(ToUtf8(info.units), "%");
            return;
        }
    }
    FAIL() << "Swing not registered";
}

TEST(HostParams, ValueTextsUseTheSystemsNormalisation)
{
    Plugin p;
    // Sync has 13 values, and x picks one by cutting off x * 13: 0.5 gives 6.5 and so 6. At 1.0
    // the product is 13, one too many, and the last value, 12, is meant.
    EXPECT_EQ(Text(p, Par::Sync, 0.5), Formatted(p, Par::Sync, 6));
    EXPECT_EQ(Text(p, Par::Sync, 1.0), Formatted(p, Par::Sync, 12));
    EXPECT_EQ(Text(p, Par::Sync, 0.0), Formatted(p, Par::Sync, 0));
    // Guards the comparisons above, which would also hold if the formatter gave one text for every
    // value.
    EXPECT_NE(Text(p, Par::Sync, 0.5), Text(p, Par::Sync, 0.0));
    EXPECT_EQ(Text(p, kPresetParamId, 0.5), "<false>");
    EXPECT_EQ(Text(p, 6, 0.5), "<false>");
    EXPECT_EQ(Text(p, 952, 0.5), "<false>");

    Param_Set(p.plug->ArpEngine, Par::Sync, p.plug->ArpEngine->ActiveProgram, 12, 0);
    // The way back gives the middle of the value's slot, (12 + 0.5) / 13, so a small rounding
    // error in the host still lands on the same value. Swing's 0 is the 51st of 101 values and
    // gives 50.5 / 101 in the same way.
    EXPECT_DOUBLE_EQ(p.controller->getParamNormalized(Par::Sync), 12.5 / 13.0);
    EXPECT_DOUBLE_EQ(p.controller->plainParamToNormalized(Par::Swing, 0.0), 50.5 / 101.0);
    EXPECT_DOUBLE_EQ(p.controller->normalizedParamToPlain(Par::Swing, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(p.controller->plainParamToNormalized(kPresetParamId, 7.0), 7.5 / 128.0);
    EXPECT_DOUBLE_EQ(p.controller->normalizedParamToPlain(kPresetParamId, 7.5 / 128.0), 7.0);
    EXPECT_DOUBLE_EQ(p.controller->plainParamToNormalized(6, 3.0), 3.0); // no parameter: unchanged
}

TEST(HostParams, BitMaskLaneTextsShowWhatSettingTheValueWouldStore)
{
    Plugin p;
    int32_t step = Lane_StepIndex(Lane_Octave, 0);
    const ParamDef& d = Param_GetDef(step);
    ASSERT_EQ(d.kind, ParamKind_BitMask);
    // The middle of the third slot, which is offset 2 from the lower end.
    double x = 2.5 / double(d.max - d.min + 1);
    // The text is taken before the value is set, so it cannot simply be read from the store.
    // Formatted is then called with -1, which stands for the stored value and not for an offset.
    std::string shown = Text(p, ParamID(step), x);
    p.controller->setParamNormalized(ParamID(step), x);
    EXPECT_EQ(shown, Formatted(p, step, -1));
}

TEST(HostParams, PresetIsAProgramChangeParameterTheControllerDoesNotSet)
{
    Plugin p;
    EXPECT_EQ(p.controller->setParamNormalized(kPresetParamId, 0.3), kResultFalse);
    EXPECT_EQ(p.controller->setParamNormalized(576, 0.3), kResultFalse);
    // getParamNormalized has no result code to refuse with, so an ID without a parameter reads as
    // 0.
    EXPECT_DOUBLE_EQ(p.controller->getParamNormalized(576), 0.0);
    // It reads back the current program, so a host that echoes it changes nothing.
    EXPECT_DOUBLE_EQ(p.controller->getParamNormalized(kPresetParamId),
                     (p.plug->ArpEngine->ActiveProgram + 0.5) / 128.0);
}

TEST(HostParams, SetParamNormalizedStoresTheValueAndRunsNoReaction)
{
    Plugin p;
    host::ComponentHandler handler;
    p.controller->setComponentHandler(&handler);
    EXPECT_EQ(p.controller->setParamNormalized(Par::Swing, 0.8), kResultOk);
    // 0.8 * 101 is 80.8, so offset 80 from -50, which is 30.
    EXPECT_EQ(Param_Get(p.plug->ArpEngine, Par::Swing, p.plug->ArpEngine->ActiveProgram, 1), 30);
    // The value came from the host, so nothing may be reported back to it, and no MIDI may be
    // queued.
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(MidiOutQueue_Count(&p.plug->mMidiOut), 0);
    // The handler is declared after the plug-in and is destroyed first, so it has to be detached
    // here.
    p.controller->setComponentHandler(nullptr);
}

TEST(HostParams, CurChainConvertsByTheChainsThereAreAndIsAToggleWithOneChain)
{
    Plugin p;
    int32 position = -1;
    for (int32 i = 0; i < 469 && position < 0; ++i)
    {
        ParameterInfo info{};
        p.controller->getParameterInfo(i, info);
        if (info.id == ParamID(Par::CurChain)) position = i;
    }
    ASSERT_GE(position, 0) << "Cur_Chain not registered";
    for (int8_t chains : {1, 8, 16})
    {
        // The range runs from -1 to chains - 1. One chain leaves two values, -1 and 0, hence one
        // step; 8 chains give -1 to 7, and the step count is 0. The information is asked for again
        // in each round because it changes with this byte.
        p.plug->ArpEngine->BankParams[Par::NumChains] = chains;
        ParameterInfo info{};
        p.controller->getParameterInfo(position, info);
        EXPECT_EQ(info.stepCount, chains == 1 ? 1 : 0) << int(chains);
        EXPECT_DOUBLE_EQ(p.controller->normalizedParamToPlain(info.id, 0.0), -1.0);
        EXPECT_DOUBLE_EQ(p.controller->normalizedParamToPlain(info.id, 1.0), chains - 1.0);
    }
}

TEST(Units, OneRootUnitAndTheFactoryPresetsList)
{
    Plugin p;
    EXPECT_EQ(p.units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(p.units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(ToUtf8(unit.name), "Root Unit");
    EXPECT_EQ(unit.programListId, kNoProgramListId);
    EXPECT_EQ(p.units->getUnitInfo(1, unit), kResultFalse);

    // The count is 0 and the root unit names no list, yet index 0 still answers with the presets.
    // The list's ID is that of the preset parameter, and getProgramName below takes the same ID.
    EXPECT_EQ(p.units->getProgramListCount(), 0);
    ProgramListInfo list{};
    ASSERT_EQ(p.units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, ProgramListID(kPresetParamId));
    EXPECT_EQ(ToUtf8(list.name), "Factory Presets");
    EXPECT_EQ(list.programCount, 128);
    EXPECT_EQ(p.units->getProgramListInfo(1, list), kResultFalse);
    EXPECT_EQ(p.units->getSelectedUnit(), kRootUnitId);
    EXPECT_EQ(p.units->selectUnit(0), kNotImplemented);
    String128 name{};
    EXPECT_EQ(p.units->getProgramInfo(kPresetParamId, 0, "x", name), kNotImplemented);
    EXPECT_EQ(p.units->hasProgramPitchNames(kPresetParamId, 0), kNotImplemented);
}

TEST(Units, ProgramNamesComeFromTheBank)
{
    Plugin p;
    std::snprintf(p.plug->ArpEngine->ProgNamesPtr[5], kNameLength, "Sixth \xE9");
    String128 name{};
    ASSERT_EQ(p.units->getProgramName(kPresetParamId, 5, name), kResultOk);
    // Compares only the ASCII part, since the seventh character takes two bytes in UTF-8. As a
    // signed char, 0xE9 is negative, and widening it directly would give 0xFFE9.
    EXPECT_EQ(ToUtf8(name).substr(0, 6), "Sixth ");
    EXPECT_EQ(name[6], char16(0xE9)); // Latin-1, not sign-extended
    // An index outside the bank succeeds with an empty name, while an unknown list ID is refused.
    // The buffer still holds the sixth program's name, so the zero shows that it was overwritten.
    ASSERT_EQ(p.units->getProgramName(kPresetParamId, 128, name), kResultOk);
    EXPECT_EQ(name[0], 0);
    ASSERT_EQ(p.units->getProgramName(kPresetParamId, -1, name), kResultOk);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(p.units->getProgramName(1234, 0, name), kResultFalse);
}

TEST(HostText, ALongTextArrivesAsItsFirst127Characters)
{
    std::string text(200, 'a');
    // Index 126 is the last character that fits: String128 has 128 units, and the last is the
    // terminator. out starts uninitialised, so Text_ToHost has to write that zero itself.
    text[126] = 'z';
    String128 out;
    Text_ToHost(text.c_str(), out);
    EXPECT_EQ(ToUtf8(out).size(), 127u);
    EXPECT_EQ(out[126], char16('z'));
    EXPECT_EQ(out[127], 0);
}

// A host sets a lane's mode and a channel of the lane on its controller, then sends both with
// one block: each stores what the controller stored, after the mode's reaction.
TEST(HostParams, ValuesSetOnTheControllerAndSentWithOneBlockKeepTheConversionOfTheirMoment)
{
    Plugin p;
    p.Start();
    ArpEngine* e = p.plug->ArpEngine;
    host::ParamChanges changes;
    // Converts with the range in force at the moment of the call, so the order of the four calls
    // below matters: the gate step is converted after its lane's mode has changed, the octave step
    // before PolyOctave has.
    const auto set = [&](ParamID id, double plain)
    {
        const double x = p.controller->plainParamToNormalized(id, plain);
        p.controller->setParamNormalized(id, x);
        changes.Add(id, 0, x);
    };
    const int32_t gate = Lane_StepIndex(Lane_Gate, 0), octave = Lane_StepIndex(Lane_Octave, 1);
    set(Par::GateLaneMode, 1);
    set(ParamID(gate), 12);
    set(ParamID(octave), 0); // the octave "-" as one value
    set(Par::PolyOctave, 1);
    p.Process(512, nullptr, nullptr, &changes);
    EXPECT_EQ(Param_Get(e, gate, e->ActiveProgram, 1), 12);
    // The octave step was given as a single value, but after PolyOctave's reaction it is stored as
    // a mask with only bit 3 set, which is 8.
    EXPECT_EQ(Param_Get(e, octave, e->ActiveProgram, 0), 1 << 3);
    EXPECT_EQ(Param_Get(e, Par::PolyOctave, e->ActiveProgram, 0), 1);
}

// The controller's write recorded the mode before it; the processing call's write of the same
// mode recorded it again, and the reaction saw no change: the old gate values stayed, read as
// channels.
TEST(HostParams, ARegressionTheGateLaneModeSetOnTheControllerAndThenProcessedClearsTheLane)
{
    Plugin p;
    p.Start();
    ArpEngine* e = p.plug->ArpEngine;
    const int32_t gate = Lane_StepIndex(Lane_Gate, 4);
    // A gate value from before the mode change; it has to be 0 at the end, or it would be read as
    // channel 3.
    Param_Set(e, gate, e->ActiveProgram, 3, 0);
    const double x = p.controller->plainParamToNormalized(Par::GateLaneMode, 1);
    p.controller->setParamNormalized(Par::GateLaneMode, x);
    host::ParamChanges changes;
    changes.Add(Par::GateLaneMode, 0, x);
    p.Process(512, nullptr, nullptr, &changes);
    EXPECT_EQ(Param_Get(e, Par::GateLaneMode, e->ActiveProgram, 0), 1);
    EXPECT_EQ(Param_Get(e, gate, e->ActiveProgram, 1), 0);
}

// Values a host gave its controller before it restored its state must not act on the bank the
// state brought: the mode's reaction would clear the loaded lane.
TEST(HostParams, ARestoredStateSupersedesWhatTheControllerStoredBeforeIt)
{
    Plugin source;
    ArpEngine* s = source.plug->ArpEngine;
    // The mode is stored before the step, because the range of a gate step depends on it.
    Param_Set(s, Par::GateLaneMode, s->ActiveProgram, 1, 0);
    const int32_t gate = Lane_StepIndex(Lane_Gate, 2);
    Param_Set(s, gate, s->ActiveProgram, 9, 0);
    host::MemoryStream state(source.SaveState());

    Plugin p;
    p.Start();
    ArpEngine* e = p.plug->ArpEngine;
    const double x = p.controller->plainParamToNormalized(Par::GateLaneMode, 1);
    p.controller->setParamNormalized(Par::GateLaneMode, x); // on the bank before the state
    ASSERT_EQ(p.component->setState(&state), kResultOk);
    host::ParamChanges changes;
    // The block repeats the value the controller was given before the restore. The loaded bank
    // already has this mode, so it must count as no change and leave the step at 9.
    changes.Add(Par::GateLaneMode, 0, x);
    p.Process(512, nullptr, nullptr, &changes);
    EXPECT_EQ(Param_Get(e, gate, e->ActiveProgram, 1), 9);
    // Comparing the whole saved states also finds a change in any other saved part of the bank,
    // which the single step above would not show.
    EXPECT_EQ(p.SaveState(), source.SaveState());
}
