/*
 * Ties a control to its graphics context through the parameter map, filled at construction and
 * cleaned at destruction, and through the queue of controls to draw. Changes of visibility or
 * graying end in SetDirty, which queues a listed control unless it is waiting already.
 */
#include "framework/icontrol.h"

#include "framework/igraphics.h"

void ParamControlMap::Clear()
{
    for (Entry& e : entries)
        e = Entry{};
}

IControl::IControl(EditorPlug* plugin, const PixelRect& rect, IGraphics* graphics, int32_t paramIndex,
                   int32_t pageCount, BlendSpec blend)
    : mParamMap(graphics ? graphics->GetParamMap() : nullptr), mGraphics(graphics), mPlugin(plugin),
      mDrawRect(rect), mMouseRect(rect), mParamIndex(paramIndex), mBaseParamIdx(paramIndex),
      mPageCount(pageCount), mBlend(blend)
{
    if (!mParamMap || paramIndex < 0) return;
    for (int32_t k = 0; k < pageCount; ++k)
    {
        const int64_t entry = int64_t(paramIndex) + int64_t(kPageStride) * k;
        // Index 990 with three pages fills 990 and stops at 1006.
        if (entry >= kParamMapSize) break;
        mParamMap->entries[entry] = {this, k};
    }
}

IControl::~IControl()
{
    if (mQueued && mListedIn) mListedIn->ForgetDirty(this);
    // A control that goes before its graphics context leaves no entry pointing at it.
    if (!mParamMap) return;
    // Entries that a later control took over are left alone.
    for (ParamControlMap::Entry& e : mParamMap->entries)
        if (e.control == this) e = {};
}

void IControl::SetDirty()
{
    mIsDirty = 1;
    if (mListedIn && !mQueued) mListedIn->QueueDirty(this);
}

void IControl::Hide(bool hide)
{
    mIsHidden = hide;
    // Needed on showing too, since the context drops hidden controls from its queue.
    SetDirty();
}

void IControl::GrayOut(bool gray)
{
    mIsGrayed = gray;
    mBlend.weight = gray ? 0.25f : 1.0f;
    SetDirty();
}
