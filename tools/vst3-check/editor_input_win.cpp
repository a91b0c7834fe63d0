#include "tools/vst3-check/editor_input.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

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
            // The first Down lights row 0; separators are passed over. A menu gone meanwhile
            // takes no message.
            bool posted = true;
            for (int32_t k = 0; k <= a.numbers[0]; ++k)
                posted = posted && PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
            if (!posted || !PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0))
            {
                *error = "the popup menu closed before its row was chosen";
                return false;
            }
        }
        // A moment between actions, as a user's hand gives the editor's ticks.
        Sleep(10);
    }
    return true;
}

namespace
{

// The visible top-level windows of this process (menus and dialogs among them).
std::vector<HWND> ownTopLevels()
{
    std::vector<HWND> out;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL
        {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == GetCurrentProcessId() && IsWindowVisible(h))
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

std::wstring classOf(HWND h)
{
    wchar_t name[64] = {};
    GetClassNameW(h, name, 64);
    return name;
}

// The file dialogs hold a field for the name; a message box holds only text and buttons.
bool holdsEdit(HWND dialog)
{
    bool found = false;
    EnumChildWindows(
        dialog,
        [](HWND h, LPARAM p) -> BOOL
        {
            const std::wstring c = classOf(h);
            if (c == L"Edit" || c == L"ComboBox" || c == L"ComboBoxEx32") *reinterpret_cast<bool*>(p) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool waitGone(HWND h, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        if (!IsWindow(h) || !IsWindowVisible(h)) return true;
        Sleep(20);
    }
    return false;
}

} // namespace

std::vector<uintptr_t> EditorInput_TopLevels()
{
    std::vector<uintptr_t> out;
    for (HWND h : ownTopLevels())
        out.push_back(reinterpret_cast<uintptr_t>(h));
    return out;
}

std::vector<std::string> EditorInput_CloseLeftOpen(const std::vector<uintptr_t>& before)
{
    std::vector<std::string> closed;
    auto isNew = [&](HWND h)
    { return std::find(before.begin(), before.end(), reinterpret_cast<uintptr_t>(h)) == before.end(); };
    // Each Escape closes the deepest level of the menu.
    bool menu = false;
    for (int level = 0; level < 8; ++level)
    {
        HWND open = nullptr;
        for (HWND h : ownTopLevels())
            if (isNew(h) && classOf(h) == L"#32768") open = h;
        if (!open) break;
        menu = true;
        PostMessageW(open, WM_KEYDOWN, VK_ESCAPE, 0);
        waitGone(open, 500);
    }
    if (menu) closed.push_back("menu");
    for (HWND h : ownTopLevels())
    {
        if (!isNew(h) || classOf(h) != L"#32770") continue;
        const bool chooser = holdsEdit(h);
        // Escape is the dialog's cancel; a yes/no box has none and takes no.
        PostMessageW(h, WM_COMMAND, GetDlgItem(h, IDNO) ? IDNO : IDCANCEL, 0);
        waitGone(h, 1000);
        closed.push_back(chooser ? "file chooser" : "message box");
    }
    return closed;
}
