/*
 * Plays parsed actions as a user of the X desktop, then closes the windows they left open. Script
 * points are relative to the editor, so its place on the root window, read once before the first
 * action, is added to them. Each function opens a desktop connection of its own; the window list
 * taken before playing is what later separates new windows from old ones.
 */
#include "tools/vst3-check/editor_input.h"

#include "framework/platform/x11/testing/x_desktop.h"
#include "framework/platform/x11/x11_menu_layout.h"

#include <unistd.h>

#include <algorithm>

bool EditorInput_Play(const std::vector<InputAction>& actions, uintptr_t editorWindow,
                      const std::function<void(const InputAction&)>& noted, std::string* error)
{
    XDesktop user;
    if (!user.Ok())
    {
        *error = "the user's X connection failed";
        return false;
    }
    PixelRect editor;
    if (!user.RootRect(static_cast<unsigned long>(editorWindow), &editor))
    {
        *error = "no editor window";
        return false;
    }
    // Id 0 stands for no menu met yet.
    XDesktop::Window menu{0, {}, false, false};
    auto x = [&](const InputAction& a) { return editor.L + a.numbers[0]; };
    auto y = [&](const InputAction& a) { return editor.T + a.numbers[1]; };
    for (const InputAction& a : actions)
    {
        if (noted) noted(a);
        if (a.verb == "move")
            user.MoveTo(x(a), y(a));
        else if (a.verb == "click")
            user.ClickAt(x(a), y(a), a.text == "right" ? 3 : a.text == "middle" ? 2 : 1);
        else if (a.verb == "press" || a.verb == "release")
        {
            // The pointer goes to the point first, so a release ends its drag at its own
            // coordinates.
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
            // The menu used last is passed over, so a second menu-row waits for another window,
            // such as a submenu, instead of clicking the old one again.
            const unsigned long last = menu.id;
            // A loaded machine (a whole test run at once) may take seconds to show it.
            menu = user.WaitForTopLevel([&](const XDesktop::Window& w)
                                        { return w.mapped && w.overrideRedirect && w.id != last; },
                                        10000);
            if (!menu.id)
            {
                *error = "no popup menu opened";
                return false;
            }
            // Aims at the middle of the row: row 2 lies two and a half row heights below the top
            // padding.
            const int32_t row = a.numbers[0];
            user.ClickAt(menu.onRoot.L + kMenuPad + 10,
                         menu.onRoot.T + kMenuPad + row * kMenuRowHeight + kMenuRowHeight / 2);
        }
    }
    return true;
}

std::vector<uintptr_t> EditorInput_TopLevels()
{
    XDesktop user;
    std::vector<uintptr_t> out;
    for (const XDesktop::Window& w : user.TopLevels())
        if (w.mapped) out.push_back(w.id);
    return out;
}

std::vector<std::string> EditorInput_CloseLeftOpen(const std::vector<uintptr_t>& before)
{
    XDesktop user;
    std::vector<std::string> closed;
    // Without a connection nothing can be closed, and the empty list says so.
    if (!user.Ok()) return closed;
    auto isNew = [&](const XDesktop::Window& w)
    { return w.mapped && std::find(before.begin(), before.end(), w.id) == before.end(); };
    auto menuOpen = [&]
    {
        for (const XDesktop::Window& w : user.TopLevels())
            if (isNew(w) && w.overrideRedirect) return true;
        return false;
    };
    // A menu holds the keyboard: each Escape closes its deepest level.
    if (menuOpen())
    {
        // The bound of 8 ends the loop even when a menu ignores Escape; however many levels close,
        // "menu" is reported once.
        for (int level = 0; level < 8 && menuOpen(); ++level)
        {
            user.Key("Escape");
            usleep(150000);
        }
        closed.push_back("menu");
    }
    for (const XDesktop::Window& w : user.TopLevels())
    {
        if (!isNew(w) || w.overrideRedirect) continue;
        // Our message box stays above the host's window; the chooser is a program of its own.
        const bool box = user.TransientFor(w.id) != 0;
        // The key goes to the window with the focus, so the focus is moved first and given a
        // moment to settle.
        user.Focus(w.id);
        usleep(100000);
        user.Key("Escape");
        // A window still there two seconds after Escape is asked to close instead.
        if (!user.WaitUntilGone(w.id, 2000))
        {
            user.AskToClose(w.id);
            user.WaitUntilGone(w.id, 2000);
        }
        closed.push_back(box ? "message box" : "file chooser");
    }
    return closed;
}
