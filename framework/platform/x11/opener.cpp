/*
 * Starts xdg-open through ChildProcess_Start and puts its failures into words. A failed start is
 * explained from its error number, a failed run from the wait status collected for the child.
 */
#include "framework/platform/x11/opener.h"

#include "framework/text_encoding.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>

bool Opener_Start(ChildProcess* child, const char* path, std::string* why)
{
    int error = 0;
    // The name has no slash, so it is looked up on $PATH. The output is not read, which leaves the
    // exit status as the only account of how it went.
    if (ChildProcess_Start(child, "xdg-open", {path ? path : ""}, false, &error)) return true;
    *why = Opener_StartFailure(error, std::strerror(error));
    return false;
}

std::string Opener_StartFailure(int error, const char* words)
{
    if (error == ENOENT) return "xdg-open is not installed";
    char latin1[256];
    Text_Utf8ToLatin1(words, latin1, sizeof latin1);
    return std::string("xdg-open could not be started: ") + latin1;
}

std::string Opener_Failure(int status)
{
    // The signal is tested first, because an exit status is only defined for a child that exited
    // by itself.
    if (WIFSIGNALED(status)) return "xdg-open was ended by signal " + std::to_string(WTERMSIG(status));
    switch (WEXITSTATUS(status))
    {
    case 1:
        return "xdg-open refused its arguments";
    case 2:
        return "xdg-open found no such file";
    case 3:
        return "xdg-open found no program to open it with";
    case 4:
        return "the program xdg-open chose to open it failed";
    default:
        return "xdg-open failed with exit status " + std::to_string(WEXITSTATUS(status));
    }
}
