// The file dialog: the desktop's chooser program as a child process, its answer read from
// its standard output at the window's ticks while the editors keep painting and ticking.
#include "framework/platform/x11/child_process.h"
#include "framework/platform/x11/file_chooser.h"
#include "framework/platform/x11/x11_modal.h"
#include "framework/platform/x11/x11_window.h"

#include <string>

extern char** environ;

namespace
{

constexpr char kNoChooserText[] = "No file chooser program was found.\n"
                                  "Please install zenity (or kdialog) to choose files.";
constexpr char kNoChooserCaption[] = "File chooser missing";

class ChooserSession : public X11ModalSession
{
  public:
    explicit ChooserSession(WindowBackend::FileAnswer answer) : mAnswer(std::move(answer)) {}
    ~ChooserSession() override { Cancel(); }
    bool Start(const std::string& path, const std::vector<std::string>& args)
    {
        // A host in the C locale would have the chooser answer in ASCII, its '?' in other letters' place.
        const std::vector<std::string> env = FileChooser_Environment(environ);
        return ChildProcess_Start(&mChild, path, args, true, nullptr, &env);
    }
    bool OnEvent(const xcb_generic_event_t*) override { return false; }
    void OnTick() override
    {
        if (mDone || !ChildProcess_Poll(&mChild)) return;
        // The first line is the path; a chooser that was cancelled says so by its status.
        std::string answer = mChild.output;
        const size_t line = answer.find('\n');
        if (line != std::string::npos) answer.resize(line);
        const bool chosen =
            ChildProcess_Succeeded(mChild) && !answer.empty() && mChild.output.size() < kMaxChildOutput;
        mChild = ChildProcess{};
        finish(chosen ? answer.c_str() : nullptr);
    }
    // The editor went away under the dialog: the chooser goes too.
    void Cancel() override
    {
        ChildProcess_Stop(&mChild);
        finish(nullptr);
    }

  private:
    void finish(const char* path)
    {
        mDone = true;
        if (WindowBackend::FileAnswer a = std::move(mAnswer)) a(path);
    }

    WindowBackend::FileAnswer mAnswer;
    ChildProcess mChild;
};

} // namespace

void X11Window::FileDialog(int32_t mode, const char* folder, const char* proposedName, const char* extension,
                           FileAnswer answer)
{
    if (!canShowModal())
    {
        answer(nullptr);
        return;
    }
    std::string program;
    const std::string path = FileChooser_Find(&program);
    if (path.empty())
    {
        MessageDialog(kNoChooserText, kNoChooserCaption, 0, [answer](bool) { answer(nullptr); });
        return;
    }
    // A chooser that cannot be started answers none.
    auto session = std::make_unique<ChooserSession>(std::move(answer));
    if (!session->Start(
            path, FileChooser_Arguments(program, mode, folder, proposedName, extension, HostTopLevel())))
        session->Cancel();
    startModal(std::move(session));
}
