// A real plug-in object with its editor built on the headless window, for the editor's
// tests, the snapshot tool and the benchmarks. The module's data (fonts/, skins/) comes from
// a folder the caller names, since these programs are not the module. UI thread.
#pragma once

#include "editor/creation/editor_controls.h"
#include "framework/igraphics.h"
#include "shell/nimbrel.h"
#include "shell/plugin_factory.h"

#include <memory>
#include <string>

namespace editortest
{

inline std::unique_ptr<WindowBackend> HeadlessBackend()
{
    return std::make_unique<HeadlessWindow>();
}

// Every editor made from now on is headless and finds its data in folder.
inline void UseHeadlessEditors(const char* dataFolder)
{
    WindowBackend_SetFactory(&HeadlessBackend);
    IGraphics_SetDefaultPluginPath(dataFolder);
}

// Owns one reference on a new plug-in object; builds its editor unless told not to.
struct PluginEditor
{
    Nimbrel* plug = nullptr;

    explicit PluginEditor(bool build = true) : plug(Plugin_New())
    {
        if (build) plug->GUI_Create();
    }
    ~PluginEditor()
    {
        if (plug) plug->release();
    }
    PluginEditor(const PluginEditor&) = delete;
    PluginEditor& operator=(const PluginEditor&) = delete;

    IGraphics* graphics() const { return plug->mGraphics; }
    EditorControls& controls() const { return *plug; }
    IControl* item(int32_t i) const { return plug->mItems[i]; }
    HeadlessScript& script() const { return graphics()->Headless()->mScript; }
    // One window tick: the idle call, then the paint of what is dirty.
    void tick() const { graphics()->OnTimer(); }
    // Everything drawn anew.
    void paintAll() const
    {
        graphics()->SetAllControlsDirty();
        graphics()->Paint(PixelRect{0, 0, graphics()->Width(), graphics()->Height()});
    }
};

} // namespace editortest
