// The editor's Win32 window: a child of the host's HWND showing the context's bitmap with
// GDI, its 33 ms timer, the mouse with capture, double clicks and the wheel, keys, and the
// modal parts (native popup menus, message boxes, the common file dialogs). Text entry is
// the context's own, drawn into the bitmap: the window takes the keyboard focus while one
// is open and hands typed characters to it.
//
// A modal part is shown from a message the window posts to itself, never inside its
// caller's stack: the system's call then runs its own loop, which keeps dispatching the
// host's messages (its timers, its painting) and this window's ticks, and its answer is
// handed over when it returns. A window closed first answers it as a cancel and ends the
// system's menu or dialog.
#include "framework/igraphics.h"
#include "framework/platform/win32_utf8.h"
#include "framework/platform/window_backend.h"
#include "framework/popup_menu.h"
#include "framework/text_encoding.h"

#include <windows.h>

#include <commdlg.h>
#include <windowsx.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kShowPartMessage = WM_APP + 1;

HINSTANCE moduleInstance()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&moduleInstance), &module);
    return module;
}

// A path as the system takes it; one that is not UTF-8 names nothing.
std::wstring widePath(const char* path)
{
    std::wstring w;
    Utf8_ToWide(path, &w);
    return w;
}

// A proposed name as a file name: a character the system refuses in one would keep the
// dialog from opening at all, and a slash would lead into another folder.
std::wstring fileNameOf(std::wstring name)
{
    for (wchar_t& ch : name)
        if (ch < 32 || std::wcschr(L"<>:\"/\\|?*", ch)) ch = L'_';
    return name;
}

MouseMods modsOf(WPARAM w)
{
    MouseMods m;
    m.l = (w & MK_LBUTTON) ? 1 : 0;
    m.r = (w & MK_RBUTTON) ? 1 : 0;
    m.s = (w & MK_SHIFT) ? 1 : 0;
    m.c = (w & MK_CONTROL) ? 1 : 0;
    m.a = GetKeyState(VK_MENU) < 0 ? 1 : 0;
    return m;
}

// The key codes the context offers its controls; 0 for any other key.
int32_t keyOf(WPARAM vk)
{
    if (vk >= 'A' && vk <= 'Z') return int32_t('a' + (vk - 'A'));
    if (vk >= '0' && vk <= '9') return int32_t(vk);
    switch (vk)
    {
    case VK_SPACE:
        return kKeySpace;
    case VK_LEFT:
        return kKeyLeft;
    case VK_UP:
        return kKeyUp;
    case VK_RIGHT:
        return kKeyRight;
    case VK_DOWN:
        return kKeyDown;
    default:
        return 0;
    }
}

// The keys an open entry takes as keys; its characters come as WM_CHAR.
int32_t entryKeyOf(WPARAM vk)
{
    switch (vk)
    {
    case VK_RETURN:
        return kKeyEnter;
    case VK_ESCAPE:
        return kKeyEscape;
    case VK_BACK:
        return kKeyBackspace;
    case VK_LEFT:
        return kKeyLeft;
    case VK_RIGHT:
        return kKeyRight;
    case VK_HOME:
        return kKeyHome;
    case VK_END:
        return kKeyEnd;
    case VK_DELETE:
        return kKeyDelete;
    default:
        return 0;
    }
}

// The system's box or file dialog being shown: its call makes the dialog before its loop
// runs anything else, so the first top-level dialog window the thread makes once the catch
// is set is the caller's own, kept in *slot. UI thread.
HHOOK g_DialogHook = nullptr;
HWND* g_DialogSlot = nullptr;

void stopCatchingDialog(HWND* slot)
{
    if (slot != g_DialogSlot) return;
    if (g_DialogHook) UnhookWindowsHookEx(g_DialogHook);
    g_DialogHook = nullptr;
    g_DialogSlot = nullptr;
}

LRESULT CALLBACK dialogCreated(int code, WPARAM w, LPARAM l)
{
    if (code == HCBT_CREATEWND && g_DialogSlot)
    {
        const HWND created = reinterpret_cast<HWND>(w);
        wchar_t name[16] = {};
        GetClassNameW(created, name, 16);
        if (!(reinterpret_cast<const CBT_CREATEWNDW*>(l)->lpcs->style & WS_CHILD) &&
            std::wstring(name) == L"#32770")
        {
            *g_DialogSlot = created;
            stopCatchingDialog(g_DialogSlot);
        }
    }
    return CallNextHookEx(nullptr, code, w, l);
}

void catchDialog(HWND* slot)
{
    stopCatchingDialog(g_DialogSlot);
    g_DialogHook = SetWindowsHookExW(WH_CBT, dialogCreated, nullptr, GetCurrentThreadId());
    if (g_DialogHook) g_DialogSlot = slot;
}

class Win32Window;

// One class for the module's editor windows, registered while one is open. A DLL's classes
// outlive it, so the first window registers the class anew (a module loaded again brings
// its own window procedure) and the last one closed unregisters it.
int g_OpenWindows = 0;
const wchar_t kClassName[] = L"NimbrelEditorWindow";
LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

bool registerClass()
{
    if (g_OpenWindows == 0)
    {
        UnregisterClassW(kClassName, moduleInstance());
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = moduleInstance();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = kClassName;
        if (!RegisterClassExW(&wc)) return false;
    }
    ++g_OpenWindows;
    return true;
}

void unregisterClassWhenUnused()
{
    if (g_OpenWindows == 0) UnregisterClassW(kClassName, moduleInstance());
}

class Win32Window : public WindowBackend
{
  public:
    ~Win32Window() override { Close(); }

    bool Open(void* parent, int32_t width, int32_t height) override
    {
        if (mHwnd || !parent || !registerClass()) return false;
        mHwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width,
                                height, static_cast<HWND>(parent), nullptr, moduleInstance(), this);
        if (!mHwnd)
        {
            --g_OpenWindows;
            unregisterClassWhenUnused();
            return false;
        }
        SetTimer(mHwnd, kTimerId, UINT(kTimerMs), nullptr);
        return true;
    }

    void Close() override
    {
        cancelPart();
        if (!mHwnd) return;
        HWND hwnd = mHwnd;
        KillTimer(hwnd, kTimerId);
        releaseCapture();    // the context ends a press under way once the window is closed
        DestroyWindow(hwnd); // WM_NCDESTROY forgets the window
        unregisterClassWhenUnused();
    }

    bool IsOpen() const override { return mHwnd != nullptr; }

    void Resize(int32_t width, int32_t height) override
    {
        if (mHwnd)
            SetWindowPos(mHwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Present(const LICE_SysBitmap& bitmap, const DirtyRegion& areas) override
    {
        if (!mHwnd) return;
        if (HDC dc = GetDC(mHwnd))
        {
            for (const PixelRect& area : areas)
                copy(dc, bitmap, area);
            ReleaseDC(mHwnd, dc);
        }
    }

    bool PointerInWindow(int32_t* x, int32_t* y) const override
    {
        POINT p{};
        if (!mHwnd || !GetCursorPos(&p) || WindowFromPoint(p) != mHwnd) return false;
        if (GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0) return false;
        ScreenToClient(mHwnd, &p);
        *x = p.x;
        *y = p.y;
        return true;
    }

    void PopupMenu(PopupMenuDef* root, int32_t x, int32_t y, MenuAnswer answer) override
    {
        const std::function<void()> cancel = [answer] { answer(nullptr); };
        auto show = [this, root, x, y, answer]() -> std::function<void()>
        {
            std::vector<std::pair<PopupMenuDef*, int32_t>> ids; // command id - 1 -> record and item
            HMENU menu = buildMenu(root, &ids, 0);
            if (!menu || !mHwnd) return {};
            POINT at{x, y};
            ClientToScreen(mHwnd, &at);
            const UINT id =
                UINT(TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
                                      at.y, mHwnd, nullptr));
            DestroyMenu(menu);
            if (id == 0 || id > ids.size()) return {};
            // The records go with the context, which may have gone inside the menu's loop:
            // the pick is written by the answer, which runs only while they are there.
            return [answer, chosen = ids[id - 1]]
            {
                chosen.first->mChosen = chosen.second;
                answer(chosen.first);
            };
        };
        if (!root || !post(Part_Menu, show, cancel)) cancel();
    }

    void MessageDialog(const char* text, const char* caption, int32_t type, MessageAnswer answer) override
    {
        const std::function<void()> cancel = [answer, type] { answer(type != 1); };
        auto show = [this, text = Text_Latin1ToWide(text), caption = Text_Latin1ToWide(caption), type,
                     answer]() -> std::function<void()>
        {
            const int id = MessageBoxW(owner(), text.c_str(), caption.c_str(),
                                       type == 1 ? MB_YESNO | MB_ICONQUESTION : MB_OK);
            return [answer, yes = id == IDOK || id == IDYES] { answer(yes); };
        };
        if (!post(type == 1 ? Part_Question : Part_Message, show, cancel)) cancel();
    }

    void FileDialog(int32_t mode, const char* folder, const char* proposedName, const char* extension,
                    FileAnswer answer) override
    {
        const std::function<void()> cancel = [answer] { answer(nullptr); };
        auto show = [this, mode, ext = Text_Latin1ToWide(extension), dir = widePath(folder),
                     name = fileNameOf(Text_Latin1ToWide(proposedName)), answer]() -> std::function<void()>
        {
            // "Bank (*.fxb)\0*.fxb\0", then all files.
            std::wstring filter;
            if (!ext.empty()) filter += L"*." + ext + L'\0' + L"*." + ext + L'\0';
            filter += std::wstring(L"*.*") + L'\0' + L"*.*" + L'\0';
            std::vector<wchar_t> file(32768, L'\0');
            if (name.size() < file.size()) name.copy(file.data(), name.size());
            OPENFILENAMEW ofn{};
            ofn.lStructSize = sizeof ofn;
            ofn.hwndOwner = owner();
            ofn.lpstrFilter = filter.c_str();
            ofn.lpstrFile = file.data();
            ofn.nMaxFile = DWORD(file.size());
            ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
            ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
            ofn.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER |
                        (mode == 1 ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
            const BOOL chosen = mode == 1 ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
            const std::string path = chosen ? Utf8_FromWide(file.data()) : std::string();
            if (path.empty()) return {};
            return [answer, path] { answer(path.c_str()); };
        };
        if (!post(Part_File, show, cancel)) cancel();
    }

    void OpenPath(const char* path, OpenAnswer answer) override
    {
        char why[256] = "";
        const bool opened = Platform_OpenPath(path, why, sizeof why);
        answer(opened, why);
    }

    bool HasInternetConnection() override { return Platform_HasInternetConnection(); }
    const char* GuiApiName() const override { return "Windows GDI"; }

    void TextEntryFocus(bool open) override
    {
        if (!mHwnd) return;
        if (open)
        {
            mFocusBefore = GetFocus();
            SetFocus(mHwnd);
        }
        else if (GetFocus() == mHwnd && mFocusBefore && IsWindow(mFocusBefore))
            SetFocus(mFocusBefore);
    }

    LRESULT handle(UINT msg, WPARAM w, LPARAM l);

    HWND mHwnd = nullptr;

  private:
    static void copy(HDC dc, const LICE_SysBitmap& bitmap, const PixelRect& area)
    {
        const PixelRect r = PixelRect_Intersect(area, PixelRect{0, 0, bitmap.getWidth(), bitmap.getHeight()});
        if (r.Empty()) return;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = bitmap.getRowSpan();
        bi.bmiHeader.biHeight = -bitmap.getHeight(); // top-down, as the bitmap's rows lie
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        // The pixel A << 24 | R << 16 | G << 8 | B is a 32-bit DIB's B, G, R, x in memory.
        StretchDIBits(dc, r.L, r.T, r.W(), r.H(), r.L, bitmap.getHeight() - r.B, r.W(), r.H(),
                      bitmap.getBits(), &bi, DIB_RGB_COLORS, SRCCOPY);
    }

    HWND owner() const { return mHwnd ? GetAncestor(mHwnd, GA_ROOT) : nullptr; }

    // Appends the records' items; ids maps each command back to its record and index.
    static HMENU buildMenu(PopupMenuDef* def, std::vector<std::pair<PopupMenuDef*, int32_t>>* ids, int depth)
    {
        HMENU menu = CreatePopupMenu();
        if (!menu) return nullptr;
        for (int32_t i = 0; i < def->NItems(); ++i)
        {
            const PopupMenuItem* item = def->GetItem(i);
            if (item->IsSeparator())
            {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            // '&' would underline the next letter of a program's name.
            std::wstring text;
            for (wchar_t c : Text_Latin1ToWide(item->text.c_str()))
                text += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
            if (item->submenu && depth < 16)
            {
                HMENU sub = buildMenu(item->submenu, ids, depth + 1);
                if (sub)
                    AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), text.c_str());
            }
            else if (!item->submenu)
            {
                ids->emplace_back(def, i);
                AppendMenuW(menu, MF_STRING, UINT_PTR(ids->size()), text.c_str());
            }
        }
        return menu;
    }

    void mouse(UINT msg, WPARAM w, LPARAM l);

    enum PartKind
    {
        Part_Menu,
        Part_Message,
        Part_Question,
        Part_File
    };
    // The part asked for: posted, then shown by the system's call, whose return gives the
    // answer to hand over; or cancelled by the window closing first.
    struct Part
    {
        PartKind kind;
        std::function<std::function<void()>()> show;
        std::function<void()> cancel;
        bool showing = false;
        bool cancelled = false;
        HWND dialog = nullptr; // the box or file dialog its call made
    };

    // Takes the part and posts its showing; false when the window cannot show one. show makes
    // the system's call and returns what carries out its answer, nothing for a cancel.
    bool post(PartKind kind, std::function<std::function<void()>()> show, std::function<void()> cancel)
    {
        if (!mHwnd || mPart) return false;
        mPart = std::make_shared<Part>(Part{kind, std::move(show), std::move(cancel)});
        // A menu or dialog takes the mouse from here on: the capture a press took is given up, or
        // the part's own clicks would come to this window.
        releaseCapture();
        PostMessageW(mHwnd, kShowPartMessage, 0, 0);
        return true;
    }

    void showPart()
    {
        const std::shared_ptr<Part> part = mPart;
        if (!part || part->showing) return;
        part->showing = true;
        // The system's own loop runs here; the window may close, or go, meanwhile: either
        // cancels the part (the destructor closes), and then nothing here is touched. The
        // dialog its call makes is caught as the part's own: closing ends that one, not
        // another editor's or the host's on the same window.
        if (part->kind != Part_Menu) catchDialog(&part->dialog);
        const std::function<void()> answer = part->show();
        stopCatchingDialog(&part->dialog);
        if (part->cancelled) return;
        mPart.reset();
        // What the menu covered is painted now, before the chosen item's action runs.
        if (part->kind == Part_Menu && mHwnd) UpdateWindow(mHwnd);
        answer ? answer() : part->cancel();
    }

    void cancelPart()
    {
        const std::shared_ptr<Part> part = std::move(mPart);
        if (!part) return;
        part->cancelled = true;
        if (part->showing) endSystemPart(*part);
        part->cancel();
    }

    // The system's menu or dialog of this editor, shown, ends as its cancel would; any other
    // dialog on the same host window stays. The dialog lives until its call returns, and the
    // part is given up by then.
    static void endSystemPart(const Part& part)
    {
        if (part.kind == Part_Menu)
            EndMenu();
        else if (part.dialog && IsWindow(part.dialog))
            PostMessageW(part.dialog, WM_COMMAND,
                         WPARAM(part.kind == Part_Question  ? IDNO
                                : part.kind == Part_Message ? IDOK
                                                            : IDCANCEL),
                         0);
    }

    // The capture a press took is given up by the window itself: no loss of the press.
    void releaseCapture()
    {
        if (GetCapture() != mHwnd) return;
        mReleasingCapture = true;
        ReleaseCapture();
        mReleasingCapture = false;
    }

    HWND mFocusBefore = nullptr;
    bool mTracking = false; // asked for WM_MOUSELEAVE
    bool mReleasingCapture = false;
    std::shared_ptr<Part> mPart;
};

void Win32Window::mouse(UINT msg, WPARAM w, LPARAM l)
{
    IGraphics* g = mGraphics;
    const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    MouseMods m = modsOf(w);
    switch (msg)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    {
        // A press takes the keyboard focus and the mouse capture; mods name the button pressed.
        SetFocus(mHwnd);
        SetCapture(mHwnd);
        const bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK;
        m.l = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
        m.r = !m.l;
        if (dbl)
            g->OnMouseDblClick(x, y, m);
        else
            g->OnMouseDown(x, y, m);
        break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        releaseCapture();
        m.l = msg == WM_LBUTTONUP;
        m.r = msg == WM_RBUTTONUP;
        g->OnMouseUp(x, y, m);
        break;
    case WM_MOUSEMOVE:
        if (!mTracking)
        {
            TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, mHwnd, 0};
            mTracking = TrackMouseEvent(&t) != FALSE;
        }
        g->OnMouseMove(x, y, m);
        break;
    default:
        break;
    }
}

LRESULT Win32Window::handle(UINT msg, WPARAM w, LPARAM l)
{
    IGraphics* g = mGraphics;
    switch (msg)
    {
    case WM_TIMER:
        if (w == kTimerId && g) g->OnTimer();
        return 0;
    case kShowPartMessage:
        showPart();
        return 0;
    case WM_PAINT:
    {
        // As an exposure on X11: the dirty controls there are drawn first, so a window shown
        // before the first tick, or uncovered, shows the picture and not a bitmap yet empty;
        // what was drawn is shown whole once the area is validated.
        PAINTSTRUCT ps;
        BeginPaint(mHwnd, &ps);
        EndPaint(mHwnd, &ps);
        if (g) g->Paint(PixelRect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the bitmap covers the window
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
        if (g) mouse(msg, w, l);
        return 0;
    case WM_MOUSELEAVE:
        mTracking = false;
        if (g) g->OnMouseLeave();
        return 0;
    case WM_MOUSEWHEEL:
    {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; // screen coordinates
        ScreenToClient(mHwnd, &p);
        if (g) g->OnMouseWheel(p.x, p.y, modsOf(GET_KEYSTATE_WPARAM(w)), GET_WHEEL_DELTA_WPARAM(w));
        return 0;
    }
    case WM_GETDLGCODE:
        // While an entry is open every key, Enter and Esc included, is the entry's.
        return g && g->TextEntryIsOpen() ? DLGC_WANTALLKEYS | DLGC_WANTCHARS : 0;
    case WM_KEYDOWN:
    {
        if (g && g->TextEntryIsOpen())
        {
            if (const int32_t key = entryKeyOf(w)) g->OnEntryKey(key);
            return 0;
        }
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(mHwnd, &p);
        const int32_t key = keyOf(w);
        if (g && key && g->OnKeyDown(p.x, p.y, key)) return 0;
        // No control takes it: the host's window gets the key.
        if (HWND parent = GetParent(mHwnd)) return SendMessageW(parent, msg, w, l);
        return 0;
    }
    case WM_CHAR:
        if (g && g->TextEntryIsOpen())
        {
            // The entry holds 8-bit texts, drawn as Latin-1: a character beyond it is left
            // out. Enter, Esc and Backspace came as keys.
            if (w >= 32 && w < 256) g->OnEntryKey(int32_t(w));
            return 0;
        }
        if (HWND parent = GetParent(mHwnd)) return SendMessageW(parent, msg, w, l);
        return 0;
    case WM_KILLFOCUS:
        if (g && g->TextEntryIsOpen()) g->OnEntryFocusLost();
        return 0;
    case WM_CAPTURECHANGED:
        // Another window, or the system, took the pointer from a press: its release will not
        // come here.
        if (g && !mReleasingCapture && reinterpret_cast<HWND>(l) != mHwnd) g->OnCaptureLost();
        return 0;
    default:
        return DefWindowProcW(mHwnd, msg, w, l);
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_NCCREATE)
    {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        auto* window = static_cast<Win32Window*>(cs->lpCreateParams);
        window->mHwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcW(hwnd, msg, w, l);
    if (msg == WM_NCDESTROY)
    {
        // Closed by us or with the host's window: either way the window is gone.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->mHwnd = nullptr;
        --g_OpenWindows;
        return DefWindowProcW(hwnd, msg, w, l);
    }
    return window->handle(msg, w, l);
}

} // namespace

std::unique_ptr<WindowBackend> Platform_CreateWindow()
{
    return std::make_unique<Win32Window>();
}

const char* Platform_EditorWindowType()
{
    return "HWND";
}
