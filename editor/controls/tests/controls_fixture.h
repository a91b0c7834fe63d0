// The editor fixture with what the control tests share: placing a control as the layout
// does, reading and writing parameters, mouse gestures through the graphics context's event
// rules, the host calls the fake recorded, and pixel counts.
#pragma once

#include "core/engine/arp_engine.h"
#include "core/params/param_store.h"
#include "editor/controls/control_draw.h"
#include "editor/testing/fake_editor_plug.h"

#include <string>
#include <vector>

constexpr MouseMods kLeftButton{1, 0};
constexpr MouseMods kRightButton{0, 1};

struct ControlsFixture : EditorFixture
{
    explicit ControlsFixture(int32_t guiSize = 0) : EditorFixture(guiSize)
    {
        graphics->mMouseOverEnabled = 1;
    }

    // Both rectangles, then Rescale, as the layout pass does.
    template <class C> C* place(C* control, PixelRect rect)
    {
        control->mDrawRect = rect;
        control->mMouseRect = rect;
        control->Rescale();
        return control;
    }

    int32_t value(int32_t index, int32_t bitMode = 1)
    {
        return Param_Get(engine.get(), index, engine->ActiveProgram, bitMode);
    }
    void set(int32_t index, int32_t v, int32_t indexToBit = 1)
    {
        Param_Set(engine.get(), index, engine->ActiveProgram, v, indexToBit);
    }

    void press(int32_t x, int32_t y, MouseMods mods = kLeftButton) { graphics->OnMouseDown(x, y, mods); }
    void release(int32_t x, int32_t y, MouseMods mods = kLeftButton) { graphics->OnMouseUp(x, y, mods); }
    // A press and its release; what they opened (a menu, its question) answers from the
    // script at the ticks after.
    void click(int32_t x, int32_t y, MouseMods mods = kLeftButton)
    {
        press(x, y, mods);
        release(x, y, mods);
        settle();
    }
    // A press at (x, y), a move to (x, y - up) with the button held, the release there.
    void dragUp(int32_t x, int32_t y, int32_t up)
    {
        press(x, y);
        graphics->OnMouseMove(x, y - up, kLeftButton);
        release(x, y - up);
    }
    // Notches away from the user are positive.
    void wheel(int32_t x, int32_t y, int32_t notches)
    {
        graphics->OnMouseWheel(x, y, MouseMods{}, 120 * notches);
    }
    void hover(int32_t x, int32_t y) { graphics->OnMouseMove(x, y, MouseMods{}); }

    // The recorded calls that start with one of the prefixes, in order.
    std::vector<std::string> calls(std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> out;
        for (const std::string& c : plug.callNames())
            for (const char* p : prefixes)
                if (c.rfind(p, 0) == 0)
                {
                    out.push_back(c);
                    break;
                }
        return out;
    }
    std::vector<std::string> hostCalls()
    {
        return calls({"BeginHostParamEdit", "NotifyHostParam", "EndHostParamEdit"});
    }

    int32_t countPixels(const PixelRect& r, LICE_pixel color)
    {
        int32_t n = 0;
        for (int32_t y = r.T; y < r.B; ++y)
            for (int32_t x = r.L; x < r.R; ++x)
                n += Lice_GetPixel(graphics->GetDrawBitmap(), x, y) == color;
        return n;
    }
    LICE_pixel pixel(int32_t x, int32_t y) { return Lice_GetPixel(graphics->GetDrawBitmap(), x, y); }
};

// Every perform-edit the host saw lies inside a begin-edit / end-edit pair of its index.
inline bool HostEditsArePaired(const std::vector<std::string>& calls)
{
    std::vector<std::string> open;
    for (const std::string& c : calls)
    {
        const std::string index = c.substr(c.find('('));
        if (c.rfind("BeginHostParamEdit", 0) == 0)
            open.push_back(index);
        else if (c.rfind("EndHostParamEdit", 0) == 0)
        {
            if (open.empty() || open.back() != index) return false;
            open.pop_back();
        }
        else if (c.rfind("NotifyHostParam", 0) == 0)
        {
            bool inside = false;
            for (const std::string& o : open)
                inside = inside || o == index;
            if (!inside) return false;
        }
    }
    return open.empty();
}
