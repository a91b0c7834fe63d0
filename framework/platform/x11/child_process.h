// A program the editor starts and waits for without waiting: started without a shell, its
// standard output read as far as it has come, its end reaped with WNOHANG, from the ticks of
// the host's run loop. A host that ignores SIGCHLD reaps it itself: its end is then known
// only by the output's end. UI thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ChildProcess
{
    pid_t pid = -1;
    int out = -1;       // the read end of its standard output; -1 when not read
    std::string output; // what it wrote, up to kMaxChildOutput bytes
    bool outputEnded = false;
    bool ended = false; // it has ended: status holds its end, when known
    bool statusKnown = false;
    int status = 0;
};

constexpr size_t kMaxChildOutput = 64 * 1024;

// Starts path with args (after its own name); readOutput gives its standard output a pipe,
// otherwise it goes to /dev/null like its standard input and error. It gets env as its
// environment ("NAME=value" words), or the host's without one. False with the error number in
// *error when it could not be started.
bool ChildProcess_Start(ChildProcess* child, const std::string& path, const std::vector<std::string>& args,
                        bool readOutput, int* error = nullptr, const std::vector<std::string>* env = nullptr);
// Reads what is there and reaps it once it has ended; true when it has ended.
bool ChildProcess_Poll(ChildProcess* child);
// SIGTERM; its end is reaped now or later (ChildProcess_ReapStopped).
void ChildProcess_Stop(ChildProcess* child);
// Leaves it running (a program it started in the foreground); its end is reaped later
// (ChildProcess_ReapStopped).
void ChildProcess_Leave(ChildProcess* child);
// Reaps the children stopped or left before their end was seen that have ended since, each
// once, without waiting (a start, the window's ticks and its close call it). What has not
// ended by the last editor's close stays a zombie until another editor reaps it or the host
// ends: waiting for it would wait inside the host's call.
void ChildProcess_ReapStopped();
// Whether it ended with exit status 0 (a lost status counts as success: the output speaks).
bool ChildProcess_Succeeded(const ChildProcess& child);
