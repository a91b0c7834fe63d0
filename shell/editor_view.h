// The editor view the host asks the controller for: it opens the plug-in's editor window on
// the host's parent window, answers the size the editor has, and follows size changes.
// Each view holds a reference on its plug-in object for its whole life. One view at a time
// shows the editor (a plug-in object has one editor): another view's attached is refused
// while it does. Every call runs on the host's UI thread and takes no lock.
#pragma once

#include "shell/view_run_loop.h"

#include "public.sdk/source/common/pluginview.h"

class IPlugVST3;

class IPlugVST3View : public Steinberg::CPluginView
{
  public:
    // Adds a reference to the plug-in object and joins its view list.
    explicit IPlugVST3View(IPlugVST3* plug);
    // Closes the window if this view still shows it, leaves the view list (only this view),
    // then releases the plug-in object.
    ~IPlugVST3View() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    // Holds a reference on the frame until the next setFrame or the view's end.
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;

    Steinberg::IPlugFrame* Frame() const { return plugFrame; }
    bool ShowsEditor() const;

    IPlugVST3* mPlug;
    uint8_t mResizeRequested = 0;
    ViewRunLoop mRunLoop;
};

// The view calls, as the plug-in answers them.
Steinberg::tresult EditorView_IsPlatformTypeSupported(IPlugVST3View* view, Steinberg::FIDString type);
Steinberg::tresult EditorView_Attached(IPlugVST3View* view, void* parent, Steinberg::FIDString type);
Steinberg::tresult EditorView_Removed(IPlugVST3View* view);
Steinberg::tresult EditorView_GetSize(IPlugVST3View* view, Steinberg::ViewRect* out);
Steinberg::tresult EditorView_OnSize(IPlugVST3View* view, Steinberg::ViewRect* rect);
