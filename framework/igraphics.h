// The editor's graphics context: the bitmap the controls draw into, the control list and
// the event rules by which the window reaches the controls. UI thread only.
//
// Event rules:
// - Hit search: from the last added control to the first, the first that is not hidden,
//   not grayed, has mAcceptsMouse and answers IsHit.
// - Press (no text entry open): the found control is captured. A right press on a control
//   with a parameter opens the host's parameter menu instead and the control sees neither
//   the press nor its release. Otherwise the press is under way: it holds the host's edit of
//   the control's parameter, if it has one, and the control gets MouseDown.
// - The press under way holds every host edit it makes (HoldHostEdit), each one gesture from
//   the press to the release; the host hears a begin only with the first change, so a press
//   that changes nothing sends nothing.
// - Release: the captured control (else the one hit; none while an entry is open) gets
//   MouseUp, then the press ends: the capture is cleared and its host edits end.
// - Move with a button down: the captured control gets MouseDrag when the point moved,
//   wherever the pointer is. Move without a button (mMouseOverEnabled): the control hit
//   gets MouseOver and the one hovered before, if another, MouseOut; nothing hit changes
//   nothing. Leaving the window: every control gets MouseOut.
// - Double click (left button; a right one is a press): a control with mDoubleClickAsDown
//   is pressed as by a press (quick clicks on an arrow are presses too); otherwise it gets
//   MouseDblClick.
// - Wheel (no text entry open): delta / 120 toward zero to the captured control, else the
//   one hit; a notch is a host gesture of its own unless the press holds its edit.
// - Keys (letters, digits, space, arrows) are offered to the control under the pointer;
//   false means the key goes on to the host.
// - Text entry: one at a time, limited to the control's mEntryLength, with a caret and the
//   editing keys of EntryEdit. Only Esc cancels; Enter, losing the focus, a press elsewhere
//   and the wheel commit what was typed. Each takes effect at the next tick: a commit hands
//   the control the whole text (TextFromEntry), a cancel tells it TextEntryCancelled;
//   closing the window commits at once, and a context destroyed with an entry open hands
//   nothing over. The box is drawn into the bitmap over its rectangle, last of all, in the
//   entry colours and the font of the style it was opened with; the window backend is
//   told when an entry takes and gives back the keyboard. Once it is closed, its control
//   draws over the rectangle again.
// - Tick (every 33 ms): a modal part's answer first, then a pending commit or cancel; the
//   idle call and the paint of the dirty controls' rectangles, each grown by one pixel, as
//   a short list of areas (every other tick while an entry is open). Paint: in add order, each dirty, shown
//   control that meets an area is drawn and marked clean; hidden ones stay dirty. The
//   window is shown the areas and the whole of every control drawn (grown by one), within
//   the bitmap, so an exposure never leaves half of a control new and half old.
// - Modal parts (menus, questions, messages, file dialogs) return at once and answer at a
//   later tick. The press that opened one ends there: its control gets CaptureLost, its
//   host edit ends and its release goes nowhere. While one is open, or its answer waits,
//   presses, releases, moves, the wheel and keys reach no control (the ticks and paints go
//   on). When the last of a chain of them (a menu, then its question) has been carried out,
//   every control gets MouseOut and the one under the pointer, where the window can tell,
//   MouseOver.
#pragma once

#include "framework/entry_edit.h"
#include "framework/icontrol.h"
#include "framework/igraphics_host.h"
#include "framework/key_codes.h"
#include "framework/lice.h"
#include "framework/platform/platform.h"
#include "framework/platform/window_backend.h"
#include "framework/popup_menu.h"
#include "framework/text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr int32_t kTimerMs = 1000 / 30;

class IGraphics
{
  public:
    // A context of that size; without a window backend it is headless.
    IGraphics(IGraphicsHost* host, int32_t width, int32_t height,
              std::unique_ptr<WindowBackend> window = nullptr);
    virtual ~IGraphics();
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // Controls. The context owns what is added and deletes it with itself.
    int32_t AddControl(IControl* control);
    // Owns a control that is not in the control list (a container, whose children are);
    // deleted with the context, before the listed controls.
    void KeepControl(IControl* control);
    int32_t NControls() const { return int32_t(mControls.size()); }
    IControl* GetControl(int32_t i) const;
    ParamControlMap* GetParamMap() { return &mParamMap; }
    IGraphicsHost* Host() const { return mHost; }
    void SetAllControlsDirty();
    // The queue of listed controls made dirty and not drawn since (IControl::SetDirty and
    // IControl::Hide, which makes a control dirty).
    void QueueDirty(IControl* control);
    void ForgetDirty(IControl* control);

    LICE_SysBitmap* GetDrawBitmap() { return &mDraw; }
    int32_t Width() const { return mDraw.getWidth(); }
    int32_t Height() const { return mDraw.getHeight(); }
    // New bitmap size (cleared), the window follows, the host is asked to resize.
    void ResizeEditor(int32_t width, int32_t height);

    // Drawing into the bitmap. Rectangles are half-open; the outline runs through R and B.
    void FillRectangle(LICE_pixel color, const PixelRect& rect, const BlendSpec* blend);
    void FillRoundedRect(LICE_pixel color, const PixelRect& rect, const BlendSpec* blend, int32_t radius,
                         bool antiAlias);
    void DrawRectOutline(LICE_pixel color, const PixelRect& rect);
    void FillTriangle(LICE_pixel color, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                      int32_t y3, const BlendSpec* blend);
    // Draws (or with measure, measures into rect) the text; false for an empty text or no font.
    bool DrawTextInRect(const TextStyle* style, const char* text, PixelRect* rect, bool measure = false);
    bool MeasureText(const TextStyle* style, const char* text, PixelRect* rect);

    bool OpenEditorWindow(void* parent);
    void CloseEditorWindow();
    WindowBackend* Window() const { return mWindow.get(); }
    // The headless backend, when that is what this context has (tests and tools script it).
    HeadlessWindow* Headless() const { return dynamic_cast<HeadlessWindow*>(mWindow.get()); }

    // --- Modal parts, through the window backend. Each returns at once: true when it was
    // shown, false when it was refused (another part is open, the window is closing, or an
    // answer that closed it is still running), and then its answer never comes. The answer
    // is carried out at a later tick of the window, never inside the call that opened the
    // part; it may open the next part. While a part is open, or its answer waits, no control
    // takes input, and the press that opened it has ended. Closing the window answers the
    // open part as a cancel would and carries out what was answered, once; a context
    // destroyed with a part open carries out nothing of it.
    // Texts are Latin-1 and folders, paths and addresses the system's bytes
    // (framework/text_encoding.h); the backends convert them where they cross.
    using MenuAnswer = std::function<void(const PopupMenuDef* chosen)>;
    using MessageAnswer = std::function<void(bool yes)>;
    using FileAnswer = std::function<void(const char* path)>;
    using OpenAnswer = std::function<void(bool opened)>;
    // Shows the menu with its top left corner at the anchor's bottom left corner; the menu
    // is kept until its answer has been carried out. Every record of the tree starts with
    // chosen index -1; the answer is the one whose item was picked, holding its index, or
    // nullptr when dismissed. Separators and submenu titles are never the choice.
    bool PopupMenu(std::unique_ptr<PopupMenuDef> menu, const PixelRect& anchor, MenuAnswer answer);
    // type 0: a box with one OK button; type 1: yes and no. True for OK or yes; a cancel
    // (Esc, the window closing) is no, or OK for the one-button box.
    bool MessageDialog(const char* text, const char* caption, int32_t type, MessageAnswer answer = {});
    // mode 0 opens, mode 1 saves, in folder (or anywhere when empty), proposing a name (or
    // none) and filtering by the extension ("fxb"). The answer is the chosen full path, or
    // nullptr when none was chosen or it would not fit in capacity bytes (a shortened path
    // would name another file).
    bool FileDialog(int32_t mode, const char* folder, const char* proposedName, const char* extension,
                    int32_t capacity, FileAnswer answer);
    // Opens a file, folder or web address with the desktop's opener. With a confirmation
    // text the user is asked first. A web address (http, https) needs an internet
    // connection. On failure the error text, when given, is shown in a box titled title,
    // followed by ": " and what failed ("no internet connection detected", or what the
    // opener said: "xdg-open is not installed"). The answer tells whether it was opened, or
    // is under way: the editor is modal only until the opener has started (Windows: until
    // the shell has opened it). A failure the opener reports after that comes in a box of
    // its own, once no other part is open and no press is under way; closing the window
    // drops it.
    bool OpenUrl(const char* url, const char* title, const char* confirmation, const char* errorText,
                 OpenAnswer answer = {});
    // A modal part is open, or its answer waits for the tick.
    bool ModalOpen() const { return mModal.shown || bool(mModal.answer); }
    // The name of the drawing interface.
    const char* GetGUIAPI() const;
    // The host program's folder with a trailing separator; false and "" when unknown.
    bool HostPath(char* out, int32_t capacity) const;

    // The module's folder with a trailing separator; false and "" when unknown.
    bool PluginPath(char* out, int32_t capacity) const;
    // Tests and tools that are not the module say where its data lies.
    void SetPluginPath(const char* folder);
    int32_t ListFiles(const char* pattern, char (*slots)[kFileNameSlot], int32_t capacity) const;
    virtual bool AddFontFile(const char* path);
    // Installed or registered; with fontconfig also a face of the module's fonts folder.
    virtual bool IsFontInstalled(const char* face) const;

    // Events from the window, in window coordinates.
    void OnMouseDown(int32_t x, int32_t y, const MouseMods& mods);
    void OnMouseUp(int32_t x, int32_t y, const MouseMods& mods);
    void OnMouseMove(int32_t x, int32_t y, const MouseMods& mods);
    void OnMouseDblClick(int32_t x, int32_t y, const MouseMods& mods);
    void OnMouseWheel(int32_t x, int32_t y, const MouseMods& mods, int32_t delta);
    void OnMouseLeave();
    // The window lost the pointer while a press held it (another window or the system took
    // it, the host hid the window): no release will come, and the press ends now.
    void OnCaptureLost();
    bool OnKeyDown(int32_t x, int32_t y, int32_t key);
    void OnTimer();
    void Paint(const PixelRect& area);
    void Paint(const DirtyRegion& areas);

    // Text entry over a control.
    void TextEntry(IControl* control, const TextStyle* style, const PixelRect& rect, const char* text);
    bool TextEntryIsOpen() const { return mEntry.open; }
    // Where the open entry's box lies; empty when none is open.
    PixelRect TextEntryRect() const { return mEntry.open ? mEntry.rect : PixelRect{}; }
    // The control the open entry belongs to, nullptr when none is open: a control that
    // hides itself while its entry is open learns here that a cancel has closed it.
    IControl* TextEntryControl() const { return mEntry.open ? mEntry.control : nullptr; }
    const char* TextEntryText() const { return mEntry.edit.text; }
    // Where the caret stands in the open entry's text (0: before the first character).
    int32_t TextEntryCaret() const { return mEntry.edit.caret; }
    // The column the caret stood on when the box was last drawn; -1 before that.
    int32_t TextEntryCaretX() const { return mEntry.open ? mEntry.caretX : -1; }
    void OnEntryText(const char* typed);
    void OnEntryKey(int32_t key);
    void OnEntryFocusLost();

    IControl* Captured() const { return mCaptured; }
    IControl* Hovered() const { return mHovered; }

    // --- The press under way: from a press that reached a control to its release, or until
    // the window closes under it, another press takes the pointer or a modal part opens.
    // Makes the host's edit of id (a parameter index or another host id) one gesture of the
    // press: begun at the host now, once per press, ended with the press. False when no press
    // is under way or it holds no more: the caller's edit is then a gesture of its own. The
    // caller may hold the plug-in's lock (see IGraphicsHost::BeginHostParamEdit).
    bool HoldHostEdit(int32_t id);
    // Whether the press under way holds the host's edit of id.
    bool HoldsHostEdit(int32_t id) const;

    uint8_t mMouseOverEnabled = 0;

  private:
    IControl* hitSearch(int32_t x, int32_t y, bool forHover) const;
    bool beginModal();
    bool answering(uint32_t serial);
    void carryOutAnswer();
    void openPath(const std::string& url, const std::string& title, const std::string& errorText,
                  OpenAnswer answer);
    void modalEnded();
    void showOpenFailure();
    void dropUndrawable();
    void press(IControl* control, int32_t x, int32_t y, const MouseMods& mods);
    // The one way a press ends: the capture is dropped; with lost (its release will not reach
    // it: the window closed, another press, a modal part) the captured control is told
    // CaptureLost and a release still to come goes nowhere; then every host edit the press
    // held ends, the last held first. Nothing when no press is under way. Never under the
    // plug-in's lock.
    void endPress(bool lost);
    void closeEntry();
    void commitEntry();
    void leaveEntry();
    void drawEntry();

    IGraphicsHost* mHost;
    std::unique_ptr<WindowBackend> mWindow;
    LICE_SysBitmap mDraw;
    std::vector<IControl*> mControls;
    std::vector<IControl*> mKept;
    std::vector<IControl*> mDirty; // dirty and shown (hidden ones leave at the next look), each once
    ParamControlMap mParamMap;
    char mPluginPath[1024] = {};
    bool mPluginPathSet = false;

    bool mMouseCapture = false;
    bool mSwallowRelease = false; // the coming release has no press: the host's menu took it, or it ended
    IControl* mCaptured = nullptr;
    IControl* mHovered = nullptr;
    // The host edits the press under way holds, in the order held.
    static constexpr int32_t kPressEditCapacity = 512;
    int32_t mPressEdits[kPressEditCapacity] = {};
    int32_t mPressEditCount = 0;
    int32_t mLastX = 0, mLastY = 0;

    // The one modal part of the editor: shown, then answered, then its answer carried out.
    struct Modal
    {
        uint32_t serial = 0;                // of the part shown: an answer for any other is stale
        bool shown = false;                 // waiting for the user
        std::unique_ptr<PopupMenuDef> menu; // the menu shown, until its answer has run
        std::function<void()> answer;       // given, carried out at the next tick
        PixelRect covered;                  // what the menu covered, shown before its answer runs
    } mModal;
    uint32_t mModalSerial = 0;
    bool mModalRefused = false;  // the context is going: nothing new opens
    int32_t mClosing = 0;        // closes of the window under way: nothing new opens
    int32_t mAnswering = 0;      // answers running (one may run inside another's close)
    int32_t mClosesInAnswer = 0; // closes made by the running answers, under way until they return
    // Failures that openers under way reported, each waiting for its box.
    struct OpenFailure
    {
        std::string title, text;
    };
    std::vector<OpenFailure> mOpenFailures;

    struct Entry
    {
        bool open = false;
        IControl* control = nullptr;
        PixelRect rect;
        TextStyle style;
        EntryEdit edit = {};
        int32_t pending = 0; // 1 commit, 2 cancel
        uint32_t tickCount = 0;
        bool dirty = false; // the box must be drawn at the next paint
        int32_t scroll = 0; // pixels of a text wider than the box hidden left of it
        int32_t caretX = -1;
    } mEntry;
};

// Where the contexts made from now on find the module's data: for the tests and tools that
// are not the module ("" gives back the module's own folder). UI thread.
void IGraphics_SetDefaultPluginPath(const char* folder);

// The live graphics contexts of the process, oldest first. UI thread.
int32_t IGraphics_LiveCount();
IGraphics* IGraphics_Live(int32_t i);
