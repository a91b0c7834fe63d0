// The control base: every element of the editor window draws itself into the editor's
// bitmap and receives the mouse events the graphics context delivers (see igraphics.h for
// the rules). Extended for this system with paging, display groups, a rescale operation
// that the layout pass calls, and the table from parameter index to control.
// UI thread only.
#pragma once

#include "framework/pixel_rect.h"
#include "framework/text.h"

#include <cstdint>

class IGraphics;
class IControl;
class EditorPlug; // the plug-in object as the controls see it; opaque to the framework

// Buttons and keys down during a mouse event, 1 when down. Controls test only l and r.
struct MouseMods
{
    uint8_t l = 0, r = 0, s = 0, c = 0, a = 0;
};

// mode 0 blends by the colour's alpha, mode 1 copies; weight 1.0 draws opaque.
struct BlendSpec
{
    int32_t mode = 0;
    float weight = 1.0f;
};

// Which control shows a parameter index, and on which page.
constexpr int32_t kParamMapSize = 1000;
constexpr int32_t kPageStride = 16;

struct ParamControlMap
{
    struct Entry
    {
        IControl* control = nullptr;
        int32_t page = 0;
    } entries[kParamMapSize];

    void Clear();
};

class IControl
{
  public:
    // Registers itself in the graphics context's ParamControlMap for index + 16 * k,
    // k = 0 .. pageCount - 1 (entries past the table are left out).
    IControl(EditorPlug* plugin, const PixelRect& rect, IGraphics* graphics, int32_t paramIndex,
             int32_t pageCount, BlendSpec blend);
    virtual ~IControl();
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    virtual void MouseDown(int32_t, int32_t, const MouseMods*) {}
    virtual void MouseUp(int32_t, int32_t, const MouseMods*) {}
    virtual void MouseDrag(int32_t, int32_t, int32_t, int32_t, const MouseMods*) {}
    virtual void MouseDblClick(int32_t, int32_t, const MouseMods*) {}
    virtual void MouseWheel(int32_t, int32_t, const MouseMods*, int32_t) {}
    virtual bool KeyDown(int32_t, int32_t, int32_t) { return false; }
    virtual void MouseOver(int32_t, int32_t, const MouseMods*) {}
    virtual void MouseOut() {}
    // This control's press ended without its release: the window closed under it, another
    // press or a modal part took the pointer. No release will come.
    virtual void CaptureLost() {}
    virtual bool Draw(IGraphics* graphics) = 0;
    virtual void TextFromEntry(const char*) {}
    // A text entry opened over this control ended without a commit (Esc): the control shows
    // itself again.
    virtual void TextEntryCancelled() { SetDirty(); }
    // A character typed into the entry over this control did not go in: it holds
    // mEntryLength characters. The control may say so.
    virtual void TextEntryFull() {}
    virtual void Hide(bool hide);
    virtual void GrayOut(bool gray);
    virtual bool IsHit(int32_t x, int32_t y) const { return mMouseRect.Contains(x, y); }
    virtual void SetDirty();
    virtual void SetClean() { mIsDirty = 0; }
    virtual bool IsDirty() const { return mIsDirty != 0; }
    // Called by the layout pass right after the rectangles were set.
    virtual void Rescale() {}

    uint8_t mAcceptsMouse = 1;
    ParamControlMap* mParamMap = nullptr;
    IGraphics* mGraphics = nullptr;
    int32_t mEntryLength = 7;
    TextStyle mStyle;
    EditorPlug* mPlugin = nullptr;
    PixelRect mDrawRect;
    PixelRect mMouseRect;
    int32_t mParamIndex = -1;
    int32_t mBaseParamIdx = -1;
    int32_t mPage = 0;
    int32_t mPageCount = 0;
    int32_t mGroup = 0;
    uint8_t mIsDirty = 1;
    uint8_t mIsHidden = 0;
    uint8_t mIsGrayed = 0;
    uint8_t mIsHighlighted = 0;
    uint8_t mDoubleClickAsDown = 1;
    uint8_t mHoverWhenGrayed = 0;
    BlendSpec mBlend;
    const char* mTooltip = nullptr;

    // Where the control is listed (set by IGraphics::AddControl): a listed control made
    // dirty joins its context's queue of controls to draw, once.
    IGraphics* mListedIn = nullptr;
    int32_t mListIndex = -1;
    uint8_t mQueued = 0;
};
