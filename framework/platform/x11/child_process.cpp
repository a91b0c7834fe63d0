/*
 * Spawns a program, gathers its output through a non-blocking pipe and collects its exit status
 * with waitpid. A start fills the ChildProcess, and repeated polls drain the pipe, look for the
 * exit and report true once both the output and the process are done. A child dropped before that
 * goes to the shared g_Stopped list, which the next start or an explicit reap goes through. A
 * negative pid marks a struct without a child, on which poll, stop and leave change nothing.
 */
#include "framework/platform/x11/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace
{

// Children stopped or left before their end was seen, reaped later.
std::vector<pid_t> g_Stopped;

void reapStopped()
{
    g_Stopped.erase(std::remove_if(g_Stopped.begin(), g_Stopped.end(),
                                   [](pid_t pid)
                                   {
                                       // ECHILD means the child was already collected elsewhere,
                                       // so its pid is dropped too; kept, it would fail the same
                                       // way on every later pass.
                                       const pid_t r = waitpid(pid, nullptr, WNOHANG);
                                       return r == pid || (r < 0 && errno == ECHILD);
                                   }),
                    g_Stopped.end());
}

// Setting out to -1 keeps a second call from closing a descriptor twice, and outputEnded lets a
// poll finish without an end of file.
void closeOutput(ChildProcess* child)
{
    if (child->out >= 0) close(child->out);
    child->out = -1;
    child->outputEnded = true;
}

// The terminated list of pointers a new program takes, into texts that outlive it.
std::vector<char*> execVector(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

bool ChildProcess_Start(ChildProcess* child, const std::string& path, const std::vector<std::string>& args,
                        bool readOutput, int* error, const std::vector<std::string>* env)
{
    *child = ChildProcess{};
    reapStopped();
    int pipeFds[2] = {-1, -1};
    if (readOutput && pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        if (error) *error = errno;
        return false;
    }
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv = execVector(words);
    std::vector<std::string> envWords = env ? *env : std::vector<std::string>{};
    std::vector<char*> envp = execVector(envWords);
    char** childEnv = env ? envp.data() : environ;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copy that dup2 makes has no close-on-exec flag, so descriptor 1 lives on in the program
    // while the pipe's own two descriptors do not.
    if (readOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The host's descriptors (its X connection among them) are none of the child's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    // A name without a slash, such as xdg-open, is looked up on $PATH; one with a slash is run as
    // given.
    const int rc = path.find('/') == std::string::npos
                       ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), childEnv)
                       : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), childEnv);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go, or the read end would not report end of file after the child
    // exits.
    if (readOutput) close(pipeFds[1]);
    if (rc != 0)
    {
        if (readOutput) close(pipeFds[0]);
        // The spawn calls return their error number instead of setting errno.
        if (error) *error = rc;
        return false;
    }
    child->pid = pid;
    if (readOutput)
    {
        child->out = pipeFds[0];
        fcntl(child->out, F_SETFL, fcntl(child->out, F_GETFL) | O_NONBLOCK);
    }
    else
        child->outputEnded = true;
    return true;
}

bool ChildProcess_Poll(ChildProcess* child)
{
    if (child->pid < 0) return true;
    while (child->out >= 0)
    {
        char buffer[4096];
        const ssize_t n = read(child->out, buffer, sizeof buffer);
        if (n > 0)
        {
            // Past the limit the bytes are still read but dropped, so that the child does not
            // block on a full pipe.
            if (child->output.size() < kMaxChildOutput) child->output.append(buffer, size_t(n));
            continue;
        }
        // Nothing to read yet: the rest waits for the next poll. A read of 0 (end of file) or any
        // other error closes the pipe below.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        closeOutput(child);
    }
    if (!child->ended)
    {
        int status = 0;
        const pid_t r = waitpid(child->pid, &status, WNOHANG);
        if (r == child->pid)
        {
            child->ended = child->statusKnown = true;
            child->status = status;
        }
        else if (r < 0 && errno == ECHILD && child->outputEnded)
            child->ended = true; // reaped by a host that ignores SIGCHLD
    }
    return child->ended && child->outputEnded;
}

void ChildProcess_Stop(ChildProcess* child)
{
    if (child->pid < 0) return;
    closeOutput(child);
    if (!child->ended)
    {
        kill(child->pid, SIGTERM);
        // Zero means the child is still running, so its pid is kept for a later reap; otherwise
        // there is nothing left to collect.
        const pid_t r = waitpid(child->pid, nullptr, WNOHANG);
        if (r == 0) g_Stopped.push_back(child->pid);
    }
    child->pid = -1;
    child->ended = true;
}

void ChildProcess_Leave(ChildProcess* child)
{
    if (child->pid < 0) return;
    closeOutput(child);
    if (!child->ended) g_Stopped.push_back(child->pid);
    child->pid = -1;
    child->ended = true;
}

void ChildProcess_ReapStopped()
{
    reapStopped();
}

bool ChildProcess_Succeeded(const ChildProcess& child)
{
    if (!child.statusKnown) return child.ended;
    // A child ended by a signal fails the first test, whatever the other bits of its status say.
    return WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
}
