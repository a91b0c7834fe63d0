/*
 * Ties the host's view calls to the one editor window of a plug-in object. The virtual methods
 * open a HostCallScope and, except for setFrame, pass on to the EditorView_ functions, which do
 * the work. The plug-in's mEditorView names the view that shows the editor: attached sets it, and
 * closeEditorWindow clears it for removal, destruction and a failed opening alike. The run loop
 * comes from the frame, so setFrame has to precede attached. A resize wanted by the plug-in goes
 * out through the frame and comes back as onSize.
 */
#include "shell/editor_view.h"

#include "core/params/settings.h"
#include "editor/infra/gui_size.h"
#include "framework/igraphics.h"
#include "shell/host_calls.h"
#include "shell/iplug_vst3.h"

#include "pluginterfaces/vst/ivstcontextmenu.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace
{

bool isOurWindowType(FIDString type)
{
    return type && std::strcmp(type, Platform_EditorWindowType()) == 0;
}

// The view that shows the editor closes its window; any other view has none to close.
void closeEditorWindow(IPlugVST3View* view)
{
    IPlugVST3* plug = view->mPlug;
    if (plug->mEditorView != view) return;
    if (IGraphics* graphics = plug->mGraphics)
    {
        plug->EditorClosingHook();
        graphics->CloseEditorWindow();
        // The window lets go of the run loop before it is disconnected below, since the loop is a
        // member of the view and may end with it.
        graphics->Window()->SetRunLoop(nullptr);
    }
    view->mRunLoop.Disconnect();
    plug->mEditorView = nullptr;
}

} // namespace

IPlugVST3View::IPlugVST3View(IPlugVST3* plug) : mPlug(plug), mRunLoop(static_cast<IPlugView*>(this))
{
    mPlug->addRef();
    mPlug->mViews.push_back(this);
}

IPlugVST3View::~IPlugVST3View()
{
    // Stays open for the whole teardown; setFrame opens a second scope inside it, which only
    // raises the depth.
    HostCallScope call;
    closeEditorWindow(this);
    setFrame(nullptr);
    // Only this view leaves the list: another view's requests keep working.
    auto& views = mPlug->mViews;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    // Comes last because it may drop the final reference, and the lines above still use the
    // plug-in object.
    mPlug->release();
}

bool IPlugVST3View::ShowsEditor() const
{
    return mPlug->mEditorView == this;
}

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString type)
{
    HostCallScope call;
    return EditorView_IsPlatformTypeSupported(this, type);
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, FIDString type)
{
    HostCallScope call;
    return EditorView_Attached(this, parent, type);
}

tresult PLUGIN_API IPlugVST3View::removed()
{
    HostCallScope call;
    return EditorView_Removed(this);
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size)
{
    HostCallScope call;
    return EditorView_GetSize(this, size);
}

tresult PLUGIN_API IPlugVST3View::onSize(ViewRect* newSize)
{
    HostCallScope call;
    return EditorView_OnSize(this, newSize);
}

tresult PLUGIN_API IPlugVST3View::setFrame(IPlugFrame* frame)
{
    HostCallScope call;
    // Taking the new reference before releasing the old one keeps the frame alive when the host
    // sets the same one again.
    if (frame) frame->addRef();
    if (plugFrame) plugFrame->release();
    plugFrame = frame;
    return kResultTrue;
}

IPlugView* PluginShell_CreateView(IPlugVST3* plug, FIDString name)
{
    if (!name || std::strcmp(name, "editor") != 0) return nullptr;
    // The new view starts with one reference, which belongs to the caller.
    return new IPlugVST3View(plug);
}

tresult EditorView_IsPlatformTypeSupported(IPlugVST3View* view, FIDString type)
{
    return view->mPlug->mHasEditor == 1 && isOurWindowType(type) ? kResultOk : kResultFalse;
}

tresult EditorView_Attached(IPlugVST3View* view, void* parent, FIDString type)
{
    IPlugVST3* plug = view->mPlug;
    // Another window type gets nothing built; a second view cannot show the one editor.
    if (!isOurWindowType(type) || !parent || plug->mEditorView) return kResultFalse;
    plug->GUI_Create();
    IGraphics* graphics = plug->mGraphics;
    if (!graphics) return kResultFalse;
    // The window lives on the host's run loop; a host that offers none cannot show it.
    if (!view->mRunLoop.Connect(view->Frame())) return kResultFalse;
    graphics->Window()->SetRunLoop(&view->mRunLoop);
    // Set before the window opens, because closeEditorWindow does nothing for a view that is not
    // the plug-in's mEditorView, and the failure path below relies on it.
    plug->mEditorView = view;
    if (!graphics->OpenEditorWindow(parent))
    {
        closeEditorWindow(view);
        return kResultFalse;
    }
    view->CPluginView::attached(parent, type);
    return kResultOk;
}

tresult EditorView_Removed(IPlugVST3View* view)
{
    // Does nothing for a view that does not show the editor, so a refused or repeated call leaves
    // another view's window open.
    closeEditorWindow(view);
    view->CPluginView::removed();
    return kResultOk;
}

tresult EditorView_GetSize(IPlugVST3View* view, ViewRect* out)
{
    if (!out) return kInvalidArgument;
    // Before the graphics exist, the size follows from the gui_size setting, so a host can ask
    // before attaching.
    int32_t w = 0, h = 0;
    if (const IGraphics* graphics = view->mPlug->mGraphics)
    {
        w = graphics->Width();
        h = graphics->Height();
    }
    else
        GuiSize_EditorSize(g_Settings.gui_size, &w, &h);
    *out = ViewRect(0, 0, w, h);
    return kResultOk;
}

tresult EditorView_OnSize(IPlugVST3View* view, ViewRect* rect)
{
    if (!rect) return kResultOk;
    view->setRect(*rect);
    IPlugVST3* plug = view->mPlug;
    // Each side is at least 1: an empty 0 by 0 rectangle resizes the window to 1 by 1.
    if (view->ShowsEditor() && plug->mGraphics)
        plug->mGraphics->Window()->Resize(std::max(rect->getWidth(), 1), std::max(rect->getHeight(), 1));
    // The hook runs only for a size the plug-in asked for; one the host chose itself just resizes
    // the window.
    if (view->mResizeRequested)
    {
        plug->EditorResizedHook();
        view->mResizeRequested = 0;
    }
    return kResultOk;
}

void IPlugVST3::RequestEditorResize(int32_t width, int32_t height)
{
    IPlugVST3View* view = mEditorView;
    if (!mGraphics || !view || !view->Frame()) return;
    // Keeps the view alive should the host release it during the call.
    IPtr<IPlugView> hold(view);
    // Set before resizeView, since the host may answer with onSize from inside that call.
    view->mResizeRequested = 1;
    ViewRect rect(0, 0, width, height);
    view->Frame()->resizeView(view, &rect);
}

void IPlugVST3::ShowHostParamMenu(int32_t index, int32_t x, int32_t y)
{
    IPlugVST3View* view = mEditorView;
    if (!componentHandler || !view || index < 0) return;
    IPtr<IPlugView> hold(view);
    FUnknownPtr<Vst::IComponentHandler3> menus(componentHandler);
    if (!menus) return;
    const Vst::ParamID id = Vst::ParamID(index);
    if (Vst::IContextMenu* menu = menus->createContextMenu(view, &id))
    {
        menu->popup(x, y);
        menu->release();
    }
}
