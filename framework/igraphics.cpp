#include "framework/igraphics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

std::vector<IGraphics*> g_Live;
char g_DefaultPluginPath[1024] = {};

// Larger than any editor size; a bad size request never allocates without bound.
constexpr int32_t kMaxEditorSide = 8192;

int32_t clampSide(int32_t v)
{
    return std::clamp(v, 0, kMaxEditorSide);
}

int32_t blendMode(const BlendSpec* blend)
{
    return blend && blend->mode == 1 ? LICE_BLIT_MODE_COPY : LICE_BLIT_USE_ALPHA;
}

float blendWeight(const BlendSpec* blend)
{
    return blend ? blend->weight : 1.0f;
}

bool startsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(uint8_t(*text)) != *prefix) return false;
    return true;
}

bool isOfferedKey(int32_t key)
{
    return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ||
           key == kKeySpace || (key >= kKeyLeft && key <= kKeyDown);
}

} // namespace

IGraphics::IGraphics(IGraphicsHost* host, int32_t width, int32_t height,
                     std::unique_ptr<WindowBackend> window)
    : mHost(host), mWindow(window ? std::move(window) : std::make_unique<HeadlessWindow>()),
      mDraw(clampSide(width), clampSide(height))
{
    mWindow->mGraphics = this;
    if (g_DefaultPluginPath[0]) SetPluginPath(g_DefaultPluginPath);
    g_Live.push_back(this);
}

void IGraphics_SetDefaultPluginPath(const char* folder)
{
    std::snprintf(g_DefaultPluginPath, sizeof g_DefaultPluginPath, "%s", folder ? folder : "");
}

IGraphics::~IGraphics()
{
    // The plug-in object is being destroyed: nothing of an open modal part runs, and what the
    // window answers while it closes is stale. The menu shown stays until the window is shut.
    mModal.serial = 0;
    mModal.answer = nullptr;
    mModalRefused = true;
    // The controls go with the context: an open entry is handed to none of them.
    closeEntry();
    // The plug-in object is being destroyed: nothing more goes to it.
    mCaptured = nullptr;
    mPressEditCount = 0;
    CloseEditorWindow();
    mModal = Modal{};
    // Nothing is drawn again: the queue goes first, so the deletions need not leave it.
    for (IControl* c : mControls)
    {
        c->mListedIn = nullptr;
        c->mQueued = 0;
    }
    mDirty.clear();
    for (IControl* c : mKept)
        delete c;
    mKept.clear();
    for (IControl* c : mControls)
        delete c;
    mControls.clear();
    g_Live.erase(std::remove(g_Live.begin(), g_Live.end(), this), g_Live.end());
}

int32_t IGraphics_LiveCount()
{
    return int32_t(g_Live.size());
}

IGraphics* IGraphics_Live(int32_t i)
{
    return i >= 0 && i < int32_t(g_Live.size()) ? g_Live[size_t(i)] : nullptr;
}

int32_t IGraphics::AddControl(IControl* control)
{
    if (!control) return -1;
    mControls.push_back(control);
    control->mListedIn = this;
    control->mListIndex = int32_t(mControls.size()) - 1;
    if (control->IsDirty() && !control->mQueued) QueueDirty(control);
    return control->mListIndex;
}

void IGraphics::QueueDirty(IControl* control)
{
    control->mQueued = 1;
    mDirty.push_back(control);
}

void IGraphics::dropUndrawable()
{
    // A hidden control joins again when it is shown, since showing makes it dirty.
    auto drop = [](IControl* c)
    {
        if (c->IsDirty() && !c->mIsHidden) return false;
        c->mQueued = 0;
        return true;
    };
    mDirty.erase(std::remove_if(mDirty.begin(), mDirty.end(), drop), mDirty.end());
}

void IGraphics::ForgetDirty(IControl* control)
{
    control->mQueued = 0;
    mDirty.erase(std::remove(mDirty.begin(), mDirty.end(), control), mDirty.end());
}

void IGraphics::KeepControl(IControl* control)
{
    if (control) mKept.push_back(control);
}

IControl* IGraphics::GetControl(int32_t i) const
{
    return i >= 0 && i < NControls() ? mControls[size_t(i)] : nullptr;
}

void IGraphics::SetAllControlsDirty()
{
    for (IControl* c : mControls)
        c->SetDirty();
}

void IGraphics::ResizeEditor(int32_t width, int32_t height)
{
    width = clampSide(width);
    height = clampSide(height);
    mDraw.resize(width, height);
    mWindow->Resize(width, height);
    SetAllControlsDirty();
    if (mHost) mHost->RequestEditorResize(width, height);
}

void IGraphics::FillRectangle(LICE_pixel color, const PixelRect& r, const BlendSpec* blend)
{
    Lice_FillRectangle(&mDraw, r.L, r.T, r.W(), r.H(), color, blendWeight(blend), blendMode(blend));
}

void IGraphics::FillRoundedRect(LICE_pixel color, const PixelRect& r, const BlendSpec* blend, int32_t radius,
                                bool antiAlias)
{
    Lice_FillRoundRect(&mDraw, r.L, r.T, r.W(), r.H(), radius, color, blendWeight(blend), blendMode(blend),
                       antiAlias);
}

void IGraphics::DrawRectOutline(LICE_pixel color, const PixelRect& r)
{
    Lice_DrawLine(&mDraw, r.L, r.T, r.R, r.T, color, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(&mDraw, r.L, r.B, r.R, r.B, color, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(&mDraw, r.L, r.T, r.L, r.B, color, 1.0f, LICE_BLIT_MODE_COPY, false);
    Lice_DrawLine(&mDraw, r.R, r.T, r.R, r.B, color, 1.0f, LICE_BLIT_MODE_COPY, false);
}

void IGraphics::FillTriangle(LICE_pixel color, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                             int32_t y3, const BlendSpec* blend)
{
    Lice_FillTriangle(&mDraw, x1, y1, x2, y2, x3, y3, color, blendWeight(blend), blendMode(blend));
}

bool IGraphics::DrawTextInRect(const TextStyle* style, const char* text, PixelRect* rect, bool measure)
{
    if (!style || !rect) return false;
    return measure ? Text_Measure(*style, text, rect) : Text_Draw(&mDraw, *style, text, *rect);
}

bool IGraphics::MeasureText(const TextStyle* style, const char* text, PixelRect* rect)
{
    return DrawTextInRect(style, text, rect, true);
}

bool IGraphics::OpenEditorWindow(void* parent)
{
    if (!mWindow->Open(parent, Width(), Height())) return false;
    SetAllControlsDirty();
    return true;
}

void IGraphics::CloseEditorWindow()
{
    // An entry cannot outlive its window: what was typed is kept, as when the focus goes.
    if (mEntry.open) commitEntry();
    // The window answers what is open as a cancel; that answer, or one given before, runs
    // now, once, and whatever it would open next is refused.
    ++mClosing;
    mWindow->Close();
    carryOutAnswer();
    if (ModalOpen()) mModal = Modal{}; // a window that gave no answer: there will be none
    mOpenFailures.clear();             // news for a window no longer shown
    // Closed by a running answer, the close lasts until that answer returns: the rest of it
    // would open a part on the closed window.
    if (mAnswering > 0)
        ++mClosesInAnswer;
    else
        --mClosing;
    mHovered = nullptr;
    // A press whose release the closed window will never bring ends now.
    endPress(true);
    mSwallowRelease = false;
}

bool IGraphics::beginModal()
{
    if (mModalRefused || mClosing > 0 || ModalOpen()) return false;
    endPress(true);
    mModal = Modal{};
    mModal.serial = ++mModalSerial;
    mModal.shown = true;
    return true;
}

bool IGraphics::answering(uint32_t serial)
{
    if (serial == 0 || serial != mModal.serial || !mModal.shown) return false;
    mModal.shown = false;
    return true;
}

void IGraphics::carryOutAnswer()
{
    if (mModal.shown || !mModal.answer) return;
    const std::function<void()> answer = std::move(mModal.answer);
    // The records the answer points into live until it has run; it may open the next part.
    const std::unique_ptr<PopupMenuDef> menu = std::move(mModal.menu);
    const PixelRect covered = mModal.covered;
    mModal = Modal{};
    // What the menu covered is shown again first: the chosen item's action may take a while
    // (a program started, a file written) before the paint of this tick.
    if (!covered.Empty())
    {
        Paint(covered);
        mWindow->Flush();
    }
    ++mAnswering;
    answer();
    if (--mAnswering == 0)
    {
        mClosing -= mClosesInAnswer;
        mClosesInAnswer = 0;
    }
    if (!ModalOpen()) modalEnded();
}

void IGraphics::modalEnded()
{
    // The pointer may have left the window meanwhile, or moved to another control, without
    // the window hearing of it: what it hovered ends, and what it rests on now stays or
    // becomes hovered.
    int32_t x = 0, y = 0;
    const bool known = mMouseOverEnabled && mWindow->PointerInWindow(&x, &y);
    IControl* under = known ? hitSearch(x, y, true) : nullptr;
    for (IControl* c : mControls)
        if (c != under) c->MouseOut();
    mHovered = nullptr;
    if (!under) return;
    const MouseMods none;
    under->MouseOver(x, y, &none);
    mHovered = under;
}

bool IGraphics::PopupMenu(std::unique_ptr<PopupMenuDef> menu, const PixelRect& anchor, MenuAnswer answer)
{
    if (!menu || menu->NItems() == 0 || !beginModal()) return false;
    menu->ClearChosen();
    PopupMenuDef* root = menu.get();
    mModal.menu = std::move(menu);
    const uint32_t serial = mModal.serial;
    mWindow->PopupMenu(root, anchor.L, anchor.B,
                       [this, serial, answer = std::move(answer)](PopupMenuDef* chosen)
                       {
                           if (!answering(serial)) return;
                           const PopupMenuItem* item = chosen ? chosen->GetItem(chosen->mChosen) : nullptr;
                           if (!item || !item->CanBeChosen())
                           {
                               mModal.menu->ClearChosen();
                               chosen = nullptr;
                           }
                           mModal.covered = PixelRect_Intersect(mWindow->MenuCoveredArea(),
                                                                PixelRect{0, 0, Width(), Height()});
                           mModal.answer = [answer, chosen]
                           {
                               if (answer) answer(chosen);
                           };
                       });
    return true;
}

bool IGraphics::MessageDialog(const char* text, const char* caption, int32_t type, MessageAnswer answer)
{
    if (!beginModal()) return false;
    const uint32_t serial = mModal.serial;
    mWindow->MessageDialog(text ? text : "", caption ? caption : "", type,
                           [this, serial, answer = std::move(answer)](bool yes)
                           {
                               if (!answering(serial)) return;
                               mModal.answer = [answer, yes]
                               {
                                   if (answer) answer(yes);
                               };
                           });
    return true;
}

bool IGraphics::FileDialog(int32_t mode, const char* folder, const char* proposedName, const char* extension,
                           int32_t capacity, FileAnswer answer)
{
    if (!beginModal()) return false;
    const uint32_t serial = mModal.serial;
    mWindow->FileDialog(mode, folder ? folder : "", proposedName ? proposedName : "",
                        extension ? extension : "",
                        [this, serial, capacity, answer = std::move(answer)](const char* chosen)
                        {
                            if (!answering(serial)) return;
                            // A path that did not fit would name another file: refused, never cut.
                            std::string path = chosen ? chosen : "";
                            if (path.size() >= size_t(std::max(capacity, 0))) path.clear();
                            mModal.answer = [answer, path]
                            {
                                if (answer) answer(path.empty() ? nullptr : path.c_str());
                            };
                        });
    return true;
}

bool IGraphics::OpenUrl(const char* url, const char* title, const char* confirmation, const char* errorText,
                        OpenAnswer answer)
{
    const std::string address = url ? url : "", box = title ? title : "", error = errorText ? errorText : "";
    if (!confirmation || !*confirmation)
    {
        if (!beginModal()) return false;
        openPath(address, box, error, std::move(answer));
        return true;
    }
    return MessageDialog(confirmation, box.c_str(), 1,
                         [this, address, box, error, answer](bool yes)
                         {
                             if (yes && beginModal())
                                 openPath(address, box, error, answer);
                             else if (answer)
                                 answer(false);
                         });
}

void IGraphics::openPath(const std::string& url, const std::string& title, const std::string& errorText,
                         OpenAnswer answer)
{
    // The opening is a step of its own: its failure box is the next part, at the next tick.
    const uint32_t serial = mModal.serial;
    auto underWay = std::make_shared<bool>(false); // the window returned without an answer
    auto opened = [this, serial, title, errorText, answer, underWay](bool ok, const char* why)
    {
        const std::string reason = why && *why ? why : "it could not be opened";
        if (*underWay)
        {
            // The editor went on meanwhile: the failure is news of its own.
            if (!ok && !errorText.empty()) mOpenFailures.push_back({title, errorText + ": " + reason});
            return;
        }
        if (!answering(serial)) return;
        mModal.answer = [this, ok, reason, title, errorText, answer]
        {
            const std::string text = errorText + ": " + reason;
            if (!ok && !errorText.empty() &&
                MessageDialog(text.c_str(), title.c_str(), 0,
                              [answer](bool)
                              {
                                  if (answer) answer(false);
                              }))
                return;
            if (answer) answer(ok);
        };
    };
    // Local files and folders open without a network; only web addresses need one.
    const bool web = startsWithNoCase(url.c_str(), "http://") || startsWithNoCase(url.c_str(), "https://");
    if (url.empty())
        opened(false, "there is nothing to open");
    else if (web && !mWindow->HasInternetConnection())
        opened(false, "no internet connection detected");
    else
    {
        mWindow->OpenPath(url.c_str(), opened);
        // Not answered yet: the opener has started and the open is under way. The editor
        // takes input again from the next tick on, not only once the opener answers (a
        // viewer it runs in the foreground keeps it for seconds).
        if (answering(serial))
        {
            *underWay = true;
            mModal.answer = [answer]
            {
                if (answer) answer(true);
            };
        }
    }
}

void IGraphics::showOpenFailure()
{
    // One part at a time, and never under a hand that is still pressing.
    if (mOpenFailures.empty() || ModalOpen() || mMouseCapture) return;
    const OpenFailure failure = mOpenFailures.front();
    mOpenFailures.erase(mOpenFailures.begin());
    MessageDialog(failure.text.c_str(), failure.title.c_str(), 0);
}

const char* IGraphics::GetGUIAPI() const
{
    return mWindow->GuiApiName();
}

bool IGraphics::HostPath(char* out, int32_t capacity) const
{
    return Platform_HostFolder(out, capacity);
}

bool IGraphics::PluginPath(char* out, int32_t capacity) const
{
    if (!out || capacity <= 0) return false;
    if (!mPluginPathSet) return Platform_ModuleFolder(out, capacity);
    const int32_t n = int32_t(std::strlen(mPluginPath));
    if (n == 0 || n >= capacity)
    {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, mPluginPath, size_t(n) + 1);
    return true;
}

void IGraphics::SetPluginPath(const char* folder)
{
    mPluginPathSet = true;
    mPluginPath[0] = 0;
    if (!folder || !*folder) return;
    const size_t n = std::strlen(folder);
    const bool ends = folder[n - 1] == '/' || folder[n - 1] == kPathSeparator;
    if (n + 2 > sizeof mPluginPath) return;
    std::memcpy(mPluginPath, folder, n + 1);
    if (!ends)
    {
        mPluginPath[n] = kPathSeparator;
        mPluginPath[n + 1] = 0;
    }
}

int32_t IGraphics::ListFiles(const char* pattern, char (*slots)[kFileNameSlot], int32_t capacity) const
{
    return Platform_ListFiles(pattern, slots, capacity);
}

bool IGraphics::AddFontFile(const char* path)
{
    return Font_AddFile(path);
}

bool IGraphics::IsFontInstalled(const char* face) const
{
    // The faces of the module's fonts folder count as installed: asked first, they spare the
    // editor's first opening the read of the system's font configuration.
    char folder[sizeof mPluginPath + 8];
    if (PluginPath(folder, int32_t(sizeof mPluginPath)))
    {
        std::snprintf(folder + std::strlen(folder), 8, "fonts%c", kPathSeparator);
        Font_AddOwnFolder(folder);
    }
    return Font_IsInstalled(face);
}

IControl* IGraphics::hitSearch(int32_t x, int32_t y, bool forHover) const
{
    for (auto it = mControls.rbegin(); it != mControls.rend(); ++it)
    {
        IControl* c = *it;
        if (c->mIsHidden || !c->mAcceptsMouse) continue;
        if (c->mIsGrayed && !(forHover && c->mHoverWhenGrayed)) continue;
        if (c->IsHit(x, y)) return c;
    }
    return nullptr;
}

void IGraphics::OnMouseDown(int32_t x, int32_t y, const MouseMods& mods)
{
    if (ModalOpen())
    {
        // The editor is modal to its open part: the press and its release go nowhere.
        mSwallowRelease = true;
        return;
    }
    if (mEntry.open)
    {
        // The edit box keeps presses on itself; one elsewhere ends the entry at the next tick.
        if (!mEntry.rect.Contains(x, y) && (mods.l || mods.r)) leaveEntry();
        return;
    }
    // A press while another button still holds one ends that one first.
    endPress(true);
    mMouseCapture = true;
    mSwallowRelease = false;
    mLastX = x;
    mLastY = y;
    IControl* c = hitSearch(x, y, false);
    if (!c) return;
    if (mods.r && c->mParamIndex >= 0)
    {
        mSwallowRelease = true;
        if (mHost) mHost->ShowHostParamMenu(c->mParamIndex, x, y);
        return;
    }
    press(c, x, y, mods);
}

void IGraphics::press(IControl* c, int32_t x, int32_t y, const MouseMods& mods)
{
    mCaptured = c;
    if (c->mParamIndex >= 0) HoldHostEdit(c->mParamIndex);
    c->MouseDown(x, y, &mods);
}

bool IGraphics::HoldsHostEdit(int32_t id) const
{
    return std::find(mPressEdits, mPressEdits + mPressEditCount, id) != mPressEdits + mPressEditCount;
}

bool IGraphics::HoldHostEdit(int32_t id)
{
    if (!mCaptured || id < 0 || !mHost) return false;
    if (HoldsHostEdit(id)) return true;
    if (mPressEditCount == kPressEditCapacity) return false;
    mPressEdits[mPressEditCount++] = id;
    mHost->BeginHostParamEdit(id);
    return true;
}

void IGraphics::endPress(bool lost)
{
    IControl* captured = mCaptured;
    // The state is left first: the host may call back into the plug-in from an end.
    mCaptured = nullptr;
    if (lost)
    {
        mSwallowRelease = mSwallowRelease || mMouseCapture;
        mMouseCapture = false;
    }
    int32_t ends[kPressEditCapacity];
    const int32_t n = mPressEditCount;
    std::copy(mPressEdits, mPressEdits + n, ends);
    mPressEditCount = 0;
    if (lost && captured) captured->CaptureLost();
    // The host hears the end of exactly the gestures it heard begin, also when the control's
    // parameter moved on meanwhile (a lane cell following the page).
    for (int32_t k = n - 1; k >= 0; --k)
        if (mHost) mHost->EndHostParamEdit(ends[k]);
}

void IGraphics::OnMouseUp(int32_t x, int32_t y, const MouseMods& mods)
{
    mMouseCapture = false;
    if (mSwallowRelease || ModalOpen())
    {
        mSwallowRelease = false;
        mCaptured = nullptr;
        return;
    }
    // While an entry is open a press elsewhere only ended it, so its release goes nowhere;
    // the press that opened the entry still gets its release and gives up the capture.
    IControl* c = mCaptured ? mCaptured : mEntry.open ? nullptr : hitSearch(x, y, false);
    if (c) c->MouseUp(x, y, &mods);
    endPress(false);
}

void IGraphics::OnMouseMove(int32_t x, int32_t y, const MouseMods& mods)
{
    if (ModalOpen()) return;
    if (mods.l || mods.r)
    {
        if (!mMouseCapture || !mCaptured || (x == mLastX && y == mLastY)) return;
        const int32_t dx = x - mLastX, dy = y - mLastY;
        mLastX = x;
        mLastY = y;
        mCaptured->MouseDrag(x, y, dx, dy, &mods);
        return;
    }
    if (!mMouseOverEnabled) return;
    IControl* c = hitSearch(x, y, true);
    if (!c) return;
    c->MouseOver(x, y, &mods);
    if (mHovered && mHovered != c) mHovered->MouseOut();
    mHovered = c;
}

void IGraphics::OnMouseLeave()
{
    // The end of a modal part settles the hover.
    if (ModalOpen()) return;
    for (IControl* c : mControls)
        c->MouseOut();
    mHovered = nullptr;
}

void IGraphics::OnCaptureLost()
{
    endPress(true);
}

void IGraphics::OnMouseDblClick(int32_t x, int32_t y, const MouseMods& mods)
{
    if (mEntry.open || ModalOpen())
    {
        OnMouseDown(x, y, mods);
        return;
    }
    if (mods.r && !mods.l)
    {
        // Only the left button double-clicks; a right one is a press, so a control with a
        // parameter still opens the host's menu and never sees the right button.
        OnMouseDown(x, y, mods);
        return;
    }
    IControl* c = hitSearch(x, y, false);
    if (!c) return;
    if (c->mDoubleClickAsDown)
    {
        endPress(true);
        mMouseCapture = true;
        mSwallowRelease = false;
        mLastX = x;
        mLastY = y;
        press(c, x, y, mods);
    }
    else
        c->MouseDblClick(x, y, &mods);
}

void IGraphics::OnMouseWheel(int32_t x, int32_t y, const MouseMods& mods, int32_t delta)
{
    if (ModalOpen()) return;
    if (mEntry.open)
    {
        leaveEntry();
        return;
    }
    const int32_t d = delta / 120;
    if (d == 0) return;
    IControl* c = mCaptured ? mCaptured : hitSearch(x, y, false);
    if (c) c->MouseWheel(x, y, &mods, d);
}

bool IGraphics::OnKeyDown(int32_t x, int32_t y, int32_t key)
{
    if (mEntry.open)
    {
        OnEntryKey(key);
        return true;
    }
    if (ModalOpen() || !isOfferedKey(key)) return false;
    IControl* c = hitSearch(x, y, false);
    return c && c->KeyDown(x, y, key);
}

void IGraphics::TextEntry(IControl* control, const TextStyle* style, const PixelRect& rect, const char* text)
{
    if (!control || mEntry.open || ModalOpen()) return;
    mEntry = Entry{};
    mEntry.open = true;
    mEntry.control = control;
    mEntry.rect = rect;
    if (style) mEntry.style = *style;
    EntryEdit_Start(&mEntry.edit, text, control->mEntryLength);
    mEntry.dirty = true;
    mWindow->TextEntryFocus(true);
}

void IGraphics::OnEntryText(const char* typed)
{
    if (!mEntry.open || !typed) return;
    const bool taken = EntryEdit_Type(&mEntry.edit, typed);
    mEntry.dirty = true;
    if (!taken) mEntry.control->TextEntryFull();
}

void IGraphics::OnEntryKey(int32_t key)
{
    if (!mEntry.open) return;
    if (key == kKeyEnter)
        mEntry.pending = 1;
    else if (key == kKeyEscape)
        mEntry.pending = 2;
    else if (EntryEdit_Key(&mEntry.edit, key))
        mEntry.dirty = true;
    else if (key >= 32 && key < 256)
    {
        const char typed[2] = {char(key), 0};
        OnEntryText(typed);
    }
}

void IGraphics::OnEntryFocusLost()
{
    leaveEntry();
}

void IGraphics::leaveEntry()
{
    // Leaving the box by any way but Esc keeps what was typed.
    if (mEntry.open && mEntry.pending == 0) mEntry.pending = 1;
}

void IGraphics::commitEntry()
{
    char text[kEntryTextCapacity];
    std::memcpy(text, mEntry.edit.text, sizeof text);
    IControl* c = mEntry.control;
    closeEntry();
    c->TextFromEntry(text);
}

void IGraphics::closeEntry()
{
    const bool wasOpen = mEntry.open;
    mEntry = Entry{};
    if (wasOpen) mWindow->TextEntryFocus(false);
}

void IGraphics::drawEntry()
{
    // An edit box: the entry colours, the text in the style's font, selected (inverted) as
    // it opened or with a caret where typing goes. A text wider than the box opens showing
    // its end and then scrolls only as far as keeps the caret, and a quarter of the box's
    // text on either side of it, in view.
    const PixelRect& box = mEntry.rect;
    Lice_FillRectangle(&mDraw, box.L, box.T, box.W(), box.H(), mEntry.style.mEntryBackColor, 1.0f,
                       LICE_BLIT_MODE_COPY);
    LICE_CachedFont* font = Font_Get(mEntry.style);
    if (!font) return;
    const EntryEdit& e = mEntry.edit;
    const int32_t width = font->LineWidth(e.text, e.length);
    const int32_t beforeCaret = font->LineWidth(e.text, e.caret);
    int32_t left = mEntry.style.mAlign == kAlignLeft    ? box.L + 1
                   : mEntry.style.mAlign == kAlignRight ? box.R - 2 - width
                                                        : box.L + (box.W() - width) / 2;
    const int32_t room = box.W() - 3;
    if (width > room)
    {
        const int32_t margin = room / 4;
        int32_t scroll = mEntry.scroll;
        if (beforeCaret - scroll < margin) scroll = beforeCaret - margin;
        if (beforeCaret - scroll > room - margin) scroll = beforeCaret - (room - margin);
        mEntry.scroll = std::clamp(scroll, 0, width - room);
        left = box.L + 1 - mEntry.scroll;
    }
    else
        mEntry.scroll = 0;
    TextStyle ink = mEntry.style;
    ink.mAlign = kAlignLeft;
    ink.mColor = mEntry.style.mEntryTextColor;
    const bool inverted = e.selected && e.length > 0;
    if (inverted)
    {
        const PixelRect sel = PixelRect_Intersect({left, box.T, left + width, box.B}, box);
        Lice_FillRectangle(&mDraw, sel.L, sel.T, sel.W(), sel.H(), mEntry.style.mEntryTextColor, 1.0f,
                           LICE_BLIT_MODE_COPY);
        ink.mColor = mEntry.style.mEntryBackColor;
    }
    Text_DrawClipped(&mDraw, ink, e.text, {left, box.T, left + width, box.B}, box);
    const int32_t caret = std::clamp(left + beforeCaret, box.L, box.R - 1);
    mEntry.caretX = caret;
    if (!inverted)
    {
        Lice_DrawLine(&mDraw, caret, box.T, caret, box.B - 1, mEntry.style.mEntryTextColor, 1.0f,
                      LICE_BLIT_MODE_COPY, false);
    }
}

void IGraphics::OnTimer()
{
    mWindow->OnContextTimer();
    carryOutAnswer();
    showOpenFailure();
    if (mEntry.open)
    {
        const bool skip = (mEntry.tickCount++ & 1) != 0;
        if (mEntry.pending == 1)
            commitEntry();
        else if (mEntry.pending == 2)
        {
            // Nothing is handed over; the control shows itself again.
            IControl* c = mEntry.control;
            closeEntry();
            c->TextEntryCancelled();
        }
        if (skip) return;
    }
    if (mHost) mHost->GUI_Idle();
    DirtyRegion areas;
    // A hidden control stays dirty until it is shown, and nothing is drawn for it meanwhile:
    // its area would only be shown again, unchanged, at every tick.
    dropUndrawable();
    for (IControl* c : mDirty)
        DirtyRegion_Add(&areas, PixelRect_Grow(c->mDrawRect, 1));
    if (mEntry.open && mEntry.dirty) DirtyRegion_Add(&areas, PixelRect_Grow(mEntry.rect, 1));
    if (!areas.Empty()) Paint(areas);
}

void IGraphics::Paint(const PixelRect& area)
{
    DirtyRegion areas;
    DirtyRegion_Add(&areas, area);
    Paint(areas);
}

void IGraphics::Paint(const DirtyRegion& areas)
{
    DirtyRegion shown = areas;
    // In add order, as a walk down the list would go: a control that a drawing makes dirty
    // is drawn in the same pass when it comes later in the list.
    auto byIndex = [](const IControl* a, const IControl* b) { return a->mListIndex < b->mListIndex; };
    std::vector<IControl*> order = mDirty;
    std::sort(order.begin(), order.end(), byIndex);
    size_t seen = mDirty.size();
    for (size_t i = 0; i < order.size(); ++i)
    {
        IControl* c = order[i];
        if (!c->IsDirty() || c->mIsHidden || !DirtyRegion_Intersects(areas, c->mDrawRect)) continue;
        // One control at a time: another thread held still for a whole repaint would
        // wait milliseconds.
        if (mHost) mHost->PaintBegin();
        c->Draw(this);
        if (mHost) mHost->PaintEnd();
        c->SetClean();
        // It may reach past the areas (an exposure of part of it): all of it is new.
        DirtyRegion_Add(&shown, PixelRect_Grow(c->mDrawRect, 1));
        for (; seen < mDirty.size(); ++seen)
        {
            IControl* later = mDirty[seen];
            if (later->mListIndex <= c->mListIndex) continue;
            order.insert(std::upper_bound(order.begin() + ptrdiff_t(i) + 1, order.end(), later, byIndex),
                         later);
        }
        seen = std::min(seen, mDirty.size());
    }
    if (mEntry.open && DirtyRegion_Intersects(shown, mEntry.rect))
    {
        drawEntry();
        mEntry.dirty = false;
        DirtyRegion_Add(&shown, mEntry.rect);
    }
    dropUndrawable();
    // The areas grown by one can reach past the bitmap; the window is shown only what exists.
    DirtyRegion_Clip(&shown, PixelRect{0, 0, Width(), Height()});
    if (!shown.Empty()) mWindow->Present(mDraw, shown);
}
