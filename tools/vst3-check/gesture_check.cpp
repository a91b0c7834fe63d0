/*
 * Reads the expected parameter ids from text and checks a record of host edits and user input
 * against them. The check first pairs button presses with their releases, then walks the record in
 * order, building each id's gestures and collecting faults as it goes. Only after the walk does it
 * compare the gesture counts with the expected ones and the last performed values with the
 * controller's. A fault does not end the walk, so one record can yield several.
 */
#include "tools/vst3-check/gesture_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{

using Edit = host::MenuComponentHandler::Edit;

struct Gesture
{
    int performs = 0;
    double last = 0.0;
    bool ended = false;
    size_t press = SIZE_MAX; // the press that held the button when it began, if one did
};

bool IsInput(const Edit& e)
{
    return e.kind == 'd' || e.kind == 'u' || e.kind == 'i';
}

std::string Number(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", x);
    return text;
}

} // namespace

bool Gestures_Parse(const std::string& text, std::vector<int>* ids)
{
    ids->clear();
    if (text == "none") return true;
    size_t at = 0;
    // The bound includes the text's size so that a trailing comma is rejected: "9," leaves at = 2
    // = size, and the extra pass finds an empty item.
    while (at <= text.size())
    {
        const size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        const long id = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != 0 || id < 0) return false;
        ids->push_back(int(id));
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
    return false;
}

std::vector<std::string> Gestures_Check(const std::vector<Edit>& edits, const std::vector<int>& expected,
                                        const std::function<double(int id)>& readBack)
{
    std::vector<std::string> faults;
    // The gestures of each id in the order they began; the open one is the last.
    std::map<int, std::vector<Gesture>> seen;
    // Looks up with find, since operator[] would add an entry for an id that never began and hide
    // it from the last loop. The pointer is good only until the next begin of that id, which may
    // move the vector's elements.
    auto open = [&](int id) -> Gesture*
    {
        auto it = seen.find(id);
        if (it == seen.end() || it->second.empty() || it->second.back().ended) return nullptr;
        return &it->second.back();
    };
    // Where each press's release comes in the record, when it comes.
    std::map<size_t, size_t> releaseOf;
    // Done ahead of the walk because an end that comes too early is met before the release it
    // should follow. With d, b, p, e, u at 0 to 4, releaseOf[0] is 4 and the end at 3 is a fault.
    for (size_t k = 0, held = SIZE_MAX; k < edits.size(); ++k)
        if (edits[k].kind == 'd')
            held = k;
        else if (edits[k].kind == 'u' && held != SIZE_MAX)
        {
            releaseOf[held] = k;
            held = SIZE_MAX;
        }
    size_t held = SIZE_MAX;
    bool afterWheel = false; // a notch is a gesture of its own, also while a button is held
    for (size_t k = 0; k < edits.size(); ++k)
    {
        const Edit& e = edits[k];
        if (IsInput(e))
        {
            if (e.kind == 'd') held = k;
            if (e.kind == 'u') held = SIZE_MAX;
            // A wait leaves the flag as it was, so edits that arrive during a wait after a notch
            // still count as the wheel's.
            if (e.input.rfind("wait ", 0) != 0) afterWheel = e.input.rfind("wheel ", 0) == 0;
            continue;
        }
        const int id = int(e.id);
        const char* what = e.kind == 'b' ? "begin" : e.kind == 'p' ? "perform" : "end";
        if (e.insideHostCall)
            faults.push_back(std::string(what) + "(" + std::to_string(id) + ") came inside a host call");
        Gesture* g = open(id);
        if (e.kind == 'b')
        {
            // A second begin is reported but not stored, so the gesture already open goes on and
            // the count does not grow.
            if (g)
                faults.push_back("begin(" + std::to_string(id) + ") inside its own open gesture");
            else
                seen[id].push_back({0, 0.0, false, afterWheel ? SIZE_MAX : held});
        }
        else if (!g)
            faults.push_back(std::string(what) + "(" + std::to_string(id) + ") outside a gesture");
        else if (e.kind == 'p')
        {
            ++g->performs;
            g->last = e.value;
        }
        else
        {
            if (g->performs == 0)
                faults.push_back("a gesture of " + std::to_string(id) + " without a perform");
            // A press with no release in the record sets no limit on the end.
            if (g->press != SIZE_MAX && releaseOf.count(g->press) && k < releaseOf[g->press])
                faults.push_back("the gesture of " + std::to_string(id) + " ended before the release of \"" +
                                 edits[g->press].input + "\"");
            g->ended = true;
        }
    }
    std::map<int, size_t> wanted;
    for (int id : expected)
        ++wanted[id];
    for (const auto& [id, gestures] : seen)
    {
        if (!gestures.empty() && !gestures.back().ended)
            faults.push_back("the gesture of " + std::to_string(id) + " never ended");
        // An id that was not expected wants 0, so a single gesture of it is already a fault.
        const size_t want = wanted.count(id) ? wanted[id] : 0;
        if (gestures.size() != want)
            faults.push_back(std::to_string(gestures.size()) + " gestures of " + std::to_string(id) + ", " +
                             std::to_string(want) + " expected");
        if (gestures.empty() || gestures.back().performs == 0) continue;
        const double read = readBack(id);
        // The comparison is exact while the text has six decimals, so a reported pair can look
        // equal.
        if (read != gestures.back().last)
            faults.push_back("parameter " + std::to_string(id) + " reads " + Number(read) +
                             ", its last perform gave " + Number(gestures.back().last));
    }
    for (const auto& [id, want] : wanted)
        if (!seen.count(id))
            faults.push_back("0 gestures of " + std::to_string(id) + ", " + std::to_string(want) +
                             " expected");
    return faults;
}
