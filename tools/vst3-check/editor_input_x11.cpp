#include "tools/vst3-check/editor_input.h"

#include "framework/platform/x11/testing/x_desktop.h"
#include "framework/platform/x11/x11_menu_layout.h"

#include <unistd.h>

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
    user.RootRect(static_cast<unsigned long>(editorWindow), &editor);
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
