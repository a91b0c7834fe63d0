#include "tools/vst3-check/editor_input.h"

#include <windows.h>

#include <cctype>
#include <cstring>

namespace
{

LPARAM at(const InputAction& a)
{
    return MAKELPARAM(a.numbers[0], a.numbers[1]);
}

// The virtual key of an X key name; 0 when unknown.
WPARAM virtualKey(const std::string& name)
{
    static const struct
    {
        const char* name;
        WPARAM vk;
    } keys[] = {{"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"BackSpace", VK_BACK},
                {"Tab", VK_TAB},       {"Left", VK_LEFT},     {"Right", VK_RIGHT},
                {"Up", VK_UP},         {"Down", VK_DOWN},     {"space", VK_SPACE}};
    for (const auto& k : keys)
        if (name == k.name) return k.vk;
    if (name.size() == 1 && std::isalnum(uint8_t(name[0]))) return WPARAM(std::toupper(uint8_t(name[0])));
    return 0;
}

// The popup menu the editor opened: a window of the menu class in the editor's process.
HWND waitForMenu(HWND previous, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (menu && menu != previous && IsWindowVisible(menu)) return menu;
        Sleep(20);
    }
    return nullptr;
}

} // namespace

bool EditorInput_Play(const std::vector<InputAction>& actions, uintptr_t editorWindow,
                      const std::function<void(const InputAction&)>& noted, std::string* error)
{
    HWND editor = reinterpret_cast<HWND>(editorWindow);
    if (!IsWindow(editor))
    {
        *error = "no editor window";
        return false;
    }
    HWND menu = nullptr;
    WPARAM held = 0; // a move between press and release is a drag: the system says the button is down
    for (const InputAction& a : actions)
    {
        if (noted) noted(a);
        // Posted as the system posts them; the UI thread handles them in order.
        if (a.verb == "move")
            PostMessageW(editor, WM_MOUSEMOVE, held, at(a));
        else if (a.verb == "click")
        {
            const bool right = a.text == "right";
            PostMessageW(editor, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
                         at(a));
            PostMessageW(editor, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at(a));
        }
        else if (a.verb == "press")
        {
            held = MK_LBUTTON;
            PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, at(a));
        }
        else if (a.verb == "release")
        {
            held = 0;
            PostMessageW(editor, WM_LBUTTONUP, 0, at(a));
        }
        else if (a.verb == "double")
        {
            PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, at(a));
            PostMessageW(editor, WM_LBUTTONUP, 0, at(a));
            PostMessageW(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, at(a));
            PostMessageW(editor, WM_LBUTTONUP, 0, at(a));
        }
        else if (a.verb == "wheel")
        {
            POINT p{a.numbers[0], a.numbers[1]};
            ClientToScreen(editor, &p);
            PostMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * a.numbers[2]),
                         MAKELPARAM(p.x, p.y));
        }
        else if (a.verb == "type")
        {
            for (unsigned char c : a.text)
                PostMessageW(editor, WM_CHAR, WPARAM(c), 0);
        }
        else if (a.verb == "key")
        {
            const WPARAM vk = virtualKey(a.text);
            if (!vk)
            {
                *error = "unknown key \"" + a.text + "\"";
                return false;
            }
            PostMessageW(editor, WM_KEYDOWN, vk, 0);
            PostMessageW(editor, WM_KEYUP, vk, 0);
        }
        else if (a.verb == "wait")
            Sleep(DWORD(a.numbers[0]));
        else if (a.verb == "menu-row")
        {
            menu = waitForMenu(menu, 3000);
            if (!menu)
            {
                *error = "no popup menu opened";
                return false;
            }
            // The first Down lights row 0; separators are passed over.
            for (int32_t k = 0; k <= a.numbers[0]; ++k)
                PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        }
        // A moment between actions, as a user's hand gives the editor's ticks.
        Sleep(10);
    }
    return true;
}
