// The desktop's opener (xdg-open) as a child process: started without a shell, on one path
// or address as its one argument, and what went wrong told as a Latin-1 clause for the
// editor's box ("xdg-open found no such file"). UI thread.
#pragma once

#include "framework/platform/x11/child_process.h"

#include <string>

// Starts the opener on path; false with *why when it could not be started.
bool Opener_Start(ChildProcess* child, const char* path, std::string* why);

// Why the opener could not be started, from the error number of its start and the system's
// words for it (UTF-8 in the host's language, as strerror gives them).
std::string Opener_StartFailure(int error, const char* words);

// What the opener's exit status tells when it is not a success.
std::string Opener_Failure(int status);
