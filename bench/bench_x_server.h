// The X server whose work a benchmark measures: an Xvfb of the benchmark's own, started
// before anything connects and made the process's DISPLAY, so that no other client's work
// is counted; or, when NIMBREL_XSERVER_PID names one, that server on the DISPLAY given. Its
// CPU time is read from /proc/<pid>/stat. The benchmark's main thread.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

class BenchXServer
{
  public:
    ~BenchXServer() { Stop(); }

    // False when no server could be had: the benchmarks then run on the DISPLAY as it is,
    // and the server's CPU is unknown.
    bool Start()
    {
        if (const char* given = std::getenv("NIMBREL_XSERVER_PID"))
        {
            mPid = pid_t(std::atoi(given));
            return mPid > 0;
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        const pid_t child = fork();
        if (child == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM); // a benchmark that dies takes its server along
            dup2(fds[1], 3); // -displayfd writes the display's number there; dup2 clears close-on-exec
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (child > 0 && poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (child <= 0) return false;
        if (number.empty())
        {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
            return false;
        }
        mPid = child;
        mOwn = true;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    void Stop()
    {
        if (mOwn && mPid > 0)
        {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
        mPid = 0;
        mOwn = false;
    }

    // The server's user and system time so far, in seconds; negative when unknown.
    double CpuSeconds() const
    {
        if (mPid <= 0) return -1.0;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", int(mPid));
        std::FILE* f = std::fopen(path, "r");
        if (!f) return -1.0;
        char line[1024] = {};
        const size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        line[n] = 0;
        // The fields after the command's closing parenthesis start at field 3; utime and stime
        // are fields 14 and 15, in clock ticks.
        const char* p = std::strrchr(line, ')');
        if (!p) return -1.0;
        unsigned long long utime = 0, stime = 0;
        if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
            return -1.0;
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }

    bool Own() const { return mOwn; }

  private:
    pid_t mPid = 0;
    bool mOwn = false;
};
