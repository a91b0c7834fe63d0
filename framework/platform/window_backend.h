// The seam between the graphics context and a window system. The headless backend needs
// no window; a real one (X11, Windows) opens a child of the host's window, shows the
// bitmap and feeds the context's On* event operations and its 33 ms timer.
#pragma once

#include "framework/dirty_region.h"
#include "framework/lice.h"
#include "framework/pixel_rect.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IGraphics;
class PlatformRunLoop;
class PopupMenuDef;

class WindowBackend
{
  public:
    virtual ~WindowBackend() = default;
    virtual bool Open(void* parent, int32_t width, int32_t height) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Resize(int32_t width, int32_t height) = 0;
    // The painted areas of the bitmap (within it) are ready to be shown, each on its own.
    virtual void Present(const LICE_SysBitmap& bitmap, const DirtyRegion& areas) = 0;
    // Where the pointer is in the window, when it is there and no button is down; the
    // context asks when a modal part has ended, to hover what lies under it again.
    virtual bool PointerInWindow(int32_t* x, int32_t* y) const
    {
        (void)x, (void)y;
        return false;
    }

    // --- The modal parts of the window system. Each returns at once and hands its answer
    // over once, when the user gives it, from a later event or tick of the window (a part that
    // cannot be shown answers as a cancel, possibly at once). One is open at a time; Close
    // answers the one open as a cancel before the window goes, and nothing is answered after
    // Close. The editor keeps painting meanwhile and the audio thread never waits. UI thread.
    // Texts (captions, messages, menu items, the proposed name) come in Latin-1, folders and
    // paths in the system's bytes; each backend converts at its crossing
    // (framework/text_encoding.h).
    using MenuAnswer = std::function<void(PopupMenuDef* chosen)>;
    using MessageAnswer = std::function<void(bool yes)>;
    using FileAnswer = std::function<void(const char* path)>;
    using OpenAnswer = std::function<void(bool opened, const char* why)>;
    // Shows the menu with its top left corner at (x, y) of the editor window; the answer is
    // the record whose item was picked, its mChosen set, or nullptr when dismissed. The
    // records stay alive until then.
    virtual void PopupMenu(PopupMenuDef* root, int32_t x, int32_t y, MenuAnswer answer) = 0;
    // The part of the editor window the last menu covered, its submenus included (window
    // coordinates; empty when none or where the system repaints it by itself), known when
    // the menu answers. The context shows it again from the bitmap, and Flushes, before the
    // chosen item's action runs.
    virtual PixelRect MenuCoveredArea() const { return {}; }
    // Returns when what was presented is on the screen.
    virtual void Flush() {}
    // type 0: one OK button; type 1: yes and no. True for OK or yes.
    virtual void MessageDialog(const char* text, const char* caption, int32_t type, MessageAnswer answer) = 0;
    // mode 0 opens, mode 1 saves; folder, proposed name and extension ("fxb") may be empty.
    // The answer is the chosen full path, nullptr when none was chosen.
    virtual void FileDialog(int32_t mode, const char* folder, const char* proposedName, const char* extension,
                            FileAnswer answer) = 0;
    // A file, folder or web address, opened with the desktop's opener; on failure why, a
    // Latin-1 clause ("xdg-open is not installed"). Not a modal part of its own: it answers
    // at once when the outcome is known at once (the opener could not be started, the shell
    // has opened it); otherwise the open is under way from the return on, and the answer
    // comes at a later tick with what the opener said.
    virtual void OpenPath(const char* path, OpenAnswer answer) = 0;
    virtual bool HasInternetConnection() = 0;
    // The name of the drawing interface, for the editor's diagnostics.
    virtual const char* GuiApiName() const = 0;
    // A text entry opened (true) or closed over the editor: a window takes the keyboard
    // focus while one is open and gives it back.
    virtual void TextEntryFocus(bool) {}
    // The host's loop that services the window where the platform has no loop of its own
    // (X11): given before Open, taken back (nullptr) after Close. UI thread.
    virtual void SetRunLoop(PlatformRunLoop*) {}
    // The context's tick has begun: the headless backend answers its open part here (X11
    // feeds its sessions from its own tick, just before the context's).
    virtual void OnContextTimer() {}

    // The context the window feeds with its events and timer; set by the context that owns
    // the backend, for the backend's whole life.
    IGraphics* mGraphics = nullptr;
};

// The answers a headless backend gives, set by tests, and what it was asked.
struct HeadlessScript
{
    // Each pick is a path of item indices from the root ({1, 3}: item 3 of the submenu of
    // root item 1); an empty pick, or none left, dismisses the menu.
    std::deque<std::vector<int32_t>> menuPicks;
    // Each answer is the chosen path; an empty one cancels. None left cancels.
    std::deque<std::string> fileAnswers;
    bool messageAnswer = true;
    // The user answers nothing: what is shown stays open until the window closes (or
    // HeadlessWindow::Answer is called).
    bool leaveOpen = false;
    bool internet = true;
    bool openSucceeds = true;
    std::string openFailure = "the opener failed"; // why, when an open does not succeed
    // The opener runs a while: an open answers only at HeadlessWindow::FinishOpens.
    bool openLater = false;
    // Where the pointer rests in the window once a modal part has ended; none when empty.
    std::vector<int32_t> pointer;
    // The size of the area each menu covers below and right of where it is shown; none when 0.
    int32_t menuWidth = 0, menuHeight = 0;

    struct ShownMenu
    {
        int32_t x, y;
        std::vector<std::string> items; // PopupMenu_Paths of the menu shown
    };
    struct Message
    {
        std::string text, caption;
        int32_t type;
    };
    struct FileRequest
    {
        int32_t mode;
        std::string folder, proposedName, extension;
    };
    std::vector<ShownMenu> menusShown;
    std::vector<Message> messages;
    std::vector<FileRequest> fileRequests;
    std::vector<std::string> opened;
    int32_t focusChanges = 0;
    // With recordOrder, what the window was asked, in order: "menu", "present L T R B" (one
    // for each area), "flush", "message", "file", "open" (the latest 1024 at most).
    bool recordOrder = false;
    std::vector<std::string> order;
};

// No window: records what was shown and answers the modal parts from its script at the
// context's next tick, for tests and the snapshot tool.
class HeadlessWindow : public WindowBackend
{
  public:
    bool Open(void*, int32_t width, int32_t height) override;
    void Close() override;
    bool IsOpen() const override { return mOpen; }
    void Resize(int32_t width, int32_t height) override;
    void Present(const LICE_SysBitmap& bitmap, const DirtyRegion& areas) override;
    bool PointerInWindow(int32_t* x, int32_t* y) const override;
    void PopupMenu(PopupMenuDef* root, int32_t x, int32_t y, MenuAnswer answer) override;
    PixelRect MenuCoveredArea() const override { return mMenuCovered; }
    void Flush() override { note("flush"); }
    void MessageDialog(const char* text, const char* caption, int32_t type, MessageAnswer answer) override;
    void FileDialog(int32_t mode, const char* folder, const char* proposedName, const char* extension,
                    FileAnswer answer) override;
    void OpenPath(const char* path, OpenAnswer answer) override;
    bool HasInternetConnection() override { return mScript.internet; }
    const char* GuiApiName() const override { return "Headless bitmap"; }
    void TextEntryFocus(bool) override { ++mScript.focusChanges; }
    // The script answers what is open, unless it leaves it open.
    void OnContextTimer() override;
    // Answers what is open from the script now, also when the script leaves it open.
    void Answer();
    // Whether a modal part is open, unanswered.
    bool ModalShown() const { return bool(mPending); }
    // The openers still running end, as the script says.
    void FinishOpens();
    // The window system asks for an area to be shown again (a menu or dialog over it has
    // gone), as a real window's exposure does.
    void Expose(const PixelRect& area);

    HeadlessScript mScript;
    bool mOpen = false;
    int32_t mWidth = 0, mHeight = 0;
    // Each area shown, in order (the latest 1024 at most).
    std::vector<PixelRect> mPresented;
    // With mKeepScreen, the picture the window shows: the areas shown, copied as shown.
    bool mKeepScreen = false;
    LICE_SysBitmap mScreen;

  private:
    void note(std::string what);
    // The open part's answer from the script (cancel: as the window closing answers).
    std::function<void(bool cancel)> mPending;
    PixelRect mMenuCovered;
    std::vector<OpenAnswer> mOpens; // of the openers still running
};

// The backend a new editor gets: the platform's window, or what a test or tool set.
// UI thread.
using WindowBackendFactory = std::unique_ptr<WindowBackend> (*)();
std::unique_ptr<WindowBackend> WindowBackend_Create();
// nullptr restores the platform's own.
void WindowBackend_SetFactory(WindowBackendFactory factory);
