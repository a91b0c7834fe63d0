// The file dialog: the desktop's chooser program as a child process, its answer read from
// its standard output while the editors keep painting and ticking.
#include "framework/platform/x11/file_chooser.h"
#include "framework/platform/x11/x11_modal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace
{

// Longer than any path the caller can hold: an answer past it is refused, not cut.
constexpr size_t kMaxAnswer = 64 * 1024;

constexpr char kNoChooserText[] = "No file chooser program was found.\n"
                                  "Please install zenity (or kdialog) to choose files.";
constexpr char kNoChooserCaption[] = "File chooser missing";

struct Child
{
    pid_t pid = -1;
    int out = -1;
};

Child spawnChooser(const std::string& path, const std::vector<std::string>& args)
{
    Child child;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return child;
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The host's descriptors (its X connection among them) are none of the chooser's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0)
    {
        close(pipeFds[0]);
        return child;
    }
    child.pid = pid;
    child.out = pipeFds[0];
    return child;
}

} // namespace

void X11Window::FileDialog(int32_t mode, const char* folder, const char* proposedName, const char* extension,
                           FileAnswer answer)
{
    char path[4096];
    answer(runFileDialog(mode, folder, proposedName, extension, path, sizeof path) ? path : nullptr);
}

bool X11Window::runFileDialog(int32_t mode, const char* folder, const char* proposedName,
                              const char* extension, char* out, int32_t capacity)
{
    if (!out || capacity <= 0) return false;
    out[0] = 0;
    if (!mConn || xcb_connection_has_error(mConn)) return false;
    std::string program;
    const std::string path = FileChooser_Find(&program);
    if (path.empty())
    {
        MessageDialog(kNoChooserText, kNoChooserCaption, 0, [](bool) {});
        return false;
    }
    Child child = spawnChooser(path, FileChooser_Arguments(program, mode, folder, proposedName, extension));
    if (child.pid < 0) return false;

    std::string answer;
    bool ended = false;
    auto readSome = [&]()
    {
        char buffer[4096];
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n > 0 && answer.size() < kMaxAnswer)
            answer.append(buffer, size_t(n));
        else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            ended = true;
    };
    X11Modal_Run(
        this, [](const xcb_generic_event_t*) { return false; }, [&] { return ended; }, child.out, readSome);
    close(child.out);
    if (!ended) kill(child.pid, SIGTERM); // the editor went away under the dialog
    int status = 0;
    const bool reaped = waitpid(child.pid, &status, 0) == child.pid;
    // A host that ignores its children's ends leaves no status; the answer then speaks alone.
    const bool chosen = reaped ? (WIFEXITED(status) && WEXITSTATUS(status) == 0) : (errno == ECHILD);
    const size_t line = answer.find('\n');
    if (line != std::string::npos) answer.resize(line);
    if (!chosen || answer.empty() || answer.size() >= size_t(capacity)) return false;
    std::memcpy(out, answer.c_str(), answer.size() + 1);
    return true;
}
