// A plug-in object as its editor reaches it: a Nimbrel that records the notifications the
// requests send (and whether the lock was held for each), a headless graphics context whose
// modal parts can run code while they are open, a host's component handler that notes
// whether the plug-in's lock was held for each call, and settings in a folder of the test.
#pragma once

#include "shell_fixture.h"

#include "core/params/settings.h"
#include "framework/igraphics.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace shelltest
{

// True when another thread cannot take the plug-in's lock at this moment.
inline bool LockHeld(IPlugBase* plug)
{
    return std::async(std::launch::async,
                      [plug]
                      {
                          if (!plug->mMutex.try_lock()) return true;
                          plug->mMutex.unlock();
                          return false;
                      })
        .get();
}

class EditorNimbrel : public Nimbrel
{
  public:
    struct Note
    {
        std::string what; // "GUI_ShowMessageTimed(Bank was initialized)", "GUI_UpdateProgram", ...
        bool locked;      // the editor held the plug-in's lock for it
    };
    std::vector<Note> notes; // read once the audio thread, if any, is done
    std::mutex notesMutex;   // processing notifies from the audio thread

    std::vector<std::string> what(const std::string& prefix = "")
    {
        std::lock_guard<std::mutex> hold(notesMutex);
        std::vector<std::string> out;
        for (const Note& n : notes)
            if (n.what.compare(0, prefix.size(), prefix) == 0) out.push_back(n.what);
        return out;
    }

    void GUI_ShowMessage(const char* text) override { note(std::string("GUI_ShowMessage(") + text + ")"); }
    void GUI_ShowMessageTimed(const char* text) override
    {
        note(std::string("GUI_ShowMessageTimed(") + text + ")");
    }
    void GUI_UpdateParam(int32_t index) override { note("GUI_UpdateParam(" + std::to_string(index) + ")"); }
    void GUI_UpdateGlobals() override { note("GUI_UpdateGlobals"); }
    void GUI_UpdateChains() override { note("GUI_UpdateChains"); }
    void GUI_UpdateProgram() override
    {
        note("GUI_UpdateProgram");
        Nimbrel::GUI_UpdateProgram();
    }

  private:
    void note(std::string what)
    {
        const bool locked = HoldsLock();
        std::lock_guard<std::mutex> hold(notesMutex);
        notes.push_back({std::move(what), locked});
    }
};

// The headless backend, with code to run when a menu, a box or a file dialog opens.
class ModalWindow : public HeadlessWindow
{
  public:
    std::function<void()> whileOpen;

    void PopupMenu(PopupMenuDef* root, int32_t x, int32_t y, MenuAnswer answer) override
    {
        if (whileOpen) whileOpen();
        HeadlessWindow::PopupMenu(root, x, y, std::move(answer));
    }
    void MessageDialog(const char* text, const char* caption, int32_t type, MessageAnswer answer) override
    {
        if (whileOpen) whileOpen();
        HeadlessWindow::MessageDialog(text, caption, type, std::move(answer));
    }
    void FileDialog(int32_t mode, const char* folder, const char* proposedName, const char* extension,
                    FileAnswer answer) override
    {
        if (whileOpen) whileOpen();
        HeadlessWindow::FileDialog(mode, folder, proposedName, extension, std::move(answer));
    }
};

// Records each call with whether the plug-in's lock was held meanwhile: a host may call
// back into the plug-in from here, and the plug-in would wait for its own lock.
class LockCheckingHandler final : public Steinberg::Vst::IComponentHandler
{
  public:
    IPlugBase* plug = nullptr;
    std::vector<std::string> calls; // "begin 11", "perform 11 0.000", "end 11"
    int32_t callsUnderLock = 0;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        return record("begin " + std::to_string(id));
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue v) override
    {
        char value[32];
        std::snprintf(value, sizeof value, " %.3f", v);
        return record("perform " + std::to_string(id) + value);
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        return record("end " + std::to_string(id));
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override
    {
        callsUnderLock += plug->HoldsLock();
        return Steinberg::kResultOk;
    }
    HOST_OBJECT_REFS(Steinberg::Vst::IComponentHandler)

  private:
    Steinberg::tresult record(std::string call)
    {
        // The calling thread's hold: an audio thread playing meanwhile holds the lock for its
        // blocks, which the host's calls do not wait for.
        callsUnderLock += plug->HoldsLock();
        calls.push_back(std::move(call));
        return Steinberg::kResultOk;
    }
};

// A control of the editor, for the requests that show something at one.
struct AnchorControl : IControl
{
    AnchorControl(EditorPlug* plug, IGraphics* graphics)
        : IControl(plug, PixelRect{40, 60, 100, 78}, graphics, -1, 1, BlendSpec{})
    {
    }
    bool Draw(IGraphics*) override { return true; }
};

struct EditorRequests : ::testing::Test
{
    EditorNimbrel* plug = new EditorNimbrel();
    ModalWindow* window = nullptr;
    std::unique_ptr<IGraphics> graphics;
    AnchorControl* control = nullptr;
    LockCheckingHandler handler;
    std::filesystem::path folder;
    Settings saved = g_Settings;

    EditorRequests()
    {
        EXPECT_EQ(plug->initialize(nullptr), kResultOk);
        auto backend = std::make_unique<ModalWindow>();
        window = backend.get();
        graphics = std::make_unique<IGraphics>(plug, 991, 581, std::move(backend));
        control = new AnchorControl(plug, graphics.get());
        graphics->AddControl(control);
        plug->mGraphics = graphics.get();
        handler.plug = plug;
        plug->setComponentHandler(&handler);

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("nimbrel-requests-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "module");
        graphics->SetPluginPath((folder / "module").c_str());
        g_Settings.last_path[0] = 0;
        std::snprintf(g_Settings.settings_folder, sizeof g_Settings.settings_folder, "%s", folder.c_str());
        std::snprintf(g_Settings.settings_file, sizeof g_Settings.settings_file, "%s",
                      (folder / "Nimbrel.ini").c_str());
    }
    ~EditorRequests() override
    {
        plug->setActive(false);
        plug->setComponentHandler(nullptr);
        plug->mGraphics = nullptr;
        graphics.reset();
        plug->terminate();
        plug->release();
        g_Settings = saved;
        std::filesystem::remove_all(folder);
    }

    void Start()
    {
        ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
        EXPECT_EQ(plug->setupProcessing(setup), kResultOk);
        EXPECT_EQ(plug->setActive(true), kResultOk);
    }
    std::vector<Event> Process(int32 samples, host::EventList* in = nullptr,
                               ProcessContext* context = nullptr)
    {
        return ProcessBlock(plug, samples, in, context);
    }

    // The bank and the current program saved to a file each and loaded back, through the
    // four dialogs.
    void SaveAndLoadBothFiles()
    {
        for (const char* file : {"a.fxb", "a.fxb", "a.fxp", "a.fxp"})
            script().fileAnswers.push_back(path(file));
        plug->Bank_SaveFxb();
        Settle();
        plug->Bank_LoadFxb();
        Settle();
        plug->Program_SaveFxp(current());
        Settle();
        plug->Program_LoadFxp(current());
        Settle();
    }
    // The editor's ticks until what a request opened (a menu, its question, a dialog) has
    // answered from the script and the answers have run.
    void Settle()
    {
        for (int32_t tick = 0; tick < 16 && graphics->ModalOpen(); ++tick)
            graphics->OnTimer();
    }

    ::ArpEngine* engine() const { return plug->ArpEngine; }
    HeadlessScript& script() { return window->mScript; }
    // The current program, read under the lock as the editor reads it: a playing chain may
    // move it from the audio thread.
    int32_t current() const
    {
        EngineLock hold(plug);
        return plug->ArpEngine->ActiveProgram;
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    std::string settingsText() const
    {
        std::ifstream in(folder / "Nimbrel.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace shelltest
