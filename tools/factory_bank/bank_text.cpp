/*
 * Turns a bank's text of [bank], [chain N] and [program N] sections into engine state, one line at
 * a time, and stops at the first error with its line number. A header picks the section and points
 * the engine's active chain or program at it; the "name = value" lines below are then looked up
 * among that section's parameters, turned from shown text to a number, written through the
 * parameter store and read back. Programs must come before the chains that use them. The text
 * overwrites just what it names, so defaults have to be set beforehand for the rest to be known.
 */
#include "tools/factory_bank/bank_text.h"

#include "core/engine/arp_engine.h"
#include "core/params/param_def.h"
#include "core/params/param_store.h"
#include "core/params/param_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace
{

// None holds before the first header and again once a program has passed its closing check; a
// value line met in that state is refused.
enum class Section
{
    None,
    Bank,
    Chain,
    Program,
};

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Empty parts between separators are kept, but getline yields nothing after a final one: "1,3" and
// "1,3," both give two parts, and an empty string gives none.
std::vector<std::string> split(const std::string& s, char by)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, by))
        parts.push_back(trim(part));
    return parts;
}

std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Accepts a whole decimal number from -1000 to 1000 and leaves *out alone otherwise. Trailing
// characters fail the test on end, and a number too big for long comes back from strtol as its
// limit, which the range test refuses.
bool parse_int(const std::string& s, int32_t* out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != 0 || v < -1000 || v > 1000) return false;
    *out = int32_t(v);
    return true;
}

// Decides which section may name a parameter, so a program parameter written under [bank] is
// reported as unknown instead of being stored. Parameters whose maximum is below 1 can't be named
// anywhere, nor can PatchVerProg itself, since the ranges start above it.
bool stored_in(Section section, int32_t index)
{
    const ParamDef& d = Param_GetDef(index);
    if (d.max < 1) return false;
    switch (section)
    {
    case Section::Bank:
        return (index >= 1 && index < 20) ||
               (index > Par::PatchVerProg && index <= Par::RotateInputKeys && d.group != ParamGroup_Program);
    case Section::Chain:
        return (index >= Par::ChainInitFlag && index <= Par::NextChain) ||
               (index >= Par::ChainProg1 && index < Par::ChainProg1 + kChainSlots);
    case Section::Program:
        return index > Par::PatchVerProg && index <= Par::RotateInputKeys && d.group == ParamGroup_Program;
    default:
        return false;
    }
}

int32_t find_param(Section section, const std::string& name)
{
    for (int32_t i = 0; i < 128; ++i)
        if (stored_in(section, i) && name == Param_GetDef(i).name) return i;
    return -1;
}

// The lane a row name gives; "ChanStep_" is the gate lane holding channels.
int32_t find_lane(const std::string& name)
{
    if (name == "ChanStep_") return Lane_Gate;
    // The name of a lane's first step stands for the whole row; a row is not addressed step by
    // step.
    for (int32_t lane = 0; lane < Lane_Count; ++lane)
        if (name == Param_GetDef(Lane_StepIndex(lane, 0)).name) return lane;
    return -1;
}

// The value of one value text of index as the editor would show it, or a number where the
// editor shows numbers.
bool parse_value(const ArpEngine* engine, int32_t index, const std::string& text, int32_t* value)
{
    // The definition is asked for with the engine, unlike the plain Param_GetDef used elsewhere
    // here, so the range tried is the one that call gives for the engine's current state.
    const ParamDef d = Param_GetDefEx(engine, index);
    char shown[kParamTextLength];
    // k counts up from the minimum, not from zero: with a minimum of -12, a match at k = 7 gives
    // -5. The match is exact, including case, and the first one wins, so a shown text takes
    // precedence over reading the same characters as a number.
    for (int32_t k = 0; k <= d.max - d.min; ++k)
    {
        Param_GetValueText(engine, index, shown, k, 0);
        if (text == shown)
        {
            *value = d.min + k;
            return true;
        }
    }
    int32_t v;
    if (d.valueList == ValueList_Number && parse_int(text, &v) && v >= d.min && v <= d.max)
    {
        *value = v;
        return true;
    }
    return false;
}

// Keeps the state between lines: current section, current program, how far each lane is filled and
// which headers have been seen. Call line() for each line in order and stop when it returns false,
// then finish() once, or the last program goes unchecked. The engine and error string are borrowed
// and must outlive the reader.
class Reader
{
  public:
    Reader(ArpEngine* engine, std::string* error) : engine_(engine), error_(error) {}

    bool line(int32_t number, const std::string& raw)
    {
        number_ = number;
        // A '#' starts a comment wherever it stands, so neither a name nor a value can contain
        // one.
        std::string text = trim(raw.substr(0, raw.find('#')));
        if (text.empty()) return true;
        if (text[0] == '[') return header(text);
        // The first '=' splits the line, so a value may contain further ones but a name may not.
        size_t eq = text.find('=');
        if (eq == std::string::npos) return fail("expected \"name = value\"");
        return entry(trim(text.substr(0, eq)), trim(text.substr(eq + 1)));
    }

    bool finish() { return finish_program(); }

  private:
    bool fail(const std::string& what)
    {
        *error_ = "line " + std::to_string(number_) + ": " + what;
        return false;
    }

    bool set_name(char* field, const std::string& name)
    {
        // The size must stay below kNameLength so that at least one zero byte ends the name.
        // Clearing the whole field first removes the tail of a longer earlier name.
        if (name.empty() || name.size() >= size_t(kNameLength))
            return fail("a name needs 1 to 47 characters");
        std::memset(field, 0, kNameLength);
        std::memcpy(field, name.data(), name.size());
        return true;
    }

    bool header(const std::string& text)
    {
        // A new header is what ends the program above it, so the check must run before section_
        // and program_ change. An error found here carries the line number of the new header; the
        // message itself names the program and step.
        if (!finish_program()) return false;
        size_t close = text.find(']');
        if (close == std::string::npos) return fail("missing ']'");
        std::vector<std::string> head = words(text.substr(1, close - 1));
        std::string name = trim(text.substr(close + 1));
        // Only a [chain N] header sets a chain again, so bank and program values are stored with
        // no chain active.
        engine_->ActiveChain = -1;
        int32_t n = 0;
        if (head.size() == 1 && head[0] == "bank" && name.empty())
        {
            section_ = Section::Bank;
            return true;
        }
        if (head.size() != 2 || !parse_int(head[1], &n))
            return fail("expected [bank], [chain N] or [program N]");
        if (head[0] == "chain" && n >= 1 && n <= kChainCount)
        {
            // The count is still zero at the first header, so the test passes once and fails on
            // each repeat.
            if (seenChain_[n - 1]++) return fail("chain " + head[1] + " given twice");
            section_ = Section::Chain;
            engine_->ActiveChain = n - 1;
            return set_name(engine_->ChainNames[n - 1], name);
        }
        if (head[0] == "program" && n >= 1 && n <= kProgramCount)
        {
            if (seenProgram_[n - 1]++) return fail("program " + head[1] + " given twice");
            section_ = Section::Program;
            program_ = n - 1;
            // ActiveProgram and CurProgParams have to move together; lane_row reads the gate lane
            // mode through the pointer.
            engine_->ActiveProgram = program_;
            engine_->CurProgParams = engine_->ProgParams[program_];
            // Lane rows append, so every program starts again at step 1 of each lane.
            std::memset(laneCursor_, 0, sizeof laneCursor_);
            return set_name(engine_->ProgNames[program_], name);
        }
        return fail("no such section: " + text.substr(0, close + 1));
    }

    // Writes through the store and reads back, so no value is clamped or rounded unseen.
    bool store(int32_t index, int32_t value, int32_t program)
    {
        Param_Set(engine_, index, program, value, 0);
        int32_t back = Param_Get(engine_, index, program, 0);
        // A mask that uses the top bit can read back negative from a signed byte: 129 would return
        // as -127, and the cast makes it 129 again before the comparison.
        if (Param_GetDef(index).kind == ParamKind_BitMask) back = uint8_t(back);
        if (back != value)
            return fail("value " + std::to_string(value) + " is stored as " + std::to_string(back) +
                        (Param_IsLaneIndex(index) && Param_LaneOf(index) == Lane_Velocity
                             ? " (coarse velocity: use steps of 16 or 127)"
                             : ""));
        return true;
    }

    bool entry(const std::string& name, const std::string& value)
    {
        if (section_ == Section::None) return fail("a value outside any section");
        if (section_ == Section::Chain && name == "slots") return slots(value);
        if (section_ == Section::Program)
        {
            // Lanes are tried before ordinary parameters, and their rows take many values where a
            // parameter takes one.
            int32_t lane = find_lane(name);
            if (lane >= 0) return lane_row(lane, name == "ChanStep_", value);
        }
        int32_t index = find_param(section_, name);
        if (index < 0) return fail("no such parameter here: \"" + name + "\"");
        int32_t v = 0;
        if (!parse_value(engine_, index, value, &v))
            return fail("\"" + value + "\" is no value of \"" + name + "\"");
        // Param_Set is given no chain number; for a chain value the header's ActiveChain is what
        // names the chain.
        return store(index, v, section_ == Section::Program ? program_ : engine_->ActiveProgram);
    }

    bool slots(const std::string& value)
    {
        std::vector<std::string> items = words(value);
        if (items.empty() || items.size() > size_t(kChainSlots)) return fail("a chain has 1 to 8 slots");
        // All slots are written, even those not listed, so nothing from an earlier chain remains.
        // Numbers in the text count from 1 and are stored from 0, with -1 for an empty slot: "3 -
        // 5" stores 2, -1, 4 and then -1 to the end.
        for (size_t s = 0; s < size_t(kChainSlots); ++s)
        {
            int32_t program = -1;
            if (s < items.size() && items[s] != "-")
            {
                if (!parse_int(items[s], &program) || program < 1 || program > kProgramCount)
                    return fail("\"" + items[s] + "\" is no program number");
                if (!seenProgram_[program - 1])
                    return fail("slot program " + items[s] + " is not given above");
                program -= 1;
            }
            if (!store(Par::ChainProg1 + int32_t(s), program, engine_->ActiveProgram)) return false;
        }
        return true;
    }

    bool lane_row(int32_t lane, bool channels, const std::string& value)
    {
        // The mode decides how gate steps are read, so its line must come above the gate rows in
        // the program.
        const bool channelMode = engine_->CurProgParams[Par::GateLaneMode - Par::PatchVerProg] == 1;
        if (lane == Lane_Gate && channels != channelMode)
            return fail(channels ? "ChanStep_ needs \"GATE lane mode = 1\" first"
                                 : "GateStep_ with \"GATE lane mode = 1\": write ChanStep_");
        for (const std::string& item : words(value))
        {
            // The cursor outlives the row: four rows of 16 values under the same name fill steps 1
            // to 64, and one more value is refused.
            int32_t& s = laneCursor_[lane];
            if (s >= kLaneSteps) return fail("a lane has 64 steps");
            const int32_t index = Lane_StepIndex(lane, s);
            int32_t stored = 0;
            if (Param_GetDef(index).kind == ParamKind_BitMask)
            {
                const ParamDef d = Param_GetDef(index);
                // Commas join values within a step and blanks separate steps, so "1,3" is one step
                // but "1, 3" is two. With a minimum of 1, "1,3" sets bits 0 and 2 and stores 5.
                for (const std::string& part : split(item, ','))
                {
                    int32_t v = 0;
                    if (!parse_value(engine_, index, part, &v))
                        return fail("\"" + part + "\" is no value of this lane");
                    stored |= 1 << (v - d.min);
                }
            }
            else if (!parse_value(engine_, index, item, &stored))
                return fail("\"" + item + "\" is no value of this lane");
            if (!store(index, stored, program_)) return false;
            ++s;
        }
        return true;
    }

    // Several octaves or keys in one step play only with the program's polyphonic switch.
    bool finish_program()
    {
        // Checked at the program's end because the switch may stand below the lane rows it allows.
        if (section_ != Section::Program) return true;
        const int8_t* block = engine_->ProgParams[program_];
        const int8_t* lanes = engine_->LaneSteps[program_];
        const struct
        {
            int32_t lane, flag;
            const char* name;
        } masks[] = {{Lane_Octave, Par::PolyOctave, "Polyphonic octave"},
                     {Lane_KeySelect, Par::PolyKeySelect, "Polyphonic key sel."}};
        for (const auto& m : masks)
        {
            if (block[m.flag - Par::PatchVerProg]) continue;
            for (int32_t s = 0; s < kLaneSteps; ++s)
            {
                uint8_t mask = uint8_t(lanes[kLaneSteps * m.lane + s]);
                // Clearing the lowest set bit leaves something only if several were set: 5 & 4 is
                // 4, but 4 & 3 is 0. The unsigned cast keeps a lone top bit from being
                // sign-extended and taken for several.
                if (mask & (mask - 1))
                    return fail(std::string("program ") + std::to_string(program_ + 1) + " step " +
                                std::to_string(s + 1) + " has several values: set \"" + m.name + " = On\"");
            }
        }
        section_ = Section::None;
        return true;
    }

    ArpEngine* engine_;
    std::string* error_;
    int32_t number_ = 0;
    Section section_ = Section::None;
    int32_t program_ = 0;
    // The next free step of each lane in the current program, from 0 to kLaneSteps.
    int32_t laneCursor_[Lane_Count] = {};
    int32_t seenChain_[kChainCount] = {};
    // Also read by slots(), which accepts only programs whose header came earlier.
    int32_t seenProgram_[kProgramCount] = {};
};

} // namespace

// Fills every program and chain with the definitions' defaults and numbered names, then leaves
// program 1 active and no chain.
void BankText_SetDefaults(ArpEngine* engine)
{
    for (int32_t p = 0; p < kProgramCount; ++p)
    {
        engine->ActiveProgram = p;
        engine->CurProgParams = engine->ProgParams[p];
        for (int32_t index = 0; index < 576; ++index)
        {
            const ParamDef& d = Param_GetDef(index);
            // Parameters outside the program group exist once, not per program, so they are set on
            // the first pass only.
            if (d.max > 0 && (d.group == ParamGroup_Program || p == 0)) Param_Set(engine, index, p, d.def, 1);
        }
        std::memset(engine->ProgNames[p], 0, kNameLength);
        std::snprintf(engine->ProgNames[p], kNameLength, "Program %02d", p + 1);
    }
    for (int32_t c = 0; c < kChainCount; ++c)
    {
        // Chain values are written straight into each chain's arrays, which needs no active chain.
        for (int32_t k = 0; k < 5; ++k)
            engine->ChainParams[c][k] = int8_t(Param_GetDef(Par::ChainInitFlag + k).def);
        for (int32_t s = 0; s < kChainSlots; ++s)
            engine->ChainProgs[c][s] = int8_t(Param_GetDef(Par::ChainProg1 + s).def);
        std::memset(engine->ChainNames[c], 0, kNameLength);
        std::snprintf(engine->ChainNames[c], kNameLength, "Chain %02d", c + 1);
    }
    engine->ActiveProgram = 0;
    engine->CurProgParams = engine->ProgParams[0];
    engine->ActiveChain = -1;
}

// On failure the engine keeps what the earlier lines wrote, and its active program and chain stay
// where reading stopped; *error is written only then.
bool BankText_Apply(ArpEngine* engine, const std::string& text, std::string* error)
{
    Reader reader(engine, error);
    std::istringstream in(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line))
        if (!reader.line(++number, line)) return false;
    if (!reader.finish()) return false;
    // Reading the sections moved ActiveProgram along, so the bank's own choice of program is
    // applied last.
    engine->ActiveProgram = engine->BankParams[Par::CurProgram];
    engine->CurProgParams = engine->ProgParams[engine->ActiveProgram];
    engine->ActiveChain = -1;
    return true;
}
