#include "tools/vst3-check/editor_input.h"

#include "framework/platform/x11/testing/x_desktop.h"
#include "framework/platform/x11/x11_menu_layout.h"

#include <unistd.h>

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
                a.text = a.verb == "type" ? (rest.empty() ? "" : rest.substr(1)) : trim(rest);
            }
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

bool EditorInput_Play(const std::vector<InputAction>& actions, unsigned long editorWindow, std::string* error)
{
    XDesktop user;
    if (!user.Ok())
    {
        *error = "the user's X connection failed";
        return false;
    }
    PixelRect editor;
    user.RootRect(editorWindow, &editor);
    XDesktop::Window menu{0, {}, false, false};
    auto x = [&](const InputAction& a) { return editor.L + a.numbers[0]; };
    auto y = [&](const InputAction& a) { return editor.T + a.numbers[1]; };
    for (const InputAction& a : actions)
    {
        if (a.verb == "move")
            user.MoveTo(x(a), y(a));
        else if (a.verb == "click")
            user.ClickAt(x(a), y(a), a.text == "right" ? 3 : a.text == "middle" ? 2 : 1);
        else if (a.verb == "press" || a.verb == "release")
        {
            user.MoveTo(x(a), y(a));
            a.verb == "press" ? user.Press(1) : user.Release(1);
        }
        else if (a.verb == "double")
            user.DoubleClickAt(x(a), y(a));
        else if (a.verb == "wheel")
            user.Wheel(x(a), y(a), a.numbers[2]);
        else if (a.verb == "type")
            user.Type(a.text);
        else if (a.verb == "key")
            user.Key(a.text.c_str());
        else if (a.verb == "wait")
            usleep(useconds_t(a.numbers[0]) * 1000);
        else if (a.verb == "menu-row")
        {
            const unsigned long last = menu.id;
            menu = user.WaitForTopLevel([&](const XDesktop::Window& w)
                                        { return w.mapped && w.overrideRedirect && w.id != last; },
                                        3000);
            if (!menu.id)
            {
                *error = "no popup menu opened";
                return false;
            }
            const int32_t row = a.numbers[0];
            user.ClickAt(menu.onRoot.L + kMenuPad + 10,
                         menu.onRoot.T + kMenuPad + row * kMenuRowHeight + kMenuRowHeight / 2);
        }
    }
    return true;
}
