/*
 * Turns an input script into a list of actions and an action back into script text. The script is
 * cut at ';' and then at line ends, and the first word of a piece picks a table row that says how
 * many integers follow and whether text comes after them. Parsing stops at the first bad action,
 * with the message in *error; actions read before it are already in *out.
 */
#include "tools/vst3-check/editor_input.h"

#include <sstream>

namespace
{

struct Verb
{
    const char* name;
    int32_t numbers;
    bool text;
};

constexpr Verb kVerbs[] = {
    {"move", 2, false},     {"click", 2, true},  {"press", 2, false}, {"release", 2, false},
    {"double", 2, false},   {"wheel", 3, false}, {"type", 0, true},   {"key", 0, true},
    {"menu-row", 1, false}, {"wait", 1, false},
};

std::string trim(const std::string& s)
{
    // A trailing '\r' goes too, so "wait 5\r" from a script with Windows line ends reads as "wait
    // 5".
    const size_t a = s.find_first_not_of(" \t");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

} // namespace

bool EditorInput_Parse(const std::string& script, std::vector<InputAction>* out, std::string* error)
{
    std::string piece;
    std::istringstream all(script);
    while (std::getline(all, piece, ';'))
    {
        std::istringstream lines(piece);
        for (std::string line; std::getline(lines, line);)
        {
            line = trim(line);
            if (line.empty()) continue;
            std::istringstream words(line);
            InputAction a;
            words >> a.verb;
            const Verb* verb = nullptr;
            for (const Verb& v : kVerbs)
                if (a.verb == v.name) verb = &v;
            if (!verb)
            {
                *error = "unknown input action \"" + line + "\"";
                return false;
            }
            // "click 135 299 right" takes 135 and 299 here and leaves " right" for the text; a
            // missing, non-numeric or overflowing number is refused.
            for (int32_t k = 0; k < verb->numbers; ++k)
            {
                int32_t n = 0;
                if (!(words >> n))
                {
                    *error =
                        "input action \"" + line + "\" wants " + std::to_string(verb->numbers) + " numbers";
                    return false;
                }
                a.numbers.push_back(n);
            }
            if (verb->text)
            {
                std::string rest;
                std::getline(words, rest);
                // Typed text loses just the one blank after the verb, so "type  a" keeps a leading
                // blank; a button or key name is trimmed on both sides.
                a.text = a.verb == "type" ? (rest.empty() ? "" : rest.substr(1)) : trim(rest);
            }
            // Only a missing name is caught here; an unknown one passes the parse.
            if (a.verb == "key" && a.text.empty())
            {
                *error = "input action \"" + line + "\" names no key";
                return false;
            }
            out->push_back(a);
        }
    }
    return true;
}

std::string InputAction_Text(const InputAction& a)
{
    std::string text = a.verb;
    for (int32_t n : a.numbers)
        text.append(" ").append(std::to_string(n));
    if (!a.text.empty()) text.append(" ").append(a.text);
    return text;
}

char InputAction_Kind(const InputAction& a)
{
    return a.verb == "press" ? 'd' : a.verb == "release" ? 'u' : 'i';
}
