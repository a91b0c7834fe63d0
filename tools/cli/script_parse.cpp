// Reading a driver script, and the transport it describes; shared by the core driver and
// the VST3 host so that one script means the same run in both.
#include "tools/cli/script.h"

#include "core/engine/clock.h"
#include "core/params/param_def.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <sstream>

namespace
{

// Reads an optional channel. When the line has ended the extraction fails with ch still 1, which
// gives channel 0; a word that is not a number leaves the stream short of its end and is refused.
bool read_channel(std::istringstream& words, int32_t* channel)
{
    int32_t ch = 1;
    if (words >> ch)
    {
        if (ch < 1 || ch > 16) return false;
    }
    else if (!words.eof())
        return false;
    *channel = ch - 1;
    return true;
}

// True as well for a stream that has already failed, so callers must check their own reads first.
// The || chains below do that by their order.
bool rest_is_empty(std::istringstream& words)
{
    std::string extra;
    return !(words >> extra);
}

bool data_ok(int32_t v)
{
    return v >= 0 && v <= 127;
}

// One timed command (after "at B"), or a setup "param".
bool parse_command(const std::string& command, std::istringstream& words, ScriptEvent* ev, std::string* why)
{
    int32_t a = 0, b = 0, ch = 0;
    // Fills the event from the channel in ch, which is captured by reference, so read_channel must
    // have run before the call.
    auto midi = [&](int32_t type, int32_t d1, int32_t d2)
    {
        ev->command = ScriptCommand::Midi;
        // The channel goes into the low four bits: "note 60 96 3" gives 0x90 | 2 = 0x92.
        ev->index = type | ch;
        ev->data1 = d1;
        ev->data2 = d2;
        // The fields are already filled when this refuses, which does no harm because Script_Parse
        // stores an event only on success.
        if (!data_ok(d1) || !data_ok(d2))
        {
            *why = "data bytes are 0..127";
            return false;
        }
        return true;
    };
    if (command == "play" || command == "stop")
    {
        ev->command = command == "play" ? ScriptCommand::Play : ScriptCommand::Stop;
        // The comma expression sets the reason and yields false, so failure and message fit in one
        // return. The same form is used for the commands below.
        return rest_is_empty(words) || (*why = "no arguments expected", false);
    }
    if (command == "locate" || command == "tempo")
    {
        ev->command = command == "locate" ? ScriptCommand::Locate : ScriptCommand::Tempo;
        if (!(words >> ev->value) || !rest_is_empty(words))
            return (*why = command + " takes one number", false);
        return true;
    }
    if (command == "param")
    {
        ev->command = ScriptCommand::Param;
        if (!(words >> ev->index >> ev->data1) || !rest_is_empty(words))
            return (*why = "param INDEX VALUE", false);
        return true;
    }
    if (command == "chain")
    {
        ev->command = ScriptCommand::Chain;
        int32_t chain = 0;
        // The lambda lets a failed read leave before the range checks. Indices between the two
        // accepted ranges are refused, because set_chain_value would otherwise write them to the
        // wrong place.
        const bool chainValue = [&]
        {
            if (!(words >> chain >> ev->index >> ev->data1) || !rest_is_empty(words)) return false;
            return chain >= 1 && chain <= kChainCount &&
                   ((ev->index >= Par::SendPatchNum && ev->index <= Par::NextChain) ||
                    (ev->index >= Par::ChainProg1 && ev->index < Par::ChainProg1 + kChainSlots));
        }();
        // Scripts count chains from 1, the engine's arrays from 0. This is also computed for a
        // refused chain, but that event is dropped.
        ev->data2 = chain - 1;
        return chainValue || (*why = "chain CHAIN 1..16 INDEX 21..24|31..38 VALUE", false);
    }
    if (command == "note")
    {
        if (!(words >> a >> b) || !read_channel(words, &ch) || !rest_is_empty(words))
            return (*why = "note NOTE VELOCITY [CHANNEL 1..16]", false);
        // Velocity 0 is passed on as a note-on with 0, which MIDI treats as a note-off.
        return midi(0x90, a, b);
    }
    if (command == "off")
    {
        b = 0;
        if (!(words >> a)) return (*why = "off NOTE [VELOCITY] [CHANNEL 1..16]", false);
        // A missing velocity leaves the stream failed, and clearing it lets read_channel reach its
        // own verdict: "off 60" ends up on the default channel, "off 60 x" is refused. A single
        // number after the note is the velocity, so giving a channel requires giving a velocity
        // too.
        if (!(words >> b)) words.clear();
        if (!read_channel(words, &ch) || !rest_is_empty(words))
            return (*why = "off NOTE [VELOCITY] [CHANNEL 1..16]", false);
        return midi(0x80, a, b);
    }
    if (command == "cc" || command == "bend" || command == "polytouch")
    {
        if (!(words >> a >> b) || !read_channel(words, &ch) || !rest_is_empty(words))
            return (*why = command + " takes two values and an optional channel", false);
        return midi(command == "cc" ? 0xB0 : (command == "bend" ? 0xE0 : 0xA0), a, b);
    }
    if (command == "program" || command == "aftertouch")
    {
        if (!(words >> a) || !read_channel(words, &ch) || !rest_is_empty(words))
            return (*why = command + " takes one value and an optional channel", false);
        // These messages have one data byte; the second is stored as 0.
        return midi(command == "program" ? 0xC0 : 0xD0, a, 0);
    }
    *why = "unknown command '" + command + "'";
    return false;
}

} // namespace

bool Script_Parse(std::istream& in, const std::string& name, Script* out, std::string* error)
{
    *out = Script{};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line))
    {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the text file.
        ++lineNo;
        // Everything from the first '#' is cut, so a comment may follow a command on its line.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string command;
        if (!(words >> command)) continue;
        std::string why;
        bool ok = true;
        // Block -1 stays for "param" and "chain" lines without "at", which places them ahead of
        // block 0 in the sort at the end.
        ScriptEvent ev{-1, ScriptCommand::Param, 0.0f, 0, 0, 0};
        if (command == "samplerate" || command == "tempo")
        {
            float v = 0.0f;
            // 0 is allowed because it stands for a host that gives no rate or tempo. The value is
            // stored even when refused, but the parse then ends with false and the script should
            // not be used.
            ok = (words >> v) && rest_is_empty(words) && v >= 0.0f;
            (command == "tempo" ? out->tempo : out->sampleRate) = v;
            if (!ok) why = command + " takes one number, 0 or more";
        }
        else if (command == "block" || command == "blocks")
        {
            int32_t v = 0;
            // Limits are 65536 samples for "block" and 16777216 for "blocks".
            ok = (words >> v) && rest_is_empty(words) && v >= 1 &&
                 v <= (command == "block" ? 1 << 16 : 1 << 24);
            (command == "block" ? out->blockSize : out->blocks) = v;
            if (!ok) why = command + " takes a positive count";
        }
        else if (command == "param" || command == "chain")
        {
            ok = parse_command(command, words, &ev, &why);
            if (ok) out->events.push_back(ev);
        }
        else if (command == "at")
        {
            std::string sub;
            // The block number is read into the event itself, and parse_command fills in the rest
            // without touching it.
            ok = (words >> ev.block >> sub) && ev.block >= 0 && ev.block < (1 << 24);
            if (!ok)
                why = "at BLOCK COMMAND ...";
            else if ((ok = parse_command(sub, words, &ev, &why)))
                out->events.push_back(ev);
        }
        else
        {
            ok = false;
            why = "unknown command '" + command + "'";
        }
        if (!ok)
        {
            *error = name + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        }
    }
    // Events of one block keep their order; blocks run in order.
    std::stable_sort(out->events.begin(), out->events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.block < b.block; });
    return true;
}

int32_t Script_BlockCount(const Script& script)
{
    // An explicit count wins, even if events lie past it; -1 means the script gave none.
    if (script.blocks >= 0) return script.blocks;
    // The last element has the highest block only because Script_Parse sorted the events.
    const int32_t last = script.events.empty() ? 0 : script.events.back().block;
    // The script's rate may be 0, so the length is worked out from the rate the clock would use.
    const float rate = Clock_SaneSampleRate(script.sampleRate);
    // At 44100 Hz and 512 samples a block, two seconds are 172.3 blocks, rounded up to 173. With
    // the last event in block 10 the run has 10 + 1 + 173 = 184 blocks.
    return last + 1 + int32_t(std::ceil(2.0f * rate / float(script.blockSize)));
}

bool ScriptBlocks_Option(const std::string& name, const std::string& value, ScriptBlocks* blocks, bool* ok,
                         std::string* error)
{
    const auto number = [&](double lo, double hi, double* v)
    {
        // Reading the whole value and then requiring an empty rest refuses input such as "512 x".
        std::istringstream in(value);
        *ok = (in >> *v) && rest_is_empty(in) && *v >= lo && *v <= hi;
        if (!*ok)
            *error = name + " takes a number from " + std::to_string(int64_t(lo)) + " to " +
                     std::to_string(int64_t(hi));
    };
    double v = 0.0;
    const auto whole = [&](double lo, double hi, int32_t* out, const char* of = "")
    {
        number(lo, hi, &v);
        // The conversion to int32_t is tried only after the range check has passed. 2.5 becomes 2,
        // differs from the original and is refused; the target is written only when the value is
        // accepted.
        if (*ok && v != double(int32_t(v))) *ok = false, *error = name + " takes a whole number" + of;
        if (*ok) *out = int32_t(v);
    };
    if (name == "--block")
        whole(1, 1 << 16, &blocks->size, " of samples");
    else if (name == "--vary-blocks")
    {
        // Seeds go up to 4294967295, beyond what the int32_t in whole can hold, so number is used
        // directly. The minimum is 1 because a seed of 0 means no variation.
        number(1, 4294967295.0, &v);
        blocks->varySeed = uint32_t(v);
        // Only fills in a missing size. A --block given earlier is kept, and one given later
        // replaces this, so the two options work in either order.
        if (blocks->size <= 0) blocks->size = kScriptVaryMax;
    }
    else if (name == "--rate")
    {
        number(1000, 1000000, &v);
        blocks->sampleRate = float(v);
    }
    else if (name == "--preroll")
    {
        number(0, 1 << 16, &v);
        blocks->preroll = int32_t(v);
    }
    else if (name == "--stopped-blocks")
        whole(0, 1 << 16, &blocks->stoppedBlocks);
    else if (name == "--start-offset")
        whole(0, 1 << 24, &blocks->startOffset);
    else if (name == "--ticks")
        whole(1, 1 << 20, &blocks->ticks);
    else
        return false;
    // A pre-roll plays before the play; the other two start it otherwise.
    if (*ok && blocks->preroll > 0 && (blocks->stoppedBlocks > 0 || blocks->startOffset > 0))
        *ok = false, *error = "--preroll goes with neither --stopped-blocks nor --start-offset";
    // True means the name was recognised, even if *ok is false, so the caller knows the value
    // belongs to this option. The conflict check above runs after each recognised option, which
    // catches a bad combination whatever the order.
    return true;
}
